/*
 * Drives the tree pane inside a running main window, with a real document, record list and status
 * bar around it. Records added to the document reach the tree through broadcast updates; a click
 * on a node goes the other way, setting the document's filter, which decides what the record list
 * shows. The tests check both directions and the cases where they could feed back into each other,
 * such as a rebuild or a removal being taken for a selection. The fixture notes the updates that
 * arrive at the status bar, so a test can tell whether the tree sent one.
 */
#include "shell/context_tree/context_tree_view.h"

#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/widgets/message_box_rules.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "shell/base/frame_views.h"
#include "shell/context_tree/context_tree_model.h"
#include "shell/frame/splitter_window.h"
#include "shell/panes/app_status_bar.h"
#include "shell/record_list/record_list_model.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/scoped_slot.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTest>

#include <vector>

namespace contexttreeview_test {

// Dated by Today() because the list starts with a period that leaves out yesterday: an undated or
// older record might not show up in the tree at all.
CTRecord TodaysRecord(const QString& client, const QString& project)
{
    CTRecord record;
    record.GenUnique();
    const QDate today = Today();
    record.m_Date.Set(today.month(), today.day(), today.year());
    record.m_strClient = client;
    record.m_strProject = project;
    return record;
}

class ContextTreeViewTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base SetUp ends just that function, so its failure has to
        // be checked here before m_frame is used.
        MainFrameTest::SetUp();
        ASSERT_FALSE(HasFailure());
        // The helpers below cast visible records to CTRecord, which holds only while time records
        // are the current kind.
        g_nRecordKind = kRecordKindTime;
        m_tree = dynamic_cast<CDataTreeView*>(m_frame->Splitter()->GetPaneWnd(0));
        ASSERT_NE(m_tree, nullptr);
        auto* status = qobject_cast<CAppStatusBar*>(m_frame->AppStatusBar());
        // Updates sent by the tree are noted as "tree" and the hint, those from other senders as
        // the bare hint, in order of arrival.
        QObject::connect(status, &CAppStatusBar::updateReceived, status,
                         [this](QObject* sender, int hint) {
                             m_paneHints << (sender == m_tree ? QStringLiteral("tree %1").arg(hint)
                                                              : QString::number(hint));
                         });
    }

    CHourloomDoc& Document() { return *m_frame->GetActiveDocument(); }
    ContextTreeModel& Model() { return m_tree->Model(); }

    QModelIndex Node(const QStringList& path)
    {
        // An empty path gives the root itself, which is how Click({}) selects "My Data".
        QModelIndex node = Model().RootIndex();
        for (const QString& text : path)
            node = Model().FindChild(node, text);
        return node;
    }

    /// "text(count)" of each child of the node at `path`.
    QStringList Children(const QStringList& path = {})
    {
        const QModelIndex node = Node(path);
        QStringList shown;
        for (int row = 0; row < Model().rowCount(node); ++row) {
            const QModelIndex child = Model().index(row, 0, node);
            shown << QStringLiteral("%1(%2)").arg(
                child.data().toString(), child.data(ContextTreeModel::CountRole).toString());
        }
        return shown;
    }

    /// A left click on the node at `path`, as the user selects it.
    void Click(const QStringList& path)
    {
        // A node in a collapsed branch has no valid rectangle, so the branches are opened first.
        // They stay open after the click, which later checks of isExpanded build on.
        m_tree->expandAll();
        const QRect rect = m_tree->visualRect(Node(path));
        ASSERT_TRUE(rect.isValid()) << path.join('/').toStdString();
        // The click goes to the viewport because visualRect is given in its coordinates.
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QStringList VisibleClients()
    {
        QStringList clients;
        for (const CVORec* record : Document().GetVisibleRecords())
            clients << static_cast<const CTRecord*>(record)->m_strClient;
        // Sorted so that expectations do not depend on the order in which the document lists its
        // records.
        clients.sort();
        return clients;
    }

    CDataTreeView* m_tree = nullptr;
    QStringList m_paneHints;
};

