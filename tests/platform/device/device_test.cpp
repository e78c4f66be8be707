/*
 * Covers a device folder from its creation through opening and connecting to access to its
 * registry hives. What the tests check is kept in files below the root, so two Device objects on
 * one folder have to see each other's changes, and a refused call has to leave the files as they
 * were. Device calls report through a DeviceError argument, while a hive carries its own error and
 * message in the RegistryStore. The final test swaps parts of the registry folder for links and
 * watches that nothing beyond the device is read or changed.
 */
#include "platform/device/device.h"
#include "platform/registry_store.h"
#include "tests/platform/device/device_fixture.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Names a folder inside the scratch folder without making it, so that Create can. The first test
// calls this twice with one purpose and needs an unused place both times.
QString NewRoot(const QString& purpose)
{
    return testenv::scratchDir(purpose) + QStringLiteral("/device");
}

TEST(DeviceCreate, MakesTheFolderLayoutWithANewIdentity)
{
    const QString root = NewRoot(QStringLiteral("device-create"));
    // Starts at an error so that the None expected below must have been written by Create.
    DeviceError error = DeviceError::Damaged;
    const auto device = Device::Create(root, QStringLiteral("Field unit"), error);
    ASSERT_TRUE(device);
    EXPECT_EQ(error, DeviceError::None);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/fs")).isDir());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/registry/HKLM.ini")).isFile());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/registry/HKCU.ini")).isFile());
    EXPECT_EQ(device->HiveFile(DeviceHive::LocalMachine),
              root + QStringLiteral("/registry/HKLM.ini"));

    // Opening again takes the identity from disk, which shows that Create stored the id and the
    // name and did not just keep them in the object.
    const auto opened = Device::Open(root, error);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Id(), device->Id());
    EXPECT_EQ(opened->Name(), QStringLiteral("Field unit"));
    // IsConnected gives an optional value. Comparing it with false also fails when there is no
    // value, so an unreadable state cannot pass as disconnected.
    EXPECT_EQ(opened->IsConnected(error), false);

    // The name is the same as before, so the differing ids show that an id does not follow from
    // the name.
    const auto second = Device::Create(NewRoot(QStringLiteral("device-create")),
                                       QStringLiteral("Field unit"), error);
    ASSERT_TRUE(second);
    EXPECT_NE(second->Id(), device->Id());
}

