#include "data_access/recordset.h"

#include "data_access/connection.h"
#include "data_access/recordset_state.h"
#include "data_access/rowmill_app.h"
#include "resources/string_ids.h"

#include <QRegularExpression>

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

} // namespace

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
        d->bound.append(State::Bound(v));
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

bool CVORecordset::FieldIsNamed(int index, QLatin1StringView name) const
{
    return index >= 0 && index < d->names.size() && d->names.at(index) == name;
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
