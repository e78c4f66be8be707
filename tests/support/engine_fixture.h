#pragma once

// Runs a test on both database engines: an SQLite file in a scratch folder and a database on
// the PostgreSQL server that the test command started (see tests/support/pg_server.sh). When
// that server is not there, the PostgreSQL cases report themselves skipped with the reason.

#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "data_access/sql_dialect.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace dbtest {

/// Where the test server listens; nothing, with `reason`, when there is none.
struct ServerInfo {
    QString host;
    int port = 0;
    QString user;
    /// A role whose logins the server checks against `loginPassword`; empty when the server
    /// has none.
    QString loginUser;
    QString loginPassword;
};
std::optional<ServerInfo> TestServer(std::string& reason);

/// The connection text of a database that does not exist yet: a new file name for SQLite, a
/// new database name on the server.
QString NewDatabaseText(VOEngine engine, const ServerInfo& server, const QString& user = {});

std::string EngineName(const testing::TestParamInfo<VOEngine>& info);

class EngineTest : public testing::TestWithParam<VOEngine> {
protected:
    /// Skips a PostgreSQL case, with the reason, when there is no server, and otherwise calls
    /// SetUpEngine(). Final, so that no fixture can reach the server before the check: a
    /// fixture's own set-up goes into SetUpEngine().
    void SetUp() final;
    /// The fixture's own set-up, run only when its engine is there.
    virtual void SetUpEngine() {}

    VOEngine Engine() const { return GetParam(); }
    bool IsServer() const { return GetParam() == VOEngine::PostgreSQL; }
    /// A locator of a new database that does not exist yet.
    CVOLocator NewLocator(const QString& user = {}) const;
    /// A locator of a new, empty database that exists.
    CVOLocator CreatedLocator() const;

    ServerInfo m_server;
};

} // namespace dbtest

/// Names the engine in test output.
inline void PrintTo(VOEngine engine, std::ostream* out)
{
    *out << (engine == VOEngine::SQLite ? "SQLite" : "PostgreSQL");
}

#define HOURLOOM_BOTH_ENGINES(Suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                       \
                             testing::Values(VOEngine::SQLite, VOEngine::PostgreSQL),              \
                             dbtest::EngineName)