TEST_F(ContextTreeViewTest, ARefreshBuildsTheTreeFromTheVisibleRecordsAndHint9EmptiesIt)
{
    CTRecord yesterday = TodaysRecord("Old", "X");
    const QDate date = Today().addDays(-1);
    yesterday.m_Date.Set(date.month(), date.day(), date.year());
    // Yesterday's record is in the document but outside the period, so client "Old" gets no node
    // and A counts its three records of today.
    AddAndRefresh(
        {TodaysRecord("A", "X"), TodaysRecord("A", "Y"), TodaysRecord("A", "X"), yesterday});
    EXPECT_EQ(Children(), QStringList{"A(3)"});
    EXPECT_EQ(Children({"A"}), (QStringList{"X(2)", "Y(1)"}));
    EXPECT_TRUE(m_tree->isExpanded(Model().RootIndex()));

    m_frame->BroadcastUpdate(nullptr, HINT_RECORDS_UNLOADED, nullptr);
    // The root goes too, which leaves the view empty until the next refresh builds it again.
    EXPECT_EQ(Model().rowCount(), 0);
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_EQ(Children(), QStringList{"A(3)"});
}

TEST_F(ContextTreeViewTest, AddedChangedAndDeletedRecordsMoveThroughTheTree)
{
    const QStringList ids = AddAndRefresh({TodaysRecord("A", "X"), TodaysRecord("A", "X")});
    CTRecord added = TodaysRecord("B", "Z");
    ASSERT_EQ(Document().AddRecord(added, 1, 0, 0), 1);
    EXPECT_EQ(Children(), (QStringList{"A(2)", "B(1)"}));

    // Works on a copy, so the document still holds the old version when the change is saved. The
    // tree has to take the record off its old path and add it to the new one: X goes from 2 to 1
    // and Y appears with 1.
    CTRecord changed = *static_cast<const CTRecord*>(Document().FindRecord(ids[0]));
    changed.m_strProject = QStringLiteral("Y");
    ASSERT_EQ(Document().SaveRecord(changed, ids[0], 1, 0, 1), 1);
    EXPECT_EQ(Children({"A"}), (QStringList{"X(1)", "Y(1)"}));

    // The second record is still under X, so its deletion drops that node and lowers A from 2 to
    // 1.
    ASSERT_EQ(Document().DeleteRecord(0, ids[1], 1), 1);
    EXPECT_EQ(Children(), (QStringList{"A(1)", "B(1)"}));
    EXPECT_EQ(Children({"A"}), QStringList{"Y(1)"});
}

TEST_F(ContextTreeViewTest, ClickingANodeFiltersExactlyToItsPathAndKeepsThePeriod)
{
    // Client "a" differs from "A" in case alone: without case-sensitive matching the click below
    // would list three records and not two.
    AddAndRefresh({TodaysRecord("A", "X"), TodaysRecord("A", "X"), TodaysRecord("A", "Y"),
                   TodaysRecord("a", "X"), TodaysRecord("B", "X")});
    const int period = Document().GetTimeFilter().m_nPeriodKind;
    // Setup and refresh have sent updates of their own; clearing them leaves just those caused by
    // the click.
    m_paneHints.clear();

    Click({"A", "X"});
    const TimeRecordFilter& filter = Document().GetTimeFilter();
    EXPECT_EQ(filter.m_strClient, "A");
    EXPECT_EQ(filter.m_strProject, "X");
    EXPECT_EQ(filter.m_bMatchExact, 1);
    EXPECT_EQ(filter.m_bMatchCase, 1);
    EXPECT_EQ(filter.m_nPeriodKind, period);
    EXPECT_EQ(VisibleClients(), (QStringList{"A", "A"}));
    EXPECT_EQ(m_frame->RecordList()->Model().rowCount(), 2);
    // Exactly one update reaches the status bar, and the tree is its sender.
    EXPECT_EQ(m_paneHints, QStringList{"tree 6"});
    // The nodes outside the selected path have to stay, or the user could not click from X to Y.
    EXPECT_EQ(Children({"A"}), (QStringList{"X(2)", "Y(1)"})) << "the tree keeps its nodes";

    QStringList path;
    EXPECT_TRUE(m_frame->GetTreeSelectionPath(path));
    EXPECT_EQ(path, (QStringList{"A", "X"}));

    Click({});
    EXPECT_EQ(Document().GetTimeFilter().m_strClient, TimeRecordFilter().m_strClient);
    EXPECT_EQ(Document().GetTimeFilter().m_nPeriodKind, period);
    EXPECT_EQ(VisibleClients().size(), 5);
    EXPECT_FALSE(m_frame->GetTreeSelectionPath(path)) << "the root has no path";
}

