/*
 * Carries out the synchronisation of one database as a chain of steps, each of which returns false
 * once it has stored a failure in the result. The plan, the rows that cross over and the result
 * are members that the steps hand on to one another. Nothing is written to a database from the
 * plan until conflicts are kept; the device is then committed before the desktop, and the record
 * of the run comes last. SynchroniseDatabase repeats the whole with a fresh run when the first one
 * found damage.
 */
#include "platform/activesync/sync_engine.h"

#include "data_access/sqlite_handle.h"
#include "platform/activesync/database_content.h"
#include "platform/activesync/required_fields.h"
#include "platform/activesync/side_leaves.h"
#include "platform/activesync/sqlite_rows.h"
#include "platform/activesync/sync_run.h"
#include "platform/clock.h"
#include "platform/device/handheld_instance.h"

#include <QDateTime>

#include <algorithm>

namespace {

/// How long a synchronisation waits for another one of the same device to end.
constexpr int kSyncLockWaitMs = 30000;
/// How long the folding of a log waits for other programs' readers and writers; what it
/// cannot fold now is folded after a later synchronisation.
constexpr int kFoldWaitMs = 500;

} // namespace

// The damage text is empty for a first run; a second run gets what the first one found.
SyncRun::SyncRun(const DatabaseSyncRequest& request, const SyncOptions& options,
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

SyncRun::~SyncRun()
{
    // A check still running is of no more use.
    m_stopWholeCheck = true;
}

// The first step that returns false ends the run, and later ones rely on what earlier ones opened
// or read. The missing sink is turned down before any lock is taken, since KeepConflicts uses the
// pointer without a test.
DatabaseSyncResult SyncRun::Run()
{
    if (!m_options.conflicts)
        Fail(rapi::kInvalidArgument, QStringLiteral("No place to keep conflicts was given."));
    else if (LockSync() && ReadRecord() && CheckDevice() && OpenDesktop() && OpenDevice() &&
             DigestSides() && FinishReadingRecord() && ReadSides()) {
        PlanAll();
        // Filling required fields can add changes for the device and new conflicts, so it precedes
        // both the check before writing and the keeping of conflicts. Conflicts are kept before
        // WriteDevice because that replaces the rows in question.
        if (TakeNeededRows() && FillRequiredDesktopFields() && CheckBeforeWriting() &&
            KeepConflicts() && StartLeafMaps() && WriteDevice() && WriteDesktop()) {
            // Folding may renew or drop the marks that WriteRecord stores, so it goes first.
            FoldLogs();
            WriteRecord();
        }
    }
    // The flags for a changed desktop or device are left alone, as a failure can come after a
    // commit.
    if (!m_result.Succeeded()) {
        // A failure leaves the counts of what was planned, not of what was done.
        m_result.counts = SyncCounts();
        m_result.conflicts.clear();
    }
    return m_result;
}

bool SyncRun::Fail(qint32 result, const QString& text)
{
    m_result.result = result;
    m_result.errorText = text;
    return false;
}

void SyncRun::Step(const QString& text)
{
    if (m_options.progress)
        m_options.progress(text);
}

// Picks the cheapest check that will do. A rebuild, or a device that is as recorded and gets no
// rows, needs none; a device about to be written waits for the check of the whole; one that is
// only read has its indexes read through.
bool SyncRun::CheckBeforeWriting()
{
    const bool writes =
        std::any_of(m_plan.tables.cbegin(), m_plan.tables.cend(),
                    [](const TablePlan& plan) { return !plan.deviceChanges.isEmpty(); });
    if (m_rebuild || (!writes && m_result.deviceAsRecorded)) {
        m_stopWholeCheck = true;
        return true;
    }
    if (writes) {
        FinishWholeCheck();
        return CheckWhole();
    }
    // Reading the device's rows walked every page of its tables, but not their indexes, where
    // damage would stay unseen while the sides are called equal and the bytes recorded as
    // whole: they are read through, which costs far less than the check of the whole.
    m_stopWholeCheck = true;
    QString error;
    return m_checkedWhole ||
           IndexesReadable(SQLiteHandleOf(m_deviceDatabase->Connection()), m_request.tables,
                           error) ||
           FailReadingDevice(error);
}

// Gives defaults to rows on their way to the desktop that lack a value it requires. Deletions
// carry no values, so a table with nothing but deletions is skipped without reading its required
// fields.
bool SyncRun::FillRequiredDesktopFields()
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
        // FillRequiredInRow adds to the same table's device changes while this loop runs; it must
        // leave the desktop changes alone.
        for (const Change& change : std::as_const(plan.desktopChanges)) {
            if (change.kind != ChangeKind::Delete)
                FillRequiredInRow(i, change.key, *required);
        }
    }
    return true;
}

