#include "data_access/recordset.h"

#include "data_access/connection.h"
#include "data_access/rowmill_app.h"
#include "data_access/sql_connection.h"
#include "data_access/sql_dialect.h"
#include "resources/string_ids.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QString kSource = QStringLiteral("Rowmill.Recordset");

/// The table of "SELECT * FROM <table> [WHERE ...|ORDER BY ...]"; the empty text for any other
/// statement, which then gives a read-only set.
QString baseTableOf(const QString& statement)
{
    static const QRegularExpression single(
        QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+([A-Za-z0-9_]+)\s*((WHERE|ORDER)\b.*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = single.match(statement);
    return match.hasMatch() ? match.captured(1) : QString();
}

/// Flags are stored as small integers; the server database refuses booleans there.
QVariant boundValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool) {
        return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toInt());
    }
    return value;
}

/// Writes `value` over `slot`. A slot holding a non-null value of the same type as `value`, a
/// text or a number, takes the new one by a plain assignment of that type instead of the
/// variant's general copy; a row written column by column does that for every column.
void assignValue(QVariant& slot, const QVariant& value)
{
    const QVariant::Private& from = value.data_ptr();
    QVariant::Private& to = slot.data_ptr();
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
    slot = value;
}

} // namespace

struct CVORecordset::State {
    CVOConnection* connection = nullptr;
    std::unique_ptr<SqlConnectionHandle> ownConnection;
    /// The shared connection a set opened on; gone once that connection closes or reconnects.
    std::weak_ptr<SqlConnectionHandle> sharedConnection;
    VOEngine engine = VOEngine::SQLite; ///< the engine of the connection the set opened on
    std::unique_ptr<SqlStatement> query;
    std::unique_ptr<SqlStatement> insertQuery;
    QList<bool> insertColumns; ///< the columns the prepared INSERT sets
    std::unique_ptr<SqlStatement> updateQuery;
    QList<bool> updateColumns; ///< the columns the prepared keyed UPDATE sets
    QVariantList bound;        ///< the values of one statement run, reused from row to row

    QString statement;
    QVariantList parameters;
    QStringList names;
    QHash<QString, int> exactIndex;  ///< field name -> first column of that name
    QHash<QString, int> foldedIndex; ///< the same, names case-folded
    bool uniqueNames = true; ///< no two column names are equal, not even without regard to case
    /// The column after the one a name was last found at: writers name the columns of a row
    /// in order, so this is tried before the hash.
    qsizetype nextField = 0;
    QVariantList row;
    bool open = false;
    bool eof = true;
    bool empty = true;
    bool deleted = false;
    qint64 position = -1;

    QString table;
    bool updatable = false;

    enum class Edit { None, Add, Change };
    Edit edit = Edit::None;
    QVariantList pending;
    QList<bool> changed;
    QVariant editKey;

    QVariant value;
    QString valueText;
    QString nameText;

    /// Statements of this set, on the connection it reads.
    std::unique_ptr<SqlStatement> Prepare(const QString& sql, bool stream, QSqlError& error)
    {
        const std::shared_ptr<SqlConnectionHandle> shared = sharedConnection.lock();
        SqlConnectionHandle* handle = ownConnection ? ownConnection.get() : shared.get();
        if (!handle || !handle->IsOpen()) {
            error = QSqlError(QStringLiteral("not connected"), {}, QSqlError::ConnectionError);
            return nullptr;
        }
        return handle->Session().Prepare(sql, stream, error);
    }

    /// The statement in `slot` for the columns now changed, prepared anew only when they are
    /// not the ones it was prepared for; `sqlOf` builds its text, or fails with the reason
    /// recorded (`error` then stays empty).
    bool PrepareForChanged(std::unique_ptr<SqlStatement>& slot, QList<bool>& preparedFor,
                           const std::function<std::optional<QString>()>& sqlOf, QSqlError& error)
    {
        if (slot && changed == preparedFor) {
            return true;
        }
        slot.reset();
        const std::optional<QString> sql = sqlOf();
        if (!sql) {
            return false;
        }
        slot = Prepare(*sql, false, error);
        if (!slot) {
            return false;
        }
        preparedFor = changed;
        return true;
    }

    /// The values of the changed columns, in order, as the next run's parameters.
    void BindChanged()
    {
        bound.clear();
        for (int i = 0; i < pending.size(); ++i) {
            if (changed.at(i)) {
                bound.append(boundValue(pending.at(i)));
            }
        }
    }