TEST_F(ContextTreeViewTest, ARebuildFromElsewhereKeepsTheFilterAndShowsItsNode)
{
    AddAndRefresh({TodaysRecord("A", "X"), TodaysRecord("A", "Y"), TodaysRecord("B", "X")});
    Click({"A"});
    ASSERT_EQ(VisibleClients(), (QStringList{"A", "A"}));
    EXPECT_EQ(Children(), (QStringList{"A(2)", "B(1)"}));

    // A day picked in the calendar keeps the path: the tree shows its records with its node
    // selected, and the information bar its path.
    m_frame->SelectQuickNavRange(QDateTime(Today(), QTime(0, 0)), QDateTime(Today(), QTime(0, 0)));
    // This time the tree is built from the records the filter lets through, so B is gone although
    // its record still exists.
    EXPECT_EQ(Children(), QStringList{"A(2)"});
    EXPECT_EQ(Document().GetTimeFilter().m_strClient, "A") << "the rebuild is no selection";
    EXPECT_EQ(VisibleClients(), (QStringList{"A", "A"}));
    QStringList path;
    EXPECT_TRUE(m_frame->GetTreeSelectionPath(path));
    EXPECT_EQ(path, QStringList{"A"});

    // A node within the path narrows the list further; the tree keeps its nodes.
    Click({"A", "Y"});
    // Y has one record under A. The client node keeps both projects, since a click in the tree
    // does not rebuild it.
    EXPECT_EQ(VisibleClients(), QStringList{"A"});
    EXPECT_EQ(Children({"A"}), (QStringList{"X(1)", "Y(1)"}));

    // "My Data" shows every record of the period, and so does the tree.
    Click({});
    EXPECT_EQ(VisibleClients(), (QStringList{"A", "A", "B"}));
    EXPECT_EQ(Children(), (QStringList{"A(2)", "B(1)"}));
    EXPECT_EQ(m_tree->selectionModel()->currentIndex(), Model().RootIndex());

    // A filter narrowed by something other than a tree path selects no node.
    TimeRecordFilter quickNav = Document().GetTimeFilter();
    // The client is left open while the project is set. A tree path begins with a client, so no
    // node stands for this filter.
    quickNav.m_strProject = QStringLiteral("X");
    Document().SetTimeFilter(quickNav);
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_FALSE(m_frame->GetTreeSelectionPath(path));
    Click({"B"});
    // The click replaces the project criterion along with the client, and "My Data" below brings
    // back the full tree.
    EXPECT_EQ(VisibleClients(), QStringList{"B"});
    Click({});
    EXPECT_EQ(Children(), (QStringList{"A(2)", "B(1)"}));

    Click({"B"});
    // Emptying the tree takes the selected node away. Were that read as an empty selection, the
    // criteria would be reset and client B lost from the filter.
    m_frame->BroadcastUpdate(nullptr, HINT_RECORDS_UNLOADED, nullptr);
    EXPECT_EQ(Document().GetTimeFilter().m_strClient, "B");
}

TEST_F(ContextTreeViewTest, ARemovalThatDropsTheSelectedNodeLeavesTheFilterAlone)
{
    const QStringList ids = AddAndRefresh({TodaysRecord("A", "X"), TodaysRecord("B", "X")});
    Click({"B"});
    ASSERT_EQ(Document().GetTimeFilter().m_strClient, "B");
    m_paneHints.clear();
    // This was B's one record, so its node goes while it is the selected one. Qt then moves the
    // current index to another row, and that move must not be taken for the user choosing a node.
    ASSERT_EQ(Document().DeleteRecord(0, ids[1], 1), 1);
    EXPECT_FALSE(Node({"B"}).isValid());
    EXPECT_EQ(Document().GetTimeFilter().m_strClient, "B");
    // Deleting a record may send updates of its own, so the test looks for the tree's selection
    // update and not for an empty list.
    EXPECT_FALSE(m_paneHints.contains("tree 6"));
    QStringList path;
    EXPECT_FALSE(m_frame->GetTreeSelectionPath(path));
}