// With a required second field whose default is 0, a device row of 7, null, "x" goes to the
// desktop as 7, 0, "x". The same filled row then has to reach the device, the record's digests and
// the list of conflicts, or the two sides would differ after the run.
void SyncRun::FillRequiredInRow(qsizetype table, const QString& key,
                                const QList<RequiredField>& required)
{
    TablePlan& plan = m_plan.tables[table];
    // Bound by reference: what is assigned to row and digest below is what WriteDesktop later
    // takes from this map.
    auto& [row, digest] = m_across[table].fromDevice[key];
    QVariantList filled = row;
    const QStringList fields = FillRequiredFields(filled, required);
    if (fields.isEmpty())
        return;
    // Must come before row is overwritten, as it stores the device's version next to the filled
    // one.
    m_result.conflicts.append(SyncConflict{plan.table->name, plan.table->fields, row, filled});
    ++m_result.counts.conflicts;
    m_result.notices.append(
        QStringLiteral("The device's record %1 of %2 had no value in %3, which the desktop "
                       "requires; both sides were given the field's default, and the "
                       "device's version was set aside with the conflicts.")
            .arg(key, plan.table->name, fields.join(QStringLiteral(", "))));
    row = filled;
    // The digest has to be that of the filled row, because it goes into the new record as the
    // state of both sides.
    digest = m_deviceSide->Digester().Digest(filled.constData(), filled.size());
    plan.after.rows.insert(key, digest);
    plan.changed.set.append({key, digest});
    m_plan.recordChanged = true;
    // A rebuild copies its rows from those read from the device, so the filled row is put there
    // and no separate update is planned.
    if (m_rebuild) {
        // A device database made anew takes the device's rows from those read.
        TableRows& device = m_deviceSide->Rows(table);
        const qsizetype at = device.Find(key);
        if (at >= 0 && at < device.rows.size())
            device.rows[at] = filled;
        return;
    }
    // The row came from the device but now travels back, and UpdateDevice looks for its rows in
    // this map. The added change also makes CheckBeforeWriting see that the device will be
    // written.
    m_across[table].fromDesktop.insert(key, {filled, digest});
    plan.deviceChanges.append(Change{ChangeKind::Update, key});
}

bool SyncRun::KeepConflicts()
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

// Rows must hold an entry for each inserted or updated key, since a missing one would be read as
// an empty row. A deletion needs the key alone. The first failure stops the work, and the caller
// then returns without committing.
bool SyncRun::Apply(TableWriter& writer, const QList<Change>& changes, const FetchedRows& rows)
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

// A writer may fail without a code of its own. Access denied stands in for 0, so that the failure
// is not turned into a result that looks like success.
bool SyncRun::FailWriter(const TableWriter& writer)
{
    const quint32 code = writer.Error() ? writer.Error() : rapi::kErrorAccessDenied;
    return Fail(rapi::ResultFromError(code), writer.ErrorText());
}

bool SyncRun::WriteDevice()
{
    Step(QStringLiteral("Writing the device database..."));
    return m_rebuild ? RebuildDevice() : UpdateDevice();
}

