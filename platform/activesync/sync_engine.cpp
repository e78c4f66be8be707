#include "platform/activesync/sync_engine.h"

#include "data_access/connection.h"
#include "data_access/database_identity.h"
#include "data_access/sqlite_handle.h"
#include "platform/activesync/database_content.h"
#include "platform/activesync/device_database.h"
#include "platform/activesync/durable_file.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/required_fields.h"
#include "platform/activesync/side_leaves.h"
#include "platform/activesync/sqlite_rows.h"
#include "platform/activesync/sync_identity.h"
#include "platform/activesync/sync_leaves.h"
#include "platform/activesync/sync_merge.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_rows.h"
#include "platform/clock.h"
#include "platform/device/handheld_instance.h"
#include "platform/private_files.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

/// How long a synchronisation waits for another one of the same device to end.
constexpr int kSyncLockWaitMs = 30000;

enum class ChangeKind { Insert, Update, Delete };

/// A row to write on one side; its values come from the other side's rows.
struct Change {
    ChangeKind kind = ChangeKind::Insert;
    QString key;
};

using FetchedRows = QHash<QString, std::pair<QVariantList, RowDigest>>;

struct TablePlan {
    const SyncTable* table = nullptr;
    TableRows desktop;
    TableRows device;
    QList<Change> deviceChanges;
    QList<Change> desktopChanges;
    QList<QString> conflictKeys;
    /// The rows that go across, read once the plan is made: the desktop's for the device, the
    /// device's for the desktop.
    QList<QString> neededFromDesktop;
    QList<QString> neededFromDevice;
    FetchedRows fromDesktop;
    FetchedRows fromDevice;
    /// Every row both sides hold afterwards, and whether the device's row is the one kept; for
    /// a device database made anew.
    QList<std::pair<QString, bool>> finalRows;
    SyncRecordTable after;
    /// The rows by which `after` differs from the last record.
    SyncRecordTableChanges changed;
};

/// The rows a side held when the record was made, as if read from it.
TableRows RowsOfRecord(const SyncRecordTable& table)
{
    TableRows rows;
    rows.keys.reserve(table.rows.size());
    rows.digests.reserve(table.rows.size());
    rows.byKey.reserve(table.rows.size());
    const auto take = [&rows](const QString& key, const RowDigest& digest) {
        rows.byKey.insert(key, rows.keys.size());
        rows.keys.append(key);
        rows.digests.append(digest);
    };
    // In the record's order when it names every row: the order the desktop held them in, which
    // the next record then keeps.
    if (table.order.size() == table.rows.size()) {
        for (const QString& key : table.order) {
            const auto row = table.rows.constFind(key);
            if (row != table.rows.cend())
                take(row.key(), row.value());
        }
        if (rows.byKey.size() == table.rows.size() && rows.keys.size() == table.rows.size())
            return rows;
        rows = TableRows();
    }
    for (auto row = table.rows.cbegin(); row != table.rows.cend(); ++row)
        take(row.key(), row.value());
    return rows;
}

std::optional<RowDigest> DigestOf(const TableRows& rows, qsizetype at)
{
    return at < 0 ? std::nullopt : std::optional<RowDigest>(rows.digests[at]);
}

/// The digest a side's row was compared by.
using ComparedDigest = std::function<std::optional<RowDigest>(const QString& key)>;

/// The rows of `keys` on one side: taken from the rows read whole when they were kept, or
/// from `taken` (rows kept as they were read), else read again; a row whose digest is not the
/// one compared changed during the synchronisation.
bool TakeRows(CVOConnection* connection, const SyncTable& table, const TableRows& read,
              const FetchedRows* taken, const ComparedDigest& compared, const QList<QString>& keys,
              RowDigester& digester, FetchedRows& rows, QString& error)
{
    if (keys.isEmpty())
        return true;
    if (!read.rows.isEmpty()) {
        for (const QString& key : keys) {
            const qsizetype at = read.Find(key);
            rows.insert(key, {read.rows[at], read.digests[at]});
        }
        return true;
    }
    QList<QString> missing;
    for (const QString& key : keys) {
        if (taken) {
            const auto found = taken->constFind(key);
            if (found != taken->cend()) {
                rows.insert(key, *found);
                continue;
            }
        }
        missing.append(key);
    }
    if (missing.isEmpty())
        return true;
    if (!connection || !FetchRows(*connection, table, missing, digester, rows, error))
        return false;
    for (const QString& key : std::as_const(missing)) {
        if (std::optional<RowDigest>(rows.value(key).second) != compared(key)) {
            error = QStringLiteral("%1: the row %2 changed during the synchronisation; "
                                   "synchronise again.")
                        .arg(table.name, key);
            return false;
        }
    }
    return true;
}

class SyncRun {
public:
    /// `knownDamage`, when not empty, says why the device database is known to be damaged.
    SyncRun(const DatabaseSyncRequest& request, const SyncOptions& options,
            const QString& knownDamage)
        : m_request(request)
        , m_options(options)
        , m_locator(request.desktop)
        , m_gate(request.device, options.deviceWriteHook)
        , m_damage(knownDamage)
    {
        m_result.deviceDatabase = request.deviceDatabase;
    }

    ~SyncRun()
    {
        // A check still running is of no more use, nor leaves drafted for a record not made.
        m_stopWholeCheck = true;
        if (m_leavesMaker.joinable())
            m_leavesMaker.join();
        if (m_leavesDrafted)
            DropSyncLeafMapsDraft(m_request.recordFile);
    }

    SyncRun(const SyncRun&) = delete;
    SyncRun& operator=(const SyncRun&) = delete;

    /// The device database was found damaged only when it was about to be written: nothing
    /// was changed, and a run that knows it is damaged should follow.
    bool FoundDamage() const { return m_foundDamage; }
    const QString& Damage() const { return m_damage; }

