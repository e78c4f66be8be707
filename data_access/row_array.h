#pragma once

#include "rowmill_export.h"

#include <QList>
#include <QString>
#include <QVariant>

/// The strict reads of one value, as the row array's typed reads make them: false for a NULL or
/// a value that is not of the asked kind (an integer out of `int`'s range included), with `out`
/// unchanged.
ROWMILL_EXPORT bool RowValueText(const QVariant& value, QString& out);
ROWMILL_EXPORT bool RowValueInt(const QVariant& value, int& out);
ROWMILL_EXPORT bool RowValueDouble(const QVariant& value, double& out);

/// All rows of a recordset at once, column by column: Value(column, row), as records load
/// from it. The typed reads fail (false) on a position outside the grid, a NULL, or a value
/// that is not of the asked kind, so a damaged row is noticed rather than read as zero.
class ROWMILL_EXPORT CVORowArray {
public:
    CVORowArray() = default;
    explicit CVORowArray(int columns);
    /// A grid made of whole columns, each holding `rows` values.
    CVORowArray(QList<QVariantList> columns, int rows);

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int RowCount() const { return m_rows; }

    /// An invalid QVariant outside the grid.
    QVariant Value(int column, int row) const;

    bool GetText(int column, int row, QString& value) const;
    bool GetInt(int column, int row, int& value) const;
    bool GetDouble(int column, int row, double& value) const;

    /// Appends one row; `values` holds one value per column.
    void AppendRow(const QList<QVariant>& values);
    void Clear();

    const QList<QVariantList>& Columns() const { return m_columns; }

private:
    bool Has(int column, int row) const;

    QList<QVariantList> m_columns;
    int m_rows = 0;
};
