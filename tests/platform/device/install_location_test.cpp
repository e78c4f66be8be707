/*
 * Runs ReadInstallLocation against a table of device states and checks the folder, the failure,
 * the failed step and the description it gives for each. A case's function first changes the
 * device's local machine hive, through the store or directly on its file, and the read follows on
 * the same device.
 */
#include "platform/device/install_location.h"
#include "tests/platform/device/device_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

const RegistryPath kInstallKey = RegistryPath::Parse(kInstallLocationKeyPath);
const QString kInstallValue = QString::fromUtf16(kInstallLocationValueName);

TEST(InstallLocationReader, GivesTheFolderOrSaysWhyNot)
{
    const QString folder = QStringLiteral("\\Program Files\\Hourloom");
    // As many characters as the limit allows. This length must still be read, and one character
    // more gives TooLong, so the limit is inclusive.
    const QString longest(kMaxInstallLocationLength, u'f');
    struct Case {
        const char* what;
        std::function<void(const Device&, RegistryStore&)> make;
        // Stays unset for every failure, the empty value included: an empty string is never handed
        // on as a folder.
        std::optional<QString> folder;
        InstallLocationFailure failure;
        // Unset on success, and also for Empty, where the key opened and the value was read, so no
        // registry step failed.
        std::optional<InstallLocationStep> step;
    } const cases[] = {
        {"installed",
         [&](const Device&, RegistryStore& h) {
             h.WriteString(kInstallKey, kInstallValue, folder);
         },
         folder, InstallLocationFailure::None, std::nullopt},
        {"the longest folder",
         [&](const Device&, RegistryStore& h) {
             h.WriteString(kInstallKey, kInstallValue, longest);
         },
         longest, InstallLocationFailure::None, std::nullopt},
        {"nothing installed", [](const Device&, RegistryStore&) {}, std::nullopt,
         InstallLocationFailure::KeyMissing, InstallLocationStep::OpenKey},
        {"hive missing",
         [](const Device& d, RegistryStore&) {
             // A hive without a file counts as one without the key, giving the same result as
             // "nothing installed" rather than HiveUnreadable.
             QFile::remove(d.HiveFile(DeviceHive::LocalMachine));
         },
         std::nullopt, InstallLocationFailure::KeyMissing, InstallLocationStep::OpenKey},
        {"hive damaged",
         [](const Device& d, RegistryStore&) {
             // The section header lacks its closing bracket, so the file exists but cannot be
             // parsed.
             devicetest::WriteDeviceFile(d, QStringLiteral("registry/HKLM.ini"),
                                         "[root.software\n");
         },
         std::nullopt, InstallLocationFailure::HiveUnreadable, InstallLocationStep::OpenKey},
        {"hive huge",
         [](const Device& d, RegistryStore&) {
             // At 104,857,600 bytes the hive must be refused as unreadable, not reported as
             // lacking the key.
             devicetest::MakeSparseFile(d.HiveFile(DeviceHive::LocalMachine), 100 * 1024 * 1024);
         },
         std::nullopt, InstallLocationFailure::HiveUnreadable, InstallLocationStep::OpenKey},
        {"no value", [](const Device&, RegistryStore& h) { h.CreateKey(kInstallKey); },
         std::nullopt, InstallLocationFailure::ValueMissing, InstallLocationStep::QueryValue},
        {"a number",
         [](const Device&, RegistryStore& h) { h.WriteDword(kInstallKey, kInstallValue, 5); },
         std::nullopt, InstallLocationFailure::WrongType, InstallLocationStep::QueryValue},
        {"bytes",
         [](const Device&, RegistryStore& h) {
             // The bytes spell a path, but the stored type decides: binary data is not taken as
             // text.
             h.WriteBinary(kInstallKey, kInstallValue, "\\Program Files");
         },
         std::nullopt, InstallLocationFailure::WrongType, InstallLocationStep::QueryValue},
        {"one character too long",
         [&](const Device&, RegistryStore& h) {
             h.WriteString(kInstallKey, kInstallValue, longest + u'f');
         },
         std::nullopt, InstallLocationFailure::TooLong, InstallLocationStep::QueryValue},
        {"empty",
         [](const Device&, RegistryStore& h) {
             h.WriteString(kInstallKey, kInstallValue, QString());
         },
         std::nullopt, InstallLocationFailure::Empty, std::nullopt},
    };
    for (const Case& c : cases) {
        // Made inside the loop because some cases delete or overwrite the hive, which later cases
        // must not inherit.
        const Device device = devicetest::MakeFactoryDevice(QStringLiteral("install-location"));
        RegistryStore hive = device.Hive(DeviceHive::LocalMachine);
        // The store stays open during the read below, so what a case writes must be visible
        // without closing it first.
        c.make(device, hive);
        const InstallLocation location = ReadInstallLocation(device);
        EXPECT_EQ(location.folder, c.folder) << c.what;
        EXPECT_EQ(location.failure, c.failure) << c.what;
        EXPECT_EQ(location.FailedStep(), c.step) << c.what;
        // Compares two booleans: the description must be empty on success and must say something
        // for every failure.
        EXPECT_EQ(location.Describe().isEmpty(), c.failure == InstallLocationFailure::None)
            << c.what;
    }
}

} // namespace
