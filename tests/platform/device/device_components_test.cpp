/*
 * Exercises the components of a factory device, from the files in its Windows folder to their
 * registry keys and the stub text inside them. Presence and registration are separate states, and
 * AdoCe counts towards the database provider only while its key and its file both fit. The damage
 * tests alter a device through its hive or its files and then ask again which components are
 * lacking.
 */
#include "platform/device/device_components.h"
#include "platform/device/device_stub.h"
#include "platform/device/factory_device.h"
#include "tests/platform/device/device_fixture.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Removing this key, or spoiling its Module value, is enough to make AdoCe count as missing while
// its file stays in place.
const RegistryPath kAdoCeRegistration = RegistryPath::Parse(u"System\\Components\\adoce31.dll");

TEST(FactoryDevice, HoldsTheBuiltInComponentsAndEmptyFolders)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("factory"));
    for (const DeviceComponent component : AllDeviceComponents())
        EXPECT_TRUE(IsComponentPresent(device, component))
            << ComponentFileName(component).toStdString();
    EXPECT_TRUE(
        QFileInfo(device.FileSystemRoot() + QStringLiteral("/Windows/htmlview.dll")).isFile());
    EXPECT_TRUE(
        QFileInfo(device.FileSystemRoot() + QStringLiteral("/Windows/adosync.dll")).isFile());
    EXPECT_TRUE(MissingDatabaseProvider(device).isEmpty());
    // AdoSync starts with its file present but unregistered, the state in which the registration
    // test finds it.
    EXPECT_FALSE(IsComponentRegistered(device, DeviceComponent::AdoSync));
    for (const char* folder : {"My Documents", "Program Files"}) {
        const QString path = device.FileSystemRoot() + u'/' + QLatin1String(folder);
        EXPECT_TRUE(QFileInfo(path).isDir()) << folder;
        EXPECT_TRUE(QDir(path).isEmpty()) << folder;
    }
    DeviceError error = DeviceError::None;
    EXPECT_EQ(device.IsConnected(error), false);
}

TEST(FactoryDevice, IsNotMadeInAFolderInUse)
{
    const QString root = testenv::scratchDir(QStringLiteral("factory-used"));
    // One byte-long file is enough to make the folder count as in use. The listing at the end
    // shows that the refusal kept this file and added nothing beside it.
    devicetest::MakeSparseFile(root + QStringLiteral("/keep"), 1);
    QString error;
    EXPECT_FALSE(CreateFactoryDevice(root, Device::DefaultName(), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep")});
}

TEST(ComponentRegistration, RegistersOnlyComponentsPresentInTheSystemFolder)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("register"));
    QString error;
    // The name is matched without regard to letter case, as the file on the device is adosync.dll.
    EXPECT_TRUE(RegisterComponent(device, u"ADOSYNC.DLL", error)) << error.toStdString();
    EXPECT_TRUE(IsComponentRegistered(device, DeviceComponent::AdoSync));

    EXPECT_FALSE(RegisterComponent(device, u"evil.dll", error));
    // A folder part is refused even in front of a name that was accepted on its own.
    EXPECT_FALSE(RegisterComponent(device, u"..\\adosync.dll", error));
    // A component that the device normally has cannot be registered once its file is gone, and the
    // failed attempt leaves no registration behind.
    ASSERT_TRUE(QFile::remove(device.FileSystemRoot() + QStringLiteral("/Windows/htmlview.dll")));
    EXPECT_FALSE(RegisterComponent(device, u"htmlview.dll", error));
    EXPECT_FALSE(IsComponentPresent(device, DeviceComponent::HtmlView));
    EXPECT_FALSE(IsComponentRegistered(device, DeviceComponent::HtmlView));
}

