#include "platform/device/device.h"
#include "tests/platform/device/device_fixture.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString NewRoot(const QString& purpose)
{
    return testenv::scratchDir(purpose) + QStringLiteral("/device");
}

TEST(DeviceCreate, MakesTheFolderLayoutWithANewIdentity)
{
    const QString root = NewRoot(QStringLiteral("device-create"));
    DeviceError error = DeviceError::Damaged;
    const auto device = Device::Create(root, QStringLiteral("Field unit"), error);
    ASSERT_TRUE(device);
    EXPECT_EQ(error, DeviceError::None);
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/fs")).isDir());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/registry/HKLM.ini")).isFile());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/registry/HKCU.ini")).isFile());
    EXPECT_EQ(device->HiveFile(DeviceHive::LocalMachine),
              root + QStringLiteral("/registry/HKLM.ini"));

    const auto opened = Device::Open(root, error);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Id(), device->Id());
    EXPECT_EQ(opened->Name(), QStringLiteral("Field unit"));
    EXPECT_EQ(opened->IsConnected(error), false);

    const auto second = Device::Create(NewRoot(QStringLiteral("device-create")),
                                       QStringLiteral("Field unit"), error);
    ASSERT_TRUE(second);
    EXPECT_NE(second->Id(), device->Id());
}

TEST(DeviceCreate, RefusesAFolderInUseOrABadNameAndMakesNothing)
{
    const QString used = NewRoot(QStringLiteral("device-create-used"));
    QDir().mkpath(used);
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
    for (const Case& c : cases) {
        DeviceError error = DeviceError::None;
        EXPECT_FALSE(Device::Create(c.root, c.name, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
    EXPECT_EQ(QDir(used).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.txt")});
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST(DeviceOpen, RefusesWhatIsNoDeviceOrADamagedIdentity)
{
    const QString base = testenv::scratchDir(QStringLiteral("device-open"));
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
    devicetest::MakeSparseFile(huge + QStringLiteral("/device.ini"), 1024 * 1024 * 1024);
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
    const auto device =
        Device::Open(identity("minimal", "[Device]\nId=a-1\nConnected=maybe\n"), error);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->IsConnected(error), false);
}

TEST(DeviceConnection, IsSharedThroughDeviceIniAndKeepsTheOtherEntries)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("device-connect"));
    DeviceError error = DeviceError::None;
    const auto other = Device::Open(device.Root(), error);
    ASSERT_TRUE(other);

    ASSERT_TRUE(device.SetConnected(true, error));
    EXPECT_EQ(other->IsConnected(error), true);
    ASSERT_TRUE(other->SetConnected(false, error));
    EXPECT_EQ(device.IsConnected(error), false);

    const auto reopened = Device::Open(device.Root(), error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->Id(), device.Id());
    EXPECT_EQ(reopened->Name(), device.Name());
}

TEST(DeviceConnection, LeavesADamagedIdentityAsItIs)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("device-connect-damaged"));
    const QByteArray damaged = "[Device\nId=";
    devicetest::WriteDeviceFile(device, QStringLiteral("device.ini"), damaged);
    DeviceError error = DeviceError::None;
    EXPECT_FALSE(device.SetConnected(true, error));
    EXPECT_EQ(error, DeviceError::Damaged);
    EXPECT_EQ(device.IsConnected(error), std::nullopt);
    EXPECT_EQ(testenv::fileBytes(device.Root() + QStringLiteral("/device.ini")), damaged);
}

} // namespace
