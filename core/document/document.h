#pragma once

#include "core/document/html_report_buffer.h"
#include "core/document/record_cache.h"
#include "core/document/record_filters.h"
#include "core/document/report_definition.h"
#include "core/document/update_hints.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/data_source_mixin.h"
#include "core/records/record_id_lists.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CVORec;
class CVORecordset;
class ProgressWindow;
class SharedTextPool;

/// One entry of the visible list: a record owned by the cache.
using DocItem = const CVORec*;

/// The program's one document. It holds the records of the current kind and set in a cache
/// keyed by identifier, keeps the list of those the current filter lets through, and carries
/// out every change of a record: add, save, delete and move between the active and the archive
/// table. Each change is announced as an update hint with the identifiers concerned, at once
/// or queued for one notice at the end of a bulk command.
///
/// The database is changed first; the cache and the visible list follow only when it
/// succeeded, so the three agree after every failure. Operations return 1 or 0.
class CHourloomDoc : public QObject, public CDataSrcObj {
    Q_OBJECT

public:
    explicit CHourloomDoc(QObject* parent = nullptr);
    ~CHourloomDoc() override;

    /// Where notices go; none (the default) sends nothing.
    void SetUpdateBroadcast(UpdateBroadcast* broadcast) { m_broadcast = broadcast; }

    /// Empties the pending list, tells the views to drop their records (hint 9), empties the
    /// cache and loads the table of `kindIndex` (0 time, 1 expense) in the set chosen by
    /// `archive`. The visible list is left for RebuildVisibleList.
    int LoadRecords(int kindIndex, int archive);
    /// LoadRecords for g_nRecordKind and g_nRecordSet.
    int ReloadCurrentSet();
    /// The whole table, read row by row by the strict rules of a row array; 0 when that cannot
    /// be done or a row does not load (the rows before it stay cached).
    int LoadRecordsBulk(int kindIndex, int archive);
    /// One fetch per row, ending with what was read at the first failure.
    int LoadRecordsByRow(int kindIndex, int archive);

    /// The cached records of the current kind that its filter lets through, in cache order.
    int RebuildVisibleList();
    int SetTimeFilter(const TimeRecordFilter& filter);
    int SetExpenseFilter(const ExpenseRecordFilter& filter);
    int CollectTimeFilterMatches(UnivDataRefCol& ids, const TimeRecordFilter& filter);
    int CollectExpenseFilterMatches(UnivDataRefCol& ids, const ExpenseRecordFilter& filter);

    /// The cached record, or null.
    const CVORec* FindRecord(const QString& id) const;
    /// Appends to `records` the cached record of each identifier, in order, as FindRecord finds
    /// it, looking many up at once. -1 when every one is cached; otherwise the index of the first
    /// identifier that is not, and `records` holds those before it at most.
    qsizetype FindRecords(const QStringList& ids, QList<const CVORec*>& records) const;
    /// A time or expense record equal to `record`, identifier included; null for other classes.
    static std::unique_ptr<CVORec> CloneRecord(const CVORec& record);

    int AddRecord(const CVORec& record, int notify, int deferCommit, int newId);
    int SaveRecord(const CVORec& record, const QString& id, int notify, int deferCommit,
                   int locate);
    /// Deletes a record from the database, then from the cache and the visible list. With
    /// `vanished`, tells whether the database no longer had it (another program removed it).
    int DeleteRecord(int tableKind, const QString& id, int notify, bool* vanished = nullptr);
    /// Moves one row between the active and the archive table of a kind, in one transaction.
    int MoveRecordToArchive(int kindIndex, const QString& id, int toArchive, int deferCommit,
                            int notify);
    /// Stores one change of a few columns in the rows of the listed cached records of the
    /// shown set: `columns` (schema names) take `values` in each row, one keyed UPDATE of those
    /// columns alone per record, in one transaction, the database first. Once it
    /// committed, `change` makes the same change to each stored cached record in place, which
    /// is announced (hint 1) at once or queued. An identifier the cache does not hold ends the
    /// batch there. The number stored, from the first.
    qsizetype SaveColumnsBatch(const QStringList& ids, const QStringList& columns,
                               const QVariantList& values,
                               const std::function<void(CVORec&)>& change, int notify);

    /// Adds new records (their identifiers already made) to the table of the shown set in one
    /// transaction, the database first: once it committed, the cache and the visible list take
    /// the stored records themselves (their places in `records` are left empty), each announced
    /// as added (hint 0) at once or queued. A refused record rolls the batch back and the
    /// records before it are added again in a transaction of their own, so each record is
    /// either stored and cached or neither; the records not stored stay in `records`. The
    /// number added, from the first.
    qsizetype AddRecordBatch(std::vector<std::unique_ptr<CVORec>>& records, int notify);
    /// Adds every one of the new records, then runs `alsoStore` (which writes more rows inside
    /// the same transaction), all in one transaction: either all of it is stored and the cache
    /// takes the records as AddRecordBatch does, or, when anything is refused, nothing is stored
    /// or cached and false is returned. A program killed on the way leaves the database as it
    /// was.
    bool AddRecordsWhole(std::vector<std::unique_ptr<CVORec>>& records, int notify,
                         const std::function<bool()>& alsoStore);

    /// Copies of records already stored take the place of the cached ones, each announced
    /// (hint 1) at once or queued; the first `count` of `records`.
    void TakeStoredCopies(const std::vector<std::unique_ptr<CVORec>>& records, qsizetype count,
                          int notify);
    /// The cached records for which `matches` holds changed by `rename`, after the same change
    /// was stored; announced as one change notice.
    void TakeRenamedValue(const std::function<bool(const CVORec&)>& matches,
                          const std::function<void(CVORec&)>& rename);