TEST(ComponentRegistration, ADamagedOrMissingRegistrationMeansNoDatabaseProvider)
{
    const QList<DeviceComponent> adoCe{DeviceComponent::AdoCe};
    // The expected list shows how far a damage reaches: a bad key or file costs its own component,
    // while an unreadable or absent hive costs all the provider's components.
    struct Case {
        const char* what;
        std::function<void(const Device&)> damage;
        QList<DeviceComponent> missing;
    } const cases[] = {
        {"registration removed",
         [](const Device& d) { d.Hive(DeviceHive::LocalMachine).DeleteKey(kAdoCeRegistration); },
         adoCe},
        {"module of another type",
         [](const Device& d) {
             // Module has to be text; a number under the same name does not count as a
             // registration.
             d.Hive(DeviceHive::LocalMachine).WriteDword(kAdoCeRegistration, "Module", 1);
         },
         adoCe},
        {"module leaving the device",
         [](const Device& d) {
             // The path climbs above the device's root, so it is not accepted although it ends in
             // the right file name.
             d.Hive(DeviceHive::LocalMachine)
                 .WriteString(kAdoCeRegistration, "Module", "\\..\\..\\adoce31.dll");
         },
         adoCe},
        {"file replaced by another component's stub",
         [](const Device& d) {
             // This stub is well formed but names adosync.dll. A file therefore has to name the
             // component it stands for; being a readable library stub is not enough.
             QString e;
             WriteDeviceStub(d, u"\\Windows\\adoce31.dll",
                             DeviceStub{DeviceStubKind::Library, "adosync.dll"}, e);
         },
         adoCe},
        {"file replaced by garbage",
         [](const Device& d) { devicetest::WriteDeviceFile(d, "fs/Windows/msdaer.dll", "MZ\x90"); },
         {DeviceComponent::ErrorLookup}},
        {"hive damaged",
         [](const Device& d) { devicetest::WriteDeviceFile(d, "registry/HKLM.ini", "[x\n"); },
         DatabaseProviderComponents()},
        {"hive missing",
         [](const Device& d) { QFile::remove(d.HiveFile(DeviceHive::LocalMachine)); },
         DatabaseProviderComponents()},
    };
    for (const Case& c : cases) {
        // A new device for each case keeps one damage from accounting for the next result.
        const Device device = devicetest::MakeFactoryDevice(QStringLiteral("provider"));
        c.damage(device);
        EXPECT_EQ(MissingDatabaseProvider(device), c.missing) << c.what;
    }
}

TEST(ComponentRegistration, AHugeHiveIsRefusedAndLeftAsItIs)
{
    const Device device = devicetest::MakeFactoryDevice(QStringLiteral("register-huge"));
    const QString hive = device.HiveFile(DeviceHive::LocalMachine);
    // The sparse file reaches 64 MiB without that much being written. Its size is compared again
    // below, because a registration that rewrote the hive would have changed it.
    devicetest::MakeSparseFile(hive, 64 * 1024 * 1024);
    QString error;
    EXPECT_FALSE(RegisterComponent(device, u"adosync.dll", error));
    EXPECT_TRUE(error.contains(QStringLiteral("HKLM.ini"))) << error.toStdString();
    EXPECT_EQ(QFileInfo(hive).size(), 64 * 1024 * 1024);
    EXPECT_EQ(MissingDatabaseProvider(device), DatabaseProviderComponents());
}

TEST(DeviceStubFormat, ReadsOnlyWellFormedStubs)
{
    // Blank lines are passed over, so the 2000 line feeds of the last case would do no harm by
    // their content. At 2031 bytes the text is refused for its size.
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<DeviceStub> stub;
    } const cases[] = {
        {"program", "hourloom-device-stub\nprogram=HourloomCE\n",
         DeviceStub{DeviceStubKind::Program, "HourloomCE"}},
        {"library with CR LF and blank lines", "\r\nhourloom-device-stub\r\n\r\nlibrary=a.dll\r\n",
         DeviceStub{DeviceStubKind::Library, "a.dll"}},
        {"no header", "program=HourloomCE\n", std::nullopt},
        {"a name with a slash", "hourloom-device-stub\nprogram=../bin/sh\n", std::nullopt},
        {"an empty name", "hourloom-device-stub\nprogram=\n", std::nullopt},
        {"an extra line", "hourloom-device-stub\nprogram=A\nprogram=B\n", std::nullopt},
        {"another key", "hourloom-device-stub\nrun=A\n", std::nullopt},
        {"too large", "hourloom-device-stub\nprogram=A\n" + QByteArray(2000, '\n'), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDeviceStub(c.bytes), c.stub) << c.what;
    // Whatever FormatDeviceStub makes has to be read back by ParseDeviceStub as the same stub, so
    // the two must change together.
    const DeviceStub stub{DeviceStubKind::Library, "htmlview.dll"};
    EXPECT_EQ(ParseDeviceStub(FormatDeviceStub(stub)), stub);
}

} // namespace
