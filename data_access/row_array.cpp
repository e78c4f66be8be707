/*
 * Holds a grid of values column by column and reads them strictly, refusing a value of the wrong
 * kind instead of turning it into a default. The typed reads of the grid first check the position
 * and then pass the stored value to the free RowValue functions, which can also be used on single
 * values. Those look at type and null flag before touching the data, and write the output only on
 * success. Bounds are checked against one shared row count, so every column must hold that many
 * values.
 */
#include "data_access/row_array.h"

#include "data_access/row_value_inline.h"

#include <climits>

CVORowArray::CVORowArray(int columns)
    : m_columns(columns)
{
}

// The row count is taken as given, not measured; a column shorter than it would be read past its
// end.
CVORowArray::CVORowArray(QList<QVariantList> columns, int rows)
    : m_columns(std::move(columns))
    , m_rows(rows)
{
}

namespace {

/// The value a variant of type T holds, read in place; the caller has checked the type.
template <typename T>
const T& held(const QVariant& value)
{
    // The cast is unchecked: a T that differs from the stored type would misread the memory.
    return *static_cast<const T*>(value.constData());
}

} // namespace

bool RowValueText(const QVariant& value, QString& out)
{
    // Numbers and bytes are refused, not converted to text.
    if (RowValueTypeId(value) != QMetaType::QString || RowValueIsNull(value)) {
        return false;
    }
    out = held<QString>(value);
    return true;
}

bool RowValueInt(const QVariant& value, int& out)
{
    // The types the engines give, read without a conversion.
    switch (RowValueTypeId(value)) {
    case QMetaType::Int:
        if (RowValueIsNull(value)) {
            return false;
        }
        out = held<int>(value);
        return true;
    case QMetaType::LongLong: {
        if (RowValueIsNull(value)) {
            return false;
        }
        const qlonglong number = held<qlonglong>(value);
        // The range is checked before narrowing, since a cast would silently change the number:
        // 2147483647 passes, 2147483648 fails.
        if (number < INT_MIN || number > INT_MAX) {
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: {
        if (RowValueIsNull(value)) {
            return false;
        }
        bool ok = false;
        // These types go through 64 bits so that the same range check applies; a true flag gives
        // 1.
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < INT_MIN || number > INT_MAX) {
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }
    default:
        return false;
    }
}

// Integers are accepted and widened, so 3 gives 3.0, but texts are refused even if they spell a
// number. A 64-bit integer beyond 2^53 may be rounded.
bool RowValueDouble(const QVariant& value, double& out)
{
    switch (RowValueTypeId(value)) {
    case QMetaType::Double:
        if (RowValueIsNull(value)) {
            return false;
        }
        out = held<double>(value);
        return true;
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: {
        if (RowValueIsNull(value)) {
            return false;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok) {
            out = number;
        }
        return ok;
    }
    default:
        return false;
    }
}

bool CVORowArray::Has(int column, int row) const
{
    return column >= 0 && column < ColumnCount() && row >= 0 && row < m_rows;
}

QVariant CVORowArray::Value(int column, int row) const
{
    // Has() must come first, because at() requires an index within the list.
    return Has(column, row) ? m_columns.at(column).at(row) : QVariant();
}

bool CVORowArray::GetText(int column, int row, QString& value) const
{
    if (!Has(column, row)) {
        return false;
    }
    return RowValueText(m_columns.at(column).at(row), value);
}

bool CVORowArray::GetInt(int column, int row, int& value) const
{
    if (!Has(column, row)) {
        return false;
    }
    return RowValueInt(m_columns.at(column).at(row), value);
}

bool CVORowArray::GetDouble(int column, int row, double& value) const
{
    if (!Has(column, row)) {
        return false;
    }
    return RowValueDouble(m_columns.at(column).at(row), value);
}

// Every column grows by exactly one value to stay in step with the row count. With three columns
// and two values the third gets an invalid variant, which reads as NULL; values beyond the last
// column are ignored.
void CVORowArray::AppendRow(const QList<QVariant>& values)
{
    for (int column = 0; column < ColumnCount(); ++column) {
        m_columns[column].append(column < values.size() ? values.at(column) : QVariant());
    }
    ++m_rows;
}

void CVORowArray::Clear()
{
    // The columns go along with the rows, so ColumnCount() is 0 afterwards.
    m_columns.clear();
    m_rows = 0;
}
