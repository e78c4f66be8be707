#pragma once

// The SQLite C API's handle of a connected CVOConnection on the embedded engine, for callers
// that read or write many rows of it directly (the device link's scans and bulk copies). The
// handle belongs to the connection: it is valid while the connection stays open, and every
// statement prepared on it must be finalised before the connection closes or connects again.

#include "rowmill_export.h"

#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;
class CVOConnection;

/// The handle of `connection`; null when it is not open or not an SQLite connection (a
/// PostgreSQL server).
ROWMILL_EXPORT sqlite3* SQLiteHandleOf(const CVOConnection& connection);

/// The first `count` columns of the row `statement` stands on, as the library's reading of an
/// SQLite connection gives them (a null as a null text), so that rows read straight through
/// SQLite and rows read through a recordset are the same values. Slots of `row` that hold
/// values of the same types are written in place.
ROWMILL_EXPORT void ReadSQLiteRow(sqlite3_stmt* statement, int count, QVariantList& row);

/// Binds `value` at `position` of `statement` as the library binds a parameter on an SQLite
/// connection (null texts, bytes, dates and times as NULL); texts and bytes without a copy, so
/// the value must outlive the statement's run. SQLite's result code.
ROWMILL_EXPORT int BindSQLiteValue(sqlite3_stmt* statement, int position, const QVariant& value);