TEST_F(ContextTreeViewTest, AReloadThatLostTheNodeNarrowsToTheNearestNodeLeft)
{
    // Serves the last part of this test: B has project Z yesterday but project X today.
    CTRecord older = TodaysRecord("B", "Z");
    const QDate date = Today().addDays(-1);
    older.m_Date.Set(date.month(), date.day(), date.year());
    const QStringList ids = AddAndRefresh(
        {TodaysRecord("A", "X"), TodaysRecord("A", "Y"), TodaysRecord("B", "X"), older});
    QStringList path;

    // The project's last record went (on the other side of a synchronisation, say): the
    // reload narrows to its client, and the list shows the client's records.
    Click({"A", "X"});
    ASSERT_EQ(VisibleClients(), QStringList{"A"});
    // The ids come back in the order of the records given, so this one is A/X. A/Y is what remains
    // of client A.
    ASSERT_EQ(Document().DeleteRecord(0, ids[0], 1), 1);
    m_frame->RefreshAll();
    EXPECT_EQ(Document().GetTimeFilter().m_strClient, "A");
    // Taken from a new filter and used for the client as well further down, which relies on both
    // fields starting with the same text.
    const QString any = TimeRecordFilter().m_strProject;
    EXPECT_EQ(Document().GetTimeFilter().m_strProject, any);
    EXPECT_EQ(VisibleClients(), QStringList{"A"});
    EXPECT_TRUE(m_frame->GetTreeSelectionPath(path));
    EXPECT_EQ(path, QStringList{"A"});
    EXPECT_EQ(m_frame->RecordList()->Model().rowCount(), 1);

    // No record of the client is left either: every record of the period shows.
    ASSERT_EQ(Document().DeleteRecord(0, ids[1], 1), 1);
    m_frame->RefreshAll();
    EXPECT_EQ(Document().GetTimeFilter().m_strClient, any);
    EXPECT_EQ(VisibleClients(), QStringList{"B"});
    EXPECT_EQ(m_tree->selectionModel()->currentIndex(), Model().RootIndex());
    EXPECT_EQ(m_frame->RecordList()->Model().rowCount(), 1);

    // A node whose records lie outside the period still exists: the path stays.
    Click({"B", "X"});
    m_frame->SelectQuickNavRange(QDateTime(date, QTime(0, 0)), QDateTime(date, QTime(0, 0)));
    m_frame->RefreshAll();
    EXPECT_EQ(Document().GetTimeFilter().m_strClient, "B");
    EXPECT_EQ(Document().GetTimeFilter().m_strProject, "X");
    // Yesterday's one record of B has project Z, so nothing matches B/X on that day. Today's B/X
    // record is still in the document and keeps the path in being, so an empty list alone does not
    // widen the filter.
    EXPECT_TRUE(VisibleClients().isEmpty());
}

