/*
 * Takes a synchronisation from its lock to a finished plan: both databases are opened and
 * write-locked, their bytes digested, their rows read by the cheapest way that applies, and the
 * rows that must cross collected. The steps hand results on through members, so their order
 * matters: the identities must be known before the record is checked, the marks made before the
 * sides are read, and the sides read before the plan. Damage found on the way is kept in m_damage,
 * and a later OpenDevice then rebuilds the database instead of using it. The rebuild flag changes
 * how the record, the desktop and the device are read.
 */
#include "platform/activesync/sync_run.h"

#include "data_access/database_identity.h"
#include "data_access/sqlite_handle.h"
#include "platform/activesync/database_content.h"
#include "platform/activesync/sqlite_rows.h"

#include <thread>

bool SyncRun::LockSync()
{
    // The lock is kept in a member so that it outlasts this step; held only in a local variable,
    // it would be released on return.
    m_syncLock = LockDeviceForSync(TheDevice());
    if (m_syncLock)
        return true;
    return Fail(rapi::ResultFromError(rapi::kErrorSharingViolation),
                QStringLiteral("Another synchronisation or copy of this device is running."));
}

bool SyncRun::ReadRecord()
{
    // The outcome of reading is not looked at here, so this step cannot stop a run. Whether the
    // record fits this pair of databases is judged in FinishReadingRecord, once the identities are
    // known.
    m_lastRecord.Read();
    return true;
}

bool SyncRun::FinishReadingRecord()
{
    // Needs m_desktopId from OpenDesktop and, unless the device is rebuilt, m_deviceId from
    // ReadDeviceIdentity. The rebuild path returns from OpenDevice before any identity is read,
    // hence the null pointer.
    m_lastRecord.Check(SyncPairing{TheDevice().Id(), m_request.deviceDatabase,
                                   m_request.desktopIdentity, m_desktopId, m_desktopIdMade,
                                   m_rebuild ? nullptr : &m_deviceId},
                       m_result.notices);
    return true;
}

bool SyncRun::CheckDevice()
{
    Step(QStringLiteral("Checking the device..."));
    DeviceError error = DeviceError::None;
    // An empty answer counts as not connected, so a failed query ends the run just as a plain no
    // does.
    if (!TheDevice().IsConnected(error).value_or(false))
        return Fail(rapi::kNotConnected, rapi::DescribeRemoteError(rapi::kErrorDeviceNotConnected));
    DatabaseFilesResult mapped;
    // Sets the object that OpenDevice, DigestSides and the reading steps dereference, so this step
    // has to succeed before any of them. When the pointer comes back null, the error and its text
    // are taken from mapped.
    m_deviceDatabase = DeviceDatabase::InFolder(TheDevice(), m_request.deviceDatabase, mapped);
    return m_deviceDatabase || Fail(rapi::ResultFromError(mapped.error), mapped.text);
}

bool SyncRun::OpenDesktop()
{
    Step(QStringLiteral("Reading the desktop database..."));
    m_desktop = std::make_unique<CVOConnection>(m_locator);
    if (!m_desktop->Connect())
        return Fail(rapi::kFail, m_desktop->GetLastErrorInfo());
    for (const SyncTable& table : m_request.tables) {
        QString error;
        // An empty result means the shape could not be read, while exists and missingFields
        // describe a successful read. A table or field lacking on the desktop ends the run; on the
        // device PrepareDeviceTables adds it.
        const auto shape = ReadTableShape(*m_desktop, table, error);
        if (!shape)
            return Fail(rapi::kFail, error);
        if (!shape->exists)
            return Fail(rapi::kFail,
                        QStringLiteral("The desktop database has no table %1.").arg(table.name));
        if (!shape->missingFields.isEmpty())
            return Fail(rapi::kFail, QStringLiteral("The desktop table %1 has no field %2.")
                                         .arg(table.name, shape->missingFields.join(u',')));
    }
    // Made, when missing, before the transaction: its bytes are then those digested.
    QString error;
    const std::optional<QString> identity = DatabaseIdentityOf(*m_desktop, error, &m_desktopIdMade);
    if (!identity)
        return Fail(rapi::kFail, error);
    m_desktopId = *identity;
    // A desktop database without an SQLite handle gets an ordinary transaction and no digest. Its
    // mark then stays empty, so ReadSides never takes it as recorded, and TryReadingByLeaves
    // declines as well.
    if (!SQLiteHandleOf(*m_desktop)) {
        m_desktopTransaction = std::make_unique<VOTransaction>(*m_desktop);
        return m_desktopTransaction->IsActive() || Fail(rapi::kFail, m_desktop->GetLastErrorInfo());
    }
    // The embedded database's write lock is held from here to the end: no commit of
    // another program is half-way (its rows in the log, not yet shown to readers) while
    // the bytes are digested, so the digest is of the very rows that are read.
    KeepLogOnClose(*m_desktop);
    // Kept in a member because the lock must still be held when DigestSides and ReadSides run,
    // long after this step has returned.
    m_desktopLocked = std::make_unique<WriteLockTransaction>(*m_desktop);
    if (!m_desktopLocked->Begin(error))
        return Fail(rapi::kFail, error);
    m_digestDesktop = true;
    return true;
}