    /// Looks names up by hash from now on; the first of equal names wins.
    void IndexNames()
    {
        exactIndex.clear();
        foldedIndex.clear();
        for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
            exactIndex.insert(names.at(i), i);
            foldedIndex.insert(names.at(i).toCaseFolded(), i);
        }
        uniqueNames = foldedIndex.size() == names.size();
        nextField = 0;
    }
};

CVORecordset::CVORecordset(CVOConnection& connection)
    : d(std::make_unique<State>())
{
    d->connection = &connection;
}

CVORecordset::~CVORecordset()
{
    Close();
}

void CVORecordset::RecordFailure(long code, const QString& description)
{
    ProcessErrors(VOErrorReport{code, kSource, description});
}

bool CVORecordset::CheckOpen()
{
    if (!d->open) {
        RecordFailure(vo_hr::kObjectClosed,
                      QStringLiteral("Operation is not allowed when the object is closed."));
        return false;
    }
    return true;
}

int CVORecordset::Open(const QString& source, CursorTypeEnum, LockTypeEnum lock,
                       CommandTypeEnum options, const QVariantList& values)
{
    if (d->open) {
        Close();
    }
    QString statement;
    QString table;
    if (options == adCmdTable) {
        QString reason;
        const std::optional<QString> name = VOMakeTableName(source, &reason);
        if (!name) {
            RecordFailure(vo_hr::kInvalidArg, reason);
            return 0;
        }
        table = *name;
        statement = QStringLiteral("SELECT * FROM ") + table;
    } else {
        statement = NormalizeStatement(source);
        table = baseTableOf(statement);
    }

    if (d->connection->IsOpen()) {
        d->sharedConnection = d->connection->Handle();
        d->engine = d->sharedConnection.lock()->Dialect().Engine();
    } else {
        // The connection is not open: connect with its text for this opening alone.
        auto own = std::make_unique<SqlConnectionHandle>();
        VOErrorReport error;
        if (!own->Open(d->connection->Spec(), error)) {
            ProcessErrors(error);
            return 0;
        }
        d->engine = own->Dialect().Engine();
        d->ownConnection = std::move(own);
    }
    d->query.reset();
    d->statement = statement;
    d->parameters = values;
    d->table = table;
    d->updatable = lock != adLockReadOnly && lock != adLockUnspecified && !table.isEmpty();
    if (!RunQuery()) {
        Close();
        return 0;
    }
    d->open = true;
    return 1;
}

bool CVORecordset::RunQuery()
{
    // SQLite reads row by row. A server connection streaming a result can run nothing else,
    // and keeps the table from changing its structure, until that result is read to its end
    // or the set closes; so streaming is asked for only for read-only sets on a connection of
    // their own, where nothing else runs. Other results may be fetched whole; the server
    // session streams them too, but takes the rows not yet read off the connection before
    // anything else runs.
    const bool stream = d->engine == VOEngine::SQLite || (d->ownConnection && !d->updatable);
    // A statement run again (MoveFirst) keeps its prepared form.
    if (!d->query) {
        QSqlError error;
        d->query = d->Prepare(d->statement, stream, error);
        if (!d->query) {
            ProcessSqlError(error, d->engine);
            return false;
        }
    }
    d->bound.clear();
    for (const QVariant& v : std::as_const(d->parameters)) {
        d->bound.append(boundValue(v));
    }
    if (!d->query->Execute(d->bound)) {
        ProcessSqlError(d->query->LastError(), d->engine);
        d->query.reset();
        return false;
    }
    if (d->names != d->query->ColumnNames()) {
        d->names = d->query->ColumnNames();
        d->IndexNames();
    }
    d->position = -1;
    d->deleted = false;
    d->edit = State::Edit::None;
    if (d->query->IsSelect()) {
        FetchRow();
    } else {
        d->eof = true;
        d->row.clear();
    }
    d->empty = d->eof;
    return true;
}

void CVORecordset::FetchRow()
{
    d->deleted = false;
    if (d->query->Next()) {
        d->query->ReadRow(d->row);
        d->eof = false;
        ++d->position;
        return;
    }
    d->eof = true;
    d->row.clear();
    if (d->query->LastError().isValid()) {
        ProcessSqlError(d->query->LastError(), d->engine);
    }
}