// Applies the planned changes to the tables within the open transaction and commits them together.
// A table without changes passes through with nothing to write.
bool SyncRun::UpdateDevice()
{
    CVOConnection& connection = m_deviceDatabase->Connection();
    for (qsizetype i = 0; i < m_plan.tables.size(); ++i) {
        const TablePlan& plan = m_plan.tables[i];
        TableWriter writer(connection, *plan.table, &m_gate);
        if (!Apply(writer, plan.deviceChanges, m_across[i].fromDesktop))
            return FailWriter(writer);
    }
    // The commit is asked for separately, after the row changes; a refusal returns before anything
    // is committed.
    if (!m_gate.Allow(DeviceWriteKind::Commit, m_request.deviceDatabase))
        return FailFromGate();
    // Taken before the commit as the value FoldLog compares with, to notice commits by other
    // connections.
    m_deviceOthers = OthersCommits(connection);
    QString error;
    if (!m_deviceTransaction->Commit(error))
        return FailDeviceStatement(error);
    // An earlier alteration of the device database counts as a change even when no row was
    // written.
    m_result.deviceChanged =
        m_deviceAltered ||
        std::any_of(m_plan.tables.cbegin(), m_plan.tables.cend(),
                    [](const TablePlan& plan) { return !plan.deviceChanges.isEmpty(); });
    return true;
}

// Writes a new device database from the plan's final rows instead of changing the old one. The old
// one is closed before the builder starts.
bool SyncRun::RebuildDevice()
{
    m_deviceDatabase->Close();
    DeviceDatabaseBuilder builder(TheDevice(), m_request.deviceDatabase, m_gate);
    bool built = builder.Begin();
    for (qsizetype i = 0; built && i < m_plan.tables.size(); ++i) {
        const TablePlan& plan = m_plan.tables[i];
        built = builder.AddTable(*plan.table);
        TableWriter* writer = built ? &builder.Writer(*plan.table) : nullptr;
        // The flag beside each key tells which side supplies the row. That side must hold the key,
        // as the position found is used directly.
        for (const auto& [key, fromDevice] : plan.finalRows) {
            if (!built)
                break;
            const TableRows& side = fromDevice ? m_deviceSide->Rows(i) : m_desktopSide->Rows(i);
            built = writer->Insert(side.rows[side.Find(key)]);
            if (!built)
                return FailWriter(*writer);
        }
    }
    // Only a damaged database gets a name to be put aside under. It ends in the UTC time to the
    // millisecond, which keeps the names of successive copies apart.
    const std::optional<QString> aside =
        m_damaged ? std::optional<QString>(
                        m_request.deviceDatabase + QStringLiteral(".damaged-") +
                        CurrentClock().Now().toUTC().toString(QStringLiteral("yyyyMMddhhmmsszzz")))
                  : std::nullopt;
    // The new database is finished before it is placed, and a failure of any builder step skips
    // the ones after it.
    if (!built || !builder.Finish() || !builder.Place(aside))
        return Fail(rapi::ResultFromError(builder.Error()), builder.ErrorText());
    // WriteRecord stores this identity, which must be the new database's and not the replaced
    // one's.
    m_deviceId = builder.Identity();
    m_result.deviceChanged = true;
    return true;
}

// The device is already committed here. If the desktop fails now, WriteRecord is not reached and
// no record claims that this run was completed.
bool SyncRun::WriteDesktop()
{
    Step(QStringLiteral("Writing the desktop database..."));
    for (qsizetype i = 0; i < m_plan.tables.size(); ++i) {
        const TablePlan& plan = m_plan.tables[i];
        TableWriter writer(*m_desktop, *plan.table);
        if (!Apply(writer, plan.desktopChanges, m_across[i].fromDevice))
            return Fail(rapi::kFail, writer.ErrorText());
    }
    // The desktop is written under one of two kinds of transaction. Only the locked kind has its
    // log folded later, so only then is the count needed.
    if (m_desktopLocked)
        m_desktopOthers = OthersCommits(*m_desktop);
    QString error;
    // The locked transaction reports through error, the other through the connection's last error.
    if (m_desktopLocked ? !m_desktopLocked->Commit(error) : !m_desktopTransaction->Commit())
        return Fail(rapi::kFail, m_desktopLocked ? error : m_desktop->GetLastErrorInfo());
    m_result.desktopChanged =
        std::any_of(m_plan.tables.cbegin(), m_plan.tables.cend(),
                    [](const TablePlan& plan) { return !plan.desktopChanges.isEmpty(); });
    return true;
}

