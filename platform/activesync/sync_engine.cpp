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
#include "platform/activesync/sync_plan.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/sync_record_keeper.h"
#include "platform/activesync/sync_sides.h"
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
        , m_lastRecord(request.recordFile)
    {
        m_result.deviceDatabase = request.deviceDatabase;
    }

    ~SyncRun()
    {
        // A check still running is of no more use.
        m_stopWholeCheck = true;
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
        m_lastRecord.Read();
        return true;
    }

    /// Keeps the record only when it was made for these databases.
    bool FinishReadingRecord()
    {
        m_lastRecord.Check(SyncPairing{TheDevice().Id(), m_request.deviceDatabase,
                                       m_request.desktopIdentity, m_desktopId, m_desktopIdMade,
                                       m_rebuild ? nullptr : &m_deviceId},
                           m_result.notices);
        return true;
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
            std::any_of(m_plan.tables.cbegin(), m_plan.tables.cend(),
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
        QString error;
        return m_lastRecord.Forget(tables, error) || Fail(rapi::kFail, error);
    }

    /// The digests of the bytes of both sides, taken at once: each side's write lock is held,
    /// and each connection is used by one thread alone meanwhile.
    bool DigestSides()
    {
        // Without marks kept (the last run wrote both sides) no side can be as recorded, and
        // sides with leaves kept are read by them: digesting their bytes first would walk
        // them twice, for marks the leaves make of little use.
        if (m_lastRecord.LeavesWithoutMarks())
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
    bool TryReadingByLeaves()
    {
        sqlite3* desktop = SQLiteHandleOf(*m_desktop);
        sqlite3* device = m_deviceDatabase->IsOpen() && !m_rebuild
                              ? SQLiteHandleOf(m_deviceDatabase->Connection())
                              : nullptr;
        if (!desktop || !device || m_rebuild || !m_lastRecord.Covers(m_request.tables))
            return false;
        const SyncLeafMaps& lastLeaves = m_lastRecord.LastLeaves();
        const SyncRecord& record = *m_lastRecord.Last();
        CheckWholeMeanwhile();
        QString desktopError;
        QString deviceError;
        if (ReadBothSides(*ReadByLeaves(desktop, lastLeaves.desktop, record), *m_desktopSide,
                          desktopError, *ReadByLeaves(device, lastLeaves.device, record),
                          *m_deviceSide, deviceError))
            return true;
        MakeSides();
        return false;
    }

    /// Both sides with no rows read yet.
    void MakeSides()
    {
        m_desktopSide.emplace(m_request.tables, m_desktop.get());
        m_deviceSide.emplace(m_request.tables, m_deviceDatabase->IsOpen()
                                                   ? &m_deviceDatabase->Connection()
                                                   : nullptr);
    }

    bool ReadSides()
    {
        // A side whose bytes are those recorded holds the recorded rows: they are not read.
        const bool covered = !m_rebuild && m_lastRecord.Covers(m_request.tables);
        const SyncSideMarks& last = m_lastRecord.LastMarks();
        m_result.desktopAsRecorded = covered && m_marks.desktop && m_marks.desktop == last.desktop;
        m_result.deviceAsRecorded = covered && m_deviceDatabase->IsOpen() && m_marks.device &&
                                    m_marks.device == last.device;
        MakeSides();
        if (m_result.desktopAsRecorded && m_result.deviceAsRecorded) {
            // Nothing is written, so the device needs no check.
            m_stopWholeCheck = true;
            return true;
        }
        if (TryReadingByLeaves())
            return true;
        LastTables lasts;
        for (const SyncTable& table : m_request.tables)
            lasts.append(m_lastRecord.Last() ? m_lastRecord.Last()->FindTable(table.name)
                                             : nullptr);
        // A device made anew gets every row, so the desktop's rows are kept as they are read.
        const std::unique_ptr<SideReader> desktop = m_result.desktopAsRecorded
                                                        ? ReadFromRecord(lasts)
                                                        : ReadWhole(*m_desktop, lasts, m_rebuild);
        // A database made anew that was missing has no rows to read.
        std::unique_ptr<SideReader> device;
        if (m_result.deviceAsRecorded)
            device = ReadFromRecord(lasts);
        else if (!m_rebuild)
            device = ReadWholeThroughSQLite(SQLiteHandleOf(m_deviceDatabase->Connection()), lasts);
        else if (m_deviceDatabase->IsOpen())
            device = ReadWhatIsLeft(m_deviceDatabase->Connection());
        if (device && device->RunsAlone())
            CheckWholeMeanwhile();
        QString desktopError;
        QString deviceError;
        if (device ? ReadBothSides(*desktop, *m_desktopSide, desktopError, *device, *m_deviceSide,
                                   deviceError)
                   : desktop->Read(*m_desktopSide, desktopError))
            return true;
        if (!desktopError.isEmpty())
            return Fail(rapi::kFail, desktopError);
        // A database that cannot be read through is damaged.
        m_foundDamage = true;
        m_damage = deviceError;
        return Fail(rapi::ResultFromError(rapi::kErrorBadDatabase), deviceError);
    }

    void PlanAll()
    {
        Step(QStringLiteral("Comparing the records..."));
        QList<TableToPlan> tables;
        for (qsizetype i = 0; i < m_request.tables.size(); ++i) {
            const std::optional<SideLeafRead>& desktopLeaves = m_desktopSide->Leaves();
            const std::optional<SideLeafRead>& deviceLeaves = m_deviceSide->Leaves();
            tables.append(TableToPlan{&m_request.tables[i], &m_desktopSide->Rows(i),
                                      &m_deviceSide->Rows(i),
                                      desktopLeaves ? &desktopLeaves->at(i) : nullptr,
                                      deviceLeaves ? &deviceLeaves->at(i) : nullptr});
        }
        m_plan = PlanSync(tables, m_lastRecord.Last(), m_rebuild,
                          m_result.desktopAsRecorded && m_result.deviceAsRecorded);
        m_result.counts = m_plan.counts;
        m_result.firstTimeTables = m_plan.firstTimeTables;
        m_across.resize(m_plan.tables.size());
    }

    /// Reads the rows that go across, and gathers the conflicts.
    bool TakeNeededRows()
    {
        for (qsizetype i = 0; i < m_plan.tables.size(); ++i) {
            const TablePlan& plan = m_plan.tables[i];
            Across& across = m_across[i];
            QString error;
            if (!m_desktopSide->Take(i, plan.neededFromDesktop, across.fromDesktop, error) ||
                !m_deviceSide->Take(i, plan.neededFromDevice, across.fromDevice, error))
                return Fail(rapi::kFail, error);
            for (const QString& key : std::as_const(plan.conflictKeys))
                m_result.conflicts.append(SyncConflict{plan.table->name, plan.table->fields,
                                                       across.fromDevice.value(key).first,
                                                       across.fromDesktop.value(key).first});
        }
        return true;
    }

    /// A device row that lacks a value the desktop requires would stop the desktop's writing,
    /// and with it the whole database's. Such a row is given the field's filler
    /// (required_fields.h) on both sides, and the device's version as it was is kept with the
    /// conflicts, so nothing of it is lost and the user is told.
    bool FillRequiredDesktopFields()
    {
        for (qsizetype i = 0; i < m_plan.tables.size(); ++i) {
            const TablePlan& plan = m_plan.tables[i];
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
                    FillRequiredInRow(i, change.key, *required);
            }
        }
        return true;
    }

    void FillRequiredInRow(qsizetype table, const QString& key,
                           const QList<RequiredField>& required)
    {
        TablePlan& plan = m_plan.tables[table];
        auto& [row, digest] = m_across[table].fromDevice[key];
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
        digest = m_deviceSide->Digester().Digest(filled.constData(), filled.size());
        plan.after.rows.insert(key, digest);
        plan.changed.set.append({key, digest});
        m_plan.recordChanged = true;
        if (m_rebuild) {
            // A device database made anew takes the device's rows from those read.
            TableRows& device = m_deviceSide->Rows(table);
            const qsizetype at = device.Find(key);
            if (at >= 0 && at < device.rows.size())
                device.rows[at] = filled;
            return;
        }
        m_across[table].fromDesktop.insert(key, {filled, digest});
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
        for (qsizetype i = 0; i < m_plan.tables.size(); ++i) {
            const TablePlan& plan = m_plan.tables[i];
            TableWriter writer(connection, *plan.table, &m_gate);
            if (!Apply(writer, plan.deviceChanges, m_across[i].fromDesktop))
                return FailWriter(writer);
        }
        if (!m_gate.Allow(DeviceWriteKind::Commit, m_request.deviceDatabase))
            return FailFromGate();
        QString error;
        if (!m_deviceTransaction->Commit(error))
            return FailDeviceStatement(error);
        m_result.deviceChanged =
            m_deviceAltered ||
            std::any_of(m_plan.tables.cbegin(), m_plan.tables.cend(),
                        [](const TablePlan& plan) { return !plan.deviceChanges.isEmpty(); });
        return true;
    }

    bool RebuildDevice()
    {
        m_deviceDatabase->Close();
        DeviceDatabaseBuilder builder(TheDevice(), m_request.deviceDatabase, m_gate);
        bool built = builder.Begin();
        for (qsizetype i = 0; built && i < m_plan.tables.size(); ++i) {
            const TablePlan& plan = m_plan.tables[i];
            built = builder.AddTable(*plan.table);
            TableWriter* writer = built ? &builder.Writer(*plan.table) : nullptr;
            for (const auto& [key, fromDevice] : plan.finalRows) {
                if (!built)
                    break;
                const TableRows& side = fromDevice ? m_deviceSide->Rows(i) : m_desktopSide->Rows(i);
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
        for (qsizetype i = 0; i < m_plan.tables.size(); ++i) {
            const TablePlan& plan = m_plan.tables[i];
            TableWriter writer(*m_desktop, *plan.table);
            if (!Apply(writer, plan.desktopChanges, m_across[i].fromDevice))
                return Fail(rapi::kFail, writer.ErrorText());
        }
        QString error;
        if (m_desktopLocked ? !m_desktopLocked->Commit(error) : !m_desktopTransaction->Commit())
            return Fail(rapi::kFail, m_desktopLocked ? error : m_desktop->GetLastErrorInfo());
        m_result.desktopChanged =
            std::any_of(m_plan.tables.cbegin(), m_plan.tables.cend(),
                        [](const TablePlan& plan) { return !plan.desktopChanges.isEmpty(); });
        return true;
    }

    /// The leaf map of a side read by its leaves, once `changes` were made on it.
    std::optional<SideLeafMap> LeafMapOf(const SideLeafRead& read,
                                         QList<Change> TablePlan::*changes) const
    {
        QList<QSet<QByteArray>> written;
        QList<QStringList> inserted;
        for (const TablePlan& plan : m_plan.tables) {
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
        if (m_desktopSide->Leaves() && m_deviceSide->Leaves())
            m_lastRecord.StartLeafMaps([this] {
                return SyncLeafMaps{LeafMapOf(*m_desktopSide->Leaves(), &TablePlan::desktopChanges),
                                    LeafMapOf(*m_deviceSide->Leaves(), &TablePlan::deviceChanges)};
            });
        return true;
    }

    /// The digests of the bytes of the sides that were read and not written, to keep with the
    /// record.
    SyncSideMarks MarksToKeep() const
    {
        SyncSideMarks marks = m_marks;
        if (m_result.desktopChanged)
            marks.desktop.reset();
        if (m_result.deviceChanged || m_deviceAltered || m_rebuild)
            marks.device.reset();
        return marks;
    }

    bool WriteRecord()
    {
        const bool asRecorded = m_result.desktopAsRecorded && m_result.deviceAsRecorded;
        // A record that still describes both sides is kept as it is.
        if (m_lastRecord.Describes(m_plan, m_result.counts.Changes())) {
            m_lastRecord.Keep(MarksToKeep(), asRecorded);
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
        for (const TablePlan& plan : m_plan.tables)
            record.tables.append(plan.after);
        QString error;
        return m_lastRecord.Write(record, m_plan, MarksToKeep(), asRecorded, error) ||
               Fail(rapi::kFail, error);
    }

    const DatabaseSyncRequest& m_request;
    const SyncOptions& m_options;
    CVOLocator m_locator;
    DeviceWriteGate m_gate;
    DatabaseSyncResult m_result;
    std::unique_ptr<ProcessLock> m_syncLock;
    std::unique_ptr<ProcessLock> m_instanceLock;
    /// Each side as it was read, the plan made of them, and the rows that go across.
    std::optional<SyncSide> m_desktopSide;
    std::optional<SyncSide> m_deviceSide;
    SyncPlan m_plan;
    struct Across {
        FetchedRows fromDesktop;
        FetchedRows fromDevice;
    };
    QList<Across> m_across;
    /// Whether the bytes of the desktop and of the device are to be digested: each is held
    /// under its write lock, the device's unchanged so far.
    bool m_digestDesktop = false;
    bool m_digestDevice = false;
    /// The digests of the sides' bytes now.
    SyncSideMarks m_marks;
    std::unique_ptr<CVOConnection> m_desktop;
    /// The desktop's transaction: one that holds the write lock on the embedded engine, a
    /// plain one on a server.
    std::unique_ptr<WriteLockTransaction> m_desktopLocked;
    std::unique_ptr<VOTransaction> m_desktopTransaction;
    std::optional<DeviceDatabase> m_deviceDatabase;
    std::unique_ptr<WriteLockTransaction> m_deviceTransaction;
    bool m_rebuild = false;
    bool m_damaged = false;
    bool m_deviceAltered = false;
    bool m_foundDamage = false;
    bool m_checkedWhole = false;
    QString m_damage;
    /// The identities of the desktop database and of the device database synchronised.
    QString m_desktopId;
    bool m_desktopIdMade = false;
    QString m_deviceId;
    QStringList m_firstTime;
    /// SQLite's check of the whole device database, made while the sides are read.
    bool m_foundWhole = false;
    std::atomic<bool> m_stopWholeCheck = false;
    std::jthread m_wholeChecker;
    /// Last, so that the leaves it makes on a thread are made before anything they read goes.
    SyncRecordKeeper m_lastRecord;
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
