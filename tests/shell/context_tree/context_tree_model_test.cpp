/*
 * Checks how records are grouped into a tree of texts with counts, and how a path picked in such a
 * tree becomes filter criteria or a prefilled record. The fixture feeds time records to the model
 * through Rebuild and reads the rows back as "text(count)" strings, so one comparison covers text,
 * count and order. Single additions and removals are checked against the same reading. The later
 * suites use no model: they pass a TreeSelection and a list of level columns to free functions and
 * inspect the filter or record. Texts pair with columns by position, the first text belonging to
 * the first column.
 */
#include "shell/context_tree/context_tree_model.h"

#include "core/config/column_set.h"
#include "core/document/record_filters.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "shell/context_tree/context_tree_rules.h"
#include "shell/record_list/record_list_columns.h"

#include <gtest/gtest.h>

#include <vector>

namespace contexttreemodel_test {

using context_tree::TreeSelection;
using namespace listcol;

CTRecord Time(const QString& client, const QString& project, bool billable = false)
{
    CTRecord record;
    record.GenUnique();
    record.m_strClient = client;
    record.m_strProject = project;
    record.m_bBillable = billable;
    return record;
}

TreeSelection NodeSelection(const QStringList& path)
{
    return {TreeSelection::Kind::Node, path};
}

/// A tree grouped by client then project, built from `records`.
class ContextTreeModelTest : public ::testing::Test {
protected:
    void Build(const std::vector<CTRecord>& records)
    {
        // The pointers handed to the model refer to this member and not to the caller's temporary
        // vector, so a test can use the same records again for a removal or a second rebuild.
        m_records = records;
        QList<const CVORec*> visible;
        for (const CTRecord& record : m_records)
            visible.append(&record);
        // Levels go in before the rebuild that groups by them: time columns first, expense columns
        // second.
        m_model.SetLevels({{kTimeClient, kTimeProject}, {kExpClient}});
        m_model.Rebuild(visible);
    }

    /// "text(count)" of each child of the node at `path` below the root, in row order.
    QStringList Children(const QStringList& path = {}) const
    {
        // If the last text is not found, the node becomes an invalid index, whose one child is the
        // root. A wrong path therefore reads as "My Data()" and not as an empty list.
        QModelIndex node = m_model.RootIndex();
        for (const QString& text : path)
            node = m_model.FindChild(node, text);
        QStringList shown;
        for (int row = 0; row < m_model.rowCount(node); ++row) {
            const QModelIndex child = m_model.index(row, 0, node);
            shown << QStringLiteral("%1(%2)").arg(
                child.data().toString(), child.data(ContextTreeModel::CountRole).toString());
        }
        return shown;
    }

