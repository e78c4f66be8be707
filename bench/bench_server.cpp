/*
 * Starts a PostgreSQL server through a shell script and builds connection strings for it. The
 * first Instance call runs the start command, then the constructor reads the server's details as
 * name=value lines from a file in a temporary directory. A failure is kept as text, so callers
 * check Problem before using either string.
 */
#include "bench/bench_server.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>

namespace benchsupport {

namespace {

int runScript(const QString& command, const QString& envFile)
{
    return QProcess::execute(QStringLiteral("bash"),
                             {QStringLiteral(HOURLOOM_PG_SERVER_SCRIPT), command, envFile});
}

} // namespace

BenchServer& BenchServer::Instance()
{
    static BenchServer server;
    return server;
}

BenchServer::BenchServer()
    : m_envFile(QDir(m_dir.path()).filePath(QStringLiteral("pg.env")))
{
    m_started = runScript(QStringLiteral("start"), m_envFile) == 0;
    QFile env(m_envFile);
    if (!m_started || !env.open(QIODevice::ReadOnly)) {
        m_problem = QStringLiteral("the server script did not run");
        return;
    }
    QHash<QString, QString> values;
    for (const QByteArray& line : env.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Splits at the first equals sign, so A=b=c gives A the value b=c; blank lines and lines
        // without a name are skipped.
        if (equals > 0) {
            values.insert(QString::fromUtf8(line.left(equals)),
                          QString::fromUtf8(line.mid(equals + 1)));
        }
    }
    // The script can exit with 0 and still report no server; m_started stays true, so stop runs
    // all the same.
    if (values.contains(QStringLiteral("HOURLOOM_TEST_PG_UNAVAILABLE"))) {
        m_problem = values.value(QStringLiteral("HOURLOOM_TEST_PG_UNAVAILABLE"));
        return;
    }
    m_host = values.value(QStringLiteral("HOURLOOM_TEST_PG_HOST"));
    m_port = values.value(QStringLiteral("HOURLOOM_TEST_PG_PORT"));
    m_user = values.value(QStringLiteral("HOURLOOM_TEST_PG_USER"));
}

BenchServer::~BenchServer()
{
    // m_dir is removed after this body, so its path is still valid for the stop command.
    if (m_started) {
        runScript(QStringLiteral("stop"), m_envFile);
    }
}

QString BenchServer::ConnectionText(const QString& database) const
{
    return QStringLiteral(
               "Provider=SQLOLEDB;Data Source=%1:%2;Initial Catalog=%3;User ID=%4;Password=;")
        .arg(m_host, m_port, database, m_user);
}

QByteArray BenchServer::ConnInfo(const QString& database) const
{
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
        .arg(m_host, m_port, m_user, database)
        .toUtf8();
}

} // namespace benchsupport
