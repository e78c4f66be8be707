/*
 * Gives a database a lasting identity, a random UUID text held in a one-row table.
 * DatabaseIdentityOf reads it first and makes one only when the read succeeds but finds none. Both
 * steps work on the caller's connection and begin no transaction, and their results keep three
 * cases apart: no value for a failure, an empty text for no identity, otherwise the identity.
 */
#include "data_access/database_identity.h"

#include "data_access/connection.h"
#include "data_access/recordset.h"

#include <QUuid>

namespace {

const QString kField = QStringLiteral("FLD_DATABASE_ID");

} // namespace

QString DatabaseIdentityTable()
{
    return QStringLiteral("HLM_DATABASE_ID");
}

std::optional<QString> ReadDatabaseIdentity(CVOConnection& connection, QString& error)
{
    // Asked first rather than read and failed: a failed statement ends a server's transaction.
    int exists = 0;
    if (!connection.TableExists(DatabaseIdentityTable(), exists)) {
        error = connection.GetLastErrorInfo();
        return std::nullopt;
    }
    if (!exists)
        return QString();
    CVORecordset set(connection);
    if (!set.Open(QStringLiteral("SELECT %1 FROM %2").arg(kField, DatabaseIdentityTable()),
                  adOpenForwardOnly, adLockReadOnly, adCmdText)) {
        error = set.GetLastErrorInfo();
        return std::nullopt;
    }
    // One row is ever written; a table left empty by a making cut short holds none.
    if (set.IsEOF())
        return QString();
    const QVariant& value = set.GetFieldValue(0);
    // A null or blank value counts as no identity, so DatabaseIdentityOf would replace it.
    return value.isNull() ? QString() : value.toString().trimmed();
}

std::optional<QString> MakeDatabaseIdentity(CVOConnection& connection, QString& error)
{
    int exists = 0;
    if (!connection.TableExists(DatabaseIdentityTable(), exists)) {
        error = connection.GetLastErrorInfo();
        return std::nullopt;
    }
    const QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The && chain stops at the first failed statement, so the connection's last error belongs to
    // that one. Deleting before inserting keeps the table at one row even when it existed already.
    const bool written =
        (exists || connection.Execute(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(64) NOT NULL)")
                                          .arg(DatabaseIdentityTable(), kField))) &&
        connection.Execute(QStringLiteral("DELETE FROM %1").arg(DatabaseIdentityTable())) &&
        connection.Execute(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(DatabaseIdentityTable(), kField),
            adOpenForwardOnly, adLockReadOnly, {identity});
    if (!written) {
        error = connection.GetLastErrorInfo();
        return std::nullopt;
    }
    return identity;
}

std::optional<QString> DatabaseIdentityOf(CVOConnection& connection, QString& error, bool* made)
{
    if (made)
        *made = false;
    const std::optional<QString> present = ReadDatabaseIdentity(connection, error);
    // A failed read is returned as it is: making an identity then could overwrite one that exists
    // but could not be read.
    if (!present || !present->isEmpty())
        return present;
    const std::optional<QString> identity = MakeDatabaseIdentity(connection, error);
    if (identity && made)
        *made = true;
    return identity;
}