TEST(DeviceCreate, RefusesAFolderInUseOrABadNameAndMakesNothing)
{
    const QString used = NewRoot(QStringLiteral("device-create-used"));
    QDir().mkpath(used);
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement. Even an empty file makes the folder count as in use.
    QFile(used + QStringLiteral("/keep.txt")).open(QIODevice::WriteOnly);
    const QString fresh = NewRoot(QStringLiteral("device-create-name"));
    struct Case {
        const char* what;
        QString root;
        QString name;
        DeviceError error;
    } const cases[] = {
        {"a folder that holds a file", used, Device::DefaultName(), DeviceError::NotEmpty},
        {"a file", used + QStringLiteral("/keep.txt"), Device::DefaultName(),
         DeviceError::NotEmpty},
        {"an empty name", fresh, QString(), DeviceError::BadName},
        {"a name too long", fresh, QString(kMaxDeviceNameLength + 1, u'n'), DeviceError::BadName},
    };
    // A root that is itself a file gives the same error as a folder in use. The longest name tried
    // has kMaxDeviceNameLength + 1 letters, one too many.
    for (const Case& c : cases) {
        DeviceError error = DeviceError::None;
        EXPECT_FALSE(Device::Create(c.root, c.name, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    EXPECT_EQ(QDir(used).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.txt")});
    // Both bad names were tried on this root, so a Create that made the folder before it checked
    // the name would be caught here.
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST(DeviceOpen, RefusesWhatIsNoDeviceOrADamagedIdentity)
{
    const QString base = testenv::scratchDir(QStringLiteral("device-open"));
    // Writes device.ini with the given content and returns its folder, so that a row can make its
    // own device in place. The file is closed when the lambda returns, which puts the content on
    // disk before Open reads it.
    const auto identity = [&base](const char* folder, const QByteArray& content) {
        const QString root = base + u'/' + QLatin1String(folder);
        QDir().mkpath(root);
        QFile file(root + QStringLiteral("/device.ini"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return root;
    };
    QDir().mkpath(base + QStringLiteral("/empty"));
    const QString huge = identity("huge", "[Device]\nId=abc\n");
    // Gives the file a length of 1,073,741,824 bytes as a sparse file. Open has to answer
    // TooLarge, an error of its own, and not Damaged.
    devicetest::MakeSparseFile(huge + QStringLiteral("/device.ini"), 1024 * 1024 * 1024);
    // An absent root is Missing, while an existing folder without device.ini is NotADevice. Once
    // device.ini is there, an unusable line or id makes it Damaged.
    struct Case {
        const char* what;
        QString root;
        DeviceError error;
    } const cases[] = {
        {"no folder", base + QStringLiteral("/missing"), DeviceError::Missing},
        {"an empty folder", base + QStringLiteral("/empty"), DeviceError::NotADevice},
        {"a line that is no entry", identity("garbage", "\x01\x02 not ini\n"),
         DeviceError::Damaged},
        {"no id", identity("no-id", "[Device]\nName=x\n"), DeviceError::Damaged},
        {"an id that could name another file", identity("bad-id", "[Device]\nId=../x\n"),
         DeviceError::Damaged},
        {"an id too long", identity("long-id", "[Device]\nId=" + QByteArray(65, 'a') + "\n"),
         DeviceError::Damaged},
        {"a gigabyte", huge, DeviceError::TooLarge},
    };
    for (const Case& c : cases) {
        DeviceError error = DeviceError::None;
        EXPECT_FALSE(Device::Open(c.root, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    DeviceError error = DeviceError::None;
    // An id alone is enough for a device. The missing name is no error, and a Connected entry that
    // is neither yes nor no in meaning counts as not connected.
    const auto device =
        Device::Open(identity("minimal", "[Device]\nId=a-1\nConnected=maybe\n"), error);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->IsConnected(error), false);
}

TEST(DeviceConnection, IsSharedThroughDeviceIniAndKeepsTheOtherEntries)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("device-connect"));
    DeviceError error = DeviceError::None;
    // The two objects take turns writing, and each must see the other's change. This works only if
    // IsConnected looks at device.ini at each call and does not answer from memory.
    const auto other = Device::Open(device.Root(), error);
    ASSERT_TRUE(other);

    ASSERT_TRUE(device.SetConnected(true, error));
    EXPECT_EQ(other->IsConnected(error), true);
    ASSERT_TRUE(other->SetConnected(false, error));
    EXPECT_EQ(device.IsConnected(error), false);

    // Writing the connection must carry the id and name over into the new content, or the device
    // would lose its identity at its first connect.
    const auto reopened = Device::Open(device.Root(), error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->Id(), device.Id());
    EXPECT_EQ(reopened->Name(), device.Name());
}

TEST(DeviceConnection, LeavesADamagedIdentityAsItIs)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("device-connect-damaged"));
    // The section header lacks its closing bracket. The Device object was made while the file was
    // still good, so SetConnected has to notice the damage in the file and must not write over it
    // from what it remembers.
    const QByteArray damaged = "[Device\nId=";
    devicetest::WriteDeviceFile(device, QStringLiteral("device.ini"), damaged);
    DeviceError error = DeviceError::None;
    EXPECT_FALSE(device.SetConnected(true, error));
    EXPECT_EQ(error, DeviceError::Damaged);
    // No value, not false: the state is unknown when the file cannot be read.
    EXPECT_EQ(device.IsConnected(error), std::nullopt);
    EXPECT_EQ(testenv::fileBytes(device.Root() + QStringLiteral("/device.ini")), damaged);
}

TEST(DeviceHives, AreNeitherReadNorWrittenThroughALinkThatLeavesTheDevice)
{
    enum class Link { RegistryOut, RegistryInside, RegistryDangling, HiveOut, LockOut };
    struct Case {
        const char* name;
        Link link;
        bool refused;
    };
    const Case cases[] = {
        {"the registry folder linked out", Link::RegistryOut, true},
        {"the registry folder linked inside", Link::RegistryInside, false},
        {"the registry folder linked to nothing", Link::RegistryDangling, true},
        {"the hive linked out", Link::HiveOut, true},
        {"the hive's lock linked out", Link::LockOut, true},
    };
    const RegistryPath key = RegistryPath::Parse(u"Software\\Quillbrook");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device for each case, since the links made below would spoil it for the next.
        const Device device = devicetest::MakeFactoryDevice(QStringLiteral("device-hive-link"));
        const QString registry = device.Root() + QStringLiteral("/registry");
        const QString outside = QFileInfo(device.Root()).path() + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(outside));
        // Stores a known value before any link is made. If a hive were followed through a link,
        // this value would be found, so a failed read later means refusal and not an empty hive.
        ASSERT_TRUE(device.Hive(DeviceHive::LocalMachine)
                        .WriteString(RegistryPath::Parse(u"Outside"), QStringLiteral("value"),
                                     QStringLiteral("host")));
        switch (c.link) {
        case Link::RegistryOut:
            // The real folder is moved out and linked back under its old name, so the link leads
            // to a complete, readable registry.
            ASSERT_TRUE(QDir().rename(registry, outside + QStringLiteral("/registry")));
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/registry"), registry));
            break;
        case Link::RegistryInside:
            ASSERT_TRUE(QDir().rename(registry, device.Root() + QStringLiteral("/kept")));
            // The relative target is resolved from the device's root, so the link leads to the
            // moved folder and never leaves the device. This is the one case that has to keep
            // working.
            ASSERT_TRUE(QFile::link(QStringLiteral("kept"), registry));
            break;
        case Link::RegistryDangling:
            ASSERT_TRUE(QDir().rename(registry, outside + QStringLiteral("/registry")));
            // The target's path lies below the root but does not exist, and that is enough for a
            // refusal.
            ASSERT_TRUE(QFile::link(device.Root() + QStringLiteral("/nowhere"), registry));
            break;
        case Link::HiveOut:
            ASSERT_TRUE(QFile::rename(registry + QStringLiteral("/HKLM.ini"),
                                      outside + QStringLiteral("/HKLM.ini")));
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/HKLM.ini"),
                                    registry + QStringLiteral("/HKLM.ini")));
            break;
        case Link::LockOut:
            // The lock has to exist by now for the removal to succeed. The new link points to a
            // file that is not there, so opening the lock for writing through it would create
            // made.lock outside the device.
            ASSERT_TRUE(QFile::remove(registry + QStringLiteral("/HKLM.ini.lock")));
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("/made.lock"),
                                    registry + QStringLiteral("/HKLM.ini.lock")));
            break;
        }
        // Taken after the links are in place, so any later difference comes from the hive calls.
        const QStringList outsideBefore = filefaults::FolderTree(outside);
        RegistryStore hive = device.Hive(DeviceHive::LocalMachine);
        const bool read =
            hive.ValueExists(RegistryPath::Parse(u"Outside"), QStringLiteral("value"));
        const bool wrote = hive.WriteString(key, QStringLiteral("Name"), QStringLiteral("device"));
        // Through the inner link, the old value must be readable and a new one must come back
        // after writing.
        if (!c.refused) {
            EXPECT_TRUE(read);
            EXPECT_TRUE(wrote);
            EXPECT_EQ(hive.ReadString(key, QStringLiteral("Name")), QStringLiteral("device"));
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_FALSE(wrote);
        EXPECT_EQ(hive.LastError(), RegistryError::AccessDenied);
        // The message has to give the reason, so that a user can tell a link from missing file
        // permissions. The description below must also name the device's root.
        EXPECT_TRUE(hive.LastWriteProblem().contains(QStringLiteral("link that leads outside")))
            << hive.LastWriteProblem().toStdString();
        EXPECT_TRUE(DescribeHiveError(DeviceHive::LocalMachine, hive).contains(device.Root()));
        // Nothing was made or changed outside the device.
        EXPECT_EQ(filefaults::FolderTree(outside), outsideBefore);
        EXPECT_FALSE(hive.RemoveUnplacedWrites());
    }
}

} // namespace
