// Adding, changing and deleting the rows of an editable recordset: each becomes a prepared
// INSERT, a keyed UPDATE of the changed columns, or a keyed DELETE.

#include "data_access/recordset.h"

#include "data_access/recordset_state.h"
#include "data_access/rowmill_app.h"
#include "resources/string_ids.h"

#include <algorithm>

namespace {

/// Writes `value` over `slot`. A slot holding a non-null value of the same type as `value`, a
/// text or a number, takes the new one by a plain assignment of that type instead of the
/// variant's general copy; a row written column by column does that for every column.
void assignValue(QVariant& slot, const QVariant& value)
{
    const QVariant::Private& from = value.data_ptr();
    QVariant::Private& to = slot.data_ptr();
    // Assigning in place needs equal types and unshared storage: writing into shared storage would
    // change every other variant that points at it. A null on either side also takes the general
    // copy, because set() replaces only the stored value and leaves the null flag as it was.
    if (from.packedType == to.packedType && !from.is_null && !to.is_null && !from.is_shared &&
        !to.is_shared) {
        switch (from.typeId()) {
        case QMetaType::QString:
            to.set(from.get<QString>());
            return;
        case QMetaType::Int:
            to.set(from.get<int>());
            return;
        case QMetaType::LongLong:
            to.set(from.get<qlonglong>());
            return;
        case QMetaType::Double:
            to.set(from.get<double>());
            return;
        default:
            break;
        }
    }
    // Other types and changes of type end here, for example a text written over a slot that held
    // the number 5.
    slot = value;
}

} // namespace

// Commits a row still being edited first; if that write fails, its edit stays open and no new row
// starts. The new row itself reaches the database only at the next CommitPending().
int CVORecordset::AddNew()
{
    if (!CheckOpen() || !CommitPending()) {
        return 0;
    }
    if (!d->updatable) {
        RecordFailure(vo_hr::kNotUpdatable,
                      QStringLiteral("Current Recordset does not support updating."));
        return 0;
    }
    // The lists of the previous new row are reused when nothing else shares them. Its values
    // stay in the slots to be written over; a column the new row does not set reads as empty
    // and is emptied before the row becomes the current one.
    const qsizetype count = d->names.size();
    // Both lists need one entry per column, since they are indexed side by side. The flags must
    // all start false: a leftover true would put the previous row's value into this INSERT.
    d->pending.resize(count);
    d->changed.resize(count);
    std::fill(d->changed.begin(), d->changed.end(), false);
    d->edit = State::Edit::Add;
    return 1;
}

QString CVORecordset::KeyColumnName() const
{
    return RowmillString(ids::IDS_FLD_GUID);
}

// Copies the current row into the pending one and notes its key. SetFieldValue() calls this for
// the first write outside an edit, and Delete() uses it for its checks and the key. On failure the
// edit state is left as it was.
bool CVORecordset::BeginChange()
{
    if (!d->updatable) {
        RecordFailure(vo_hr::kNotUpdatable,
                      QStringLiteral("Current Recordset does not support updating."));
        return false;
    }
    if (d->eof || d->deleted) {
        RecordFailure(vo_hr::kNoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has "
                                     "been deleted. Requested operation requires a current "
                                     "record."));
        return false;
    }
    const int key = KeyColumn();
    if (key < 0) {
        return false;
    }
    d->pending = d->row;
    d->changed = QList<bool>(d->row.size(), false);
    // The key is taken before any column is overwritten, so a change to the key column itself
    // still finds its row: going from 5 to 6, the UPDATE sets 6 where the key is 5.
    d->editKey = d->row.at(key);
    d->edit = State::Edit::Change;
    return true;
}

// Gives a negative index when the set lacks the key column; the failure is recorded by then, so
// callers simply return.
int CVORecordset::KeyColumn()
{
    const int key = FindField(KeyColumnName());
    if (key < 0) {
        RecordFailure(
            vo_hr::kNotUpdatable,
            QStringLiteral("the set has no %1 column to find its rows by").arg(KeyColumnName()));
    }
    return key;
}

