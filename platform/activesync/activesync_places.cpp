/*
 * Works out where the desktop's settings, the linked device and the synchronisation records are
 * found. The device's folder is read from and written to the user hive, whose file DesktopHiveFile
 * names; the machine hive's file is derived from that same path.
 */
#include "platform/activesync/activesync_places.h"

#include "platform/device/device_process.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DesktopHiveFile(DesktopHive hive)
{
    const QString user = RegistryStore::DefaultUserFile();
    if (hive == DesktopHive::CurrentUser)
        return user;
    return QFileInfo(user).dir().filePath(QStringLiteral("HourloomKQ-machine.ini"));
}

std::optional<QString> ConfiguredDeviceRoot()
{
    // An empty variable counts as unset, so the stored setting is then used.
    const QString fromEnvironment = qEnvironmentVariable(kDeviceRootVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const RegistryStore user(DesktopHiveFile(DesktopHive::CurrentUser));
    const auto stored = user.ReadString(RegistryPath::Parse(kWindowsCeServicesKey),
                                        QString::fromUtf16(kDeviceFolderValue));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return stored;
}

bool SetConfiguredDeviceRoot(const QString& root)
{
    RegistryStore user(DesktopHiveFile(DesktopHive::CurrentUser));
    const RegistryPath key = RegistryPath::Parse(kWindowsCeServicesKey);
    const QString value = QString::fromUtf16(kDeviceFolderValue);
    // Forgetting a device that was never set succeeds without a write.
    if (root.isEmpty())
        return !user.ValueExists(key, value) || user.DeleteValue(key, value);
    // Stored absolute, so that it holds for programs started in other folders: "dev" given in
    // /home/u becomes "/home/u/dev".
    return user.WriteString(key, value, QFileInfo(root).absoluteFilePath());
}

QString SyncStateFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Hourloom/Synchronization");
    MakePrivateFolder(folder);
    return folder;
}