int CVORecordset::Close()
{
    d->insertQuery.reset();
    d->insertColumns.clear();
    d->updateQuery.reset();
    d->updateColumns.clear();
    d->query.reset();
    d->sharedConnection.reset();
    d->ownConnection.reset();
    d->open = false;
    d->eof = true;
    d->empty = true;
    d->edit = State::Edit::None;
    d->row.clear();
    d->pending.clear();
    return 1;
}

int CVORecordset::IsOpen() const
{
    return d->open ? 1 : 0;
}

int CVORecordset::IsBOF()
{
    if (!CheckOpen()) {
        return 0;
    }
    return d->empty ? 1 : 0;
}

int CVORecordset::IsEOF()
{
    if (!CheckOpen()) {
        return 1;
    }
    return d->eof ? 1 : 0;
}

int CVORecordset::MoveFirst()
{
    if (!CheckOpen() || !CommitPending()) {
        return 0;
    }
    if (d->position == 0 && !d->eof && !d->deleted) {
        return 1;
    }
    // A statement without rows (a change) has nothing to start again from; running it again
    // would make its change twice.
    if (d->query && !d->query->IsSelect()) {
        return 1;
    }
    // A forward cursor starts again from the beginning. A statement that no longer runs
    // leaves nothing to stand on, so the set closes (the error stays recorded).
    if (!RunQuery()) {
        Close();
        return 0;
    }
    return 1;
}

int CVORecordset::MoveNext()
{
    if (!CheckOpen() || !CommitPending()) {
        return 0;
    }
    if (d->eof) {
        RecordFailure(vo_hr::kNoCurrentRecord,
                      QStringLiteral("Either BOF or EOF is True, or the current record has "
                                     "been deleted. Requested operation requires a current "
                                     "record."));
        return 0;
    }
    FetchRow();
    return 1;
}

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
    d->editKey = d->row.at(key);
    d->edit = State::Edit::Change;
    return true;
}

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
    std::fill(d->pending.begin(), d->pending.end(), QVariant());
    d->changed.resize(count);
    std::fill(d->changed.begin(), d->changed.end(), false);
    d->editKey = key;
    d->edit = State::Edit::Change;
    return 1;
}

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
        for (qsizetype i = 0; i < d->pending.size(); ++i) {
            if (!d->changed.at(i)) {
                d->pending[i] = QVariant();
            }
        }
    }
    // The committed row is the current one.
    d->row.swap(d->pending);
    d->eof = false;
    d->empty = false;
    d->deleted = false;
    d->edit = State::Edit::None;
    return true;
}

bool CVORecordset::ChangedColumns(QStringList& columns)
{
    for (int i = 0; i < d->names.size(); ++i) {
        if (!d->changed.at(i)) {
            continue;
        }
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
    d->bound.append(d->editKey);
    const bool ok = d->updateQuery->Execute(d->bound);
    d->bound.clear();
    if (!ok) {
        ProcessSqlError(d->updateQuery->LastError(), d->engine);
        return false;
    }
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
    return CommitPending() ? 1 : 0;
}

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
    d->edit = State::Edit::None;
    if (!BeginChange()) {
        return 0;
    }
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
    d->deleted = true;
    return 1;
}

qint64 CVORecordset::RowsAffected() const
{
    return d->query ? d->query->RowsAffected() : -1;
}

int CVORecordset::GetRows(CVORowArray& rows)
{
    if (!CheckOpen() || !CommitPending()) {
        return 0;
    }
    if (d->deleted && !d->eof) {
        FetchRow();
    }
    const int count = static_cast<int>(d->names.size());
    QList<QVariantList> columns(count);
    int rowCount = 0;
    if (!d->eof) {
        // The current row first, then the rest straight from the query; each value is
        // read once and moved into its column.
        do {
            for (int i = 0; i < count; ++i) {
                columns[i].append(std::move(d->row[i]));
            }
            ++rowCount;
            if (!d->query->Next()) {
                break;
            }
            d->query->ReadRow(d->row);
        } while (true);
        d->position += rowCount;
        d->eof = true;
        d->row.clear();
        if (d->query->LastError().isValid()) {
            ProcessSqlError(d->query->LastError(), d->engine);
            return 0;
        }
    }
    rows = CVORowArray(std::move(columns), rowCount);
    SetLastError(0);
    return 1;
}

void CVORecordset::RecordFieldNotFound(const QString& field)
{
    RecordFailure(vo_hr::kItemNotFound,
                  QStringLiteral("Item cannot be found in the collection corresponding to the "
                                 "requested name or ordinal (field %1).")
                      .arg(field));
}

