#pragma once

// The record of the last synchronisation as one synchronisation uses it (sync_record.h): read
// under the sync lock with the side marks and leaf maps kept beside it, kept only when it was
// made for the databases being synchronised, tables taken out of it before they synchronise as
// a first time, and at the end the new record written, whole or as the rows it changed, with
// the marks and leaves that belong to it.

#include "platform/activesync/row_digest.h"
#include "platform/activesync/sync_leaves.h"
#include "platform/activesync/sync_plan.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_list.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <thread>

/// What the record must name to describe the databases being synchronised.
struct SyncPairing {
    QString deviceId;
    QString deviceDatabase;
    QString desktopDatabase;
    /// The desktop database's identity, and whether this run gave it one.
    QString desktopIdentity;
    bool desktopIdentityMadeNow = false;
    /// The device database's identity; none when the device database is made anew.
    const QString* deviceIdentity = nullptr;
};

class SyncRecordKeeper {
public:
    explicit SyncRecordKeeper(const QString& file);
    /// A draft of leaves still being made is waited for, and dropped when no record took it.
    ~SyncRecordKeeper();
    SyncRecordKeeper(const SyncRecordKeeper&) = delete;
    SyncRecordKeeper& operator=(const SyncRecordKeeper&) = delete;

    /// Reads the record and the leaves kept beside it.
    void Read();
    /// Keeps the record read only when it describes `pairing`; why not, when the user should
    /// know, is added to `notices`. Once only: later calls do nothing.
    void Check(const SyncPairing& pairing, QStringList& notices);
    /// Takes `tables` out of the stored record before anything is changed, so that an attempt
    /// stopped half-way is a first synchronisation for them again. False with the reason.
    bool Forget(const QStringList& tables, QString& error);

    /// The record kept; null when there is none (a first synchronisation).
    SyncRecord* Last() { return m_record ? &*m_record : nullptr; }
    /// Whether the record holds every one of `tables` with its listed fields, so that a side
    /// whose bytes are those it recorded holds exactly its rows.
    bool Covers(const QList<SyncTable>& tables) const;
    /// The digests of the sides' bytes when the record was made.
    const SyncSideMarks& LastMarks() const { return m_lastMarks; }
    /// The sides' leaves kept for this record; none kept for another.
    const SyncLeafMaps& LastLeaves();
    /// Whether both sides' leaves are kept and no marks: the last run wrote both sides, so
    /// neither can be as recorded, and both are read by their leaves.
    bool LeavesWithoutMarks() const;

    /// Makes the leaves to keep with `make` on a thread while the sides are written; `make`
    /// reads only what stays as it is until the record is written.
    void StartLeafMaps(std::function<SyncLeafMaps()> make);
    /// Whether `plan` (with `changes` made in all) leaves the record as it is.
    bool Describes(const SyncPlan& plan, int changes) const;
    /// Keeps the record as it is, with `marks` for it.
    void Keep(const SyncSideMarks& marks, bool sidesAsRecorded);
    /// Writes `record`, made by `plan`, with `marks` for it: only its rows' changes when it
    /// differs from the last one in rows alone. False with the reason.
    bool Write(const SyncRecord& record, const SyncPlan& plan, const SyncSideMarks& marks,
               bool sidesAsRecorded, QString& error);

private:
    /// Keeps `marks` for the record ending with `record`. Without them the next
    /// synchronisation reads both sides, so a failure here is no failure of this one.
    void WriteMarks(const RowDigest& record, const SyncSideMarks& marks);
    /// Keeps the leaves of both sides for the record ending with `record`, when both were read
    /// by their leaves; else drops them, and the next synchronisation reads the leaves anew.
    /// They are a help only: a failure here is no failure of the synchronisation.
    void WriteLeafMaps(const RowDigest& record, bool sidesAsRecorded);
    bool AppendsTo(const SyncPlan& plan) const;

    QString m_file;
    std::optional<SyncRecord> m_record;
    RowDigest m_digest;
    SyncRecordStatus m_status = SyncRecordStatus::Missing;
    /// Whether the record read is still to be checked against the databases.
    bool m_toCheck = false;
    SyncSideMarks m_lastMarks;
    SyncLeafMaps m_lastLeaves;
    RowDigest m_leavesOwner;
    /// Whether the leaves to keep were written beside their place while the sides were.
    bool m_leavesDrafted = false;
    std::jthread m_leavesMaker;
};
