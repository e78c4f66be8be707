/*
 * Lays out a small folder tree on disk and sends a table of device paths through MapDevicePath, so
 * that each row pins down either the mapped spelling or the exact reason for a refusal. The tree
 * has to exist before the first call, because letter case and links are settled by what the
 * folders really hold. The remaining tests do without the tree: one maps a good path below a
 * folder that was never made, the other turns host paths back into device paths and compares two
 * device spellings as text.
 */
#include "platform/device/device_path.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

/// A file system folder with
///   Program Files/Hourloom/hourloom.cdb
///   Windows/
///   Docs/readme.txt, Docs/README.TXT   two spellings of one name
///   Inside -> Program Files            a link that stays in the folder
///   Outside -> <a folder beside it>    a link that leaves it
///   Dangling -> nowhere                a link to nothing
///   Windows/Out -> ../../../beside     a deeper link that leaves it
class DevicePathMapperTest : public testing::Test {
protected:
    DevicePathMapperTest()
        : m_base(testenv::scratchDir(QStringLiteral("device-path")))
        , m_fs(m_base + QStringLiteral("/device/fs"))
    {
        const QDir dir;
        dir.mkpath(m_fs + QStringLiteral("/Program Files/Hourloom"));
        dir.mkpath(m_fs + QStringLiteral("/Windows"));
        dir.mkpath(m_fs + QStringLiteral("/Docs"));
        // This folder is a sibling of "device", so it lies above and beside m_fs. Links that lead
        // here have left the device's file system although they stay in the test's own scratch
        // folder.
        dir.mkpath(m_base + QStringLiteral("/beside"));
        // The two readme spellings need a host file system that tells letter case apart. On one
        // that folds case, the second open would reach the first file again and the rows about
        // spelling would have nothing to choose between.
        for (const QString& file :
             {QStringLiteral("/Program Files/Hourloom/hourloom.cdb"),
              QStringLiteral("/Docs/readme.txt"), QStringLiteral("/Docs/README.TXT")}) {
            QFile f(m_fs + file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // A relative target is resolved from the folder that holds the link, so this one means
        // m_fs/Program Files and stays inside.
        EXPECT_TRUE(QFile::link(QStringLiteral("Program Files"), m_fs + QStringLiteral("/Inside")));
        EXPECT_TRUE(
            QFile::link(m_base + QStringLiteral("/beside"), m_fs + QStringLiteral("/Outside")));
        // Making the link succeeds although its target does not exist, since a symbolic link
        // stores only the text of its target.
        EXPECT_TRUE(QFile::link(QStringLiteral("nowhere"), m_fs + QStringLiteral("/Dangling")));
        // Counted from m_fs/Windows, the three parent steps reach m_fs, then m_base/device, then
        // m_base, so the link ends at m_base/beside.
        EXPECT_TRUE(
            QFile::link(QStringLiteral("../../../beside"), m_fs + QStringLiteral("/Windows/Out")));
    }

    QString m_base;
    QString m_fs;
};

// One row of the table. The device field is compared only when a path was mapped, so refused rows
// leave it empty.
struct MapperCase {
    const char* what;
    QString path;
    DevicePathError error;
    QString device; // the device spelling when mapped
};

TEST_F(DevicePathMapperTest, MapsDevicePathsOntoTheFileSystemOrRefusesThem)
{
    // The same text as m_fs plus "/Windows". It begins with a slash like "/etc/passwd", which is
    // mapped as a device path, so only its match with the file system folder can make it a
    // HostPath error.
    const QString hostOfDevice = m_base + QStringLiteral("/device/fs/Windows");
    // "ReadMe.txt" matches neither file exactly, and "README.TXT" comes before "readme.txt" in
    // name order because capitals sort first. The last row is one backslash plus
    // kMaxDevicePathLength letters, exactly one character over the limit.
    const MapperCase cases[] = {
        {"backslashes", QStringLiteral("\\Program Files\\Hourloom\\hourloom.cdb"),
         DevicePathError::None, QStringLiteral("\\Program Files\\Hourloom\\hourloom.cdb")},
        {"slashes", QStringLiteral("/Program Files/Hourloom/hourloom.cdb"), DevicePathError::None,
         QStringLiteral("\\Program Files\\Hourloom\\hourloom.cdb")},
        {"other letter case takes the existing spelling",
         QStringLiteral("\\PROGRAM FILES\\hourloom\\HOURLOOM.CDB"), DevicePathError::None,
         QStringLiteral("\\Program Files\\Hourloom\\hourloom.cdb")},
        {"new names keep the given spelling", QStringLiteral("\\program files\\New\\Sub\\A.txt"),
         DevicePathError::None, QStringLiteral("\\Program Files\\New\\Sub\\A.txt")},
        {"an exact spelling wins", QStringLiteral("\\Docs\\README.TXT"), DevicePathError::None,
         QStringLiteral("\\Docs\\README.TXT")},
        {"else the first spelling in name order", QStringLiteral("\\Docs\\ReadMe.txt"),
         DevicePathError::None, QStringLiteral("\\Docs\\README.TXT")},
        {"doubled separators and dots", QStringLiteral("\\Windows\\\\.\\x.dll\\"),
         DevicePathError::None, QStringLiteral("\\Windows\\x.dll")},
        {"the root", QStringLiteral("\\"), DevicePathError::None, QStringLiteral("\\")},
        {"a link that stays inside", QStringLiteral("\\inside\\Hourloom"), DevicePathError::None,
         QStringLiteral("\\Inside\\Hourloom")},
        {"a slash path is a device path", QStringLiteral("/etc/passwd"), DevicePathError::None,
         QStringLiteral("\\etc\\passwd")},
        {"empty", QString(), DevicePathError::Empty, QString()},
        {"relative", QStringLiteral("Windows\\x.dll"), DevicePathError::NotRooted, QString()},
        {"drive letter", QStringLiteral("C:\\Windows"), DevicePathError::DriveLetter, QString()},
        {"drive-relative", QStringLiteral("c:Windows"), DevicePathError::DriveLetter, QString()},
        {"network share", QStringLiteral("\\\\server\\share\\x"), DevicePathError::NetworkPath,
         QString()},
        {"network share with slashes", QStringLiteral("//server/share"),
         DevicePathError::NetworkPath, QString()},
        {"the device's host path", hostOfDevice, DevicePathError::HostPath, QString()},
        {"parent step", QStringLiteral("\\Windows\\..\\..\\secret"), DevicePathError::ParentStep,
         QString()},
        {"parent step that stays inside", QStringLiteral("\\Windows\\..\\Docs"),
         DevicePathError::ParentStep, QString()},
        {"a colon inside", QStringLiteral("\\Windows\\a:b"), DevicePathError::InvalidName,
         QString()},
        {"a wildcard", QStringLiteral("\\Windows\\*.dll"), DevicePathError::InvalidName, QString()},
        {"a control character", QStringLiteral("\\Windows\\a\nb"), DevicePathError::InvalidName,
         QString()},
        {"a link that leaves", QStringLiteral("\\Outside\\file"), DevicePathError::LeavesDevice,
         QString()},
        {"a link that leaves, other case", QStringLiteral("\\OUTSIDE"),
         DevicePathError::LeavesDevice, QString()},
        {"a deeper link that leaves", QStringLiteral("\\Windows\\Out\\x"),
         DevicePathError::LeavesDevice, QString()},
        {"a dangling link", QStringLiteral("\\Dangling"), DevicePathError::LeavesDevice, QString()},
        {"too long", QStringLiteral("\\") + QString(kMaxDevicePathLength, u'a'),
         DevicePathError::TooLong, QString()},
    };
    for (const MapperCase& c : cases) {
        // No row expects NoFileSystem, so a call that leaves the error untouched fails its row,
        // even where the path is mapped.
        DevicePathError error = DevicePathError::NoFileSystem;
        const auto mapped = MapDevicePath(m_fs, c.path, error);
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(mapped.has_value(), c.error == DevicePathError::None) << c.what;
        // The expectations above do not end the test, so an unmapped result must be kept from
        // being read here.
        if (mapped) {
            EXPECT_EQ(mapped->device, c.device) << c.what;
            // The host path is built from the expected device spelling: "\Windows\x.dll" becomes
            // m_fs + "/Windows/x.dll". For the root, cleanPath drops the slash at the end and
            // leaves m_fs. A path through the inner link keeps the name Inside and is not replaced
            // by the link's target.
            QString host = c.device;
            host.replace(u'\\', u'/');
            EXPECT_EQ(mapped->host, QDir::cleanPath(m_fs + host)) << c.what;
        }
    }
}

TEST_F(DevicePathMapperTest, RefusesEverythingWithoutItsFileSystemFolder)
{
    // The path itself is well formed, so the absent folder is the only reason to refuse it.
    // Starting from None shows that the call sets the error.
    DevicePathError error = DevicePathError::None;
    EXPECT_FALSE(MapDevicePath(m_base + QStringLiteral("/nothing/fs"), u"\\Windows", error));
    EXPECT_EQ(error, DevicePathError::NoFileSystem);
}

TEST(DevicePathConversion, ComparesAndConvertsDevicePaths)
{
    const QString fs = testenv::scratchDir(QStringLiteral("device-path-host")) + "/fs";
    EXPECT_EQ(DevicePathOfHost(fs, fs + QStringLiteral("/Program Files/x.exe")),
              QStringLiteral("\\Program Files\\x.exe"));
    EXPECT_EQ(DevicePathOfHost(fs, fs), QStringLiteral("\\"));
    // Both refused paths begin with the text of fs. The first climbs out again through its parent
    // step, and the second continues the folder's own name without a separator, so a plain prefix
    // comparison would wrongly accept them.
    EXPECT_EQ(DevicePathOfHost(fs, fs + QStringLiteral("/../x")), std::nullopt);
    EXPECT_EQ(DevicePathOfHost(fs, fs + QStringLiteral("x")), std::nullopt);

    // Letter case and the kind of separator make no difference, but the whole path has to match:
    // the second pair differs only by the missing last letter.
    EXPECT_TRUE(SameDevicePath(u"\\Program Files\\X.exe", u"/program files/x.EXE"));
    EXPECT_FALSE(SameDevicePath(u"\\Program Files\\X.exe", u"\\Program Files\\X.ex"));
}

} // namespace