TEST_F(ContextTreeViewTest, TheSelectionPathIsHiddenWithTheTreePane)
{
    AddAndRefresh({TodaysRecord("A", "X")});
    Click({"A"});
    QStringList path{"stale"};
    ASSERT_TRUE(m_frame->GetTreeSelectionPath(path));
    EXPECT_EQ(path, QStringList{"A"});
    m_frame->Splitter()->TogglePane(0);
    // The frame's method empties the caller's list even when it returns false, unlike
    // BuildItemPath of the model, which appends to what is there.
    EXPECT_FALSE(m_frame->GetTreeSelectionPath(path));
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(ContextTreeViewTest, ANewRecordFromTheTreeTakesTheSelectedPath)
{
    AddAndRefresh({TodaysRecord("A", "X")});
    CTRecord record = TodaysRecord("Old", "Old");
    EXPECT_FALSE(m_tree->FillTimeRecordFromSelection(record));
    Click({});
    // Neither a missing selection nor the root names a client, so the record is returned
    // untouched.
    EXPECT_FALSE(m_tree->FillTimeRecordFromSelection(record));
    EXPECT_EQ(record.m_strClient, "Old");

    Click({"A", "X"});
    ASSERT_TRUE(m_tree->FillTimeRecordFromSelection(record));
    EXPECT_EQ(record.m_strClient, "A");
    EXPECT_EQ(record.m_strProject, "X");
    // The date is lost with the reset, so a caller that needs one has to set it after the fill.
    EXPECT_FALSE(record.m_Date.IsSet()) << "a reset record";
}

TEST_F(ContextTreeViewTest, TheTreeContextRecordCommandAddsThePathsRecordDatedToday)
{
    // A day that is not the machine's: the new record's date comes from the clock.
    SettableClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
    // Declared after the clock, so it is destroyed first, while the clock it points to still
    // exists.
    const testsupport::ScopedSlot<&SetClock> pinned(&clock);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_QUICKNAV_ALL));
    AddAndRefresh({TodaysRecord("A", "X")});
    const QString original = Document().GetVisibleRecords().first()->GetId();

    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_NEW_TREE_CONTEXT_RECORD)) << "no selection";
    Click({});
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_NEW_TREE_CONTEXT_RECORD)) << "the root";
    Click({"A", "X"});
    EXPECT_TRUE(m_frame->IsCommandEnabled(ids::ID_NEW_TREE_CONTEXT_RECORD));

    {
        // The handler has to be in place before the command runs, because the command does not
        // return until its dialog is closed. The block ends this handler's life before the next
        // one is set up.
        const testsupport::NextModalDialog next(
            [](QDialog* dialog) { testsupport::Reject(dialog); });
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_TREE_CONTEXT_RECORD));
        EXPECT_TRUE(next.Acted());
    }
    EXPECT_EQ(Document().GetVisibleRecords().size(), 1) << "a cancelled dialog adds nothing";

    QString shownClient;
    QDate shownDate;
    {
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            // The values are copied out while the dialog is open, since its controls may be gone
            // once the command returns.
            shownClient = FindCtl<QComboBox>(dialog, 1056)->currentText();
            shownDate = FindCtl<QDateEdit>(dialog, 1063)->date();
            FindCtl<QAbstractButton>(dialog, 1)->click();
        });
        ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_NEW_TREE_CONTEXT_RECORD));
        EXPECT_TRUE(next.Acted());
    }
    EXPECT_EQ(shownClient, "A") << "the dialog shows the prefilled fields";
    EXPECT_EQ(shownDate, QDate(2026, 3, 5));
    // The working record must be a new one: the same id as the original would mean that the listed
    // record had been overwritten.
    const QString id = m_app->GetWorkingTimeRecord()->GetId();
    EXPECT_NE(id, original);
    const auto* added = dynamic_cast<const CTRecord*>(Document().FindRecord(id));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_strClient, "A");
    EXPECT_EQ(added->m_strProject, "X");
    // The fill leaves the date unset, so the pinned day has to be put in by the command.
    EXPECT_EQ(QDate(added->m_Date.Year(), added->m_Date.Month(), added->m_Date.Day()),
              QDate(2026, 3, 5));
    EXPECT_NE(Document().FindRecord(original), nullptr);

    m_frame->Splitter()->TogglePane(0);
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_NEW_TREE_CONTEXT_RECORD)) << "a hidden tree";
}

TEST_F(ContextTreeViewTest, ExpandCollapseNeedsABranchAndSaysSoWithoutASelection)
{
    AddAndRefresh({TodaysRecord("A", "X")});
    // The command table is asked directly below, so the tree is made the active pane first.
    m_frame->Splitter()->SetActivePane(0);
    const auto& commands = m_tree->Commands();
    CommandUpdate update;
    commands.Update(ids::ID_EXPAND_COLLAPSE, update);
    EXPECT_FALSE(update.enabled);
    // The handler itself, reached without the update check, says why it does nothing.
    commands.Execute(ids::ID_EXPAND_COLLAPSE);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, "There are no tree nodes selected.");
    EXPECT_EQ(m_messages.Requests()[0].caption, "HLM Tree View");
    EXPECT_EQ(m_messages.Requests()[0].type, MB_ICONINFORMATION);

    // Subproject and task are empty: their nodes have empty texts, the task's is the leaf.
    Click({"A", "X", "", ""});
    commands.Update(ids::ID_EXPAND_COLLAPSE, update);
    EXPECT_FALSE(update.enabled) << "a leaf has nothing to expand";

    // A has project X below it, and the click has opened the branches, so the command's first run
    // collapses the node.
    Click({"A"});
    commands.Update(ids::ID_EXPAND_COLLAPSE, update);
    EXPECT_TRUE(update.enabled);
    ASSERT_TRUE(m_tree->isExpanded(Node({"A"})));
    commands.Execute(ids::ID_EXPAND_COLLAPSE);
    EXPECT_FALSE(m_tree->isExpanded(Node({"A"})));
}

} // namespace contexttreeview_test