    std::vector<CTRecord> m_records;
    ContextTreeModel m_model;
};

TEST_F(ContextTreeModelTest, NodesCountTheirRecordsAndKeepAlphabeticalOrder)
{
    // Three records share client A and two of them project X, which gives A(3), X(2) and Y(1). Y
    // arrives first yet is listed second, so rows follow the text and not the order of arrival.
    Build({Time("A", "Y"), Time("A", "X"), Time("A", "X")});
    ASSERT_EQ(m_model.rowCount(), 1);
    EXPECT_EQ(m_model.RootIndex().data().toString(), QStringLiteral("My Data"));
    EXPECT_FALSE(m_model.RootIndex().data(ContextTreeModel::CountRole).isValid());
    EXPECT_EQ(Children(), QStringList{"A(3)"});
    EXPECT_EQ(Children({"A"}), (QStringList{"X(2)", "Y(1)"}));
    EXPECT_EQ(Children({"A", "X"}), QStringList());
}

TEST_F(ContextTreeModelTest, TextsThatDifferOnlyInCaseAreSiblingsInAlphabeticalPlace)
{
    // The Acme records with projects p and q count towards one client, while "acme" gets a node of
    // its own. An empty client is a node too, and sorts before the others.
    Build({Time("beta", "p"), Time("Acme", "p"), Time("acme", "p"), Time("", "p"),
           Time("Acme", "q")});
    EXPECT_EQ(Children(), (QStringList{"(1)", "Acme(2)", "acme(1)", "beta(1)"}));
}

TEST_F(ContextTreeModelTest, EqualTextsStoredApartShareANodeUnderManySiblingsToo)
{
    // A hundred clients, each text made on its own, and the last one again from other storage:
    // a node with many children looks them up by text, not by where the text is kept.
    std::vector<CTRecord> records;
    // Counting down puts the later clients ahead of those already there. The number is padded to
    // three digits (7 becomes "C007"), so alphabetical order equals numeric order and row n holds
    // client n.
    for (int client = 99; client >= 0; --client)
        records.push_back(Time(QStringLiteral("C%1").arg(client, 3, 10, QChar('0')), "p"));
    records.push_back(Time(QString::fromLatin1("C000"), "p"));
    Build(records);
    const QStringList clients = Children();
    ASSERT_EQ(clients.size(), 100);
    EXPECT_EQ(clients.first(), "C000(2)");
    EXPECT_EQ(clients.last(), "C099(1)");

    // These records are new ones with ids of their own, so a removal goes by the texts of the
    // path. C050 had one record and loses its node, leaving 99 clients; C000 goes from 2 to 1 and
    // stays.
    m_model.RemoveRecord(Time(QString::fromLatin1("C050"), "p"));
    m_model.RemoveRecord(Time(QString::fromLatin1("C000"), "p"));
    EXPECT_EQ(Children().size(), 99);
    EXPECT_EQ(Children().first(), "C000(1)");
    EXPECT_FALSE(m_model.FindChild(m_model.RootIndex(), "C050").isValid());
    // C000 to C049 come before it, hence row 50. Its single child "q" shows that nothing of the
    // dropped node's "p" came back.
    m_model.AddRecord(Time(QString::fromLatin1("C050"), "q"));
    EXPECT_EQ(Children()[50], "C050(1)");
    EXPECT_EQ(Children({"C050"}), QStringList{"q(1)"});
}

TEST_F(ContextTreeModelTest, ARebuildOfTheSameRecordsCountsThemOnceInAFreshTree)
{
    // The second rebuild reads texts kept where the first read them, into nodes made anew.
    Build({Time("A", "X"), Time("B", "X"), Time("A", "Y"), Time("A", "X")});
    QList<const CVORec*> visible;
    for (const CTRecord& record : m_records)
        visible.append(&record);
    // Leaves out the second A/X record. A must then show 2; counts carried over from the first
    // build would make it 3 + 2 = 5.
    visible.removeLast();
    m_model.Rebuild(visible);
    EXPECT_EQ(Children(), (QStringList{"A(2)", "B(1)"}));
    EXPECT_EQ(Children({"A"}), (QStringList{"X(1)", "Y(1)"}));
    EXPECT_EQ(Children({"B"}), QStringList{"X(1)"});
}

TEST_F(ContextTreeModelTest, AFlagLevelGroupsUnderItsSetOrClearText)
{
    m_model.SetLevels({{kTimeBillable}, {}});
    CTRecord yes = Time("A", "X", true);
    CTRecord no = Time("A", "X", false);
    // The same record listed twice counts twice: the model counts list entries and does not
    // compare ids.
    m_model.Rebuild({&yes, &no, &no});
    EXPECT_EQ(Children(), (QStringList{"billable(1)", "not billable(2)"}));
}

TEST_F(ContextTreeModelTest, RemovingLowersCountsAndDropsANodeWithItsLastRecord)
{
    Build({Time("A", "X"), Time("A", "X"), Time("A", "Y")});
    // The counts start at A(3), X(2), Y(1). The first removal leaves X with one record, the second
    // drops X, and the third drops Y together with its parent A.
    m_model.RemoveRecord(m_records[0]);
    EXPECT_EQ(Children(), QStringList{"A(2)"});
    EXPECT_EQ(Children({"A"}), (QStringList{"X(1)", "Y(1)"}));
    m_model.RemoveRecord(m_records[1]);
    EXPECT_EQ(Children({"A"}), QStringList{"Y(1)"});
    m_model.RemoveRecord(m_records[2]);
    EXPECT_EQ(Children(), QStringList());
    EXPECT_EQ(m_model.rowCount(), 1) << "the root stays";
}

TEST_F(ContextTreeModelTest, ARemovalWhosePathMissesALevelChangesNoNode)
{
    // Going on past the missing client would find project "X" among the clients and drop
    // client X's node; stopping early after lowering "A" would miscount it.
    Build({Time("A", "X"), Time("A", "X"), Time("X", "Q")});
    // One list holds the clients and the projects of both: A(2), X(1), X(2), Q(1). The first
    // removal misses at the client level, the second at the project level after A was found, so
    // the whole path has to match before a count is lowered.
    const QStringList before = Children() + Children({"A"}) + Children({"X"});
    m_model.RemoveRecord(Time("Missing", "X"));
    m_model.RemoveRecord(Time("A", "Missing"));
    EXPECT_EQ(Children() + Children({"A"}) + Children({"X"}), before);
}

TEST_F(ContextTreeModelTest, AddingAnnouncesNewNodesToAttachedViews)
{
    Build({Time("B", "X")});
    QList<std::pair<QString, int>> inserted;
    QObject::connect(&m_model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent, int first, int) {
                         inserted.append({parent.data().toString(), first});
                     });
    const CTRecord added = Time("A", "X");
    m_model.AddRecord(added);
    m_model.AddRecord(Time("B", "W"));
    // A/X needs two nodes, announced parent first: client A at row 0 ahead of B, then X below it.
    // For B/W the client exists, so a single insertion is announced, W at row 0 ahead of X; B's
    // higher count inserts no row.
    EXPECT_EQ(inserted, (QList<std::pair<QString, int>>{{"My Data", 0}, {"A", 0}, {"B", 0}}));
    EXPECT_EQ(Children(), (QStringList{"A(1)", "B(2)"}));
}

