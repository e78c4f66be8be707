/*
 * Finds out whether the PostgreSQL test server can be used and makes up connection texts for new
 * databases. EngineTest::SetUp asks TestServer, which reads the settings through envValue and
 * tries a connection with accepts; the result is kept in m_server, from which NewLocator later
 * builds its texts. SQLite cases skip that check and leave m_server empty, since their text needs
 * only a file path. The connection result and the database counter are static, so they last for
 * the whole process.
 */
#include "tests/support/engine_fixture.h"

#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace dbtest {

namespace {

/// KEY=VALUE lines of the file the server fixture writes.
QString envValue(const QString& key)
{
    // The environment wins over the file key by key, so a host set there can be paired with a port
    // from the file. A variable that is set but empty counts as absent here.
    const QByteArray fromEnv = qgetenv(key.toLatin1().constData());
    if (!fromEnv.isEmpty()) {
        return QString::fromLocal8Bit(fromEnv);
    }
    QFile file(QStringLiteral(HOURLOOM_PG_ENV_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Matching the '=' too keeps a longer key with the same beginning from being taken. The
        // first match wins, and its value may itself contain '='.
        if (line.startsWith(key + u'=')) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

/// Whether a TCP connection to host:port opens within two seconds; the system's reason when not.
/// A server that the file names may have been stopped since (by another run's fixture).
bool accepts(const QString& host, int port, std::string& reason)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (const int error = getaddrinfo(name.constData(), service.constData(), &hints, &found)) {
        reason = gai_strerror(error);
        return false;
    }
    bool open = false;
    // Remains only if no address is tried; otherwise the last failed address leaves its reason
    // here.
    reason = "no address";
    for (const addrinfo* a = found; a != nullptr && !open; a = a->ai_next) {
        // Non-blocking, so that connect returns at once and poll limits the wait, separately for
        // each address.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            reason = std::strerror(errno);
            continue;
        }
        int error = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            if (poll(&waiting, 1, 2000) == 1) {
                // A refused connection also wakes poll, so only SO_ERROR tells the outcome: 0
                // means connected.
                socklen_t size = sizeof error;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            } else {
                error = ETIMEDOUT;
            }
        }
        close(fd);
        open = error == 0;
        if (!open) {
            reason = std::strerror(error);
        }
    }
    freeaddrinfo(found);
    return open;
}

int uniqueNumber()
{
    static int counter = 0;
    return ++counter;
}

} // namespace

std::optional<ServerInfo> TestServer(std::string& reason)
{
    // A server named in the environment is used as it is; otherwise the fixture's file says
    // where its server listens, or why there is none.
    const QString unavailable = qEnvironmentVariableIsSet("HOURLOOM_TEST_PG_HOST")
                                    ? QString()
                                    : envValue(QStringLiteral("HOURLOOM_TEST_PG_UNAVAILABLE"));
    if (!unavailable.isEmpty()) {
        reason = "no PostgreSQL test server: " + unavailable.toStdString();
        return std::nullopt;
    }
    ServerInfo info;
    info.host = envValue(QStringLiteral("HOURLOOM_TEST_PG_HOST"));
    // A missing or non-numeric port becomes 0, which the check below turns into a reason.
    info.port = envValue(QStringLiteral("HOURLOOM_TEST_PG_PORT")).toInt();
    info.user = envValue(QStringLiteral("HOURLOOM_TEST_PG_USER"));
    info.loginUser = envValue(QStringLiteral("HOURLOOM_TEST_PG_LOGIN_USER"));
    info.loginPassword = envValue(QStringLiteral("HOURLOOM_TEST_PG_LOGIN_PASSWORD"));
    if (info.host.isEmpty() || info.port <= 0) {
        reason = "no PostgreSQL test server: run the tests through ctest, whose fixture starts "
                 "one, or set HOURLOOM_TEST_PG_HOST and HOURLOOM_TEST_PG_PORT";
        return std::nullopt;
    }
    // Asked once per test program: every case of a run sees the same answer.
    static std::string unreachable;
    // The text sits in a static as well, because later calls skip accepts and still need its
    // reason.
    static const bool reachable = accepts(info.host, info.port, unreachable);
    if (!reachable) {
        reason = "no PostgreSQL test server at " + info.host.toStdString() + ":" +
                 std::to_string(info.port) + ": " + unreachable;
        return std::nullopt;
    }
    return info;
}

QString NewDatabaseText(VOEngine engine, const ServerInfo& server, const QString& user)
{
    const int n = uniqueNumber();
    if (engine == VOEngine::SQLite) {
        const QString path = QDir(testenv::scratchDir(QStringLiteral("db")))
                                 .filePath(QStringLiteral("data%1.mdb").arg(n));
        return QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = %1;").arg(path);
    }
    // The process id keeps test programs that share the server apart, and the counter separates
    // databases within one: process 4711 on its third call gets hourloom_4711_3.
    const QString database =
        QStringLiteral("hourloom_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    return QStringLiteral("Provider=SQLOLEDB;Data Source=%1:%2;Initial Catalog=%3;User ID=%4;"
                          "Password=;")
        .arg(server.host)
        .arg(server.port)
        .arg(database, user.isEmpty() ? server.user : user);
}

std::string EngineName(const testing::TestParamInfo<VOEngine>& info)
{
    return info.param == VOEngine::SQLite ? "SQLite" : "PostgreSQL";
}

void EngineTest::SetUp()
{
    if (IsServer()) {
        std::string reason;
        const std::optional<ServerInfo> server = TestServer(reason);
        if (!server) {
            // Returns from SetUp at once, so neither SetUpEngine nor the test body runs without a
            // server.
            GTEST_SKIP() << reason;
        }
        m_server = *server;
    }
    SetUpEngine();
}

CVOLocator EngineTest::NewLocator(const QString& user) const
{
    // Each call draws a new number, so two locators never name the same database within a process.
    return CVOLocator(NewDatabaseText(Engine(), m_server, user),
                      IsServer() ? eADODbSQLServer : eADODbAccess2000);
}

CVOLocator EngineTest::CreatedLocator() const
{
    CVOLocator locator = NewLocator();
    CVOConnection connection(locator);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value: a
    // failure is recorded and the locator is still returned.
    EXPECT_EQ(connection.CreateDataSrc(), 1) << connection.GetLastErrorInfo().toStdString();
    return locator;
}

} // namespace dbtest