    DatabaseSyncResult Run()
    {
        if (!m_options.conflicts)
            Fail(rapi::kInvalidArgument, QStringLiteral("No place to keep conflicts was given."));
        else if (LockSync() && ReadRecord() && CheckDevice() && OpenDesktop() && OpenDevice() &&
                 DigestSides() && FinishReadingRecord() && ReadSides()) {
            PlanAll();
            if (TakeNeededRows() && FillRequiredDesktopFields() && CheckBeforeWriting() &&
                KeepConflicts() && StartLeafMaps() && WriteDevice() && WriteDesktop())
                WriteRecord();
        }
        if (!m_result.Succeeded()) {
            // A failure leaves the counts of what was planned, not of what was done.
            m_result.counts = SyncCounts();
            m_result.conflicts.clear();
        }
        return m_result;
    }

private:
    bool Fail(qint32 result, const QString& text)
    {
        m_result.result = result;
        m_result.errorText = text;
        return false;
    }

    bool FailFromGate() { return Fail(rapi::ResultFromError(m_gate.Error()), m_gate.ErrorText()); }

    void Step(const QString& text)
    {
        if (m_options.progress)
            m_options.progress(text);
    }

    const Device& TheDevice() const { return m_request.device; }

    bool CheckDevice()
    {
        Step(QStringLiteral("Checking the device..."));
        DeviceError error = DeviceError::None;
        if (!TheDevice().IsConnected(error).value_or(false))
            return Fail(rapi::kNotConnected,
                        rapi::DescribeRemoteError(rapi::kErrorDeviceNotConnected));
        DatabaseFilesResult mapped;
        m_deviceDatabase = DeviceDatabase::InFolder(TheDevice(), m_request.deviceDatabase, mapped);
        return m_deviceDatabase || Fail(rapi::ResultFromError(mapped.error), mapped.text);
    }

    bool LockSync()
    {
        m_syncLock = LockDeviceForSync(TheDevice());
        if (m_syncLock)
            return true;
        return Fail(rapi::ResultFromError(rapi::kErrorSharingViolation),
                    QStringLiteral("Another synchronisation or copy of this device is running."));
    }

    /// Reads the record of the last synchronisation and the leaves kept beside it; the sync lock
    /// is held, so no other synchronisation replaces them meanwhile. Read here, not on a thread
    /// while the databases are opened: on a busy machine such a thread often starts late, and
    /// the run then waits for it longer than the reading itself takes.
    bool ReadRecord()
    {
        m_record = ReadSyncRecord(m_request.recordFile, m_recordStatus, &m_recordDigest);
        m_lastLeaves = ReadSyncLeafMaps(m_request.recordFile, m_leavesOwner);
        m_recordToCheck = true;
        return true;
    }

    /// Keeps the record only when it was made for these databases.
    bool FinishReadingRecord()
    {
        if (!m_recordToCheck)
            return true;
        m_recordToCheck = false;
        const SyncRecordStatus status = m_recordStatus;
        if (status == SyncRecordStatus::Damaged)
            m_result.notices.append(QStringLiteral(
                "The record of the last synchronisation was damaged: both sides were joined "
                "as at a first synchronisation, and nothing was deleted."));
        if (m_record && (m_record->deviceId != TheDevice().Id() ||
                         !SameDevicePath(m_record->deviceDatabase, m_request.deviceDatabase) ||
                         m_record->desktopDatabase != m_request.desktopIdentity))
            m_record.reset();
        // A side made anew since holds none of the record's rows: their absence is no deletion.
        const QString notice = m_record ? NewDatabaseNotice(*m_record, m_desktopId, m_desktopIdMade,
                                                            m_rebuild ? nullptr : &m_deviceId,
                                                            m_request.deviceDatabase)
                                        : QString();
        if (!notice.isEmpty()) {
            m_result.notices.append(notice);
            m_record.reset();
        }
        if (m_record)
            m_lastMarks = ReadSyncSideMarks(m_request.recordFile, m_recordDigest);
        return true;
    }

    /// Whether the record holds every listed table with its listed fields, so that a side whose
    /// bytes are those it recorded holds exactly its rows.
    bool RecordCoversTables() const
    {
        return m_record && std::all_of(m_request.tables.cbegin(), m_request.tables.cend(),
                                       [this](const SyncTable& table) {
                                           const SyncRecordTable* last =
                                               m_record->FindTable(table.name);
                                           return last && last->fields == table.fields;
                                       });
    }

    bool OpenDesktop()
    {
        Step(QStringLiteral("Reading the desktop database..."));
        m_desktop = std::make_unique<CVOConnection>(m_locator);
        if (!m_desktop->Connect())
            return Fail(rapi::kFail, m_desktop->GetLastErrorInfo());
        for (const SyncTable& table : m_request.tables) {
            QString error;
            const auto shape = ReadTableShape(*m_desktop, table, error);
            if (!shape)
                return Fail(rapi::kFail, error);
            if (!shape->exists)
                return Fail(
                    rapi::kFail,
                    QStringLiteral("The desktop database has no table %1.").arg(table.name));
            if (!shape->missingFields.isEmpty())
                return Fail(rapi::kFail, QStringLiteral("The desktop table %1 has no field %2.")
                                             .arg(table.name, shape->missingFields.join(u',')));
        }
        // Made, when missing, before the transaction: its bytes are then those digested.
        QString error;
        const std::optional<QString> identity =
            DatabaseIdentityOf(*m_desktop, error, &m_desktopIdMade);
        if (!identity)
            return Fail(rapi::kFail, error);
        m_desktopId = *identity;
        if (!SQLiteHandleOf(*m_desktop)) {
            m_desktopTransaction = std::make_unique<VOTransaction>(*m_desktop);
            return m_desktopTransaction->IsActive() ||
                   Fail(rapi::kFail, m_desktop->GetLastErrorInfo());
        }
        // The embedded database's write lock is held from here to the end: no commit of
        // another program is half-way (its rows in the log, not yet shown to readers) while
        // the bytes are digested, so the digest is of the very rows that are read.
        KeepLogOnClose(*m_desktop);
        m_desktopLocked = std::make_unique<WriteLockTransaction>(*m_desktop);
        if (!m_desktopLocked->Begin(error))
            return Fail(rapi::kFail, error);
        m_digestDesktop = true;
        return true;
    }