TEST_F(ContextTreeModelTest, ThePathOfANodeRunsFromBelowTheRootAndTheRootHasNone)
{
    Build({Time("A", "X")});
    QStringList path{"stale"};
    const QModelIndex a = m_model.FindChild(m_model.RootIndex(), "A");
    EXPECT_TRUE(m_model.BuildItemPath(m_model.FindChild(a, "X"), path));
    EXPECT_EQ(path, (QStringList{"stale", "A", "X"})) << "the caller empties the path";
    path.clear();
    EXPECT_FALSE(m_model.BuildItemPath(m_model.RootIndex(), path));
    EXPECT_FALSE(m_model.BuildItemPath(QModelIndex(), path));
    EXPECT_TRUE(path.isEmpty());
    // Clear takes the root away as well, unlike removing the last record, which leaves an empty
    // root.
    m_model.Clear();
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_FALSE(m_model.RootIndex().isValid());
}

TEST(ContextTreeLevelsTest, TheDefaultLevelsFollowTheTreeColumnSetsPositions)
{
    CTreeColSet columns;
    columns.SetDefaults();
    const context_tree::TreeLevels levels = context_tree::ReadLevels(columns);
    EXPECT_EQ(levels.time, (QList<int>{kTimeClient, kTimeProject, kTimeSubproject, kTimeTask}));
    EXPECT_EQ(levels.expense, (QList<int>{kExpClient, kExpProject, kExpPayment, kExpDescription}));

    // Positions count from 1 here: the column at position 2, the project, changes places with the
    // client before it.
    columns.MoveTimeColumnLeft(2);
    EXPECT_EQ(context_tree::ReadLevels(columns).time.mid(0, 2),
              (QList<int>{kTimeProject, kTimeClient}));
}

TEST(ContextTreeFilterTest, TheRootResetsEveryCriterionButKeepsTheHead)
{
    TimeRecordFilter filter;
    filter.SetPeriod(RecordQuery::kWeek);
    filter.m_strDescription = QStringLiteral("This week");
    filter.m_strClient = QStringLiteral("Old");
    filter.m_nBilled = kFilterFlagSet;
    const TimeRecordFilter before = filter;

    EXPECT_TRUE(context_tree::ApplySelectionToTimeFilter(filter, {TreeSelection::Kind::Root, {}},
                                                         {kTimeClient}));
    // A freshly made filter is the yardstick for a criterion that is not set, so the test need not
    // know which text a filter starts with.
    const TimeRecordFilter reset;
    EXPECT_EQ(filter.m_strClient, reset.m_strClient);
    EXPECT_EQ(filter.m_nBilled, kFilterFlagAny);
    EXPECT_EQ(filter.m_nPeriodKind, RecordQuery::kWeek);
    EXPECT_EQ(filter.m_strFrom, before.m_strFrom);
    EXPECT_EQ(filter.m_strTo, before.m_strTo);
    EXPECT_EQ(filter.m_strDescription, before.m_strDescription);

    filter.m_strClient = QStringLiteral("Old");
    // An empty selection returns false but still resets the criteria. The result tells whether
    // there was a selection, not whether the filter changed.
    EXPECT_FALSE(context_tree::ApplySelectionToTimeFilter(filter, {}, {kTimeClient}));
    EXPECT_EQ(filter.m_strClient, reset.m_strClient);
    EXPECT_EQ(filter.m_nPeriodKind, RecordQuery::kWeek);
}

