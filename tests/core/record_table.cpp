/*
 * Prepares a database for record tests through the data-source manager and moves rows in and out
 * of it. SetUpEngine describes the database in a private registry profile, starts a CVOSrcMgr on
 * that profile and takes its connection; CreateTable needs both to be present, and the free
 * functions need a connection and an existing table. The writing helpers hand back an assertion
 * result, so the calling test decides whether to stop. The reading helpers record a failure
 * themselves and still return a value.
 */
#include "tests/core/record_table.h"

#include "core/values/resource_strings.h"
#include "platform/registry_profile.h"
#include "platform/registry_store.h"
#include "resources/string_ids.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QStringList>

namespace recordtest {

namespace {

// Exactly 1 from Execute counts as success. Any other result puts the statement and the
// connection's error text into the failure.
testing::AssertionResult executed(CVOConnection& connection, const QString& sql,
                                  const QVariantList& values = {})
{
    if (connection.Execute(sql, adOpenForwardOnly, adLockReadOnly, values) == 1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << sql.toStdString() << ": " << connection.GetLastErrorInfo().toStdString();
}

// Only the first message is reported. Callers also use the result's message() as the explanation
// for a failed step; with no messages recorded that text is blank.
testing::AssertionResult noMessages(const dbtest::RecordingSink& sink)
{
    if (sink.messages.isEmpty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << sink.messages.constFirst().text.toStdString();
}

} // namespace

void RecordTableTest::SetUpEngine()
{
    // The engine fixture goes first: NewLocator and IsServer, used below, are inherited rather
    // than declared by this class.
    EngineTest::SetUpEngine();
    const QString profileFile = QDir(testenv::scratchDir(QStringLiteral("record-profile")))
                                    .filePath(QStringLiteral("registry.ini"));
    const QString registryKey = QStringLiteral("Quillbrook\\HourloomKQ");
    RegistryProfile profile(RegistryStore(profileFile), registryKey);
    const QString& section = GetResString(ids::IDS_DATASOURCES);
    ASSERT_TRUE(profile.WriteProfileString(section, GetResString(ids::IDS_MASTERDBLOCATOR),
                                           NewLocator().GetLocator()));
    ASSERT_TRUE(profile.WriteProfileString(
        section, GetResString(ids::IDS_MASTERDBTYPE),
        GetResString(IsServer() ? ids::IDS_MICROSOFT_SQL_SERVER_7_X
                                : ids::IDS_MICROSOFT_ACCESS_2000_JET_4)));

    m_manager = std::make_unique<CVOSrcMgr>(QStringLiteral("hourloom"),
                                            QStringLiteral("Hourloom Data Source"));
    // This must be the same file and key the profile was written with, or the manager would not
    // find the locator and type stored above.
    m_manager->SetProfileFile(profileFile, registryKey);
    // The manager gets plain addresses of two members. Both are declared before m_manager, so they
    // are destroyed after it. The sink is set before InitDataSrc so that a failed start can be
    // explained from it.
    m_manager->SetMessageSink(&m_sink);
    m_manager->SetPasswordVault(&m_vault);
    CVOSrcMgr::eActionDisposition disposition = CVOSrcMgr::eActionUndetermined;
    CVOSrcMgr::eActionDisposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(m_manager->InitDataSrc(disposition, source), 1) << noMessages(m_sink).message();
    m_connection = m_manager->GetConnection();
    ASSERT_NE(m_connection, nullptr);
}

testing::AssertionResult RecordTableTest::CreateTable(const QString& table, CVORec& record)
{
    // A fatal assertion in SetUpEngine ends only that function, so a derived fixture may still
    // arrive here with null pointers.
    if (!m_manager || !m_connection) {
        return testing::AssertionFailure() << "no database was set up";
    }
    if (m_manager->InitDataSrcTable(table, record) != 1) {
        return testing::AssertionFailure() << "table " << table.toStdString()
                                           << " not created: " << noMessages(m_sink).message();
    }
    // The sink is not cleared first, so a message left over from set-up fails this call too.
    return noMessages(m_sink);
}

testing::AssertionResult Insert(CVOConnection& connection, const QString& table,
                                const CVORec& record)
{
    CVORecordset set(connection);
    // AddNew runs only on a set that opened; a failure of either is reported under "open".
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
    // Builds one mark per value, so three values give VALUES (?,?,?). No columns are named, hence
    // the count and order must match the table.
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
    // EXPECT is used because gtest's fatal assertions need a void function. After a failed open
    // the caller still gets a non-null set.
    EXPECT_EQ(set->Open(QStringLiteral("SELECT * FROM %1 ORDER BY FLD_GUID").arg(table),
                        adOpenForwardOnly, adLockReadOnly, adCmdText),
              1)
        << set->GetLastErrorInfo().toStdString();
    return set;
}

CVORowArray AllRows(CVOConnection& connection, const QString& table)
{
    CVORowArray rows;
    const std::unique_ptr<CVORecordset> set = OpenRows(connection, table);
    EXPECT_EQ(set->GetRows(rows), 1) << set->GetLastErrorInfo().toStdString();
    return rows;
}

QString ColumnText(CVOConnection& connection, const QString& table, const QString& column,
                   const QString& key)
{
    CVORecordset set(connection);
    EXPECT_EQ(set.Open(QStringLiteral("SELECT %1 FROM %2 WHERE FLD_GUID = ?").arg(column, table),
                       adOpenForwardOnly, adLockReadOnly, adCmdText, {key}),
              1)
        << set.GetLastErrorInfo().toStdString();
    // A missing row gives a visible marker, so it cannot be mistaken for a row whose column is
    // blank.
    return set.IsEOF() ? QStringLiteral("(no row)") : set.GetFieldValueString(0);
}

} // namespace recordtest
