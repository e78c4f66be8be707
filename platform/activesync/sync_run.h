#pragma once

// One synchronisation of a device database with the desktop (sync_engine.h) as it runs, step
// by step: sync_run_read.cpp takes the locks, opens both sides in their transactions, reads
// them (sync_sides.h) and plans (sync_plan.h); sync_engine.cpp keeps the conflicts, writes the
// device, then the desktop, and then the record (sync_record_keeper.h). The run holds the
// locks and the transactions from the first step to the last.

#include "data_access/connection.h"
#include "platform/activesync/device_database.h"
#include "platform/activesync/device_write_gate.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/required_fields.h"
#include "platform/activesync/sync_engine.h"
#include "platform/activesync/sync_plan.h"
#include "platform/activesync/sync_record_keeper.h"
#include "platform/activesync/sync_sides.h"
#include "platform/activesync/table_rows.h"
#include "platform/private_files.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class SyncRun {
public:
    /// `knownDamage`, when not empty, says why the device database is known to be damaged.
    SyncRun(const DatabaseSyncRequest& request, const SyncOptions& options,
            const QString& knownDamage);
    ~SyncRun();
    SyncRun(const SyncRun&) = delete;
    SyncRun& operator=(const SyncRun&) = delete;

    /// The device database was found damaged only when it was about to be written: nothing
    /// was changed, and a run that knows it is damaged should follow.
    bool FoundDamage() const { return m_foundDamage; }
    const QString& Damage() const { return m_damage; }

    DatabaseSyncResult Run();

private:
    bool Fail(qint32 result, const QString& text);
    bool FailFromGate() { return Fail(rapi::ResultFromError(m_gate.Error()), m_gate.ErrorText()); }
    bool FailDeviceStatement(const QString& error);
    /// A read of the device database failed: the database is checked whole, and one that is
    /// not is damaged.
    bool FailReadingDevice(const QString& error);
    bool FailWriter(const TableWriter& writer);
    void Step(const QString& text);
    const Device& TheDevice() const { return m_request.device; }

    // Reading both sides and planning (sync_run_read.cpp).

    bool LockSync();
    /// Reads the record of the last synchronisation and the leaves kept beside it; the sync
    /// lock is held, so no other synchronisation replaces them meanwhile. Read here, not on a
    /// thread while the databases are opened: on a busy machine such a thread often starts
    /// late, and the run then waits for it longer than the reading itself takes.
    bool ReadRecord();
    /// Keeps the record only when it was made for these databases.
    bool FinishReadingRecord();
    /// Takes `tables` out of the stored record before anything is changed, so that an attempt
    /// stopped half-way is a first synchronisation for them again.
    bool ForgetInRecord(const QStringList& tables);
    bool CheckDevice();
    bool OpenDesktop();
    bool OpenDevice();
    bool PrepareDeviceTables();
    /// The device database's identity, made in its transaction when it has none.
    bool ReadDeviceIdentity();
    /// Reads the device database through before its first change; a database found damaged
    /// is left alone and made anew by a run that knows it.
    bool CheckWhole();
    /// SQLite's check of the whole device database, due before its first change, made on a
    /// thread and a connection of its own while the sides are read: this run's connection
    /// holds the write lock and has written nothing, so the other sees the same database. A
    /// database it does not find whole is checked again the usual way, which tells why.
    void CheckWholeMeanwhile();
    /// Waits for that check; true when it found the database whole.
    bool FinishWholeCheck();
    /// The digests of the bytes of both sides, taken at once: each side's write lock is held,
    /// and each connection is used by one thread alone meanwhile.
    bool DigestSides();
    /// Both sides with no rows read yet.
    void MakeSides();
    bool ReadSides();
    /// Reads both sides by their leaf pages (side_leaves.h), when both are SQLite databases
    /// and the record covers every table; false when they are to be read whole.
    bool TryReadingByLeaves();
    /// What the result says of a damaged device database once what was left of it was read.
    QString DamagedNotice() const;
    void PlanAll();
    /// Reads the rows that go across, and gathers the conflicts.
    bool TakeNeededRows();

    // Writing, in order (sync_engine.cpp).

    /// A device row that lacks a value the desktop requires would stop the desktop's writing,
    /// and with it the whole database's. Such a row is given the field's filler
    /// (required_fields.h) on both sides, and the device's version as it was is kept with the
    /// conflicts, so nothing of it is lost and the user is told.
    bool FillRequiredDesktopFields();
    void FillRequiredInRow(qsizetype table, const QString& key,
                           const QList<RequiredField>& required);
    bool CheckBeforeWriting();
    bool KeepConflicts();
    /// Makes the leaves to keep on a thread while the sides are written: the plan is final and
    /// only read from here on.
    bool StartLeafMaps();
    /// The leaf map of a side read by its leaves, once `changes` were made on it.
    std::optional<SideLeafMap> LeafMapOf(const SideLeafRead& read,
                                         QList<Change> TablePlan::*changes) const;
    static bool Apply(TableWriter& writer, const QList<Change>& changes, const FetchedRows& rows);
    bool WriteDevice();
    bool UpdateDevice();
    bool RebuildDevice();
    bool WriteDesktop();
    /// Folds back the write-ahead log of each side that has grown past its usual size, so that
    /// neither grows without end while this process keeps the logs on close. A side whose mark
    /// is kept gets the digest of its bytes as they are left.
    void FoldLogs();
    /// Folds back the log of `connection`; when `keepMark`, `mark` becomes the digest of what
    /// is left, or nothing when another connection committed since `othersBefore` was read in
    /// this run's transaction.
    static void FoldLog(CVOConnection& connection, const std::optional<qint64>& othersBefore,
                        bool keepMark, std::optional<RowDigest>& mark);
    /// The digests of the bytes of the sides that were read and not written, to keep with the
    /// record.
    SyncSideMarks MarksToKeep() const;
    bool WriteRecord();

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
    /// Other connections' commits to each side as counted in this run's transaction on it
    /// (OthersCommits), read just before it commits.
    std::optional<qint64> m_desktopOthers;
    std::optional<qint64> m_deviceOthers;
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
    /// Where the result's notices tell of the damaged database, and the rows of it that could
    /// not be read.
    qsizetype m_damageNoticeAt = 0;
    UnreadRows m_unread;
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
