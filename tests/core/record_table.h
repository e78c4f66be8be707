#pragma once

// Record tables on both database engines for the record round trips: a database of its own set
// up by the data-source manager, tables made by the manager from a record's schema, and rows
// written and read through the record's Store and Load.

#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "data_access/record_base.h"
#include "data_access/recordset.h"
#include "data_access/row_array.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/source_services_doubles.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariantList>

#include <memory>

namespace recordtest {

/// A fresh database on each engine, described in a private profile and set up by the manager
/// as the program sets up its own; `m_connection` is the manager's connection.
class RecordTableTest : public dbtest::EngineTest {
protected:
    void SetUpEngine() override;

    /// Creates the record's table and an index for each indexed column through the manager;
    /// fails on any message the manager shows, a warning included.
    testing::AssertionResult CreateTable(const QString& table, CVORec& record);

    dbtest::RecordingSink m_sink;
    dbtest::MemoryVault m_vault;
    std::unique_ptr<CVOSrcMgr> m_manager;
    CVOConnection* m_connection = nullptr;
};

/// Adds one row written by the record's Store.
testing::AssertionResult Insert(CVOConnection& connection, const QString& table,
                                const CVORec& record);

/// Adds one row of raw column values, in schema order.
testing::AssertionResult InsertRaw(CVOConnection& connection, const QString& table,
                                   const QVariantList& values);

/// A read-only set on the table's rows in key order, standing on the first.
std::unique_ptr<CVORecordset> OpenRows(CVOConnection& connection, const QString& table);

/// All rows of the table in key order as a row array.
CVORowArray AllRows(CVOConnection& connection, const QString& table);

/// The text of one column of the row with the given key.
QString ColumnText(CVOConnection& connection, const QString& table, const QString& column,
                   const QString& key);

} // namespace recordtest