TEST(ContextTreeFilterTest, ATimePathSetsTheCriteriaOfItsLevels)
{
    TimeRecordFilter filter;
    filter.m_strTask = QStringLiteral("Old task");
    const QList<int> levels{kTimeClient, kTimeProject, kTimeBillable, kTimeBilled};
    // Five texts meet four levels: the surplus text is ignored. Flag columns turn their text into
    // a state, "not billable" into clear and "billed" into set.
    ASSERT_TRUE(context_tree::ApplySelectionToTimeFilter(
        filter, NodeSelection({"A", "X", "not billable", "billed", "beyond the levels"}), levels));
    EXPECT_EQ(filter.m_strClient, "A");
    EXPECT_EQ(filter.m_strProject, "X");
    EXPECT_EQ(filter.m_nBillable, kFilterFlagClear);
    EXPECT_EQ(filter.m_nBilled, kFilterFlagSet);
    EXPECT_EQ(filter.m_strTask, TimeRecordFilter().m_strTask) << "dropped with the reset";
}

TEST(ContextTreeFilterTest, AnExpensePathSetsTextAndFlagCriteria)
{
    struct Case {
        int column;
        QString text;
        // A pointer to member lets one loop check a different flag field for each row of the
        // table.
        int ExpenseRecordFilter::*flag;
        int expected;
    };
    // A flag is set when the text equals the column's set text exactly. "Receipt" with a capital
    // differs from "receipt" and so gives the clear state.
    const Case cases[] = {
        {kExpDistance, "distance", &ExpenseRecordFilter::m_nDistance, kFilterFlagSet},
        {kExpDistance, "expense", &ExpenseRecordFilter::m_nDistance, kFilterFlagClear},
        {kExpBillable, "billable", &ExpenseRecordFilter::m_nBillable, kFilterFlagSet},
        {kExpBilled, "not billed", &ExpenseRecordFilter::m_nBilled, kFilterFlagClear},
        {kExpReimbursable, "reimbursable", &ExpenseRecordFilter::m_nReimbursable, kFilterFlagSet},
        {kExpReimbursed, "not reimbursed", &ExpenseRecordFilter::m_nReimbursed, kFilterFlagClear},
        {kExpReceipt, "receipt", &ExpenseRecordFilter::m_nReceipt, kFilterFlagSet},
        {kExpReceipt, "Receipt", &ExpenseRecordFilter::m_nReceipt, kFilterFlagClear},
    };
    for (const Case& c : cases) {
        // A new filter for each case keeps a flag set by an earlier one from passing a later
        // check.
        ExpenseRecordFilter filter;
        ASSERT_TRUE(context_tree::ApplySelectionToExpenseFilter(
            filter, NodeSelection({"Client", "Card", c.text}),
            {kExpClient, kExpPayment, c.column}));
        EXPECT_EQ(filter.m_strClient, "Client");
        EXPECT_EQ(filter.m_strPayment, "Card");
        EXPECT_EQ(filter.*c.flag, c.expected) << c.column << " " << c.text.toStdString();
    }
}

TEST(ContextTreeRecordTest, ANodeFillsAResetRecordAndTheRootOrNothingLeavesItAlone)
{
    CTRecord record = Time("Old", "Old", true);
    record.m_fAmount = 10.0f;
    // The root counts as no selection here, whereas ApplySelectionToTimeFilter returns true for
    // it. The record must keep its old fields in both cases, since a reset happens just for a
    // node.
    for (const TreeSelection& none :
         {TreeSelection{}, TreeSelection{TreeSelection::Kind::Root, {}}}) {
        EXPECT_FALSE(context_tree::FillTimeRecordFromSelection(record, none, {kTimeClient}));
        EXPECT_EQ(record.m_strClient, "Old");
    }
    ASSERT_TRUE(
        context_tree::FillTimeRecordFromSelection(record, NodeSelection({"A", "X", "not billable"}),
                                                  {kTimeClient, kTimeProject, kTimeBillable}));
    EXPECT_EQ(record.m_strClient, "A");
    EXPECT_EQ(record.m_strProject, "X");
    EXPECT_FALSE(record.m_bBillable);
    float amount = 0;
    EXPECT_FALSE(record.GetAmount(amount)) << "clearing billable clears the amount";

    CERecord expense;
    // Note is not among the levels below, so it can become empty through the reset alone.
    expense.m_strNote = QStringLiteral("old note");
    ASSERT_TRUE(context_tree::FillExpenseRecordFromSelection(
        expense, NodeSelection({"A", "distance", "receipt", "not reimbursed"}),
        {kExpClient, kExpDistance, kExpReceipt, kExpReimbursed}));
    EXPECT_EQ(expense.m_strClient, "A");
    EXPECT_TRUE(expense.m_bMileage);
    EXPECT_TRUE(expense.m_bReceipt);
    EXPECT_FALSE(expense.m_bReimbursed);
    EXPECT_TRUE(expense.m_strNote.isEmpty()) << "the record was reset";
}

} // namespace contexttreemodel_test
