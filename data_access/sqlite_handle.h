#pragma once

// The SQLite C API's handle of a connected CVOConnection on the embedded engine, for callers
// that read or write many rows of it directly (the device link's scans and bulk copies). The
// handle belongs to the connection: it is valid while the connection stays open, and every
// statement prepared on it must be finalised before the connection closes or connects again.

#include "rowmill_export.h"

struct sqlite3;
class CVOConnection;

/// The handle of `connection`; null when it is not open or not an SQLite connection (a
/// PostgreSQL server).
ROWMILL_EXPORT sqlite3* SQLiteHandleOf(const CVOConnection& connection);