// The member pointer selects the changes of one side. Inserting key 5, updating 3 and deleting 9
// gives 5 as inserted and 3 and 9 as written. A table without changes still adds its empty
// entries, since the lists are matched with the requested tables by position.
std::optional<SideLeafMap> SyncRun::LeafMapOf(const SideLeafRead& read,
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

bool SyncRun::StartLeafMaps()
{
    // Both sides need leaves for the maps to be started. The function passed on captures this run,
    // so the run and its plan must last for as long as it may be called.
    if (m_desktopSide->Leaves() && m_deviceSide->Leaves())
        m_lastRecord.StartLeafMaps([this] {
            return SyncLeafMaps{LeafMapOf(*m_desktopSide->Leaves(), &TablePlan::desktopChanges),
                                LeafMapOf(*m_deviceSide->Leaves(), &TablePlan::deviceChanges)};
        });
    return true;
}

// Handles each side on its own, and hands FoldLog the mark to renew together with whether it is
// still worth keeping.
void SyncRun::FoldLogs()
{
    const SyncSideMarks kept = MarksToKeep();
    if (m_desktopLocked)
        FoldLog(*m_desktop, m_desktopOthers, kept.desktop.has_value(), m_marks.desktop);
    // A device database made anew was written whole, without a log.
    if (!m_rebuild && m_deviceDatabase && m_deviceDatabase->IsOpen())
        FoldLog(m_deviceDatabase->Connection(), m_deviceOthers, kept.device.has_value(),
                m_marks.device);
}

// Leaves the mark as it was when nothing had to be folded or the mark is not kept. Otherwise it
// becomes a new digest of the bytes, or nothing.
void SyncRun::FoldLog(CVOConnection& connection, const std::optional<qint64>& othersBefore,
                      bool keepMark, std::optional<RowDigest>& mark)
{
    // Folding stands first in the condition so that it is also tried for a side whose mark is
    // dropped.
    if (FoldLogBack(connection, kFoldWaitMs) == LogFold::NotNeeded || !keepMark)
        return;
    // The bytes are digested under the write lock, and taken for those recorded only when no
    // other connection committed since the side was read: such a commit's rows are in them.
    std::optional<RowDigest> digest;
    WriteLockTransaction lock(connection);
    QString error;
    // The count is compared after the lock is taken, so no other connection can commit between the
    // comparison and the digest.
    if (othersBefore && lock.Begin(error) && OthersCommits(connection) == othersBefore)
        digest = DatabaseContentDigest(connection);
    // Also assigned when a condition failed, which empties the mark instead of leaving one that
    // describes the bytes before folding.
    mark = digest;
}

// A mark describes a side's bytes as they were read, so it is dropped for a side that this run has
// written, altered or made anew.
SyncSideMarks SyncRun::MarksToKeep() const
{
    SyncSideMarks marks = m_marks;
    if (m_result.desktopChanged)
        marks.desktop.reset();
    if (m_result.deviceChanged || m_deviceAltered || m_rebuild)
        marks.device.reset();
    return marks;
}

// Writes a new record only when the last one no longer fits the plan or changes were counted;
// otherwise just the marks are brought up to date.
bool SyncRun::WriteRecord()
{
    const bool asRecorded = m_result.desktopAsRecorded && m_result.deviceAsRecorded;
    // A record that still describes both sides is kept as it is.
    if (m_lastRecord.Describes(m_plan, m_result.counts.Changes())) {
        m_lastRecord.Keep(MarksToKeep(), asRecorded);
        return true;
    }
    Step(QStringLiteral("Writing the record of this synchronisation..."));
    // The values follow the order of the record's fields. The empty braces are its tables, filled
    // from the plan just below.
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

// Makes at most two runs. When the first finds damage its result is discarded, and the second
// one's result is returned whatever it is.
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

// The name contains the device's id, so synchronisations of different devices do not wait for each
// other.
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

// With a wait of 0 the lock is tried without waiting, unlike LockDeviceForSync, which allows 30
// seconds.
std::unique_ptr<ProcessLock> LockOutHandheldProgram(const Device& device)
{
    LockOutcome outcome = LockOutcome::Taken;
    return TakeProcessLock(HandheldInstanceLockFile(device), 0, outcome);
}
