#include "data_access/row_array.h"

#include <climits>

CVORowArray::CVORowArray(int columns)
    : m_columns(columns)
{
}

CVORowArray::CVORowArray(QList<QVariantList> columns, int rows)
    : m_columns(std::move(columns))
    , m_rows(rows)
{
}

bool CVORowArray::Has(int column, int row) const
{
    return column >= 0 && column < ColumnCount() && row >= 0 && row < m_rows;
}

QVariant CVORowArray::Value(int column, int row) const
{
    return Has(column, row) ? m_columns.at(column).at(row) : QVariant();
}

bool CVORowArray::GetText(int column, int row, QString& value) const
{
    if (!Has(column, row)) {
        return false;
    }
    const QVariant& v = m_columns.at(column).at(row);
    if (v.isNull() || v.typeId() != QMetaType::QString) {
        return false;
    }
    value = v.toString();
    return true;
}

bool CVORowArray::GetInt(int column, int row, int& value) const
{
    if (!Has(column, row)) {
        return false;
    }
    const QVariant& v = m_columns.at(column).at(row);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: {
        if (v.isNull()) {
            return false;
        }
        bool ok = false;
        const qlonglong number = v.toLongLong(&ok);
        if (!ok || number < INT_MIN || number > INT_MAX) {
            return false;
        }
        value = static_cast<int>(number);
        return true;
    }
    default:
        return false;
    }
}

bool CVORowArray::GetDouble(int column, int row, double& value) const
{
    if (!Has(column, row)) {
        return false;
    }
    const QVariant& v = m_columns.at(column).at(row);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: {
        if (v.isNull()) {
            return false;
        }
        bool ok = false;
        value = v.toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

void CVORowArray::AppendRow(const QList<QVariant>& values)
{
    for (int column = 0; column < ColumnCount(); ++column) {
        m_columns[column].append(column < values.size() ? values.at(column) : QVariant());
    }
    ++m_rows;
}

void CVORowArray::Clear()
{
    m_columns.clear();
    m_rows = 0;
}
