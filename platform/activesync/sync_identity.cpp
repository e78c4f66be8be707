/*
 * Weighs the identities the record keeps against those found now and puts a mismatch into one
 * sentence for the user, trying the cases that concern both sides before those of one side; an
 * empty string lets the record stand.
 */
#include "platform/activesync/sync_identity.h"

namespace {

const QString kJoined = QStringLiteral("both sides were joined as at a first synchronisation, "
                                       "and nothing was deleted.");

} // namespace

QString NewDatabaseNotice(const SyncRecord& record, const QString& desktopId, bool desktopMadeNow,
                          const QString* deviceId, const QString& deviceDatabase)
{
    // Must come first: a record without identities would otherwise pass for one whose device
    // database was made anew.
    if (record.desktopDatabaseId.isEmpty() && record.deviceDatabaseId.isEmpty())
        return QStringLiteral("The record of the last synchronisation was made by an earlier "
                              "version, which did not tell the databases apart: ") +
               kJoined;
    const bool newDevice = deviceId && *deviceId != record.deviceDatabaseId;
    // With no desktop identity recorded, device "A" recorded and found, and desktopMadeNow true,
    // both flags stay false and the record is kept; with desktopMadeNow false, any non-empty
    // desktopId counts as new.
    const bool newDesktop = desktopId != record.desktopDatabaseId &&
                            !(record.desktopDatabaseId.isEmpty() && desktopMadeNow);
    if (newDevice && newDesktop)
        return QStringLiteral("Neither %1 nor the desktop database is the one last "
                              "synchronised (both were made anew since): ")
                   .arg(deviceDatabase) +
               kJoined;
    if (newDevice)
        return QStringLiteral("%1 is not the database last synchronised (it was made anew "
                              "since, as after a new install of Hourloom on the device): ")
                   .arg(deviceDatabase) +
               kJoined;
    if (newDesktop)
        return QStringLiteral("The desktop database is not the one last synchronised (it was "
                              "made anew or chosen since): ") +
               kJoined;
    return QString();
}
