/*
 * Prepares a data-source manager for tests: the connection goes into a scratch profile, the
 * manager starts from it, creates the requested tables and is then installed for the program.
 * InsertRows() and TableIds() write and read those tables through the manager's queries. The
 * document fixture builds on this with four tables and a hint log.
 */
#include "tests/support/program_database.h"

#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "platform/registry_profile.h"
#include "resources/string_ids.h"
#include "tests/support/test_environment.h"

#include <QDir>

#include <algorithm>

namespace {

// An archive uses the same record type as its live table. Any kind not listed gets the dependency
// record, so an unknown kind is not reported here.
std::unique_ptr<CVORec> prototypeOf(int tableKind)
{
    switch (tableKind) {
    case table_names::kTime:
    case table_names::kTimeArchive:
        return std::make_unique<CTRecord>();
    case table_names::kExpense:
    case table_names::kExpenseArchive:
        return std::make_unique<CERecord>();
    case table_names::kPulldownItems:
        return std::make_unique<CPRecord>();
    default:
        return std::make_unique<CDRecord>();
    }
}

} // namespace

void InsertRows(CVOSrcMgr& manager, int kind, const std::vector<CVORec*>& records)
{
    // The condition is never true, so the query selects no existing rows and only sets up the
    // table for the inserts that follow.
    const QString sql = GetResString(ids::IDS_SELECT_FROM_23099) +
                        table_names::MakeTableName(kind) + QStringLiteral(" WHERE 1=0");
    ASSERT_EQ(manager.Query(sql, 1), 1) << manager.GetLastErrorInfo().toStdString();
    for (CVORec* record : records) {
        // A failed ASSERT leaves only this function, so a caller that depends on the rows must
        // check HasFatalFailure().
        ASSERT_EQ(manager.Insert(*record), 1) << manager.GetLastErrorInfo().toStdString();
    }
    ASSERT_EQ(manager.Update(), 1) << manager.GetLastErrorInfo().toStdString();
}

void ProgramDatabaseTest::StartProgramDatabase(std::initializer_list<int> tableKinds)
{
    const QString profile =
        QDir(testenv::scratchDir(QStringLiteral("profile"))).filePath("registry.ini");
    RegistryProfile registry(RegistryStore(profile), QStringLiteral("Quillbrook\\HourloomKQ"));
    ASSERT_TRUE(
        registry.WriteProfileString("DataSources", "MasterDbLocator", NewLocator().GetLocator()));
    ASSERT_TRUE(registry.WriteProfileString(
        "DataSources", "MasterDbType",
        IsServer() ? QStringLiteral("Microsoft SQL Server 7.x/2000")
                   : QStringLiteral("Microsoft Access 2000 (Jet 4.0)")));
    m_manager = std::make_unique<CVOSrcMgr>(QStringLiteral("hourloom"),
                                            QStringLiteral("Hourloom Data Source"));
    // The profile, sink and vault are set before InitDataSrc(), so they are in place while the
    // manager starts.
    m_manager->SetProfileFile(profile);
    m_manager->SetMessageSink(&m_sink);
    m_manager->SetPasswordVault(&m_vault);
    CVOSrcMgr::eActionDisposition disposition = CVOSrcMgr::eActionUndetermined;
    CVOSrcMgr::eActionDisposition source = CVOSrcMgr::eActionUndetermined;
    ASSERT_EQ(m_manager->InitDataSrc(disposition, source), 1);
    for (const int kind : tableKinds) {
        const std::unique_ptr<CVORec> prototype = prototypeOf(kind);
        ASSERT_EQ(m_manager->InitDataSrcTable(table_names::MakeTableName(kind), *prototype), 1)
            << kind;
    }
    // Installing comes last: if an earlier step fails, the function has returned and the program's
    // manager is unchanged.
    m_installed.emplace(m_manager.get());
}

void ProgramDatabaseTest::TearDown()
{
    // The slot is released while the manager it points to still exists. If the start failed the
    // slot is empty and this does nothing.
    m_installed.reset();
}

void ProgramDocumentTest::SetUpEngine()
{
    ProgramDatabaseTest::SetUpEngine();
    StartProgramDatabase({table_names::kTime, table_names::kTimeArchive, table_names::kExpense,
                          table_names::kExpenseArchive});
    // A fatal failure in StartProgramDatabase() returns from that function alone, so it has to be
    // checked here.
    if (HasFatalFailure()) {
        return;
    }
    m_doc.SetUpdateBroadcast(&m_hints);
}

void ProgramDocumentTest::TearDown()
{
    ProgramDatabaseTest::TearDown();
    // These globals outlive the fixture, so a kind or set chosen by one test would otherwise carry
    // over into the next.
    g_nRecordKind = kRecordKindTime;
    g_nRecordSet = kRecordSetActive;
}

QStringList ProgramDatabaseTest::TableIds(int tableKind)
{
    QStringList found;
    const QString sql =
        GetResString(ids::IDS_SELECT_FROM_23099) + table_names::MakeTableName(tableKind);
    EXPECT_EQ(m_manager->Query(sql, 0), 1);
    for (;;) {
        CTRecord time;
        CERecord expense;
        // Odd kinds are read as expenses and even ones as times, so kind 3 fills the expense
        // record. The cast gives both branches a common type.
        CVORec& record = tableKind % 2 ? static_cast<CVORec&>(expense) : time;
        int got = 0;
        EXPECT_EQ(m_manager->GetQueryRecord(record, got, 1), 1);
        if (!got) {
            break;
        }
        found << record.GetId();
    }
    // No ORDER BY is added to the query, so sorting makes the result comparable. The order is that
    // of text: "10" comes before "9".
    std::sort(found.begin(), found.end());
    return found;
}