long CVORecordset::GetFieldCount() const
{
    return static_cast<long>(d->names.size());
}

bool CVORecordset::FieldExists(int index)
{
    if (!CheckOpen()) {
        return false;
    }
    if (index < 0 || index >= d->names.size()) {
        RecordFieldNotFound(QString::number(index));
        return false;
    }
    return true;
}

const QString& CVORecordset::GetFieldName(int index)
{
    d->nameText = FieldExists(index) ? d->names.at(index) : QString();
    return d->nameText;
}

const QVariant& CVORecordset::GetFieldValue(int index)
{
    // The usual case first: a value of the current row, handed out as it is held.
    if (d->open && d->edit == State::Edit::None && !d->eof && !d->deleted && index >= 0 &&
        index < d->row.size()) {
        return d->row.at(index);
    }
    if (!FieldExists(index)) {
        d->value = QVariant(0);
        return d->value;
    }
    if (d->edit == State::Edit::Add && !d->changed.at(index)) {
        d->value = QVariant();
        return d->value;
    }
    if (d->edit != State::Edit::None) {
        return d->pending.at(index);
    }
    RecordFailure(vo_hr::kNoCurrentRecord,
                  QStringLiteral("Either BOF or EOF is True, or the current record has "
                                 "been deleted. Requested operation requires a current "
                                 "record."));
    d->value = RowmillString(ids::IDS_EMPTY_23324);
    return d->value;
}

const QVariant* CVORecordset::CurrentRowValues(int& count) const
{
    // The same conditions as GetFieldValue's usual case.
    if (d->open && d->edit == State::Edit::None && !d->eof && !d->deleted) {
        count = static_cast<int>(d->row.size());
        return d->row.constData();
    }
    count = 0;
    return nullptr;
}

const QString& CVORecordset::GetFieldValueString(int index)
{
    const QVariant value = GetFieldValue(index);
    if (value.isNull() || !value.isValid()) {
        d->valueText = RowmillString(ids::IDS_EMPTY_23324);
    } else if (value.typeId() == QMetaType::QString) {
        d->valueText = value.toString();
    } else {
        d->valueText = value.toString();
        if (d->valueText.isNull()) {
            d->valueText = RowmillString(ids::IDS_EMPTY_23324);
        }
    }
    d->value = d->valueText;
    return d->valueText;
}

int CVORecordset::FindField(const QString& name) const
{
    // Where names are unique even without regard to case, a column that matches either way
    // is the only match.
    const qsizetype guess = d->nextField;
    if (d->uniqueNames && guess < d->names.size()) {
        const QString& column = d->names.at(guess);
        if (column == name || column.compare(name, Qt::CaseInsensitive) == 0) {
            d->nextField = guess + 1;
            return static_cast<int>(guess);
        }
    }
    int found = -1;
    if (const auto exact = d->exactIndex.constFind(name); exact != d->exactIndex.cend()) {
        found = *exact;
    } else if (const auto folded = d->foldedIndex.constFind(name.toCaseFolded());
               folded != d->foldedIndex.cend()) {
        // The server database folds unquoted names to lower case.
        found = *folded;
    }
    if (found >= 0) {
        d->nextField = found + 1;
    }
    return found;
}

const QVariant& CVORecordset::GetFieldValue(const QString& name)
{
    const int index = FindField(name);
    if (index < 0) {
        if (CheckOpen()) {
            RecordFieldNotFound(name);
        }
        d->value = QVariant(0);
        return d->value;
    }
    return GetFieldValue(index);
}

const QString& CVORecordset::GetFieldValueString(const QString& name)
{
    const int index = FindField(name);
    if (index < 0) {
        GetFieldValue(name);
        d->valueText = QString();
        return d->valueText;
    }
    return GetFieldValueString(index);
}

int CVORecordset::SetFieldValue(int index, const QVariant& value)
{
    if (!FieldExists(index)) {
        return 0;
    }
    if (d->edit == State::Edit::None && !BeginChange()) {
        return 0;
    }
    assignValue(d->pending[index], value);
    d->changed[index] = true;
    return 1;
}

int CVORecordset::SetFieldValue(const QString& name, const QVariant& value)
{
    const int index = FindField(name);
    if (index < 0) {
        if (CheckOpen()) {
            RecordFieldNotFound(name);
        }
        return 0;
    }
    return SetFieldValue(index, value);
}
