#pragma once

// What the benchmark programs share: the program's services set up as it runs them, and an
// SQLite database of stored time records with a document over it.

#include "core/document/document.h"
#include "data_access/data_source_manager.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace benchsupport {

inline constexpr int kRecords = 100000;
inline constexpr int kClients = 200;

/// An SQLite database whose time table holds kRecords records spread over three years and
/// kClients clients, with subprojects and notes filled, its manager installed as the program's,
/// and a document over it. With `mixedCaseClients` half the clients are written in capitals, so
/// a sort by client folds case as it does for users.
struct TimeRecordDatabase {
    explicit TimeRecordDatabase(bool mixedCaseClients = false);
    /// The same records in a new database on a PostgreSQL server, named by the program's
    /// connection text of it.
    explicit TimeRecordDatabase(const QString& serverText);
    ~TimeRecordDatabase();
    TimeRecordDatabase(const TimeRecordDatabase&) = delete;
    TimeRecordDatabase& operator=(const TimeRecordDatabase&) = delete;

    QTemporaryDir dir;
    QString file; ///< the database file; empty for a server database
    std::unique_ptr<CVOSrcMgr> manager;
    CHourloomDoc doc;

private:
    void Open(const QString& locator, const QString& type);
    void Fill(bool mixedCaseClients);
};

/// What a program's `main` does: loads the resource library, sets US English and a fixed clock
/// (13 May 2003, noon), makes progress windows show nothing, and runs the registered benchmarks
/// with `argc`/`argv`. `widgets` makes a widget application (offscreen) instead of a core one.
/// The exit status: 1 when the resource library does not load, else 0.
int RunBenchmarks(int argc, char** argv, bool widgets);

} // namespace benchsupport