// Opens an edit of the row with this key without reading it. Whether such a row exists shows only
// when the UPDATE runs and reports how many rows it affected.
int CVORecordset::EditByKey(const QVariant& key)
{
    if (!CheckOpen() || !CommitPending()) {
        return 0;
    }
    if (!d->updatable) {
        RecordFailure(vo_hr::kNotUpdatable,
                      QStringLiteral("Current Recordset does not support updating."));
        return 0;
    }
    if (KeyColumn() < 0) {
        return 0;
    }
    const qsizetype count = d->names.size();
    d->pending.resize(count);
    // Old values are emptied here because CommitPending() blanks unset columns only for an added
    // row. After the commit, the columns this edit did not set therefore read as empty in the
    // current row.
    std::fill(d->pending.begin(), d->pending.end(), QVariant());
    d->changed.resize(count);
    std::fill(d->changed.begin(), d->changed.end(), false);
    d->editKey = key;
    d->edit = State::Edit::Change;
    return 1;
}

// Writes the open edit, if there is one, and makes its row current. On failure the edit, its
// values and its flags all stay, so the caller can correct a value and commit again, or give up
// with CancelUpdate().
bool CVORecordset::CommitPending()
{
    if (d->edit == State::Edit::None) {
        return true;
    }
    const bool committed = d->edit == State::Edit::Add ? InsertPending() : UpdatePending();
    if (!committed) {
        return false;
    }
    if (d->edit == State::Edit::Add) {
        // If the slots still hold 7 and "a" from an earlier row and the new row sets only the
        // first column to 8, the current row becomes 8 and empty. A default filled in by the
        // database is not read back.
        for (qsizetype i = 0; i < d->pending.size(); ++i) {
            if (!d->changed.at(i)) {
                d->pending[i] = QVariant();
            }
        }
    }
    // The committed row is the current one.
    d->row.swap(d->pending);
    // The written row counts as current even if the set was empty, at its end or on a deleted row
    // before, so field writes and Delete() work on it straight away.
    d->eof = false;
    d->empty = false;
    d->deleted = false;
    d->edit = State::Edit::None;
    return true;
}

// Collects the names in column order, the same order in which BindChanged() collects the values,
// so each placeholder meets its own value.
bool CVORecordset::ChangedColumns(QStringList& columns)
{
    for (int i = 0; i < d->names.size(); ++i) {
        if (!d->changed.at(i)) {
            continue;
        }
        // A column name becomes part of the SQL text, since placeholders can stand only for
        // values; a name that is not a plain identifier therefore stops the whole write.
        if (!IsPlainIdentifier(d->names.at(i))) {
            RecordFailure(
                vo_hr::kNotUpdatable,
                QStringLiteral("column name \"%1\" cannot be written").arg(d->names.at(i)));
            return false;
        }
        columns.append(d->names.at(i));
    }
    return true;
}

bool CVORecordset::InsertPending()
{
    // Rows that set the same columns reuse one prepared statement.
    QSqlError error;
    // Called only when the changed columns differ from those of the prepared INSERT. With columns
    // A, B and C and flags true, false, true, the column list is A,C and the value list is ?,?.
    const auto insertSql = [this]() -> std::optional<QString> {
        QStringList names;
        if (!ChangedColumns(names)) {
            return std::nullopt;
        }
        return names.isEmpty()
                   ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d->table)
                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(d->table, names.join(u','),
                              QStringList(names.size(), QStringLiteral("?")).join(u','));
    };
    if (!d->PrepareForChanged(d->insertQuery, d->insertColumns, insertSql, error)) {
        // Without a valid error, the text could not be built and ChangedColumns() has already
        // recorded the reason.
        if (error.isValid()) {
            ProcessSqlError(error, d->engine);
        }
        return false;
    }
    // A row that sets every column, none of them a flag, is bound as it stands.
    const bool asItStands =
        std::all_of(d->changed.cbegin(), d->changed.cend(), [](bool set) { return set; }) &&
        std::none_of(d->pending.cbegin(), d->pending.cend(),
                     [](const QVariant& value) { return value.typeId() == QMetaType::Bool; });
    // BindChanged() leaves out unset columns, whose slots may hold an earlier row's values, and
    // turns flags into integers, so true is bound as 1.
    if (!asItStands) {
        d->BindChanged();
    }
    const bool ok = d->insertQuery->Execute(asItStands ? d->pending : d->bound);
    d->bound.clear();
    if (!ok) {
        ProcessSqlError(d->insertQuery->LastError(), d->engine);
        return false;
    }
    return true;
}