    bool OpenDevice()
    {
        Step(QStringLiteral("Reading the device database..."));
        QString reason;
        DeviceDatabaseState state = m_deviceDatabase->Open(reason);
        if (state == DeviceDatabaseState::Healthy && !m_damage.isEmpty()) {
            state = DeviceDatabaseState::Damaged;
            reason = m_damage;
        }
        if (state == DeviceDatabaseState::Unwritable)
            return Fail(rapi::kAccessDeniedResult, reason);
        if (state == DeviceDatabaseState::Healthy)
            return PrepareDeviceTables();
        m_rebuild = true;
        if (state == DeviceDatabaseState::Missing) {
            m_result.notices.append(
                QStringLiteral("%1 was not on the device; it was made again from both sides.")
                    .arg(m_request.deviceDatabase));
        } else {
            m_damaged = true;
            m_result.notices.append(QStringLiteral("%1 was damaged (%2); it was kept beside the "
                                                   "new one, and what could be read of it was "
                                                   "joined with the desktop's rows.")
                                        .arg(m_request.deviceDatabase, reason));
        }
        // The handheld program must not hold the database that is replaced.
        m_instanceLock = LockOutHandheldProgram(TheDevice());
        if (!m_instanceLock)
            return Fail(rapi::kAccessDeniedResult,
                        QStringLiteral("Hourloom is running on the device; close it and "
                                       "synchronise again."));
        for (const SyncTable& table : m_request.tables)
            m_firstTime.append(table.name);
        return ForgetInRecord(m_firstTime);
    }

    bool PrepareDeviceTables()
    {
        CVOConnection& connection = m_deviceDatabase->Connection();
        if (!m_gate.Allow(DeviceWriteKind::Begin, m_request.deviceDatabase))
            return FailFromGate();
        KeepLogOnClose(connection);
        m_deviceTransaction = std::make_unique<WriteLockTransaction>(connection);
        QString error;
        if (!m_deviceTransaction->Begin(error))
            return Fail(rapi::kAccessDeniedResult, error);
        for (const SyncTable& table : m_request.tables) {
            const auto shape = ReadTableShape(connection, table, error);
            if (!shape)
                return Fail(rapi::kFail, error);
            if ((!shape->exists || !shape->missingFields.isEmpty()) && !CheckWhole())
                return false;
            if (!shape->exists) {
                if (!CreateDeviceTable(connection, table, m_gate, error))
                    return FailDeviceStatement(error);
                m_result.notices.append(
                    QStringLiteral("The table %1 was missing on the device; it was made again.")
                        .arg(table.name));
            }
            for (const QString& field : shape->missingFields) {
                if (!AddDeviceField(connection, table, field, m_gate, error))
                    return FailDeviceStatement(error);
            }
            if (!shape->missingFields.isEmpty())
                m_result.notices.append(
                    QStringLiteral("The device table %1 lacked the fields %2; they were added.")
                        .arg(table.name, shape->missingFields.join(QStringLiteral(", "))));
            if (!shape->exists || !shape->missingFields.isEmpty()) {
                m_firstTime.append(table.name);
                m_deviceAltered = true;
            }
        }
        if (!ReadDeviceIdentity())
            return false;
        // The transaction holds the write lock, so the bytes are those its reads see.
        m_digestDevice = !m_deviceAltered;
        if (!m_deviceAltered)
            CheckWholeMeanwhile();
        return ForgetInRecord(m_firstTime);
    }

    /// The device database's identity, made in its transaction when it has none.
    bool ReadDeviceIdentity()
    {
        CVOConnection& connection = m_deviceDatabase->Connection();
        QString error;
        std::optional<QString> identity = ReadDatabaseIdentity(connection, error);
        if (!identity)
            return Fail(rapi::kFail, error);
        if (identity->isEmpty()) {
            if (!CheckWhole())
                return false;
            if (!m_gate.Allow(DeviceWriteKind::CreateTable, DatabaseIdentityTable()))
                return FailFromGate();
            identity = MakeDatabaseIdentity(connection, error);
            if (!identity)
                return FailDeviceStatement(error);
            m_deviceAltered = true;
        }
        m_deviceId = *identity;
        return true;
    }

    /// Reads the device database through before its first change; a database found damaged
    /// is left alone and made anew by a run that knows it.
    bool CheckWhole()
    {
        if (m_checkedWhole)
            return true;
        QString reason;
        if (!m_deviceDatabase->IsWhole(reason)) {
            m_foundDamage = true;
            m_damage = reason;
            return Fail(rapi::ResultFromError(rapi::kErrorBadDatabase), reason);
        }
        m_checkedWhole = true;
        return true;
    }

    bool CheckBeforeWriting()
    {
        const bool writes =
            std::any_of(m_plans.cbegin(), m_plans.cend(),
                        [](const TablePlan& plan) { return !plan.deviceChanges.isEmpty(); });
        if (m_rebuild || !writes) {
            m_stopWholeCheck = true;
            return true;
        }
        FinishWholeCheck();
        return CheckWhole();
    }

    bool FailDeviceStatement(const QString& error)
    {
        const quint32 code = m_gate.Error() ? m_gate.Error() : DeviceStatementError(error);
        return Fail(rapi::ResultFromError(code), error);
    }

    /// Takes `tables` out of the stored record before anything is changed, so that an attempt
    /// stopped half-way is a first synchronisation for them again.
    bool ForgetInRecord(const QStringList& tables)
    {
        if (tables.isEmpty())
            return true;
        FinishReadingRecord();
        if (!m_record)
            return true;
        m_record->tables.removeIf([&](const SyncRecordTable& table) {
            return tables.contains(table.name, Qt::CaseInsensitive);
        });
        QString error;
        if (m_record->tables.isEmpty()) {
            m_record.reset();
            if (!RemoveSyncRecord(m_request.recordFile, error))
                return Fail(rapi::kFail, error);
            SyncFolderToDisk(QFileInfo(m_request.recordFile).path());
            return true;
        }
        return WriteSyncRecord(m_request.recordFile, *m_record, error, &m_recordDigest) ||
               Fail(rapi::kFail, error);
    }

    /// The digests of the bytes of both sides, taken at once: each side's write lock is held,
    /// and each connection is used by one thread alone meanwhile.
    bool DigestSides()
    {
        // Without marks kept (the last run wrote both sides) no side can be as recorded, and
        // sides with leaves kept are read by them: digesting their bytes first would walk
        // them twice, for marks the leaves make of little use.
        if (m_lastLeaves.desktop && m_lastLeaves.device &&
            !QFileInfo::exists(SyncSideMarksFile(m_request.recordFile)))
            return true;
        std::jthread device;
        if (m_digestDevice) {
            device = std::jthread(
                [this] { m_marks.device = DatabaseContentDigest(m_deviceDatabase->Connection()); });
        }
        if (m_digestDesktop)
            m_marks.desktop = DatabaseContentDigest(*m_desktop);
        return true;
    }

