#include "tests/core/record_table.h"

#include <QStringList>

namespace recordtest {

namespace {

QString typeWord(const _VORECCOL& column)
{
    switch (column.nType) {
    case VOCOL_SMALLINT:
        return QStringLiteral(" Smallint");
    case VOCOL_VARCHAR:
        return QStringLiteral(" Varchar (%1)").arg(column.nLength);
    case VOCOL_TEXT:
        return QStringLiteral(" Text");
    case VOCOL_FLOAT:
        return QStringLiteral(" Float");
    default:
        return {};
    }
}

testing::AssertionResult executed(CVOConnection& connection, const QString& sql,
                                  const QVariantList& values = {})
{
    if (connection.Execute(sql, adOpenForwardOnly, adLockReadOnly, values) == 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << sql.toStdString() << ": " << connection.GetLastErrorInfo().toStdString();
}

} // namespace

QString CreateStatement(const QString& table, const _VORECCOL* schema, int count)
{
    QStringList columns;
    for (int i = 0; i < count; ++i) {
        const _VORECCOL& column = schema[i];
        columns.append(QString::fromUtf8(column.pszName) + typeWord(column) +
                       (column.bNullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL")) +
                       (column.bPrimaryKey ? QStringLiteral(" PRIMARY KEY") : QString()));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(u','));
}

testing::AssertionResult CreateTable(CVOConnection& connection, const QString& table,
                                     CVORec& record)
{
    const _VORECCOL* schema = record.GetSchema();
    const int count = record.GetSchemaSize();
    testing::AssertionResult created = executed(connection, CreateStatement(table, schema, count));
    for (int i = 0; created && i < count; ++i) {
        if (schema[i].bIndexed) {
            const QString name = QString::fromUtf8(schema[i].pszName);
            created = executed(
                connection, QStringLiteral("CREATE %1INDEX %2_%3 ON %2 (%3)")
                                .arg(schema[i].bUniqueIndex ? QStringLiteral("UNIQUE ") : QString(),
                                     table, name));
        }
    }
    return created;
}

testing::AssertionResult Insert(CVOConnection& connection, const QString& table,
                                const CVORec& record)
{
    CVORecordset set(connection);
    if (set.Open(table, adOpenDynamic, adLockOptimistic, adCmdTable) != 1 || set.AddNew() != 1) {
        return testing::AssertionFailure() << "open: " << set.GetLastErrorInfo().toStdString();
    }
    if (record.Store(&set) != 1) {
        set.CancelUpdate();
        return testing::AssertionFailure() << "Store: " << set.GetLastErrorInfo().toStdString();
    }
    if (set.SetUpdate() != 1) {
        return testing::AssertionFailure() << "update: " << set.GetLastErrorInfo().toStdString();
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult InsertRaw(CVOConnection& connection, const QString& table,
                                   const QVariantList& values)
{
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) {
        marks.append(QStringLiteral("?"));
    }
    return executed(connection,
                    QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(u',')),
                    values);
}

std::unique_ptr<CVORecordset> OpenRows(CVOConnection& connection, const QString& table)
{
    auto set = std::make_unique<CVORecordset>(connection);
    EXPECT_EQ(set->Open(QStringLiteral("SELECT * FROM %1 ORDER BY FLD_GUID").arg(table),
                        adOpenForwardOnly, adLockReadOnly, adCmdText),
              1)
        << set->GetLastErrorInfo().toStdString();
    return set;
}

QString ColumnText(CVOConnection& connection, const QString& table, const QString& column,
                   const QString& key)
{
    CVORecordset set(connection);
    EXPECT_EQ(set.Open(QStringLiteral("SELECT %1 FROM %2 WHERE FLD_GUID = ?").arg(column, table),
                       adOpenForwardOnly, adLockReadOnly, adCmdText, {key}),
              1)
        << set.GetLastErrorInfo().toStdString();
    return set.IsEOF() ? QStringLiteral("(no row)") : set.GetFieldValueString(0);
}

} // namespace recordtest
