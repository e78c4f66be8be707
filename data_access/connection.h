#pragma once

#include "data_access/data_source_locator.h"
#include "data_access/error_holder.h"
#include "data_access/recordset.h"
#include "data_access/vo_string.h"
#include "rowmill_export.h"

#include <QList>
#include <QString>

#include <memory>

class CVOLocator;
class SqlConnectionHandle;
struct ConnectionSpec;

/// A database connection described by a locator. The existence questions use short-lived
/// connections of their own and statements run through short-lived recordsets, so the object
/// itself is connected only when a caller wants one connection for many steps (a transaction).
class ROWMILL_EXPORT CVOConnection : public COMConsumer {
public:
    explicit CVOConnection(CVOLocator& locator);
    CVOConnection(const CVOConnection&) = delete;
    CVOConnection& operator=(const CVOConnection&) = delete;
    ~CVOConnection() override;

    /// The locator's connection text.
    const QString& GetProvider() const;
    /// What a Qt Sql connection needs, read from the text by the locator's database type.
    ConnectionSpec Spec() const;
    /// Connects with the connection text (closing first when open); 1 or 0.
    int Connect();
    int IsOpen() const;
    /// Closes the connection when open; sets still holding it find it gone.
    void Disconnect();
    /// Runs a statement on a short-lived set; statements without rows succeed too.
    int Execute(const QString& sql, CursorTypeEnum cursor = adOpenForwardOnly,
                LockTypeEnum lock = adLockReadOnly, const QVariantList& values = {});
    /// 1 when the described database can be opened. Never creates it.
    int DataSrcExists();
    /// 1 when the described database is known not to be there: no file at the path, or no
    /// database of that name on a server that answers. 0 when it is there, or when that cannot
    /// be told (an unreachable server). Records nothing.
    int DataSrcMissing() const;
    /// 1 with `exists` 1 or 0 when the question could be answered; 0 when the database cannot
    /// be opened or the name is not a valid table name (`exists` untouched). Asked on this
    /// connection when it is an open SQLite one, else on a short-lived one.
    int TableExists(const QString& table, int& exists);
    /// Creates the described database; never replaces an existing one.
    int CreateDataSrc();

    /// Transactions of the open connection; 0 when it is not open.
    int BeginTrans();
    int CommitTrans();
    int RollbackTrans();

    /// The open Qt Sql connection; empty when not connected. For the library's own sets, which
    /// hold it weakly: once the connection closes or connects again, a set that still holds the
    /// old one finds it gone instead of using it.
    std::weak_ptr<SqlConnectionHandle> Handle() const;
    /// The open connection's engine clause for statements of many rows inside a transaction
    /// that is rolled back whole on any failure (SqlDialect::WholeTransactionClause); empty
    /// when not connected.
    QString WholeTransactionClause() const;

private:
    CVOLocator* m_locator;
    std::shared_ptr<SqlConnectionHandle> m_handle;
};

/// A transaction on a connected CVOConnection that is rolled back unless committed.
class ROWMILL_EXPORT VOTransaction {
public:
    explicit VOTransaction(CVOConnection& connection);
    ~VOTransaction();
    VOTransaction(const VOTransaction&) = delete;
    VOTransaction& operator=(const VOTransaction&) = delete;

    bool IsActive() const { return m_active; }
    /// 1 when the transaction was committed.
    int Commit();

private:
    CVOConnection& m_connection;
    bool m_active = false;
};

/// A table with columns and a primary key, to be added to a database by CVOCatalog.
class ROWMILL_EXPORT CVOTable : public COMConsumer {
public:
    CVOTable();
    ~CVOTable() override;

    /// Refuses (0) a name that is not a valid table name.
    int SetName(const char* name);
    const char* GetName() const { return m_name; }
    int AppendSmallIntColumn(const char* name, long size, bool nullable);
    int AppendVarWCharColumn(const char* name, long size, bool nullable);
    int SetPrimaryKey(const char* keyName, const char* column);

    /// The CREATE TABLE statement of the table as described so far.
    QString CreateStatement() const;

private:
    struct Column {
        QString name;
        bool text = false;
        long size = 0;
        bool nullable = false;
    };

    int AppendColumn(const char* name, bool text, long size, bool nullable);

    CVOString m_name;
    QList<Column> m_columns;
    QString m_keyName;
    QString m_keyColumn;
};

/// Makes new databases and adds tables to the database its text describes. The database type
/// says how the texts are read (a file or a server).
class ROWMILL_EXPORT CVOCatalog : public CVOError {
public:
    explicit CVOCatalog(const char* text, VOLocatorADODbType type = eADODbAccess2000);
    ~CVOCatalog() override;

    /// Creates the database a connection text describes: a new SQLite file (never over an
    /// existing one) or a new database on the server. A null text gives 0, nothing recorded.
    int Create(const char* connectionText);
    /// Adds the table to the database of the kept text; 1 or 0.
    int AppendTable(CVOTable& table);

private:
    CVOString m_text;
    VOLocatorADODbType m_type;
};