    /// SQLite's check of the whole device database, due before its first change, made on a
    /// thread and a connection of its own while the sides are read: this run's connection holds
    /// the write lock and has written nothing, so the other sees the same database. A database
    /// it does not find whole is checked again the usual way, which tells why.
    void CheckWholeMeanwhile()
    {
        if (m_checkedWhole || m_wholeChecker.joinable())
            return;
        m_wholeChecker = std::jthread([this, path = m_deviceDatabase->HostPath()] {
            m_foundWhole = PassesQuickCheckAlone(path, &m_stopWholeCheck);
        });
    }

    /// Waits for that check; true when it found the database whole.
    bool FinishWholeCheck()
    {
        if (m_wholeChecker.joinable())
            m_wholeChecker.join();
        m_checkedWhole = m_checkedWhole || m_foundWhole;
        return m_checkedWhole;
    }

    /// Reads both sides by their leaf pages (side_leaves.h), when both are SQLite databases
    /// and the record covers every table; false when they are to be read whole.
    bool ReadByLeaves()
    {
        sqlite3* desktop = SQLiteHandleOf(*m_desktop);
        sqlite3* device = m_deviceDatabase->IsOpen() && !m_rebuild
                              ? SQLiteHandleOf(m_deviceDatabase->Connection())
                              : nullptr;
        if (!desktop || !device || m_rebuild || !RecordCoversTables())
            return false;
        // Leaves kept for another record than this one are no help.
        if (m_leavesOwner != m_recordDigest)
            m_lastLeaves = SyncLeafMaps();
        CheckWholeMeanwhile();
        {
            const std::jthread deviceReader([&] {
                m_deviceLeaves =
                    ReadSideByLeaves(device, m_request.tables, m_lastLeaves.device, *m_record);
            });
            m_desktopLeaves =
                ReadSideByLeaves(desktop, m_request.tables, m_lastLeaves.desktop, *m_record);
        }
        m_byLeaves = m_desktopLeaves && m_deviceLeaves;
        if (!m_byLeaves) {
            m_desktopLeaves.reset();
            m_deviceLeaves.reset();
        }
        return m_byLeaves;
    }

    bool ReadSides()
    {
        // A side whose bytes are those recorded holds the recorded rows: they are not read.
        const bool covered = !m_rebuild && RecordCoversTables();
        m_result.desktopAsRecorded =
            covered && m_marks.desktop && m_marks.desktop == m_lastMarks.desktop;
        m_result.deviceAsRecorded = covered && m_deviceDatabase->IsOpen() && m_marks.device &&
                                    m_marks.device == m_lastMarks.device;
        const qsizetype count = m_request.tables.size();
        m_plans.resize(count);
        QList<const SyncRecordTable*> lasts(count, nullptr);
        for (qsizetype i = 0; i < count; ++i) {
            m_plans[i].table = &m_request.tables[i];
            lasts[i] = m_record ? m_record->FindTable(m_request.tables[i].name) : nullptr;
        }
        if (m_result.desktopAsRecorded && m_result.deviceAsRecorded) {
            // Nothing is written, so the device needs no check.
            m_stopWholeCheck = true;
            return true;
        }
        if (ReadByLeaves())
            return true;
        // Each side is likely to hold about the rows it held last time, and the identifiers
        // found in the record are kept as its keys.
        const auto expected = [&lasts](qsizetype i) {
            return lasts.at(i) ? lasts.at(i)->rows.size() : 0;
        };
        const auto known = [&lasts](qsizetype i) { return lasts.at(i); };
        // A device database read through is read straight through SQLite on a thread of its
        // own while the desktop's rows are read: the two connections share nothing, neither
        // is touched by the other thread meanwhile, and the record is only looked at.
        TablePlan* plans = m_plans.data();
        sqlite3* device = m_deviceDatabase->IsOpen() && !m_rebuild && !m_result.deviceAsRecorded
                              ? SQLiteHandleOf(m_deviceDatabase->Connection())
                              : nullptr;
        if (device)
            CheckWholeMeanwhile();
        std::vector<QString> deviceErrors(count);
        std::jthread deviceReader;
        if (device) {
            deviceReader = std::jthread([&] {
                RowDigester digester;
                for (qsizetype i = 0; i < count; ++i) {
                    if (!ReadSQLiteTableRows(device, *plans[i].table, digester, plans[i].device,
                                             deviceErrors[i], expected(i), known(i)))
                        break;
                }
            });
        }
        bool desktopRead = true;
        QString error;
        for (qsizetype i = 0; desktopRead && i < count; ++i) {
            // A device made anew gets every row, so the rows are kept as they are read.
            if (m_result.desktopAsRecorded)
                plans[i].desktop = RowsOfRecord(*lasts.at(i));
            else
                desktopRead =
                    ReadTableRows(*m_desktop, *plans[i].table, m_digester, plans[i].desktop, error,
                                  m_rebuild, false, expected(i), known(i));
        }
        if (deviceReader.joinable())
            deviceReader.join();
        if (!desktopRead)
            return Fail(rapi::kFail, error);
        if (!m_deviceDatabase->IsOpen())
            return true;
        for (qsizetype i = 0; i < count; ++i) {
            if (m_result.deviceAsRecorded) {
                plans[i].device = RowsOfRecord(*lasts.at(i));
            } else if (m_rebuild) {
                Salvage(*plans[i].table, plans[i].device);
            } else if (!deviceErrors[i].isEmpty()) {
                // A database that cannot be read through is damaged.
                m_foundDamage = true;
                m_damage = deviceErrors[i];
                return Fail(rapi::ResultFromError(rapi::kErrorBadDatabase), deviceErrors[i]);
            }
        }
        return true;
    }

    /// What can still be read of a table of a damaged database.
    void Salvage(const SyncTable& table, TableRows& rows)
    {
        QString error;
        const auto shape = ReadTableShape(m_deviceDatabase->Connection(), table, error);
        if (shape && shape->exists && shape->missingFields.isEmpty())
            ReadTableRows(m_deviceDatabase->Connection(), table, m_digester, rows, error, true,
                          true);
    }

