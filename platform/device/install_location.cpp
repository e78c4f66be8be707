/*
 * Reads one text value from the machine hive and turns each way this can go wrong into its own
 * failure value. ReadInstallLocation goes key, value, length, emptiness, and stops at the first
 * that fails; FailedStep and Describe later work from the stored result alone and do not touch the
 * hive again.
 */
#include "platform/device/install_location.h"

namespace {

// The default `error` is for failures found in the text itself, where the hive reported nothing.
InstallLocation Failed(InstallLocationFailure failure, RegistryError error = RegistryError::None)
{
    return InstallLocation{std::nullopt, failure, error};
}

} // namespace

std::optional<InstallLocationStep> InstallLocation::FailedStep() const
{
    // There is no default case, so a compiler can warn when a new failure is not sorted here.
    switch (failure) {
    case InstallLocationFailure::KeyMissing:
    case InstallLocationFailure::HiveUnreadable:
        return InstallLocationStep::OpenKey;
    case InstallLocationFailure::ValueMissing:
    case InstallLocationFailure::WrongType:
    case InstallLocationFailure::TooLong:
        return InstallLocationStep::QueryValue;
    case InstallLocationFailure::None:
    case InstallLocationFailure::Empty:
        break;
    }
    return std::nullopt;
}

QString InstallLocation::Describe() const
{
    switch (failure) {
    case InstallLocationFailure::None:
        return QString();
    case InstallLocationFailure::KeyMissing:
        return QStringLiteral("No program is installed on the device.");
    case InstallLocationFailure::HiveUnreadable:
        return DescribeHiveError(DeviceHive::LocalMachine, registryError);
    case InstallLocationFailure::ValueMissing:
        return QStringLiteral("The device's install record has no install folder.");
    case InstallLocationFailure::WrongType:
        return QStringLiteral("The device's install folder is not a readable text.");
    case InstallLocationFailure::TooLong:
        return QStringLiteral("The device's install folder is longer than %1 characters.")
            .arg(kMaxInstallLocationLength);
    case InstallLocationFailure::Empty:
        return QStringLiteral("The device's install folder is empty.");
    }
    return QString();
}

InstallLocation ReadInstallLocation(const Device& device)
{
    const RegistryStore hive = device.Hive(DeviceHive::LocalMachine);
    const RegistryPath key = RegistryPath::Parse(kInstallLocationKeyPath);
    // KeyExists gives false both for an absent key and for a hive that cannot be read. Only
    // LastError tells them apart, so it is fetched before the hive is asked anything else.
    if (!hive.KeyExists(key)) {
        const RegistryError error = hive.LastError();
        return Failed(error == RegistryError::NotFound ? InstallLocationFailure::KeyMissing
                                                       : InstallLocationFailure::HiveUnreadable,
                      error);
    }
    const auto folder = hive.ReadString(key, QString::fromUtf16(kInstallLocationValueName));
    if (!folder) {
        const RegistryError error = hive.LastError();
        switch (error) {
        case RegistryError::NotFound:
            return Failed(InstallLocationFailure::ValueMissing, error);
        // Corrupt is grouped with WrongType: the value is there but yields no text.
        case RegistryError::WrongType:
        case RegistryError::Corrupt:
            return Failed(InstallLocationFailure::WrongType, error);
        default:
            return Failed(InstallLocationFailure::HiveUnreadable, error);
        }
    }
    // The limit itself is allowed: 1040 characters pass, 1041 fail as TooLong.
    if (folder->size() > kMaxInstallLocationLength)
        return Failed(InstallLocationFailure::TooLong);
    if (folder->isEmpty())
        return Failed(InstallLocationFailure::Empty);
    return InstallLocation{*folder, InstallLocationFailure::None, RegistryError::None};
}