bool SyncRun::OpenDevice()
{
    Step(QStringLiteral("Reading the device database..."));
    QString reason;
    DeviceDatabaseState state = m_deviceDatabase->Open(reason);
    // Opening can succeed on a database whose damage only a full check or a full read came upon.
    // Those leave their reason in m_damage, so when it is set, a healthy state is turned into a
    // damaged one and the rebuild path is taken.
    if (state == DeviceDatabaseState::Healthy && !m_damage.isEmpty()) {
        state = DeviceDatabaseState::Damaged;
        reason = m_damage;
    }
    if (state == DeviceDatabaseState::Unwritable)
        return Fail(rapi::kAccessDeniedResult, reason);
    if (state == DeviceDatabaseState::Healthy)
        return PrepareDeviceTables();
    // From here FinishReadingRecord passes no device identity, ReadSides takes neither side as
    // recorded and keeps the desktop's values, and reading by leaves is ruled out.
    m_rebuild = true;
    if (state == DeviceDatabaseState::Missing) {
        m_result.notices.append(
            QStringLiteral("%1 was not on the device; it was made again from both sides.")
                .arg(m_request.deviceDatabase));
    } else {
        // Told once its rows are read, with how many could not be.
        m_damaged = true;
        m_damage = reason;
        // DamagedNotice needs the counts that reading produces, so only the place is remembered.
        // With two notices already present this is 2, and ReadSides later inserts the text there,
        // ahead of notices added in between.
        m_damageNoticeAt = m_result.notices.size();
    }
    // The handheld program must not hold the database that is replaced.
    m_instanceLock = LockOutHandheldProgram(TheDevice());
    if (!m_instanceLock)
        return Fail(rapi::kAccessDeniedResult,
                    QStringLiteral("Hourloom is running on the device; close it and "
                                   "synchronise again."));
    // Every table is treated as synchronised for the first time, since none of the rebuilt
    // database's tables carries on from the recorded one.
    for (const SyncTable& table : m_request.tables)
        m_firstTime.append(table.name);
    return ForgetInRecord(m_firstTime);
}

bool SyncRun::PrepareDeviceTables()
{
    CVOConnection& connection = m_deviceDatabase->Connection();
    // The gate is asked before the transaction begins, so a refusal leaves the device database
    // without a lock or a change from this step.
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
            return FailReadingDevice(error);
        // The full check runs before the first alteration, so that tables or fields are not added
        // to a database with damaged pages. CheckWhole remembers success, so several incomplete
        // tables cost one check.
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
        // An added field counts like a new table: the table joins m_firstTime and its earlier
        // record is forgotten below.
        if (!shape->exists || !shape->missingFields.isEmpty()) {
            m_firstTime.append(table.name);
            m_deviceAltered = true;
        }
    }
    // Has to come before the digest is decided, because making a missing identity also sets
    // m_deviceAltered, and before ForgetInRecord, which checks the record against m_deviceId.
    if (!ReadDeviceIdentity())
        return false;
    // The transaction holds the write lock, so the bytes are those its reads see.
    m_digestDevice = !m_deviceAltered;
    // An altered database has already passed CheckWhole, so the background check is started only
    // for an unaltered one.
    if (!m_deviceAltered)
        CheckWholeMeanwhile();
    return ForgetInRecord(m_firstTime);
}