    void PlanAll()
    {
        Step(QStringLiteral("Comparing the records..."));
        for (TablePlan& plan : m_plans) {
            SyncRecordTable* last = m_record ? m_record->FindTable(plan.table->name) : nullptr;
            if (last && last->fields != plan.table->fields)
                last = nullptr;
            if (!last)
                m_result.firstTimeTables.append(plan.table->name);
            if (m_result.desktopAsRecorded && m_result.deviceAsRecorded)
                plan.after = *last;
            else if (m_byLeaves)
                PlanTableByLeaves(plan, *last, m_desktopLeaves->at(&plan - m_plans.data()),
                                  m_deviceLeaves->at(&plan - m_plans.data()));
            else
                PlanTable(plan, last);
        }
    }

    void PlanTable(TablePlan& plan, SyncRecordTable* last)
    {
        // The record of this table afterwards is the last one's rows, taken over (they are not
        // needed again) and changed only where rows end otherwise. A row's last digest is read
        // before its own change, and no row's change touches another's.
        plan.after = SyncRecordTable{plan.table->name, plan.table->fields, {}, {}};
        if (last)
            plan.after.rows = std::move(last->rows);
        // The rows kept, in the order the desktop and then the device hold them.
        plan.after.order.reserve(plan.desktop.keys.size() + plan.device.keys.size() / 64);
        const QHash<QString, RowDigest>* lastRows = last ? &plan.after.rows : nullptr;
        const auto lastDigest = [lastRows](const QString& key) -> std::optional<RowDigest> {
            if (!lastRows)
                return std::nullopt;
            const auto found = lastRows->constFind(key);
            return found == lastRows->constEnd() ? std::nullopt : std::optional<RowDigest>(*found);
        };
        // Both sides mostly hold the same rows in the same order: a desktop row's device row is
        // most often the one after the last found, and is looked up only when it is not. Each
        // identifier is on a side once, so the device rows no desktop row found are those the
        // desktop does not hold.
        const QList<QString>& deviceKeys = plan.device.keys;
        std::vector<bool> found(static_cast<size_t>(deviceKeys.size()), false);
        qsizetype along = 0;
        for (qsizetype at = 0; at < plan.desktop.keys.size(); ++at) {
            const QString& key = plan.desktop.keys[at];
            qsizetype deviceAt = -1;
            if (along < deviceKeys.size() && deviceKeys[along] == key)
                deviceAt = along;
            else
                deviceAt = plan.device.Find(key);
            if (deviceAt >= 0) {
                found[static_cast<size_t>(deviceAt)] = true;
                along = deviceAt + 1;
            }
            PlanRow(plan, key, lastDigest(key), at, deviceAt);
        }
        for (qsizetype at = 0; at < deviceKeys.size(); ++at) {
            if (!found[static_cast<size_t>(at)])
                PlanRow(plan, deviceKeys[at], lastDigest(deviceKeys[at]), -1, at);
        }
        // Every row either side holds is now in the order; a row of the last record that
        // neither holds was deleted on both, and leaves the record too. Left in, it would be
        // taken for a row of a side whose bytes are as recorded, and asked for there.
        if (plan.after.rows.size() != plan.after.order.size()) {
            plan.after.rows.removeIf([&plan](const auto& row) {
                const bool gone =
                    plan.desktop.Find(row.key()) < 0 && plan.device.Find(row.key()) < 0;
                if (gone)
                    plan.changed.removed.append(row.key());
                return gone;
            });
            m_recordChanged = true;
        }
    }

    /// Plans only the rows on leaves that changed on either side, or gone from one: every
    /// other row is on both sides as the record has it.
    void PlanTableByLeaves(TablePlan& plan, SyncRecordTable& last, const TableLeafRead& desktop,
                           const TableLeafRead& device)
    {
        plan.after = SyncRecordTable{plan.table->name, plan.table->fields, std::move(last.rows),
                                     std::move(last.order)};
        const auto planRow = [&](const QString& key) {
            const auto found = plan.after.rows.constFind(key);
            const std::optional<RowDigest> digest = found == plan.after.rows.cend()
                                                        ? std::nullopt
                                                        : std::optional<RowDigest>(found.value());
            PlanRow(plan, key, digest, desktop.Digest(key, digest), device.Digest(key, digest),
                    false);
        };
        // Rows gone are planned in the order of their identifiers, so the changes and the
        // conflicts come out the same way at every run.
        const auto sorted = [](const QSet<QString>& keys) {
            QList<QString> list(keys.cbegin(), keys.cend());
            std::sort(list.begin(), list.end());
            return list;
        };
        for (const QString& key : desktop.readOrder)
            planRow(key);
        for (const QString& key : sorted(desktop.gone))
            planRow(key);
        const auto plannedOnDesktop = [&desktop](const QString& key) {
            return desktop.read.contains(key) || desktop.gone.contains(key);
        };
        for (const QString& key : device.readOrder) {
            if (!plannedOnDesktop(key))
                planRow(key);
        }
        for (const QString& key : sorted(device.gone)) {
            if (!plannedOnDesktop(key))
                planRow(key);
        }
        // Rows gone from both sides leave the order, which must name rows of the record only.
        if (plan.after.order.size() != plan.after.rows.size())
            plan.after.order.removeIf(
                [&plan](const QString& key) { return !plan.after.rows.contains(key); });
    }

    void PlanRow(TablePlan& plan, const QString& key, const std::optional<RowDigest>& last,
                 qsizetype desktopAt, qsizetype deviceAt)
    {
        PlanRow(plan, key, last, DigestOf(plan.desktop, desktopAt), DigestOf(plan.device, deviceAt),
                true);
    }

