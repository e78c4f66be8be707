#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class CVORec;
class CVOSrcMgr;

/// The program's one data-source manager, which every data-source object shares (and with it
/// one active set). Start-up installs it; null until then.
CVOSrcMgr* GetAppDataSrcMgr();
CVOSrcMgr* SetAppDataSrcMgr(CVOSrcMgr* manager);

/// Gives `manager` the program's module name (the default database's base name) and its
/// dialog caption, as the program's own manager has them; 1.
int SetProgramDataSourceNames(CVOSrcMgr& manager);

/// Record-level access to the database for the program's own objects (the document, the main
/// window, the pulldown cache). Every failed step is shown at once in a "Data Source Object
/// Error" box naming the operation, the failed call and the statement, followed by the data
/// source's error text, and its code is kept in m_nLastError. An end of data is no failure:
/// the read operations return 0 with m_nLastError 0 and show nothing.
class CDataSrcObj {
public:
    /// Opens the shared active set on `sql`, read-only and forward-only, on its first row.
    int Query(const QString& sql, const QVariantList& values = {});

    /// Reads the current row into `record` and sets `id` to its identifier: 1; 0 at the end
    /// of data or on failure.
    int GetQueryRecord(CVORec& record, QString& id, int advance);

    /// Fills `record` from the row of its table (in the set shown) with identifier `id`.
    int GetRecordByUnivDataRef(CVORec& record, const QString& id);

    /// 1 when the active set is past its last row.
    int IsEOF();

    /// Writes the record into its row. With `locate`, the row is first found by `id`;
    /// otherwise the caller has positioned the active set on it. Commits unless deferred.
    int SaveRecord(const CVORec& record, const QString& id, int deferCommit, int locate);
    /// Writes `columns`, which `record` holds as `values`, over the record's row by its
    /// identifier without reading the row first, and without a commit of its own: for a batch
    /// inside one transaction. 1, or 0 with the reason shown.
    int SaveColumnsByKey(const CVORec& record, const QString& id, const QStringList& columns,
                         const QVariantList& values);

    /// Appends the record to its table; commits unless deferred.
    int AddRecord(const CVORec& record, int deferCommit);
    /// Opens the table of `record`'s kind in the set shown for adding rows; 1, or 0 with the
    /// reason shown.
    int OpenTableForAdding(const CVORec& record);
    /// Adds the record to the table OpenTableForAdding opened and commits the row; rows added
    /// one after another share one prepared statement. 1, or 0 with the reason shown.
    int AddRecordToOpenTable(const CVORec& record);

    /// Deletes the row with identifier `id` from a table kind; no such row also succeeds.
    /// Deletes the row of `id`; with `vanished`, tells whether no row had that identifier
    /// (another program removed it), which is no failure.
    int DeleteRecord(int tableKind, const QString& id, bool* vanished = nullptr);

    /// Commits the pending row change of the active set.
    int Commit();

    long m_nLastError = 0;

protected:
    /// The statement reading a row by identifier, the identifier bound.
    static QString RecordStatement(const QString& table);
    /// The statement deleting a row by identifier, the identifier bound.
    static QString DeleteStatement(const QString& table);

private:
    /// The same statement as shown in messages, with the identifier in place.
    static QString ShownStatement(quint32 verbId, const QString& table, const QString& id);
    int Fail(CVOSrcMgr& manager, const QString& text);
    static int NoManager(long& lastError);
    /// Adds the record to the open table without committing the row.
    int InsertIntoOpenTable(const CVORec& record);
};