    struct MoveBatchResult {
        QStringList moved;    ///< now in the other table
        QStringList vanished; ///< no longer stored (another program removed them)
        bool failed = false;  ///< a move was refused; it and the ones after it were not done
    };
    /// Moves rows of a kind between the active and the archive table in one transaction, as
    /// SaveRecordBatch stores them; each moved or vanished record leaves the cache and the
    /// visible list, announced as a removal (hint 2) at once or queued.
    MoveBatchResult MoveRecordBatch(int kindIndex, const QStringList& ids, int toArchive,
                                    int notify);

    /// Takes a record that is no longer in the database (another program removed it) off the
    /// cache and the visible list, announcing the removal (hint 2) at once or queued; 0 when the
    /// cache does not hold it.
    int ForgetRecord(const QString& id, int notify);
    /// ForgetRecord for many records, with one pass over the visible list.
    void ForgetRecords(const QStringList& keys, int notify);
    /// Sends the pending identifiers with `hint` and empties the list; nothing when empty.
    void FlushPendingUpdates(QObject* sender, int hint);

    const QList<DocItem>& GetVisibleRecords() const { return m_visibleRecords; }
    const VORecPtrCol& GetPendingIds() const { return m_pendingIds; }
    /// Drops the queued identifiers unannounced, so a bulk command's notice names only its own.
    void ClearPendingUpdates() { m_pendingIds.clear(); }
    CRecTableCache& GetCache() { return m_cache; }
    const TimeRecordFilter& GetTimeFilter() const { return m_timeFilter; }
    const ExpenseRecordFilter& GetExpenseFilter() const { return m_expenseFilter; }
    CHTMLReportBuffer& GetReportBuffer() { return m_reportBuffer; }
    ReportDefinition& GetReportDefinition() { return m_reportDef; }

private:
    void Notify(int hint, const QString& id);
    /// Announces the outcome of a change: the hint at once, or the identifier queued.
    void Announce(int notify, int hint, const QString& id);
    /// After an announced removal failed: the views rebuild from the unchanged document.
    void WithdrawRemoval(int notify);
    void RemoveVisible(const QString& id);
    std::unique_ptr<ProgressWindow> OpenLoadProgress();
    /// A record of kind `kindIndex` made from the set's current row; null when it does not
    /// load.
    std::unique_ptr<CVORec> LoadRow(int kindIndex, CVORecordset* set, SharedTextPool& texts);
    /// The rows of `table`, or 0 when they cannot be counted.
    qsizetype CountRows(const QString& table);
    /// Replaces the cached record of the stored copy and announces the change.
    int TakeSaved(std::unique_ptr<CVORec> copy, int notify);
    /// Runs `write` for steps 0 to count - 1 in one transaction and commits; the number of
    /// steps before the first refused one (the transaction then rolled back), count once
    /// committed, 0 when no transaction could start or the commit failed.
    qsizetype WriteInTransaction(qsizetype count, const std::function<bool(qsizetype)>& write);
    /// Step `i` of adding new records: the record's row, inside the caller's transaction.
    bool AddNewRecordRow(const std::vector<std::unique_ptr<CVORec>>& records, qsizetype i);
    /// The cache and the visible list take the first `added` records, stored, announced.
    void TakeNewRecords(std::vector<std::unique_ptr<CVORec>>& records, qsizetype added, int notify);
    /// WriteInTransaction, then the steps before a refused one again, in a new transaction.
    qsizetype WriteBatch(qsizetype count, const std::function<bool(qsizetype)>& write);
    /// Copies a row to the other table and deletes it from its own, inside the caller's
    /// transaction: 1 moved, -1 not stored, 0 refused.
    int MoveRow(int kindIndex, const QString& id, int toArchive);
    /// Moves the rows of `keys` with set statements inside the caller's transaction; `missing`
    /// receives the keys that were not in the source table. 1, or 0 when refused.
    int MoveRowSet(int kindIndex, const QStringList& keys, int toArchive, QSet<QString>& missing);
    /// Sets `columns` to `values` in the rows of `keys` of the table of `sample`'s kind and set,
    /// a few thousand keys a statement, inside the caller's transaction; false when a statement
    /// is refused or does not change one row per key.
    bool UpdateKeyedRows(const CVORec& sample, const QStringList& keys, const QStringList& columns,
                         const QVariantList& values);

    VORecPtrCol m_pendingIds;
    QList<DocItem> m_visibleRecords;
    CHTMLReportBuffer m_reportBuffer;
    TimeRecordFilter m_timeFilter;
    ExpenseRecordFilter m_expenseFilter;
    ReportDefinition m_reportDef;
    CRecTableCache m_cache;
    UpdateBroadcast* m_broadcast = nullptr;
};

/// Lets the document follow a pulldown value renamed in the stored records: it updates its
/// cache and tells the views.
class DocumentRecordSaver final : public PulldownDocumentAccess {
public:
    explicit DocumentRecordSaver(CHourloomDoc& document)
        : m_document(document)
    {
    }
    void TakeRenamedValue(const std::function<bool(const CVORec&)>& matches,
                          const std::function<void(CVORec&)>& rename) override
    {
        m_document.TakeRenamedValue(matches, rename);
    }

private:
    CHourloomDoc& m_document;
};