bool CVORecordset::UpdatePending()
{
    // With nothing changed there is no SET list to build, so the edit counts as written without a
    // statement being run or the row being looked for.
    if (std::none_of(d->changed.cbegin(), d->changed.cend(), [](bool set) { return set; })) {
        return true;
    }
    // Changes that set the same columns reuse one prepared statement.
    QSqlError error;
    const auto updateSql = [this]() -> std::optional<QString> {
        QStringList names;
        if (!ChangedColumns(names)) {
            return std::nullopt;
        }
        QStringList assignments;
        for (const QString& column : names) {
            assignments.append(column + QStringLiteral(" = ?"));
        }
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
            .arg(d->table, assignments.join(u','), KeyColumnName());
    };
    if (!d->PrepareForChanged(d->updateQuery, d->updateColumns, updateSql, error)) {
        if (error.isValid()) {
            ProcessSqlError(error, d->engine);
        }
        return false;
    }
    d->BindChanged();
    // The key goes last because the WHERE placeholder follows those of the SET list. If A and B
    // changed, the text has three placeholders, bound to the new A, the new B and the key.
    d->bound.append(d->editKey);
    const bool ok = d->updateQuery->Execute(d->bound);
    d->bound.clear();
    if (!ok) {
        ProcessSqlError(d->updateQuery->LastError(), d->engine);
        return false;
    }
    // An UPDATE that matches no row still executes without an error, so the count is what reveals
    // a row that is gone or whose key has changed.
    if (d->updateQuery->RowsAffected() == 0) {
        RecordFailure(vo_hr::kRowNotFound,
                      QStringLiteral("Row cannot be located for updating. Some values may have "
                                     "been changed since it was last read."));
        return false;
    }
    return true;
}

int CVORecordset::SetUpdate()
{
    if (!CheckOpen()) {
        return 0;
    }
    // With no edit open this succeeds and writes nothing.
    return CommitPending() ? 1 : 0;
}

// Drops the edit without touching the current row, which is held apart from the pending values.
// Prepared statements are kept for later edits.
int CVORecordset::CancelUpdate()
{
    if (!CheckOpen()) {
        return 0;
    }
    d->edit = State::Edit::None;
    d->pending.clear();
    return 1;
}

int CVORecordset::Delete()
{
    if (!CheckOpen()) {
        return 0;
    }
    if (d->edit == State::Edit::Add) {
        // Deleting a row that was never written abandons it.
        return CancelUpdate();
    }
    // Unwritten changes to the row are dropped, not committed. BeginChange() then takes the key
    // from the current row, replacing one given to EditByKey().
    d->edit = State::Edit::None;
    if (!BeginChange()) {
        return 0;
    }
    // BeginChange() was needed only for its checks and the key; leaving its edit open would make a
    // later commit treat the deleted row as changed.
    d->edit = State::Edit::None;
    QSqlError error;
    const std::unique_ptr<SqlStatement> remove = d->Prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d->table, KeyColumnName()), false, error);
    if (!remove) {
        ProcessSqlError(error, d->engine);
        return 0;
    }
    if (!remove->Execute({d->editKey})) {
        ProcessSqlError(remove->LastError(), d->engine);
        return 0;
    }
    if (remove->RowsAffected() == 0) {
        RecordFailure(vo_hr::kRowNotFound,
                      QStringLiteral("Row cannot be located for deleting. Some values may have "
                                     "been changed since it was last read."));
        return 0;
    }
    // Set only once a row is really gone. The values stay in place, but BeginChange() refuses this
    // row until the flag is cleared.
    d->deleted = true;
    return 1;
}

int CVORecordset::SetFieldValue(int index, const QVariant& value)
{
    if (!FieldExists(index)) {
        return 0;
    }
    // The first write to a current row opens the edit by itself; after AddNew() or EditByKey() one
    // is already open. This must come before the assignment, as it fills the pending list.
    if (d->edit == State::Edit::None && !BeginChange()) {
        return 0;
    }
    assignValue(d->pending[index], value);
    // The flag is set even when the new value equals the old one, so the column is written either
    // way.
    d->changed[index] = true;
    return 1;
}

int CVORecordset::SetFieldValue(const QString& name, const QVariant& value)
{
    const int index = FindField(name);
    if (index < 0) {
        // An unknown name is reported as such only when the set is open.
        if (CheckOpen()) {
            RecordFieldNotFound(name);
        }
        return 0;
    }
    return SetFieldValue(index, value);
}
