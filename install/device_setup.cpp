/*
 * Does the work on the device before and after a package's files are copied or deleted; each hook
 * answers continue or cancel. An install first gets the running program closed, and at the end
 * records the folder and registers the libraries. A removal closes the program, waits for the
 * database and deletes it, then clears notifications and product keys, and at the end removes the
 * folder if it is empty. The free functions probe and wait without telling the user anything; the
 * messages come from the hooks.
 */
#include "install/device_setup.h"

#include "install/setup_hooks.h"
#include "platform/activesync/database_files.h"
#include "platform/device/device_components.h"
#include "platform/device/device_notifications.h"
#include "platform/device/install_location.h"
#include "platform/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr char16_t kSyncEndArguments[] = u"-syncend";
constexpr char16_t kInstallCaption[] = u"Install Init";
constexpr char16_t kInstallExitCaption[] = u"Install Exit";
/// How often a wait for the database's release looks again.
constexpr qint64 kDatabaseReleasePollMs = 50;

/// The folder part of a device path: up to its last separator; empty when it has none.
QString DeviceFolderOf(const QString& devicePath)
{
    // "\App\a.exe" gives "\App". A file directly in the root, "\a.exe", has its separator at 0 and
    // gives an empty string, just like a bare name.
    const qsizetype cut = std::max(devicePath.lastIndexOf(u'\\'), devicePath.lastIndexOf(u'/'));
    return cut > 0 ? devicePath.left(cut) : QString();
}

/// Whether another process holds a lock on any part of the file at `hostPath`.
bool IsFileLockedElsewhere(const QString& hostPath)
{
    const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Asks about a write lock over the whole file (length 0 reaches to its end), because that
    // conflicts with read and write locks alike. The kernel sets l_type to F_UNLCK when nothing
    // stands in the way. This process's own record locks are not reported, and closing the
    // descriptor drops them, so do not probe a database this process has open.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace

HandheldCloseOutcome CloseRunningHandheld(const Device& device, int waitMs)
{
    const std::unique_ptr<InstanceChannel> channel = InstanceChannel::ForDevice(device.Id());
    if (!channel->IsHeldElsewhere())
        return HandheldCloseOutcome::NotRunning;
    // Started before the request, so the time spent sending comes off the wait for the end: of
    // 5000 ms, a request taking 1000 leaves 4000.
    const QDeadlineTimer deadline(waitMs);
    // A program that is ending answers no more; its end is waited for all the same.
    channel->Send(InstanceRequest::Close,
                  std::min<int>(InstanceChannel::kRequestTimeoutMs, waitMs));
    return channel->WaitForEnd(static_cast<int>(deadline.remainingTime()))
               ? HandheldCloseOutcome::Closed
               : HandheldCloseOutcome::StillOpen;
}

bool IsDatabaseLockedElsewhere(const Device& device, const QString& databaseDevicePath)
{
    const QStringList set = DatabaseFileSet(databaseDevicePath);
    return std::any_of(set.begin(), set.end(), [&](const QString& path) {
        DevicePathError error = DevicePathError::None;
        const auto mapped = device.MapPath(path, error);
        return mapped && IsFileLockedElsewhere(mapped->host);
    });
}

bool WaitForDatabaseRelease(const Device& device, const QString& databaseDevicePath,
                            const QDeadlineTimer& deadline)
{
    // The sync manager lets the database go a moment after a synchronisation ends.
    for (;;) {
        // Looked at before the deadline, so an expired deadline still gets one check. With 30 ms
        // left the sleep is 30, not 50, and one last check follows.
        if (!IsDatabaseLockedElsewhere(device, databaseDevicePath))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(
            std::min<qint64>(kDatabaseReleasePollMs, deadline.remainingTime())));
    }
}

int ClearSyncEndNotifications(const Device& device, const QString& installFolder)
{
    DeviceNotifications notifications(device);
    const auto list = notifications.List();
    if (!list)
        return 0;
    RegistryStore hive = device.Hive(DeviceHive::LocalMachine);
    RegistryBatch batch(hive);
    int cleared = 0;
    for (const DeviceNotification& notification : list->notifications) {
        // Another program's notification with the same command line is not ours to remove.
        if (notification.arguments != QStringView(kSyncEndArguments) ||
            !SameDevicePath(DeviceFolderOf(notification.application), installFolder))
            continue;
        cleared += notifications.Clear(notification.handle) ? 1 : 0;
    }
    // A failed commit reports 0, the same as an unreadable list or no match.
    return batch.Commit() ? cleared : 0;
}

