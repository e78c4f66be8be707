/*
 * Opens and closes one named Qt Sql connection, leaving the engine's differences to its dialect.
 * Opening runs through driver check, configuration, connecting and the dialect's follow-up, and
 * only then creates the session that prepares statements. A failure after the connection is added
 * closes it again, so no half-open connection remains.
 */
#include "data_access/sql_connection.h"

#include "data_access/rowmill_app.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QSqlError>

#include <atomic>

namespace {

// Qt finds connections by name, and adding one under a name in use replaces the older; the atomic
// counter keeps names distinct across threads.
QString nextConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("rowmill-%1").arg(++counter);
}

} // namespace

SqlConnectionHandle::SqlConnectionHandle()
    : m_name(nextConnectionName())
{
}

SqlConnectionHandle::~SqlConnectionHandle()
{
    Close();
}

bool SqlConnectionHandle::Open(const ConnectionSpec& spec, VOErrorReport& error)
{
    Close();
    m_dialect = &SqlDialect::For(spec.engine);
    const QString driver = m_dialect->DriverName();
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        error = {vo_hr::kClassNotRegistered, driver,
                 FormatText(RowmillString(ids::IDS_SQL_DRIVER_MISSING),
                            {driver, m_dialect->DriverPackage()})};
        return false;
    }
    m_db = QSqlDatabase::addDatabase(driver, m_name);
    if (!m_dialect->Configure(m_db, spec, error)) {
        Close();
        return false;
    }
    if (!m_db.open()) {
        // The error is read before Close(), which discards the database object holding it.
        error = m_dialect->MapError(m_db.lastError());
        Close();
        return false;
    }
    if (!m_dialect->AfterOpen(m_db, error)) {
        Close();
        return false;
    }
    m_session = m_dialect->OpenSession(m_db);
    return true;
}

QSqlDatabase& SqlConnectionHandle::Database()
{
    // No session exists before a successful Open() or after Close(), hence the check.
    if (m_session) {
        m_session->Settle();
    }
    return m_db;
}

void SqlConnectionHandle::Close()
{
    // Prepared statements go first: a connection with live statements cannot close.
    m_session.reset();
    if (!m_db.isValid()) {
        return;
    }
    m_db.close();
    // Qt expects no remaining copy of the connection when it is removed by name, so the member is
    // emptied first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