    /// Plans one row from its digests in the record and on each side; `reordered` when the
    /// record's order is being made anew, in the order the rows are planned.
    void PlanRow(TablePlan& plan, const QString& key, const std::optional<RowDigest>& last,
                 const std::optional<RowDigest>& desktop, const std::optional<RowDigest>& device,
                 bool reordered)
    {
        const ChangeKind toDevice = device ? ChangeKind::Update : ChangeKind::Insert;
        const ChangeKind toDesktop = desktop ? ChangeKind::Update : ChangeKind::Insert;
        SyncCounts& counts = m_result.counts;
        std::optional<RowDigest> kept = desktop;
        const SyncAction action = DecideRow(last, desktop, device);
        switch (action) {
        case SyncAction::None:
            break;
        case SyncAction::Conflict:
            ++counts.conflicts;
            plan.conflictKeys.append(key);
            plan.neededFromDevice.append(key);
            plan.neededFromDesktop.append(key);
            plan.deviceChanges.append(Change{toDevice, key});
            break;
        case SyncAction::CopyToDevice:
            ++counts.toDevice;
            plan.neededFromDesktop.append(key);
            plan.deviceChanges.append(Change{toDevice, key});
            break;
        case SyncAction::CopyToDesktop:
            ++counts.toDesktop;
            plan.neededFromDevice.append(key);
            plan.desktopChanges.append(Change{toDesktop, key});
            kept = device;
            break;
        case SyncAction::DeleteOnDevice:
            ++counts.deletedOnDevice;
            plan.deviceChanges.append(Change{ChangeKind::Delete, key});
            kept.reset();
            break;
        case SyncAction::DeleteOnDesktop:
            ++counts.deletedOnDesktop;
            plan.desktopChanges.append(Change{ChangeKind::Delete, key});
            kept.reset();
            break;
        }
        if (kept && m_rebuild)
            plan.finalRows.append({key, action == SyncAction::CopyToDesktop});
        if (kept && (reordered || !last))
            plan.after.order.append(key);
        if (kept == last)
            return;
        m_recordChanged = true;
        if (kept) {
            plan.after.rows.insert(key, *kept);
            plan.changed.set.append({key, *kept});
        } else {
            plan.after.rows.remove(key);
            plan.changed.removed.append(key);
        }
    }

    /// The digests a side's rows were compared by: as read whole, or as its leaves told them.
    ComparedDigest ComparedBy(const TableRows& rows, const std::optional<SideLeafRead>& leaves,
                              qsizetype table) const
    {
        if (m_byLeaves) {
            // Only rows read from changed leaves go across.
            const TableLeafRead* read = &leaves->at(table);
            return [read](const QString& key) { return read->Digest(key, std::nullopt); };
        }
        return [&rows](const QString& key) {
            const qsizetype at = rows.Find(key);
            return at < 0 ? std::nullopt : std::optional<RowDigest>(rows.digests.at(at));
        };
    }

    /// The rows of a side read by its leaves that were kept as they were read.
    const FetchedRows* TakenBy(const std::optional<SideLeafRead>& leaves, qsizetype table) const
    {
        return m_byLeaves ? &leaves->at(table).changed : nullptr;
    }

    /// Reads the rows that go across, and gathers the conflicts.
    bool TakeNeededRows()
    {
        for (TablePlan& plan : m_plans) {
            QString error;
            CVOConnection* device =
                m_deviceDatabase->IsOpen() ? &m_deviceDatabase->Connection() : nullptr;
            const qsizetype at = &plan - m_plans.data();
            if (!TakeRows(m_desktop.get(), *plan.table, plan.desktop, TakenBy(m_desktopLeaves, at),
                          ComparedBy(plan.desktop, m_desktopLeaves, at), plan.neededFromDesktop,
                          m_digester, plan.fromDesktop, error) ||
                !TakeRows(device, *plan.table, plan.device, TakenBy(m_deviceLeaves, at),
                          ComparedBy(plan.device, m_deviceLeaves, at), plan.neededFromDevice,
                          m_digester, plan.fromDevice, error))
                return Fail(rapi::kFail, error);
            for (const QString& key : std::as_const(plan.conflictKeys))
                m_result.conflicts.append(SyncConflict{plan.table->name, plan.table->fields,
                                                       plan.fromDevice.value(key).first,
                                                       plan.fromDesktop.value(key).first});
        }
        return true;
    }

    /// A device row that lacks a value the desktop requires would stop the desktop's writing,
    /// and with it the whole database's. Such a row is given the field's filler
    /// (required_fields.h) on both sides, and the device's version as it was is kept with the
    /// conflicts, so nothing of it is lost and the user is told.
    bool FillRequiredDesktopFields()
    {
        for (TablePlan& plan : m_plans) {
            const bool rowsGo =
                std::any_of(plan.desktopChanges.cbegin(), plan.desktopChanges.cend(),
                            [](const Change& change) { return change.kind != ChangeKind::Delete; });
            if (!rowsGo)
                continue;
            QString error;
            const auto required = ReadRequiredFields(*m_desktop, *plan.table, error);
            if (!required)
                return Fail(rapi::kFail, error);
            if (required->isEmpty())
                continue;
            for (const Change& change : std::as_const(plan.desktopChanges)) {
                if (change.kind != ChangeKind::Delete)
                    FillRequiredInRow(plan, change.key, *required);
            }
        }
        return true;
    }

    void FillRequiredInRow(TablePlan& plan, const QString& key,
                           const QList<RequiredField>& required)
    {
        auto& [row, digest] = plan.fromDevice[key];
        QVariantList filled = row;
        const QStringList fields = FillRequiredFields(filled, required);
        if (fields.isEmpty())
            return;
        m_result.conflicts.append(SyncConflict{plan.table->name, plan.table->fields, row, filled});
        ++m_result.counts.conflicts;
        m_result.notices.append(
            QStringLiteral("The device's record %1 of %2 had no value in %3, which the desktop "
                           "requires; both sides were given the field's default, and the "
                           "device's version was set aside with the conflicts.")
                .arg(key, plan.table->name, fields.join(QStringLiteral(", "))));
        row = filled;
        digest = m_digester.Digest(filled.constData(), filled.size());
        plan.after.rows.insert(key, digest);
        plan.changed.set.append({key, digest});
        m_recordChanged = true;
        if (m_rebuild) {
            // A device database made anew takes the device's rows from those read.
            const qsizetype at = plan.device.Find(key);
            if (at >= 0 && at < plan.device.rows.size())
                plan.device.rows[at] = filled;
            return;
        }
        plan.fromDesktop.insert(key, {filled, digest});
        plan.deviceChanges.append(Change{ChangeKind::Update, key});
    }

