#include "exchange/sync/sync_manager_calls.h"

#include "core/values/resource_strings.h"
#include "platform/activesync/manager/manager_channel.h"
#include "platform/activesync/partnership.h"
#include "platform/activesync/sync_manager_control.h"
#include "resources/string_ids.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {

/// How long a launched manager has to bring its window up.
constexpr int kManagerWindowWaitMs = 10000;
/// How long each look waits for the manager's answer.
constexpr int kManagerLookMs = 500;

} // namespace

QString DeviceDatabaseFileName()
{
    return GetResString(ids::IDS_HOURLOOM_23387) + QStringLiteral(".cdb");
}

bool QuerySyncManagerPath(QString& path)
{
    path.clear();
    const auto registered = PartnershipKeys().SyncManagerPath();
    if (!registered)
        return false;
    path = *registered;
    return true;
}

bool QuitSyncManager()
{
    return RunSyncManager(QStringLiteral("/quit"), true);
}

bool LaunchSyncManager(bool show)
{
    return RunSyncManager(show ? QStringLiteral("/show") : QString(), false);
}

bool SyncNow()
{
    // One start asks for both, so that no second start can outlive the synchronisation as a
    // manager of its own.
    return RunSyncManager({QStringLiteral("/syncnow"), QStringLiteral("/show")}, false);
}

bool WaitForSyncManagerWindow(const std::function<void()>& pump)
{
    // The manager confirms "show" once its window is up; a start still on its way does not
    // answer yet.
    const QDeadlineTimer deadline(kManagerWindowWaitMs);
    while (!ManagerChannel::Send(ManagerRequest::Show, kManagerLookMs)) {
        if (deadline.hasExpired())
            return false;
        pump();
        QThread::msleep(20);
    }
    return true;
}

bool GetLastPartnerDevice(QString& name)
{
    name.clear();
    const auto device = PartnershipKeys().LastDevice();
    if (!device)
        return false;
    name = *device;
    return true;
}

bool RemovePartnerSyncDatabases(int* left)
{
    const auto remaining = PartnershipKeys().RemoveSyncDatabases(DeviceDatabaseFileName());
    if (!remaining)
        return false;
    if (left)
        *left = *remaining;
    return true;
}

bool SetPartnerTableSync(bool enable)
{
    return PartnershipKeys().SetTableSync(enable);
}
