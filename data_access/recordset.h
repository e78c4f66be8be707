#pragma once

#include "data_access/error_holder.h"
#include "data_access/row_array.h"
#include "rowmill_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class CVOConnection;

/// Cursor types of an opening (ADO's published values).
enum CursorTypeEnum {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

/// Lock types of an opening; only a read-only set refuses changes.
enum LockTypeEnum {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

/// What the source of an opening is: a table name or a statement.
enum CommandTypeEnum {
    adCmdUnspecified = -1,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdUnknown = 8,
};

/// A cursor over the rows of a statement or a table, on a connection that it does not own.
/// Opened, it stands on the first row. A set opened on one table (by name, or by "SELECT * FROM"
/// that table) and not read-only is editable: AddNew, field writes and SetUpdate insert a row;
/// field writes on the current row and SetUpdate change it, found by its FLD_GUID key; Delete
/// removes it. Every value reaches the database as a bound parameter. Failures are recorded in
/// the error holder; operations answer 1 or 0.
class ROWMILL_EXPORT CVORecordset : public COMConsumer {
public:
    explicit CVORecordset(CVOConnection& connection);
    CVORecordset(const CVORecordset&) = delete;
    CVORecordset& operator=(const CVORecordset&) = delete;
    ~CVORecordset() override;

    /// Opens on `source`, closing what the set held. When the connection is open the set uses
    /// it; otherwise the set connects with the connection's text for this opening alone.
    /// `values` are bound, in order, to the "?" placeholders of a statement.
    int Open(const QString& source, CursorTypeEnum cursor, LockTypeEnum lock,
             CommandTypeEnum options, const QVariantList& values = {});
    /// Abandons a pending change and closes; 1 also when the set was not open.
    int Close();
    int IsOpen() const;
    /// 1 when the set has no rows. A closed set records the error and answers 0.
    int IsBOF();
    /// 1 past the last row. A closed set records the error and answers 1, so read loops end.
    int IsEOF();
    int MoveFirst();
    int MoveNext();

    int AddNew();
    /// Starts a change of the row whose FLD_GUID is `key` without reading that row: the field
    /// writes that follow and SetUpdate write those fields into it with one keyed UPDATE, which
    /// stays prepared while the same fields are written, so a run of rows binds one statement
    /// again and again. SetUpdate fails when no row has the key.
    int EditByKey(const QVariant& key);
    /// Commits the pending new row or change of the current row; 1 when nothing is pending.
    int SetUpdate();
    int CancelUpdate();
    int Delete();
    /// The rows the last statement the set ran changed; -1 when it ran none.
    qint64 RowsAffected() const;
    /// All rows from the current one to the end, column by column; the set is then past its
    /// last row.
    int GetRows(CVORowArray& rows);

    long GetFieldCount() const;
    /// The field's name; a null text when there is no such field.
    const QString& GetFieldName(int index);
    /// True when the field exists and has exactly this name; nothing is recorded otherwise.
    bool FieldIsNamed(int index, QLatin1StringView name) const;
    /// The field's value in the current row, valid until the next value read. Without such a
    /// field, the integer 0; without a current row, the text "Empty".
    const QVariant& GetFieldValue(int index);
    /// The current row's values, `count` of them in column order, as GetFieldValue(0) up to
    /// GetFieldValue(count - 1) would give them, valid until the set moves or changes; null
    /// with `count` 0 when the values must be read through GetFieldValue (no row, an edit under
    /// way). For a reader that takes every column of every row.
    const QVariant* CurrentRowValues(int& count) const;
    /// The value as text: "Empty" for a NULL, "0" without such a field.
    const QString& GetFieldValueString(int index);
    /// The same by name (exact, then without regard to case). Without a match: the integer 0,
    /// or a null text.
    const QVariant& GetFieldValue(const QString& name);
    const QString& GetFieldValueString(const QString& name);
    int SetFieldValue(int index, const QVariant& value);
    int SetFieldValue(const QString& name, const QVariant& value);
    /// The index of a field by name, exact first, then without regard to case; -1 when none.
    int FindField(const QString& name) const;

private:
    struct State;

    bool CheckOpen();
    bool RunQuery();
    void FetchRow();
    bool CommitPending();
    bool InsertPending();
    bool UpdatePending();
    bool ChangedColumns(QStringList& columns);
    bool BeginChange();
    void RecordFailure(long code, const QString& description);
    /// Records that no field has the given index or name.
    void RecordFieldNotFound(const QString& field);
    bool FieldExists(int index);
    QString KeyColumnName() const;
    /// The index of the key column; -1, recorded as a failure, when the set has none.
    int KeyColumn();

    std::unique_ptr<State> d;
};