    bool KeepConflicts()
    {
        if (m_result.conflicts.isEmpty())
            return true;
        Step(QStringLiteral("Keeping the device's conflicting records..."));
        QString error;
        if (m_options.conflicts->Keep(m_request.deviceDatabase, m_result.conflicts, error))
            return true;
        return Fail(
            rapi::kFail,
            QStringLiteral("The device's conflicting records could not be kept: %1").arg(error));
    }

    static bool Apply(TableWriter& writer, const QList<Change>& changes, const FetchedRows& rows)
    {
        for (const Change& change : changes) {
            const bool done = change.kind == ChangeKind::Insert
                                  ? writer.Insert(rows.value(change.key).first)
                              : change.kind == ChangeKind::Update
                                  ? writer.Update(change.key, rows.value(change.key).first)
                                  : writer.Delete(change.key);
            if (!done)
                return false;
        }
        return true;
    }

    bool FailWriter(const TableWriter& writer)
    {
        const quint32 code = writer.Error() ? writer.Error() : rapi::kErrorAccessDenied;
        return Fail(rapi::ResultFromError(code), writer.ErrorText());
    }

    bool WriteDevice()
    {
        Step(QStringLiteral("Writing the device database..."));
        return m_rebuild ? RebuildDevice() : UpdateDevice();
    }

    bool UpdateDevice()
    {
        CVOConnection& connection = m_deviceDatabase->Connection();
        for (const TablePlan& plan : m_plans) {
            TableWriter writer(connection, *plan.table, &m_gate);
            if (!Apply(writer, plan.deviceChanges, plan.fromDesktop))
                return FailWriter(writer);
        }
        if (!m_gate.Allow(DeviceWriteKind::Commit, m_request.deviceDatabase))
            return FailFromGate();
        QString error;
        if (!m_deviceTransaction->Commit(error))
            return FailDeviceStatement(error);
        m_result.deviceChanged =
            m_deviceAltered ||
            std::any_of(m_plans.cbegin(), m_plans.cend(),
                        [](const TablePlan& plan) { return !plan.deviceChanges.isEmpty(); });
        return true;
    }

    bool RebuildDevice()
    {
        m_deviceDatabase->Close();
        DeviceDatabaseBuilder builder(TheDevice(), m_request.deviceDatabase, m_gate);
        bool built = builder.Begin();
        for (qsizetype i = 0; built && i < m_plans.size(); ++i) {
            const TablePlan& plan = m_plans[i];
            built = builder.AddTable(*plan.table);
            TableWriter* writer = built ? &builder.Writer(*plan.table) : nullptr;
            for (const auto& [key, fromDevice] : plan.finalRows) {
                if (!built)
                    break;
                const TableRows& side = fromDevice ? plan.device : plan.desktop;
                built = writer->Insert(side.rows[side.Find(key)]);
                if (!built)
                    return FailWriter(*writer);
            }
        }
        const std::optional<QString> aside =
            m_damaged
                ? std::optional<QString>(
                      m_request.deviceDatabase + QStringLiteral(".damaged-") +
                      CurrentClock().Now().toUTC().toString(QStringLiteral("yyyyMMddhhmmsszzz")))
                : std::nullopt;
        if (!built || !builder.Finish() || !builder.Place(aside))
            return Fail(rapi::ResultFromError(builder.Error()), builder.ErrorText());
        m_deviceId = builder.Identity();
        m_result.deviceChanged = true;
        return true;
    }

    bool WriteDesktop()
    {
        Step(QStringLiteral("Writing the desktop database..."));
        for (const TablePlan& plan : m_plans) {
            TableWriter writer(*m_desktop, *plan.table);
            if (!Apply(writer, plan.desktopChanges, plan.fromDevice))
                return Fail(rapi::kFail, writer.ErrorText());
        }
        QString error;
        if (m_desktopLocked ? !m_desktopLocked->Commit(error) : !m_desktopTransaction->Commit())
            return Fail(rapi::kFail, m_desktopLocked ? error : m_desktop->GetLastErrorInfo());
        m_result.desktopChanged =
            std::any_of(m_plans.cbegin(), m_plans.cend(),
                        [](const TablePlan& plan) { return !plan.desktopChanges.isEmpty(); });
        return true;
    }

    /// Keeps the digests of the bytes of the sides that were read and not written, for the
    /// record ending with `record`. Without them the next synchronisation reads both sides, so
    /// a failure here is no failure of the synchronisation.
    void WriteMarks(const RowDigest& record)
    {
        SyncSideMarks marks = m_marks;
        if (m_result.desktopChanged)
            marks.desktop.reset();
        if (m_result.deviceChanged || m_deviceAltered || m_rebuild)
            marks.device.reset();
        QString error;
        if (record != m_recordDigest || marks != m_lastMarks)
            WriteSyncSideMarks(m_request.recordFile, record, marks, error);
    }

    /// The leaf map of a side read by its leaves, once `changes` were made on it.
    std::optional<SideLeafMap> LeafMapOf(const SideLeafRead& read,
                                         QList<Change> TablePlan::*changes) const
    {
        QList<QSet<QByteArray>> written;
        QList<QStringList> inserted;
        for (const TablePlan& plan : m_plans) {
            written.append(QSet<QByteArray>());
            inserted.append(QStringList());
            for (const Change& change : plan.*changes) {
                if (change.kind == ChangeKind::Insert)
                    inserted.last().append(change.key);
                else
                    written.last().insert(change.key.toUtf8());
            }
        }
        return LeafMapAfter(m_request.tables, read, written, inserted);
    }

    /// Makes the leaves to keep on a thread while the sides are written: the plan is final and
    /// only read from here on.
    bool StartLeafMaps()
    {
        if (!m_byLeaves)
            return true;
        m_leavesMaker = std::jthread([this] {
            SyncLeafMaps maps;
            maps.desktop = LeafMapOf(*m_desktopLeaves, &TablePlan::desktopChanges);
            maps.device = LeafMapOf(*m_deviceLeaves, &TablePlan::deviceChanges);
            QString error;
            m_leavesDrafted =
                maps.desktop && maps.device && DraftSyncLeafMaps(m_request.recordFile, maps, error);
        });
        return true;
    }