bool RegKeyHasSubkeys(const RegistryStore& hive, const QString& name)
{
    // Doubt counts as having subkeys, here and for a key that cannot be read, because the caller
    // deletes the key on false.
    if (name.isEmpty())
        return true;
    const std::optional<QStringList> subkeys = hive.SubkeyNames(RegistryPath::Parse(name));
    return !subkeys || !subkeys->isEmpty();
}

DeviceSetup::DeviceSetup(Device device, SetupMessageSink show, int closeWaitMs)
    : m_device(std::move(device))
    , m_show(std::move(show))
    , m_closeWaitMs(closeWaitMs)
{
}

int DeviceSetup::InstallInit()
{
    if (CloseRunningHandheld(m_device, m_closeWaitMs) != HandheldCloseOutcome::StillOpen)
        return kSetupContinue;
    m_show(QString::fromUtf16(kInstallCaption),
           QStringLiteral("Hourloom is running on the device and did not close within %1 "
                          "seconds; it may be waiting for an answer. Close it on the device and "
                          "install again.")
               .arg(m_closeWaitMs / 1000));
    return kSetupCancel;
}

int DeviceSetup::InstallExit(const QString& installFolder)
{
    RegistryStore hive = m_device.Hive(DeviceHive::LocalMachine);
    RegistryBatch batch(hive);
    const bool recorded =
        hive.WriteString(RegistryPath::Parse(kInstallLocationKeyPath),
                         QString::fromUtf16(kInstallLocationValueName), installFolder);
    // A library that is missing or refuses its registration is passed over: the program says
    // so when it needs it.
    for (const char16_t* library : kRegisteredLibraries) {
        QString ignored;
        RegisterComponent(m_device, QString::fromUtf16(library), ignored);
    }
    // Only the folder's record and the commit decide the answer; when the write failed, the commit
    // is not tried.
    if (recorded && batch.Commit())
        return kSetupContinue;
    m_show(QString::fromUtf16(kInstallExitCaption),
           QStringLiteral("The install folder could not be recorded on the device. %1")
               .arg(DescribeHiveError(DeviceHive::LocalMachine, hive)));
    return kSetupCancel;
}

int DeviceSetup::UninstallInit(const QString& installFolder)
{
    // The program's close and the release of the database share one wait.
    const QDeadlineTimer deadline(m_closeWaitMs);
    const bool stillOpen =
        CloseRunningHandheld(m_device, m_closeWaitMs) == HandheldCloseOutcome::StillOpen;
    const QString database = installFolder + u'\\' + QString::fromUtf16(kDeviceDatabaseName);
    if (AnyDatabaseFileExists(m_device, database)) {
        // The order matters: a program still open cancels at once, and the files are deleted only
        // after their locks are gone. If closing took 3000 of 5000 ms, 2000 remain for the
        // release. Without database files, a program still open does not stop the removal.
        if (stillOpen || !WaitForDatabaseRelease(m_device, database, deadline) ||
            !RemoveDatabaseFiles(m_device, database, false)) {
            m_show(QString::fromUtf16(kUninstallCaption), QString::fromUtf16(kSoftResetMessage));
            return kSetupCancel;
        }
    }
    // Reached only once no database stands in the way, so a cancel leaves notifications and keys
    // untouched. Failures from here on do not stop the removal.
    ClearSyncEndNotifications(m_device, installFolder);
    DeleteProductKeys(DeviceHive::LocalMachine);
    DeleteProductKeys(DeviceHive::CurrentUser);
    return kSetupContinue;
}

void DeviceSetup::DeleteProductKeys(DeviceHive which)
{
    RegistryStore hive = m_device.Hive(which);
    RegistryBatch batch(hive);
    const RegistryPath product = RegistryPath::Parse(kProductKeyPath);
    if (hive.KeyExists(product))
        hive.DeleteKey(product);
    // Another product of the same maker keeps the maker's key alive.
    const RegistryPath maker = RegistryPath::Parse(kMakerKeyPath);
    // Tested after the product's key is deleted, which would otherwise count as a subkey and keep
    // the maker's key.
    if (!RegKeyHasSubkeys(hive, QString::fromUtf16(kMakerKeyPath)))
        hive.DeleteKey(maker);
    batch.Commit();
}

int DeviceSetup::UninstallExit(const QString& installFolder)
{
    if (installFolder.isEmpty())
        return kSetupContinue;
    DevicePathError error = DevicePathError::None;
    // rmdir removes only an empty folder, so one that still holds other files stays, and the
    // removal counts as done either way.
    if (const auto folder = m_device.MapPath(installFolder, error))
        QDir().rmdir(folder->host);
    return kSetupContinue;
}
