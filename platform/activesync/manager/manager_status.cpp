/*
 * Builds a snapshot of the link from two sources read in turn: the configured device root, opened
 * as a Device, and the partnership keys. The texts start at their values for nothing found and are
 * replaced as far as the reads get. The partnership is then matched to the opened device by id,
 * which decides whether a synchronisation can be asked for.
 */
#include "platform/activesync/manager/manager_status.h"

#include "data_access/rowmill_app.h"
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/partnership.h"
#include "resources/string_ids.h"

#include <QLocale>

namespace {

QString LastSyncText(const PartnershipInfo& partnership)
{
    if (!partnership.lastSyncTime.isValid())
        return QStringLiteral("Never");
    return QLocale().toString(partnership.lastSyncTime.toLocalTime(), QLocale::ShortFormat);
}

} // namespace

ManagerStatus ReadManagerStatus()
{
    // The values are matched to the struct's members by position, so a member added or moved there
    // must be added or moved here too.
    ManagerStatus status{QStringLiteral("No device is set up for the desktop."),
                         QStringLiteral("Not connected"),
                         QStringLiteral("None"),
                         QStringLiteral("None"),
                         QStringLiteral("Never"),
                         QString(),
                         false,
                         false};
    const auto root = ConfiguredDeviceRoot();
    std::optional<Device> device;
    if (root) {
        DeviceError error = DeviceError::None;
        device = Device::Open(*root, error);
        status.device = device ? QStringLiteral("%1 (%2)").arg(device->Name(), device->Root())
                               : QStringLiteral("%1: %2").arg(*root, DescribeDeviceError(error));
        // A connection query that gives no value counts as not connected.
        if (device && device->IsConnected(error).value_or(false))
            status.connection = QStringLiteral("Connected");
    }
    const PartnershipKeys keys;
    const auto partnership = keys.CurrentPartnership();
    if (!partnership)
        return status;
    status.partnership =
        partnership->displayName.isEmpty() ? partnership->name : partnership->displayName;
    // A device that could not be opened gets this note as well, and it hides the one about table
    // synchronisation.
    if (!device || partnership->deviceId != device->Id())
        status.partnership += QStringLiteral(" (not the device set up for the desktop)");
    else if (partnership->tableSyncEnabled == false)
        status.partnership += QStringLiteral(" (synchronisation of database tables is off)");
    const auto entries = keys.SyncDatabases();
    status.setUp = partnership->tableSyncEnabled != false && entries && !entries->isEmpty();
    if (entries && !entries->isEmpty()) {
        QStringList paths;
        // An incomplete entry is listed and still counts towards setUp, which only needs a
        // non-empty list.
        for (const SyncDatabaseEntry& entry : *entries)
            paths.append(entry.deviceDatabase.isEmpty() ? QStringLiteral("(incomplete)")
                                                        : entry.deviceDatabase);
        status.databases = paths.join(u'\n');
    }
    status.lastSync = LastSyncText(*partnership);
    status.lastResult = partnership->lastSyncResult;
    status.canSync = status.setUp && status.connection == QLatin1StringView("Connected") &&
                     device && partnership->deviceId == device->Id();
    return status;
}

QString NotSetUpText()
{
    return RowmillString(ids::IDS_SYNC_NOT_SET_UP);
}
