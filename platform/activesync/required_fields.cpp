/*
 * Finds which listed fields of a table refuse NULL and puts a substitute value in a row where such
 * a field is NULL. The catalog is queried once per call of ReadRequiredFields, which works out
 * each filler from the column's type and default. FillRequiredFields then needs only the resulting
 * list, and its rows must hold their values in the order of the table's fields.
 */
#include "platform/activesync/required_fields.h"

#include "data_access/connection.h"
#include "data_access/recordset.h"
#include "data_access/sql_dialect.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

/// Each column of a table with whether it refuses NULL, its declared default and its type.
QString CatalogStatement(VOEngine engine)
{
    // Both statements must return name, NOT NULL flag, default and type in this order, because the
    // reader takes them by index.
    if (engine == VOEngine::PostgreSQL)
        return QStringLiteral("SELECT column_name, CASE WHEN is_nullable = 'NO' THEN 1 ELSE 0 END, "
                              "column_default, data_type FROM information_schema.columns "
                              "WHERE table_schema = current_schema() AND "
                              "lower(table_name) = lower(?)");
    return QStringLiteral("SELECT name, \"notnull\", dflt_value, type FROM pragma_table_info(?)");
}

bool IsNumberType(const QString& type)
{
    // The pattern is not anchored, so longer names such as "bigint" and "double precision" match
    // too.
    static const QRegularExpression kNumber(
        QStringLiteral("INT|REAL|FLOA|DOUB|NUMERIC|DECIMAL|MONEY|BIT"),
        QRegularExpression::CaseInsensitiveOption);
    return kNumber.match(type).hasMatch();
}

} // namespace

std::optional<QList<RequiredField>> ReadRequiredFields(CVOConnection& connection,
                                                       const SyncTable& table, QString& error)
{
    CVORecordset set(connection);
    if (!set.Open(CatalogStatement(connection.Spec().engine), adOpenForwardOnly, adLockReadOnly,
                  adCmdText, {table.name})) {
        error = set.GetLastErrorInfo();
        return std::nullopt;
    }
    QList<RequiredField> required;
    for (; !set.IsEOF(); set.MoveNext()) {
        if (set.GetFieldValue(1).toInt() == 0)
            continue;
        const QString name = set.GetFieldValue(0).toString();
        // Names are matched without regard to case, and the spelling of the table list is the one
        // kept.
        const auto listed =
            std::find_if(table.fields.cbegin(), table.fields.cend(), [&name](const QString& field) {
                return field.compare(name, Qt::CaseInsensitive) == 0;
            });
        // A required column outside the list has no position in a row, so it is passed over.
        if (listed == table.fields.cend())
            continue;
        required.append(RequiredField{
            static_cast<int>(listed - table.fields.cbegin()), *listed,
            RequiredFieldFiller(set.GetFieldValue(3).toString(), set.GetFieldValue(2).toString())});
    }
    // Checked after the loop, so that a read that failed midway is not returned as a shorter list.
    if (set.GetLastError() != 0) {
        error = set.GetLastErrorInfo();
        return std::nullopt;
    }
    return required;
}

QVariant RequiredFieldFiller(const QString& type, const QString& declaredDefault)
{
    // A default the catalog gives as a literal, possibly with a cast after it ("'x'::text").
    static const QRegularExpression kQuoted(QStringLiteral("^'((?:[^']|'')*)'(?:::[\\w ]+)?$"));
    // Accepts forms such as "5", "(0)" and "-1::integer"; the second group is the fraction.
    static const QRegularExpression kNumber(
        QStringLiteral("^\\(?([-+]?[0-9]+(\\.[0-9]+)?)\\)?(?:::[\\w ]+)?$"));
    const QString given = declaredDefault.trimmed();
    QString literal = given;
    if (const auto quoted = kQuoted.match(given); quoted.hasMatch()) {
        // A server gives some numbers quoted too ("'-1'::integer").
        literal = quoted.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
        // A quoted default stays text unless both type and content are numeric: '5' on a text
        // column remains "5", while '-1'::integer goes on as -1.
        if (!IsNumberType(type) || !kNumber.match(literal).hasMatch())
            return literal;
    }
    if (const auto number = kNumber.match(literal); number.hasMatch()) {
        // With a fraction, "1.50" becomes the double 1.5; without one, "-1" becomes a 64-bit
        // integer.
        if (number.capturedLength(2) > 0)
            return number.captured(1).toDouble();
        return number.captured(1).toLongLong();
    }
    // Reached with no default or with an expression such as now(), which is not evaluated here.
    return IsNumberType(type) ? QVariant(0) : QVariant(QStringLiteral(""));
}

QStringList FillRequiredFields(QVariantList& row, const QList<RequiredField>& fields)
{
    QStringList filled;
    for (const RequiredField& field : fields) {
        // Positions beyond a shorter row are skipped, and values already present are kept, 0
        // included.
        if (field.position < row.size() && row[field.position].isNull()) {
            row[field.position] = field.filler;
            filled.append(field.name);
        }
    }
    return filled;
}