bool SyncRun::ReadDeviceIdentity()
{
    CVOConnection& connection = m_deviceDatabase->Connection();
    QString error;
    std::optional<QString> identity = ReadDatabaseIdentity(connection, error);
    if (!identity)
        return FailReadingDevice(error);
    // An empty string means the database was read but has no identity yet; an empty optional means
    // the read itself failed. Making an identity writes to the database, so it needs the full
    // check and the gate's consent first.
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

bool SyncRun::CheckWhole()
{
    // Only success is remembered. A failure records the damage and its reason for a later
    // OpenDevice, and fails the step.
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

bool SyncRun::FailReadingDevice(const QString& error)
{
    // A page that cannot be read, whichever it is, makes the database damaged; a failure of
    // a whole database (locked, say) is only this run's.
    return !CheckWhole() || Fail(rapi::kFail, error);
}

bool SyncRun::FailDeviceStatement(const QString& error)
{
    // An error held by the gate goes before the one worked out from the statement's text, because
    // the statement helpers are handed the gate and may have been stopped by it.
    const quint32 code = m_gate.Error() ? m_gate.Error() : DeviceStatementError(error);
    return Fail(rapi::ResultFromError(code), error);
}

bool SyncRun::ForgetInRecord(const QStringList& tables)
{
    // With nothing to forget the record is not checked here either; FinishReadingRecord then has
    // to be called on its own.
    if (tables.isEmpty())
        return true;
    // The record is checked against the current pair of databases before tables are dropped from
    // it, so Forget works on its checked state.
    FinishReadingRecord();
    QString error;
    return m_lastRecord.Forget(tables, error) || Fail(rapi::kFail, error);
}

bool SyncRun::DigestSides()
{
    // Without marks kept (the last run wrote both sides) no side can be as recorded, and
    // sides with leaves kept are read by them: digesting their bytes first would walk
    // them twice, for marks the leaves make of little use.
    if (m_lastRecord.LeavesWithoutMarks())
        return true;
    // The thread is joined when this variable is destroyed on return, so both marks are complete
    // once the step ends. Each thread writes its own mark and uses its own connection, so no lock
    // is needed between them.
    std::jthread device;
    if (m_digestDevice) {
        device = std::jthread(
            [this] { m_marks.device = DatabaseContentDigest(m_deviceDatabase->Connection()); });
    }
    if (m_digestDesktop)
        m_marks.desktop = DatabaseContentDigest(*m_desktop);
    return true;
}

void SyncRun::CheckWholeMeanwhile()
{
    // A check that succeeded or is already under way is not started again, which lets several
    // steps ask for one without coordinating.
    if (m_checkedWhole || m_wholeChecker.joinable())
        return;
    // The path is copied into the thread. The thread writes m_foundWhole, which must not be read
    // until FinishWholeCheck has joined it.
    m_wholeChecker = std::jthread([this, path = m_deviceDatabase->HostPath()] {
        m_foundWhole = PassesQuickCheckAlone(path, &m_stopWholeCheck);
    });
}

bool SyncRun::FinishWholeCheck()
{
    if (m_wholeChecker.joinable())
        m_wholeChecker.join();
    // False means only that the database was not shown to be whole: it is also the result when no
    // check was started.
    m_checkedWhole = m_checkedWhole || m_foundWhole;
    return m_checkedWhole;
}

bool SyncRun::TryReadingByLeaves()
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
    // The readers are temporaries that live until the whole condition is evaluated, which covers
    // the read on the second thread. Both error texts are dropped, because failure here only means
    // reading in another way.
    if (ReadBothSides(*ReadByLeaves(desktop, lastLeaves.desktop, record), *m_desktopSide,
                      desktopError, *ReadByLeaves(device, lastLeaves.device, record), *m_deviceSide,
                      deviceError))
        return true;
    // One side may have received its leaves before the other failed. Left in place, they would
    // make Compared and Take go by leaves on a side that is then read whole.
    MakeSides();
    return false;
}

void SyncRun::MakeSides()
{
    m_desktopSide.emplace(m_request.tables, m_desktop.get());
    m_deviceSide.emplace(m_request.tables,
                         m_deviceDatabase->IsOpen() ? &m_deviceDatabase->Connection() : nullptr);
}

bool SyncRun::ReadSides()
{
    // A side whose bytes are those recorded holds the recorded rows: they are not read.
    const bool covered = !m_rebuild && m_lastRecord.Covers(m_request.tables);
    const SyncSideMarks& last = m_lastRecord.LastMarks();
    // The mark must be present as well as equal, since two empty optionals compare equal and an
    // undigested side would pass for an unchanged one.
    m_result.desktopAsRecorded = covered && m_marks.desktop && m_marks.desktop == last.desktop;
    m_result.deviceAsRecorded =
        covered && m_deviceDatabase->IsOpen() && m_marks.device && m_marks.device == last.device;
    // Made before the early return too, because PlanAll dereferences both sides even when no row
    // was read.
    MakeSides();
    if (m_result.desktopAsRecorded && m_result.deviceAsRecorded) {
        // Nothing is written, so the device needs no check.
        m_stopWholeCheck = true;
        return true;
    }
    if (TryReadingByLeaves())
        return true;
    LastTables lasts;
    // Entries stand in the order of the requested tables, with null for a table the record lacks;
    // the readers look them up by the same index.
    for (const SyncTable& table : m_request.tables)
        lasts.append(m_lastRecord.Last() ? m_lastRecord.Last()->FindTable(table.name) : nullptr);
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
    else if (m_damaged)
        device = ReadWhatIsLeft(m_deviceDatabase->HostPath(), m_unread);
    if (device && device->RunsAlone())
        CheckWholeMeanwhile();
    QString desktopError;
    QString deviceError;
    // Without a device reader only the desktop is read, and the device side keeps the empty tables
    // it was made with.
    if (device ? ReadBothSides(*desktop, *m_desktopSide, desktopError, *device, *m_deviceSide,
                               deviceError)
               : desktop->Read(*m_desktopSide, desktopError)) {
        if (m_damaged)
            m_result.notices.insert(m_damageNoticeAt, DamagedNotice());
        return true;
    }
    // Looked at first because the device may have been read at the same time and failed too; a
    // desktop failure is then reported without declaring the device damaged.
    if (!desktopError.isEmpty())
        return Fail(rapi::kFail, desktopError);
    // A database that cannot be read through is damaged.
    m_foundDamage = true;
    m_damage = deviceError;
    return Fail(rapi::ResultFromError(rapi::kErrorBadDatabase), deviceError);
}

QString SyncRun::DamagedNotice() const
{
    const QString kept = QStringLiteral("%1 was damaged (%2); it was kept beside the new one, and ")
                             .arg(m_request.deviceDatabase, m_damage);
    // A count of 0 alone does not mean that all was read: with counted false the number of lost
    // rows is unknown. For a count of 3 the text says "3 rows" when counted and "at least 3 rows"
    // when not.
    if (m_unread.count == 0) {
        return kept + (m_unread.counted
                           ? QStringLiteral("every row of it was read and joined with the "
                                            "desktop's rows.")
                           : QStringLiteral("the rows that could be read of it were joined with "
                                            "the desktop's rows; how many could not be read "
                                            "cannot be told."));
    }
    const QString rows = m_unread.count == 1 ? QStringLiteral("1 row")
                                             : QStringLiteral("%1 rows").arg(m_unread.count);
    return kept + QStringLiteral("its rows were joined with the desktop's rows, but %1%2 of it "
                                 "could not be read.")
                      .arg(m_unread.counted ? QString() : QStringLiteral("at least "), rows);
}

void SyncRun::PlanAll()
{
    Step(QStringLiteral("Comparing the records..."));
    QList<TableToPlan> tables;
    for (qsizetype i = 0; i < m_request.tables.size(); ++i) {
        const std::optional<SideLeafRead>& desktopLeaves = m_desktopSide->Leaves();
        const std::optional<SideLeafRead>& deviceLeaves = m_deviceSide->Leaves();
        // The plan's tables are reached through pointers into m_request.tables, and TakeNeededRows
        // still uses them, so that list must not change after planning.
        tables.append(TableToPlan{&m_request.tables[i], &m_desktopSide->Rows(i),
                                  &m_deviceSide->Rows(i),
                                  desktopLeaves ? &desktopLeaves->at(i) : nullptr,
                                  deviceLeaves ? &deviceLeaves->at(i) : nullptr});
    }
    m_plan = PlanSync(tables, m_lastRecord.Last(), m_rebuild,
                      m_result.desktopAsRecorded && m_result.deviceAsRecorded);
    m_result.counts = m_plan.counts;
    m_result.firstTimeTables = m_plan.firstTimeTables;
    // One entry for each planned table, so that TakeNeededRows can use a single index for the
    // plan, the rows that cross and both sides.
    m_across.resize(m_plan.tables.size());
}

bool SyncRun::TakeNeededRows()
{
    for (qsizetype i = 0; i < m_plan.tables.size(); ++i) {
        const TablePlan& plan = m_plan.tables[i];
        Across& across = m_across[i];
        QString error;
        if (!m_desktopSide->Take(i, plan.neededFromDesktop, across.fromDesktop, error))
            return Fail(rapi::kFail, error);
        // Rows taken by their keys are found through the key index, which reading the rows
        // did not touch.
        if (!m_deviceSide->Take(i, plan.neededFromDevice, across.fromDevice, error))
            return FailReadingDevice(error);
        // Runs after both takes because it reads their results. value() yields an empty list for a
        // key that was not taken, so a conflicting key has to be among the needed rows of both
        // sides to show its values.
        for (const QString& key : std::as_const(plan.conflictKeys))
            m_result.conflicts.append(SyncConflict{plan.table->name, plan.table->fields,
                                                   across.fromDevice.value(key).first,
                                                   across.fromDesktop.value(key).first});
    }
    return true;
}