    /// Keeps the leaves of both sides for the record ending with `record`, when both were read
    /// by their leaves; else drops them, and the next synchronisation reads the leaves anew.
    /// They are a help only: a failure here is no failure of the synchronisation.
    void WriteLeafMaps(const RowDigest& record)
    {
        if (m_result.desktopAsRecorded && m_result.deviceAsRecorded && record == m_recordDigest)
            return;
        if (m_leavesMaker.joinable())
            m_leavesMaker.join();
        QString error;
        PlaceSyncLeafMaps(m_request.recordFile, record, m_leavesDrafted, error);
        m_leavesDrafted = false;
    }

    /// Whether the new record differs from the last one read in rows alone, so that only the
    /// rows changed need writing.
    bool AppendsToRecord() const
    {
        if (!m_record || m_recordStatus != SyncRecordStatus::Read ||
            !m_result.firstTimeTables.isEmpty() || m_record->tables.size() != m_plans.size())
            return false;
        return std::all_of(m_plans.cbegin(), m_plans.cend(), [this](const TablePlan& plan) {
            const SyncRecordTable* last = std::as_const(*m_record).FindTable(plan.table->name);
            return last && last->name == plan.after.name && last->fields == plan.after.fields;
        });
    }

    SyncRecordChanges RecordChanges() const
    {
        SyncRecordChanges changes;
        for (const TablePlan& plan : m_plans) {
            SyncRecordTableChanges table = plan.changed;
            table.name = plan.after.name;
            changes.tables.append(std::move(table));
        }
        return changes;
    }

    bool WriteRecord()
    {
        // A record that still describes both sides is kept as it is.
        if (m_record && m_result.firstTimeTables.isEmpty() && m_result.counts.Changes() == 0 &&
            !m_recordChanged) {
            WriteMarks(m_recordDigest);
            WriteLeafMaps(m_recordDigest);
            return true;
        }
        Step(QStringLiteral("Writing the record of this synchronisation..."));
        SyncRecord record{TheDevice().Id(),
                          m_request.deviceDatabase,
                          m_request.desktopIdentity,
                          CurrentClock().Now().toUTC(),
                          {},
                          m_deviceId,
                          m_desktopId};
        for (const TablePlan& plan : m_plans)
            record.tables.append(plan.after);
        QString error;
        RowDigest digest;
        const bool written = AppendsToRecord()
                                 ? AppendSyncRecordChanges(m_request.recordFile, m_recordDigest,
                                                           RecordChanges(), record, error, &digest)
                                 : WriteSyncRecord(m_request.recordFile, record, error, &digest);
        if (!written)
            return Fail(rapi::kFail, error);
        WriteMarks(digest);
        WriteLeafMaps(digest);
        return true;
    }

    const DatabaseSyncRequest& m_request;
    const SyncOptions& m_options;
    CVOLocator m_locator;
    DeviceWriteGate m_gate;
    DatabaseSyncResult m_result;
    RowDigester m_digester;
    std::unique_ptr<ProcessLock> m_syncLock;
    std::unique_ptr<ProcessLock> m_instanceLock;
    std::optional<SyncRecord> m_record;
    RowDigest m_recordDigest;
    SyncRecordStatus m_recordStatus = SyncRecordStatus::Missing;
    /// The sides' leaves kept beside the record, and each side as its leaves showed it when
    /// both were read so.
    SyncLeafMaps m_lastLeaves;
    RowDigest m_leavesOwner;
    /// Whether the leaves to keep were written beside their place while the sides were.
    bool m_leavesDrafted = false;
    std::optional<SideLeafRead> m_desktopLeaves;
    std::optional<SideLeafRead> m_deviceLeaves;
    bool m_byLeaves = false;
    /// Whether the bytes of the desktop and of the device are to be digested: each is held
    /// under its write lock, the device's unchanged so far.
    bool m_digestDesktop = false;
    bool m_digestDevice = false;
    /// The digests of the sides' bytes when the record was made, and now.
    SyncSideMarks m_lastMarks;
    SyncSideMarks m_marks;
    std::unique_ptr<CVOConnection> m_desktop;
    /// The desktop's transaction: one that holds the write lock on the embedded engine, a
    /// plain one on a server.
    std::unique_ptr<WriteLockTransaction> m_desktopLocked;
    std::unique_ptr<VOTransaction> m_desktopTransaction;
    std::optional<DeviceDatabase> m_deviceDatabase;
    std::unique_ptr<WriteLockTransaction> m_deviceTransaction;
    bool m_rebuild = false;
    /// Whether the record of this synchronisation differs from the last one.
    bool m_recordChanged = false;
    bool m_damaged = false;
    bool m_deviceAltered = false;
    bool m_foundDamage = false;
    bool m_checkedWhole = false;
    /// Whether the record read is still to be checked against these databases.
    bool m_recordToCheck = false;
    QString m_damage;
    /// The identities of the desktop database and of the device database synchronised.
    QString m_desktopId;
    bool m_desktopIdMade = false;
    QString m_deviceId;
    QStringList m_firstTime;
    QList<TablePlan> m_plans;
    /// Last, so that they are joined before anything they fill goes.
    std::jthread m_leavesMaker;
    /// SQLite's check of the whole device database, made while the sides are read.
    bool m_foundWhole = false;
    std::atomic<bool> m_stopWholeCheck = false;
    std::jthread m_wholeChecker;
};

} // namespace

DatabaseSyncResult SynchroniseDatabase(const DatabaseSyncRequest& request,
                                       const SyncOptions& options)
{
    QString damage;
    {
        // The first run, with its locks and connections, is gone before a second one starts.
        SyncRun run(request, options, QString());
        DatabaseSyncResult result = run.Run();
        if (!run.FoundDamage())
            return result;
        damage = run.Damage();
    }
    SyncRun again(request, options, damage);
    return again.Run();
}

QString DeviceSyncLockFile(const Device& device)
{
    return PrivateRuntimeFolder() + QStringLiteral("/device-") + device.Id() +
           QStringLiteral(".sync.lock");
}

std::unique_ptr<ProcessLock> LockDeviceForSync(const Device& device)
{
    LockOutcome outcome = LockOutcome::Taken;
    return TakeProcessLock(DeviceSyncLockFile(device), kSyncLockWaitMs, outcome);
}

std::unique_ptr<ProcessLock> LockOutHandheldProgram(const Device& device)
{
    LockOutcome outcome = LockOutcome::Taken;
    return TakeProcessLock(HandheldInstanceLockFile(device), 0, outcome);
}
