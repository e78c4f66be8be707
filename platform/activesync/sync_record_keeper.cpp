/*
 * Carries the stored record of the last synchronisation, with its digest, marks and leaf maps,
 * through one run. Read comes first, then Check decides whether the record counts for this
 * pairing, and Forget may shrink it before the sides change. The digest ties the pieces together:
 * marks and leaves are stored under the digest of the state they describe. Keep or Write ends the
 * run, joining the thread that drafts leaves before its result is used.
 */
#include "platform/activesync/sync_record_keeper.h"

#include "platform/activesync/durable_file.h"
#include "platform/activesync/sync_identity.h"
#include "platform/device/device_path.h"

#include <QFileInfo>

#include <algorithm>

SyncRecordKeeper::SyncRecordKeeper(const QString& file)
    : m_file(file)
{
}

SyncRecordKeeper::~SyncRecordKeeper()
{
    // The thread sets m_leavesDrafted, so it must have ended before the flag is read; the jthread
    // member's own join would come only after this body.
    if (m_leavesMaker.joinable())
        m_leavesMaker.join();
    if (m_leavesDrafted)
        DropSyncLeafMapsDraft(m_file);
}

void SyncRecordKeeper::Read()
{
    m_record = ReadSyncRecord(m_file, m_status, &m_digest);
    m_lastLeaves = ReadSyncLeafMaps(m_file, m_leavesOwner);
    m_toCheck = true;
}

void SyncRecordKeeper::Check(const SyncPairing& pairing, QStringList& notices)
{
    if (!m_toCheck)
        return;
    m_toCheck = false;
    if (m_status == SyncRecordStatus::Damaged)
        notices.append(QStringLiteral(
            "The record of the last synchronisation was damaged: both sides were joined "
            "as at a first synchronisation, and nothing was deleted."));
    // A record made for another pairing is dropped from memory without a notice, and the run goes
    // on as a first synchronisation; the file is left alone here.
    if (m_record && (m_record->deviceId != pairing.deviceId ||
                     !SameDevicePath(m_record->deviceDatabase, pairing.deviceDatabase) ||
                     m_record->desktopDatabase != pairing.desktopDatabase))
        m_record.reset();
    // A side made anew since holds none of the record's rows: their absence is no deletion.
    const QString notice =
        m_record
            ? NewDatabaseNotice(*m_record, pairing.desktopIdentity, pairing.desktopIdentityMadeNow,
                                pairing.deviceIdentity, pairing.deviceDatabase)
            : QString();
    if (!notice.isEmpty()) {
        notices.append(notice);
        m_record.reset();
    }
    if (m_record)
        m_lastMarks = ReadSyncSideMarks(m_file, m_digest);
}

bool SyncRecordKeeper::Forget(const QStringList& tables, QString& error)
{
    if (tables.isEmpty() || !m_record)
        return true;
    m_record->tables.removeIf([&](const SyncRecordTable& table) {
        return tables.contains(table.name, Qt::CaseInsensitive);
    });
    // The shortened record gets a new digest in m_digest, so leaves read for the old one no longer
    // match in LastLeaves.
    if (!m_record->tables.isEmpty())
        return WriteSyncRecord(m_file, *m_record, error, &m_digest);
    m_record.reset();
    if (!RemoveSyncRecord(m_file, error))
        return false;
    // Without this a power loss could bring the old record back beside half-changed sides, and its
    // missing rows would pass for deletions.
    SyncFolderToDisk(QFileInfo(m_file).path());
    return true;
}

bool SyncRecordKeeper::Covers(const QList<SyncTable>& tables) const
{
    return m_record && std::all_of(tables.cbegin(), tables.cend(), [this](const SyncTable& table) {
               const SyncRecordTable* last = m_record->FindTable(table.name);
               return last && last->fields == table.fields;
           });
}

const SyncLeafMaps& SyncRecordKeeper::LastLeaves()
{
    if (m_leavesOwner != m_digest)
        m_lastLeaves = SyncLeafMaps();
    return m_lastLeaves;
}

bool SyncRecordKeeper::LeavesWithoutMarks() const
{
    return m_lastLeaves.desktop && m_lastLeaves.device &&
           !QFileInfo::exists(SyncSideMarksFile(m_file));
}

void SyncRecordKeeper::StartLeafMaps(std::function<SyncLeafMaps()> make)
{
    m_leavesMaker = std::jthread([this, make = std::move(make)] {
        const SyncLeafMaps maps = make();
        QString error;
        m_leavesDrafted = maps.desktop && maps.device && DraftSyncLeafMaps(m_file, maps, error);
    });
}

bool SyncRecordKeeper::Describes(const SyncPlan& plan, int changes) const
{
    return m_record && plan.firstTimeTables.isEmpty() && changes == 0 && !plan.recordChanged;
}

void SyncRecordKeeper::Keep(const SyncSideMarks& marks, bool sidesAsRecorded)
{
    WriteMarks(m_digest, marks);
    WriteLeafMaps(m_digest, sidesAsRecorded);
}

bool SyncRecordKeeper::AppendsTo(const SyncPlan& plan) const
{
    // Equal counts, with each planned table found below, rule out an added or dropped table. A
    // batch holds only rows, so a changed field list, or a name changed from Orders to orders,
    // which FindTable still finds, makes Write store the record whole.
    if (!m_record || m_status != SyncRecordStatus::Read || !plan.firstTimeTables.isEmpty() ||
        m_record->tables.size() != plan.tables.size())
        return false;
    return std::all_of(plan.tables.cbegin(), plan.tables.cend(), [this](const TablePlan& table) {
        const SyncRecordTable* last = std::as_const(*m_record).FindTable(table.table->name);
        return last && last->name == table.after.name && last->fields == table.after.fields;
    });
}

bool SyncRecordKeeper::Write(const SyncRecord& record, const SyncPlan& plan,
                             const SyncSideMarks& marks, bool sidesAsRecorded, QString& error)
{
    // Kept apart from m_digest, which must still name the old state: WriteMarks and WriteLeafMaps
    // compare against it to tell whether what is stored is out of date.
    RowDigest digest;
    bool written = false;
    if (AppendsTo(plan)) {
        SyncRecordChanges changes;
        for (const TablePlan& table : plan.tables) {
            changes.tables.append(table.changed);
            changes.tables.last().name = table.after.name;
        }
        written = AppendSyncRecordChanges(m_file, m_digest, changes, record, error, &digest);
    } else {
        written = WriteSyncRecord(m_file, record, error, &digest);
    }
    if (!written)
        return false;
    WriteMarks(digest, marks);
    WriteLeafMaps(digest, sidesAsRecorded);
    return true;
}

void SyncRecordKeeper::WriteMarks(const RowDigest& record, const SyncSideMarks& marks)
{
    QString error;
    if (record != m_digest || marks != m_lastMarks)
        WriteSyncSideMarks(m_file, record, marks, error);
}

void SyncRecordKeeper::WriteLeafMaps(const RowDigest& record, bool sidesAsRecorded)
{
    // The stored leaves still fit this record, so they stay. A draft made meanwhile keeps its
    // flag, and the destructor drops it.
    if (sidesAsRecorded && record == m_digest)
        return;
    if (m_leavesMaker.joinable())
        m_leavesMaker.join();
    QString error;
    PlaceSyncLeafMaps(m_file, record, m_leavesDrafted, error);
    m_leavesDrafted = false;
}
