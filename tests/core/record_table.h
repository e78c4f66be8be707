#pragma once

// Tables made from a record's own schema, and rows written and read through the record's
// Store and Load, for the record round trips on both database engines.

#include "data_access/connection.h"
#include "data_access/record_base.h"
#include "data_access/recordset.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariantList>

#include <memory>

namespace recordtest {

/// The CREATE TABLE statement of a schema: each column's name, type word, NULL or NOT NULL and
/// PRIMARY KEY, as the data-source manager writes it.
QString CreateStatement(const QString& table, const _VORECCOL* schema, int count);

/// Creates the record's table and an index for each indexed column.
testing::AssertionResult CreateTable(CVOConnection& connection, const QString& table,
                                     CVORec& record);

/// Adds one row written by the record's Store.
testing::AssertionResult Insert(CVOConnection& connection, const QString& table,
                                const CVORec& record);

/// Adds one row of raw column values, in schema order.
testing::AssertionResult InsertRaw(CVOConnection& connection, const QString& table,
                                   const QVariantList& values);

/// A read-only set on the table's rows in key order, standing on the first.
std::unique_ptr<CVORecordset> OpenRows(CVOConnection& connection, const QString& table);

/// The text of one column of the row with the given key.
QString ColumnText(CVOConnection& connection, const QString& table, const QString& column,
                   const QString& key);

} // namespace recordtest
