/*
 * Drives the record list inside a running main frame with clicks, commands and broadcast hints,
 * then checks what they leave in the rows, check marks, selection, stored settings and printed
 * pages. The tests on the shared fixture start with the list active in pane 1 and time records as
 * the current kind. They usually fill the list through AddAndRefresh, act on it, and read back the
 * model, the document, the configuration or the notices heard at the status bar. Where the state
 * of a command matters after a change, UpdateCommandStates has to run before IsCommandEnabled is
 * asked. The tests outside the fixture check the row collection and the paint helpers directly,
 * without a window.
 */
#include "shell/record_list/record_list_view.h"

#include "core/config/app_config.h"
#include "core/config/column_set.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/document/update_hints.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/time_rounder.h"
#include "core/widgets/app_profile.h"
#include "reporting/printing/list_ctrl_print.h"
#include "reporting/printing/list_print_job.h"
#include "resources/command_ids.h"
#include "resources/ids_desktop.h"
#include "shell/base/frame_views.h"
#include "shell/frame/splitter_window.h"
#include "shell/panes/app_status_bar.h"
#include "shell/record_list/record_list_columns.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_rows.h"
#include "shell/record_list/record_list_rules.h"
#include "shell/record_list/record_list_timers.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recorded_list_print.h"
#include "tests/support/scoped_slot.h"

#include <QHeaderView>
#include <QListView>
#include <QPageSetupDialog>
#include <QTest>

#include <algorithm>
#include <map>

namespace recordlistview_test {

/// Every notice that reaches the panes: "<hint>" or "<hint> <ids>", with "self" when the list
/// sent it.
class PaneNotices {
public:
    PaneNotices(CMainFrame& frame, const CHourloomView& list)
    {
        // The status bar serves as the listening post: its signal carries both the sender and the
        // hint of each update it receives, so a test can tell the list's own notices from those of
        // others.
        auto* status = qobject_cast<CAppStatusBar*>(frame.AppStatusBar());
        QObject::connect(status, &CAppStatusBar::updateReceived, status,
                         [this, &list](QObject* sender, int hint) {
                             // Were a hint numbered 5, it would be kept as "self 5" from the list
                             // and as "5" from another sender. The two texts differ, so counting
                             // "5" leaves out what the list sent itself.
                             hints << (sender == &list ? QStringLiteral("self %1").arg(hint)
                                                       : QString::number(hint));
                         });
    }
    QStringList hints;
};

// Builds a record dated today with an id of its own, by which the tests later find its row.
// Negative hours leave the duration unset. A caller that gives hours must give minutes too, as the
// default of -1 would otherwise be passed on to the span.
CTRecord TimeRecord(const QString& client, int durationHours = -1, int durationMinutes = -1)
{
    CTRecord record;
    record.GenUnique();
    const QDate today = Today();
    record.m_Date.Set(today.month(), today.day(), today.year());
    record.m_strClient = client;
    if (durationHours >= 0)
        record.SetDurationSpan(durationHours, durationMinutes);
    return record;
}

class RecordListViewTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a frame that may not exist.
        ASSERT_FALSE(HasFailure());
        // The kind is a global that a test may change, so it is set again for each test instead of
        // relying on what ran before.
        g_nRecordKind = kRecordKindTime;
        m_list = m_frame->RecordList();
        ASSERT_NE(m_list, nullptr);
        // The tests send list commands to the frame and not to the list itself, so the list is
        // first shown and made the active pane.
        m_frame->Splitter()->ShowView(1, CMainFrame::RecordListView);
        m_frame->Splitter()->SetActivePane(1);
    }

    CHourloomDoc& Document() { return *m_frame->GetActiveDocument(); }

    RecordListModel& Model() { return m_list->Model(); }
    // Ids handed back by AddAndRefresh are in the order the records were given, which need not be
    // the order of the rows. Tests therefore go through this lookup and take a result of 0 or more
    // as found.
    int RowOf(const QString& id) { return Model().Rows().FindRow(id); }

    /// A left click `x` pixels from the left edge of a row of the details view.
    void ClickRow(int row, int x)
    {
        RecordTreeView* tree = m_list->DetailsView();
        // Only the height of the click comes from the row; `x` is used as a viewport coordinate as
        // it stands. The row has to be on screen, or the click lands outside the viewport.
        const QRect rect = tree->visualRect(Model().index(row, 0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    }

    // Fetched from the frame by SetUp and not deleted here, so it is usable only while the frame
    // exists.
    CHourloomView* m_list = nullptr;
};

TEST_F(RecordListViewTest, ARefreshShowsTheVisibleRecordsWithEveryCheckMarkCleared)
{
    const QStringList ids = AddAndRefresh({TimeRecord("A"), TimeRecord("B"), TimeRecord("C")});
    ASSERT_EQ(Model().rowCount(), 3);
    for (const QString& id : ids)
        EXPECT_GE(RowOf(id), 0) << id.toStdString();
    // Every row is checked first so that the refresh below has marks to clear; with none set, a
    // count of 0 would prove nothing.
    m_frame->ExecuteCommand(ids::ID_CHECK_ALL);
    EXPECT_EQ(m_list->CheckedRecordCount(), 3);

    // The sender is null, so no pane counts as the origin of the hint and the list handles it like
    // any other receiver.
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(m_list->CheckedRecordCount(), 0);
    // The stopwatch command needs a checked row, so its state shows that the cleared marks reach
    // the commands as well as the count.
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_TIMER_START));

    m_frame->BroadcastUpdate(nullptr, HINT_RECORDS_UNLOADED, nullptr);
    EXPECT_EQ(Model().rowCount(), 0);
}

TEST_F(RecordListViewTest, AClickInTheFirstSixteenPixelsTogglesTheMarkAndTellsThePanes)
{
    const QStringList ids = AddAndRefresh({TimeRecord("A"), TimeRecord("B")});
    PaneNotices notices(*m_frame, *m_list);
    const int row = RowOf(ids[0]);

    // Pixel 15 is the last of the sixteen that toggle (0 to 15) and pixel 16 below is the first
    // that does not, so the two clicks pin the limit from both sides.
    ClickRow(row, 15);
    EXPECT_TRUE(Model().Rows().IsChecked(row));
    EXPECT_EQ(m_list->CheckedRecordCount(), 1);
    EXPECT_EQ(notices.hints.count(QStringLiteral("self %1").arg(HINT_CHECKS_CHANGED)), 1);

    ClickRow(row, 16);
    EXPECT_TRUE(Model().Rows().IsChecked(row)) << "a click at pixel 16 only selects";
    // Pixel 0 is the other end of the zone. The row is still checked from the first click, so this
    // one takes the mark off and brings the count back to 0.
    ClickRow(row, 0);
    EXPECT_FALSE(Model().Rows().IsChecked(row));
    EXPECT_EQ(m_list->CheckedRecordCount(), 0);
}

TEST_F(RecordListViewTest, CheckCommandsKeepTheCountInStepWithTheMarks)
{
    AddAndRefresh({TimeRecord("A"), TimeRecord("B"), TimeRecord("C")});
    QItemSelectionModel* selection = m_list->DetailsView()->selectionModel();
    // Select without Clear adds to the selection, and Rows widens the single index to its whole
    // row. Row 1 is thus the only row the two commands for selected rows act on.
    selection->select(Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    m_frame->UpdateCommandStates();
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_CHECK_SELECTED));
    // The command runs twice on purpose: a count raised once per command, and not once per mark
    // that really changed, would now be 2.
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_CHECK_SELECTED));
    EXPECT_EQ(m_list->CheckedRecordCount(), 1) << "checking a checked row changes nothing";
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_UNCHECK_SELECTED));
    // The same holds downwards: a second uncheck of an unchecked row must leave the count at 0 and
    // not take it to -1.
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_UNCHECK_SELECTED));
    EXPECT_EQ(m_list->CheckedRecordCount(), 0);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_CHECK_ALL));
    EXPECT_EQ(m_list->CheckedRecordCount(), 3);
    UnivDataRefCol checked;
    m_list->GetCheckedRecordGuids(checked);
    UnivDataRefCol all;
    m_list->GetViewRecordGuids(all);
    // The two lists are compared element by element, so the checked ids must also come in the
    // order of the view.
    EXPECT_EQ(checked, all);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_UNCHECK_ALL));
    EXPECT_EQ(m_list->CheckedRecordCount(), 0);

    // The selection is emptied while the rows stay, so it is the missing selection alone that
    // switches the command off.
    selection->clearSelection();
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_CHECK_SELECTED));
}

TEST_F(RecordListViewTest, AnAddedRecordIsTheLastRowSelectedBesideEarlierSelections)
{
    AddAndRefresh({TimeRecord("B"), TimeRecord("A")});
    QItemSelectionModel* selection = m_list->DetailsView()->selectionModel();
    selection->select(Model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // The client starts with "0" and would come first in a sort by client. Landing in row 2 of 0
    // to 2 therefore shows that a new record is appended and not sorted into place.
    const CTRecord added = TimeRecord(QStringLiteral("0 first by every order"));
    ASSERT_EQ(Document().AddRecord(added, 1, 0, 0), 1);
    ASSERT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(RowOf(added.GetId()), 2);
    EXPECT_TRUE(selection->isRowSelected(2, {}));
    // Row 0 was selected before the record was added. The new row joins that selection and becomes
    // the current row without clearing it.
    EXPECT_TRUE(selection->isRowSelected(0, {}));
    EXPECT_EQ(selection->currentIndex().row(), 2);
}

TEST_F(RecordListViewTest, ARecordSelectedElsewhereBecomesTheOnlySelectedRow)
{
    const QStringList ids = AddAndRefresh({TimeRecord("A"), TimeRecord("B"), TimeRecord("C")});
    QItemSelectionModel* selection = m_list->DetailsView()->selectionModel();
    // This earlier selection is what the hint has to replace; a list that merely added the chosen
    // row would end with two selected rows.
    selection->select(Model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    PaneNotices notices(*m_frame, *m_list);

    const VORecPtrCol chosen{ids[2]};
    m_frame->BroadcastUpdate(nullptr, HINT_RECORD_SELECTED, &chosen);
    const int row = RowOf(ids[2]);
    // Selection and current index are checked apart because Qt keeps them apart: one can move
    // without the other.
    EXPECT_EQ(selection->selectedRows().size(), 1);
    EXPECT_TRUE(selection->isRowSelected(row, {}));
    EXPECT_EQ(selection->currentIndex().row(), row);
    EXPECT_FALSE(notices.hints.contains(QStringLiteral("self %1").arg(HINT_RECORD_SELECTED)))
        << "the list does not answer a selection it was told of";

    // The list's own notice does not come back to it.
    const VORecPtrCol other{ids[0]};
    m_frame->BroadcastUpdate(m_list, HINT_RECORD_SELECTED, &other);
    EXPECT_TRUE(selection->isRowSelected(row, {}));
}

TEST_F(RecordListViewTest, ARowTheUserSelectsIsAnnouncedToThePanes)
{
    const QStringList ids = AddAndRefresh({TimeRecord("A"), TimeRecord("B")});
    PaneNotices notices(*m_frame, *m_list);
    const QString selected = QStringLiteral("self %1").arg(HINT_RECORD_SELECTED);
    // Pixel 60 lies well past the sixteen pixels of the check zone, so the click selects the row
    // and leaves its mark alone.
    ClickRow(RowOf(ids[1]), 60);
    EXPECT_EQ(notices.hints.count(selected), 1);
    ClickRow(RowOf(ids[1]), 60);
    EXPECT_EQ(notices.hints.count(selected), 1) << "a click on the selected row says nothing new";
    ClickRow(RowOf(ids[0]), 60);
    EXPECT_EQ(notices.hints.count(selected), 2);
}

TEST_F(RecordListViewTest, ARowTheProgramSelectsIsAnnouncedAndAClickOnItLaterToo)
{
    const QStringList ids = AddAndRefresh({TimeRecord("A"), TimeRecord("B")});
    ClickRow(RowOf(ids[0]), 60);
    // Listening starts only after the click on A, so that selection is not among the notices
    // counted below.
    PaneNotices notices(*m_frame, *m_list);
    const QString selected = QStringLiteral("self %1").arg(HINT_RECORD_SELECTED);

    // Saving B (an edit or a mark) selects its row: the panes follow it.
    CTRecord changed = *dynamic_cast<const CTRecord*>(Document().FindRecord(ids[1]));
    // `changed` is a copy of the cached record, so the edit reaches the document only through
    // SaveRecord.
    changed.m_strNote = QStringLiteral("edited");
    ASSERT_EQ(Document().SaveRecord(changed, ids[1], 1, 0, 1), 1);
    EXPECT_EQ(notices.hints.count(selected), 1);

    // Back on A, and B again by a click: each selection is told.
    ClickRow(RowOf(ids[0]), 60);
    ClickRow(RowOf(ids[1]), 60);
    // The three are the save, the click on A and the click on B. B is told a second time because
    // the selection went to A in between.
    EXPECT_EQ(notices.hints.count(selected), 3);
}

TEST_F(RecordListViewTest, RemovingACheckedRowLowersTheCountAndUnknownIdsChangeNothing)
{
    const QStringList ids = AddAndRefresh({TimeRecord("A"), TimeRecord("B")});
    // Pixel 2 is inside the check zone, so this click marks the row that is deleted further down.
    ClickRow(RowOf(ids[0]), 2);
    ASSERT_EQ(m_list->CheckedRecordCount(), 1);
    PaneNotices notices(*m_frame, *m_list);

    // One id is well formed but belongs to no record, the other is empty. Neither may match a row,
    // lower the count or cause a notice about the marks.
    const VORecPtrCol unknown{QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), QString()};
    m_frame->BroadcastUpdate(nullptr, HINT_RECORDS_REMOVING, &unknown);
    EXPECT_EQ(Model().rowCount(), 2);
    EXPECT_FALSE(notices.hints.contains(QStringLiteral("self %1").arg(HINT_CHECKS_CHANGED)));

    // The test sends no hint of its own here: deleting the record from the document is enough for
    // the list to drop the row, lower the count and announce the change.
    ASSERT_EQ(Document().DeleteRecord(0, ids[0], 1), 1);
    EXPECT_EQ(Model().rowCount(), 1);
    EXPECT_EQ(m_list->CheckedRecordCount(), 0);
    EXPECT_TRUE(notices.hints.contains(QStringLiteral("self %1").arg(HINT_CHECKS_CHANGED)));
}

TEST_F(RecordListViewTest, TheViewTypeComesFromTheProfileAndOnlyProgramTypesAreStored)
{
    // Numbers outside the known view types, such as 7 and -1, fall back to the details view.
    EXPECT_EQ(record_list_rules::ViewTypeFromProfile(7), CHourloomView::kDetailsView);
    EXPECT_EQ(record_list_rules::ViewTypeFromProfile(-1), CHourloomView::kDetailsView);
    EXPECT_EQ(record_list_rules::ViewTypeFromProfile(2), CHourloomView::kSmallIconView);
    // Type 2 is accepted when read from the profile but has no stored form, so saving must leave
    // the profile as it was. The end of this test shows that.
    EXPECT_EQ(record_list_rules::StoredViewType(2), std::nullopt);

    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_VIEW_SMALL_ICONS));
    // The command for small icons ends in the list type, shown by the icon view, and that type is
    // stored as 3.
    EXPECT_EQ(m_list->GetViewType(), CHourloomView::kListView);
    EXPECT_EQ(m_list->ShownView(), m_list->IconView());
    m_list->SaveViewType();
    EXPECT_EQ(ProfileInt(QStringLiteral("RecordListView"), QStringLiteral("Type"), -1), 3);

    m_list->SetViewType(CHourloomView::kSmallIconView);
    // The profile still holds 3 from the save above. Writing 0, which is neither that value nor
    // the current type 2, makes an unwanted write by SaveViewType visible.
    WriteProfileInt(QStringLiteral("RecordListView"), QStringLiteral("Type"), 0);
    m_list->SaveViewType();
    EXPECT_EQ(ProfileInt(QStringLiteral("RecordListView"), QStringLiteral("Type"), -1), 0);
}

TEST_F(RecordListViewTest, PrintingAndTheAlternativeDrawingAreForTheDetailsViewOnly)
{
    // The factory is shared by the whole program, so the one in place is kept and put back at the
    // end. An empty factory means that no print job can be made, which switches the print command
    // off.
    const ListPrintJobFactory before = SetListPrintJobFactory({});
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_PRINT)) << "nothing prints a list yet";
    EXPECT_TRUE(m_frame->IsCommandEnabled(ids::ID_TOGGLE_ALT_DRAWING));

    int printed = 0;
    // Stands in for a real job: it counts the call and reports success without touching a printer.
    // It holds a reference to the test's counter, which therefore has to outlive it.
    struct CountingJob : GPrintJob {
        explicit CountingJob(int& count)
            : m_count(count)
        {
        }
        // The comma operator raises the counter first and then returns kPrinted.
        int Print() override { return ++m_count, kPrinted; }
        int& m_count;
    };
    SetListPrintJobFactory([&printed](QAbstractItemView*, int showDialog) {
        // The command asks for the print dialog, where the printer or a PDF file is chosen.
        EXPECT_EQ(showDialog, 1);
        return std::make_unique<CountingJob>(printed);
    });
    // The command was found disabled under the empty factory, so its state is computed again
    // before it is run with the new one.
    m_frame->UpdateCommandStates();
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_PRINT));
    EXPECT_EQ(printed, 1);
    // Page Setup opens the application's page set-up dialog.
    EXPECT_TRUE(m_frame->IsCommandEnabled(ids::ID_PAGE_SETUP));
    bool pageSetupShown = false;
    {
        // Set up before the command runs, because a modal dialog holds up ExecuteCommand until it
        // is closed. The callback notes the dialog's type and rejects it, which lets the command
        // return.
        const testsupport::NextModalDialog cancel([&pageSetupShown](QDialog* dialog) {
            pageSetupShown = qobject_cast<QPageSetupDialog*>(dialog) != nullptr;
            dialog->reject();
        });
        EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_PAGE_SETUP));
    }
    EXPECT_TRUE(pageSetupShown);

    // Leaving the details view is the only change made here; the print factory is still in place,
    // so print goes off because of the view.
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_VIEW_LARGE_ICONS));
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_PRINT));
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_PAGE_SETUP));
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_TOGGLE_ALT_DRAWING));
    SetListPrintJobFactory(before);
}

/// The body rows of a printed page (below the line under the headings), top to bottom: each the
/// texts of its cells from left to right.
QList<QStringList> PrintedRows(const RecordedPrintSurface::Page& page)
{
    // Keyed by top and then by left, so the order in which the cells were drawn does not matter.
    // Rounding brings together cells of one row whose tops differ by a fraction, such as 40.1 and
    // 40.3. A cell that drew no text has no entry, so a position in the result is not a column
    // number.
    std::map<int, std::map<int, QString>> rows;
    // Turns true at the first line drawn on the page and stays so; the texts before it, the
    // headings, are skipped.
    bool body = false;
    for (const RecordedPrintSurface::Step& step : page.steps) {
        if (step.kind == RecordedPrintSurface::Step::Kind::Line)
            body = true;
        else if (body && step.kind == RecordedPrintSurface::Step::Kind::Text)
            rows[qRound(step.rect.top())][qRound(step.rect.left())] = step.text;
    }
    QList<QStringList> result;
    for (const auto& [top, cells] : rows) {
        QStringList texts;
        for (const auto& [left, text] : cells)
            texts << text;
        result << texts;
    }
    return result;
}

TEST_F(RecordListViewTest, AListTwoPagesWidePrintsTheDateFirstInEveryGroupAndItsTicksAndNotes)
{
    // Acme supplies the two ticks and a note with a line break, Birch has nothing extra, and Cedar
    // supplies the exported tick and a note of 12 x 300 = 3600 characters.
    CTRecord acme = TimeRecord("Acme", 2, 0);
    acme.m_bBillable = true;
    acme.m_bBilled = true;
    acme.m_strNote = QStringLiteral("Call Ann\r\nabout the invoice");
    CTRecord birch = TimeRecord("Birch", 1, 0);
    CTRecord cedar = TimeRecord("Cedar", 1, 30);
    cedar.m_strNote = QStringLiteral("a long note ").repeated(300);
    cedar.m_bExported = true;
    const QStringList ids = AddAndRefresh({acme, birch, cedar});
    ASSERT_EQ(Model().rowCount(), 3);
    Model().SetChecked(RowOf(ids[0]), true);
    const QString mark = QStringLiteral("\u2713");
    const QString date = acme.m_Date.Text();
    const int billable = Model().ColumnOf(listcol::kTimeBillable);
    const int billed = Model().ColumnOf(listcol::kTimeBilled);
    const int notes = Model().ColumnOf(listcol::kTimeNotes);
    const int exported = Model().ColumnOf(listcol::kTimeExported);
    // The width sum below takes sections 0 and 1 as the check column and the date, so the date has
    // to be in column 1.
    ASSERT_EQ(Model().ColumnOf(listcol::kTimeDate), 1);
    // The four columns must lie beyond the date. The check column and the date are repeated on
    // each page, while a column after them prints in one group only.
    ASSERT_GT(std::min({billable, billed, notes, exported}), 1);

    // The columns after the date share one and a half times what a page holds beside the check
    // column and the date, so the list prints in two groups.
    RecordTreeView* tree = m_list->DetailsView();
    QHeaderView* header = tree->header();
    // Dividing the dots per inch by 2.54 gives dots per centimetre, so the budget is in the same
    // pixels as the header sections it is compared with.
    const double budget = ListColumnBudget(tree->logicalDpiX() / 2.54, 4800);
    const int lead = header->sectionSize(0) + header->sectionSize(1);
    const int others = Model().columnCount() - 2;
    // With a budget of 1000, a lead of 160 and 8 other columns, each gets 1.5 x 840 / 8 = 157
    // pixels. Together they need 1256 where a page has 840 left: too much for one page, and little
    // enough for two.
    const int width = static_cast<int>(1.5 * (budget - lead) / others);
    for (int column = 2; column < Model().columnCount(); ++column)
        header->resizeSection(column, width);

    testsupport::RecordedListJob job(tree, true);
    ASSERT_EQ(job.Print(), GPrintJob::kPrinted);
    const auto& pages = job.recorded->Pages();
    ASSERT_EQ(pages.size(), 2);
    QList<QStringList> rows[2];
    for (int page = 0; page < 2; ++page) {
        rows[page] = PrintedRows(pages[page]);
        ASSERT_EQ(rows[page].size(), 3);
        for (const QStringList& row : rows[page]) {
            // The checked row starts with its mark beside the date, the others with the date.
            const bool checked = row.first() == mark;
            // A row exists only if some text was drawn in it, so first() has something to return.
            // value() gives an empty string if the date is missing, which fails the check and does
            // not read past the end.
            EXPECT_EQ(row.value(checked ? 1 : 0), date) << row.join('|').toStdString();
        }
    }
    // The checked row is the same row in both groups.
    for (int row = 0; row < 3; ++row) {
        const int checkedRow = RowOf(ids[0]);
        // Row numbers can be compared across pages because both groups print the same three
        // records in list order.
        EXPECT_EQ(rows[0][row].first() == mark, row == checkedRow);
        EXPECT_EQ(rows[1][row].first() == mark, row == checkedRow);
    }
    // The ticks print as marks, the clear ones as nothing, and the notes as their text on one
    // line, the long one cut with an ellipsis.
    QStringList all;
    for (const QList<QStringList>& page : rows)
        for (const QStringList& row : page)
            all += row;
    // The check mark counts twice because its column leads both pages, while each tick column is
    // printed on one page only. Clear ticks must add nothing to the sum.
    EXPECT_EQ(all.count(mark), 2 + 2 + 1) << "the check mark twice, two ticks, one export";
    // Returns the first cell that begins with `start`, or an empty string if there is none; the
    // callers assert on that before using the text.
    const auto printedStartingWith = [&all](const QString& start) {
        const auto found = std::find_if(all.begin(), all.end(), [&start](const QString& text) {
            return text.startsWith(start);
        });
        return found == all.end() ? QString() : *found;
    };
    const QString shortNote = QStringLiteral("Call Ann about the invoice");
    const QString printedShort = printedStartingWith(QStringLiteral("Call"));
    ASSERT_FALSE(printedShort.isEmpty()) << all.join('|').toStdString();
    // Whether the short note fits depends on the font and the column width, so two outcomes pass:
    // the whole text, or a beginning of it plus an ellipsis. chopped(1) drops the ellipsis, so
    // "Call Ann…" is compared as "Call Ann". In both cases the line break has to have become a
    // single space.
    EXPECT_TRUE(printedShort == shortNote || (printedShort.endsWith(QChar(0x2026)) &&
                                              shortNote.startsWith(printedShort.chopped(1))))
        << printedShort.toStdString();
    const QString printedLong = printedStartingWith(QStringLiteral("a long note"));
    ASSERT_FALSE(printedLong.isEmpty());
    EXPECT_TRUE(printedLong.endsWith(QChar(0x2026)));
    // The note has 3600 characters, so a text below 200 shows that it was really shortened and did
    // not just gain an ellipsis.
    EXPECT_LT(printedLong.size(), 200);
}

TEST_F(RecordListViewTest, TheAlternativeDrawingGivesTallerRowsInTheDetailsViewOnly)
{
    AddAndRefresh({TimeRecord("A")});
    RecordTreeView* tree = m_list->DetailsView();
    // Measured before the first toggle, as this height is also what the second toggle has to bring
    // back.
    const int standard = tree->visualRect(Model().index(0, 1)).height();
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TOGGLE_ALT_DRAWING));
    EXPECT_TRUE(GetAppCfg()->m_bAltListDrawing);
    const int alternative = tree->visualRect(Model().index(0, 1)).height();
    // AltRowHeight is a lower bound and not the exact height; the next check makes sure the rows
    // really grew.
    EXPECT_GE(alternative, record_list_paint::AltRowHeight(tree->font()));
    EXPECT_GT(alternative, standard);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TOGGLE_ALT_DRAWING));
    EXPECT_EQ(tree->visualRect(Model().index(0, 1)).height(), standard);
}

TEST_F(RecordListViewTest, AColumnDraggedToNothingKeepsFivePixelsStoredByItsId)
{
    AddAndRefresh({TimeRecord("A")});
    CColSet& columns = *GetAppCfg()->GetColSet();
    // Two columns with one caption: the width goes to the column dragged, not to the first.
    const int client = Model().ColumnOf(4);
    const int project = Model().ColumnOf(5);
    // ColumnOf turns a column id into its place in the view. Place 0 belongs to the check column,
    // so a result above 0 means that the column is shown.
    ASSERT_GT(client, 0);
    ASSERT_GT(project, 0);
    columns.UpdateTimeColumnByName(columns.GetColumn(5).name, columns.GetColumn(5).width,
                                   columns.GetColumn(5).position, 1);
    // Read after the update above, so that the later comparison sees only what the drag does to
    // this column.
    const int projectWidth = columns.GetColumn(5).width;

    QHeaderView* header = m_list->DetailsView()->header();
    header->resizeSection(client, 0);
    // Pending events run before the widths are read, so that any correction the list has queued is
    // in place.
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(client), record_list_rules::kNarrowestColumn);
    EXPECT_EQ(columns.GetColumn(4).width, record_list_rules::kNarrowestColumn);
    EXPECT_EQ(columns.GetColumn(5).width, projectWidth);

    header->resizeSection(0, 55);
    QCoreApplication::processEvents();
    // The check column is no member of the column set, so its width is kept in a configuration
    // field of its own.
    EXPECT_EQ(GetAppCfg()->m_nCheckColumnWidth, 55);

    // The widths were stored: a rebuild takes them from the configuration.
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_EQ(header->sectionSize(Model().ColumnOf(4)), record_list_rules::kNarrowestColumn);
    EXPECT_EQ(header->sectionSize(0), 55);
}

TEST_F(RecordListViewTest, StopwatchCommandsActOnCheckedTimeRowsAndShowTheirStateInTheTray)
{
    const QStringList ids =
        AddAndRefresh({TimeRecord("A", 1, 30), TimeRecord("B"), TimeRecord("C")});
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_TIMER_START)) << "no row is checked";

    ClickRow(RowOf(ids[0]), 2);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TIMER_START));
    EXPECT_EQ(m_frame->TrayIconId(), ids::IDI_TRAY_TIMER_RUNNING);
    const GlobalTimerManager& timers = GetGlobalTimerManager();
    // Find gives an index, and one below 0 for an unknown id, so it has to be checked before it is
    // used as a subscript.
    ASSERT_GE(timers.Find(ids[0]), 0);
    const GlobalTimerEntry& first = timers[timers.Find(ids[0])];
    EXPECT_EQ(first.m_nState, kTimerRunning);
    // The stopwatch goes on from the 1:30 already in the record and does not begin at zero.
    EXPECT_EQ(first.m_nHours, 1);
    EXPECT_EQ(first.m_nMinutes, 30);

    // Three checked, one of them running: two records start.
    ClickRow(RowOf(ids[1]), 2);
    ClickRow(RowOf(ids[2]), 2);
    // Created after the first start, so only the notices of the second one are counted. They are
    // looked up without "self" because they do not come from the list.
    PaneNotices notices(*m_frame, *m_list);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TIMER_START));
    EXPECT_EQ(notices.hints.count(QString::number(HINT_TIMER_STARTED)), 2);

    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TIMER_PAUSE));
    EXPECT_EQ(m_frame->TrayIconId(), ids::IDI_TRAY_TIMER_PAUSED);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TIMER_STOP));
    EXPECT_EQ(m_frame->TrayIconId(), ids::IDI_TRAY);
    EXPECT_TRUE(timers.isEmpty()) << "stopped stopwatches whose records were saved are gone";
    const auto* saved = dynamic_cast<const CTRecord*>(Document().FindRecord(ids[0]));
    ASSERT_NE(saved, nullptr);
    // The stopwatch ran for a moment only, so the saved duration still has the 1 hour it began
    // with.
    EXPECT_EQ(saved->Spans().Duration().Hours(), 1);
    EXPECT_EQ(RowOf(ids[0]) >= 0, true);

    g_nRecordKind = kRecordKindExpense;
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_frame->IsCommandEnabled(ids::ID_TIMER_START));
    // The kind is a global, so it is put back before the test ends.
    g_nRecordKind = kRecordKindTime;
}

TEST_F(RecordListViewTest, ASaveDuringARunningStopwatchLeavesEveryRowShowingTheNewRecord)
{
    const QStringList ids = AddAndRefresh({TimeRecord("Old client", 0, 5)});
    ClickRow(0, 2);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TIMER_START));

    // The save replaces the cached record, freeing the one the row showed so far.
    CTRecord changed(*dynamic_cast<const CTRecord*>(Document().FindRecord(ids[0])));
    changed.m_strClient = QStringLiteral("New client");
    ASSERT_EQ(Document().SaveRecord(changed, ids[0], 1, 0, 1), 1);
    // Longer than the second between two ticks, so at least one tick redraws the row after its
    // record was replaced.
    QTest::qWait(1100);

    const int clientColumn = Model().ColumnOf(4);
    ASSERT_GT(clientColumn, 0);
    const int row = RowOf(ids[0]);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Model().data(Model().index(row, clientColumn), Qt::DisplayRole).toString(),
              QStringLiteral("New client"));
    EXPECT_EQ(m_list->CheckedRecordCount(), 1) << "a change keeps the check marks";
}

TEST_F(RecordListViewTest, AStopwatchTicksInItsDurationCellAndStopsIntoARoundedDuration)
{
    // The clock the window was built by, from here moved by the test alone.
    SettableClock clock(CurrentClock().Now());
    // Declared after `clock`, so it is destroyed first and `clock` is still alive when the pinning
    // ends.
    const testsupport::ScopedSlot<&SetClock> pinned(&clock);
    const QStringList ids = AddAndRefresh({TimeRecord("A")});
    const QModelIndex duration = Model().index(0, Model().ColumnOf(1));
    ASSERT_TRUE(duration.isValid());
    ClickRow(0, 2);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TIMER_START));
    // The clock stands still until the test moves it, so this reads zero however long the start
    // took.
    EXPECT_EQ(duration.data().toString(), QStringLiteral("00:00:00"));

    // 7 x 60 + 59 = 479 seconds, which the cell must show as 00:07:59.
    clock.Set(clock.Now().addSecs(7 * 60 + 59));
    // This real wait only gives the tick time to redraw the cell; the time shown comes from the
    // clock set above and does not grow with it.
    QTest::qWait(1200);
    EXPECT_EQ(duration.data().toString(), QStringLiteral("00:07:59"));

    // Set before the stop, which is when the duration is rounded and saved: 7:59 rounded up to
    // steps of 15 minutes gives 15 minutes.
    GetAppCfg()->m_nDurationRoundMode = TimeRounder::kUp;
    GetAppCfg()->m_nDurationRoundMinutes = 15;
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_TIMER_STOP));
    const auto* saved = dynamic_cast<const CTRecord*>(Document().FindRecord(ids[0]));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Spans().Duration().Hours(), 0);
    EXPECT_EQ(saved->Spans().Duration().Minutes(), 15);
    // Once stopped, the cell goes back from the running hours, minutes and seconds to the decimal
    // text of the saved duration.
    EXPECT_EQ(duration.data().toString(), saved->Spans().Duration().DecimalText());
}

TEST_F(RecordListViewTest, AHeaderClickSortsAscendingThenTheOtherWayAndIsKept)
{
    AddAndRefresh({TimeRecord("b"), TimeRecord("A"), TimeRecord("c")});
    QHeaderView* header = m_list->DetailsView()->header();
    // The cast is unchecked and relies on the details view having a RecordHeaderView as its
    // header.
    auto* marks = static_cast<RecordHeaderView*>(header);
    const int client = Model().ColumnOf(4);
    ASSERT_GT(client, 0);
    // Clicks the middle of a section, away from its edges, where a press would start a resize and
    // not a sort.
    const auto clickHeader = [header](int section, Qt::MouseButton button) {
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), button, {}, at);
    };
    const auto clients = [this, client] {
        QStringList shown;
        for (int row = 0; row < Model().rowCount(); ++row)
            shown << Model().index(row, client).data().toString();
        return shown.join(u',');
    };

    clickHeader(client, Qt::LeftButton);
    EXPECT_EQ(clients(), QStringLiteral("A,b,c"));
    EXPECT_EQ(marks->SortMarkSection(), client);
    EXPECT_TRUE(marks->SortMarkAscending());
    // The sort is saved by column id, here 4, and not by the section clicked, so it still names
    // the same column if the columns move.
    EXPECT_EQ(GetAppCfg()->m_nTimeSortColumn, 4);
    EXPECT_TRUE(GetAppCfg()->m_bTimeSortDirection);

    clickHeader(client, Qt::LeftButton);
    EXPECT_EQ(clients(), QStringLiteral("c,b,A"));
    EXPECT_FALSE(marks->SortMarkAscending());

    // Neither of these two clicks may sort: the first hits the check column, the second uses the
    // right button. Were one to count, the order or the mark would change.
    clickHeader(0, Qt::LeftButton);
    clickHeader(client, Qt::RightButton);
    EXPECT_EQ(clients(), QStringLiteral("c,b,A")) << "the check column and the right button";
    EXPECT_EQ(marks->SortMarkSection(), client);

    // A rebuild sorts by the saved column and direction.
    m_frame->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_EQ(clients(), QStringLiteral("c,b,A"));

    // The mark is drawn at the right edge of the sorted column's header only.
    clickHeader(1, Qt::LeftButton);
    QImage shown = header->grab().toImage();
    // Counts dark pixels in a strip 12 wide at the right end of a section, over the full height.
    // For a section ending at 200 that is x from 184 to 195, so the last four pixels are left out.
    const auto darkPixels = [&shown, header](int section) {
        int dark = 0;
        const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
        for (int x = right - 16; x < right - 4; ++x)
            for (int y = 0; y < shown.height(); ++y)
                dark += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkPixels(1), 0);
    clickHeader(client, Qt::LeftButton);
    shown = header->grab().toImage();
    // The mark has moved on to the client column, so the strip that held it in section 1 must now
    // be empty.
    EXPECT_EQ(darkPixels(1), 0);
}

TEST_F(RecordListViewTest, ATickRedrawsTheDurationCellsOfTheStopwatchesOnScreenOnly)
{
    std::vector<CTRecord> records;
    // The numbers are padded to three digits, as in "Client 007", so that sorting by text gives
    // the same order as sorting by number.
    for (int n = 0; n < 200; ++n)
        records.push_back(TimeRecord(QStringLiteral("Client %1").arg(n, 3, 10, QChar(u'0'))));
    const QStringList ids = AddAndRefresh(records);
    const auto [first, last] = m_list->DetailsView()->VisibleRows();
    ASSERT_GE(first, 0);
    // Row 190 gets a stopwatch below and has to be out of sight; a last visible row under 150
    // makes sure of that.
    ASSERT_LT(last, 150) << "the test needs rows off screen";
    // Two stopwatches on screen, one below it.
    for (const int row : {first, first + 1, 190}) {
        ASSERT_EQ(list_timers::StartRecordTimer(Document(), Model().Rows().GuidAt(row)), 1);
    }
    // The stopwatches were started in the document and not by the list's command, so the list is
    // asked to bring its own timer up to date.
    m_list->UpdateListTimer();

    const int duration = Model().ColumnOf(1);
    QList<std::pair<int, int>> touched;
    QObject::connect(&Model(), &QAbstractItemModel::dataChanged, &Model(),
                     [&touched](const QModelIndex& from, const QModelIndex& to) {
                         // Each reported range is spread into single cells, so a tick that redraws
                         // a whole row or a block of rows shows up as extra pairs.
                         for (int row = from.row(); row <= to.row(); ++row)
                             for (int column = from.column(); column <= to.column(); ++column)
                                 touched.append({row, column});
                     });
    // Long enough for one tick and too short for two; a second tick would add both cells again and
    // break the comparison.
    QTest::qWait(1100);
    const QList<std::pair<int, int>> expected = {{first, duration}, {first + 1, duration}};
    EXPECT_EQ(touched, expected);
}

TEST(RecordListRows, ALongIdentifierListFindsTheFirstRowOfEachInOnePass)
{
    CListViewRecInfoObjCollection rows;
    QStringList ids;
    for (int n = 0; n < 20; ++n)
        ids << QStringLiteral("ID%1").arg(n);
    for (const QString& id : ids)
        rows.AppendRow(id);
    rows.AppendRow(ids[3]); // a second row of one record: the first counts
    // The ids are out of row order, one is unknown and ids[19] is asked for twice. Each place must
    // get its own answer, with -1 for the unknown one.
    const QStringList asked = {ids[19], QStringLiteral("unknown"),
                               ids[3],  ids[0],
                               ids[7],  ids[19],
                               ids[12], ids[5],
                               ids[9],  ids[1]};
    const std::vector<int> expected = {19, -1, 3, 0, 7, 19, 12, 5, 9, 1};
    EXPECT_EQ(rows.FindRows(asked), expected);
    // A list of only three ids must give the same answers as the start of the long one: 19, -1 and
    // 3.
    EXPECT_EQ(rows.FindRows(asked.mid(0, 3)),
              std::vector<int>(expected.begin(), expected.begin() + 3));

    rows.SetChecked(0, true);
    rows.SetChecked(4, true);
    rows.SetChecked(20, true);
    // The three indexes all refer to the rows before the removal. Of 21 rows 18 stay; the marks on
    // rows 0 and 20 go with them, and the mark on row 4 moves to row 2, because rows 0 and 3 above
    // it are gone.
    rows.RemoveRowsAt({0, 3, 20});
    EXPECT_EQ(rows.GetCount(), 18);
    EXPECT_EQ(rows.GetCheckedCount(), 1);
    EXPECT_EQ(rows.GuidAt(0), ids[1]);
    EXPECT_EQ(rows.GuidAt(2), ids[4]);
    EXPECT_TRUE(rows.IsChecked(2));
}

TEST_F(RecordListViewTest, RemovingManyRowsAtOnceKeepsTheOthersInOrderWithTheirMarks)
{
    std::vector<CTRecord> records;
    for (int n = 0; n < 150; ++n)
        records.push_back(TimeRecord(QStringLiteral("Client %1").arg(n, 3, 10, QChar(u'0'))));
    AddAndRefresh(records);
    ASSERT_EQ(Model().rowCount(), 150);
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_CHECK_ALL));
    UnivDataRefCol shown;
    m_list->GetViewRecordGuids(shown);
    // Every other row goes: far more than are removed one by one.
    VORecPtrCol removed;
    QStringList kept;
    // Even places go to `removed` and odd ones to `kept`, 75 each. The gaps run through the whole
    // list, so a removal that shifts later indexes would take the wrong rows.
    for (qsizetype n = 0; n < shown.size(); ++n)
        (n % 2 ? kept : removed).append(shown[n]);
    m_frame->BroadcastUpdate(nullptr, HINT_RECORDS_REMOVING, &removed);
    UnivDataRefCol left;
    m_list->GetViewRecordGuids(left);
    EXPECT_EQ(left, kept);
    // All 150 rows were checked, so the 75 that stay must still have their marks and be counted.
    EXPECT_EQ(m_list->CheckedRecordCount(), 75);
}

TEST(RecordListPaint, ALongTextEndsInAnEllipsisAtAWordBoundary)
{
    // The widths below are measured with these same metrics, so the test does not depend on which
    // font the system really supplies.
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 10));
    const QString note = QStringLiteral("alpha beta gamma delta");
    EXPECT_EQ(record_list_paint::ElideAtWord(metrics, note, 10000), note);
    // Room for "alpha beta gam" and an ellipsis, which would cut "gamma" in the middle. The text
    // must go back to the last whole word and lose the space after it.
    const int width = metrics.horizontalAdvance(QStringLiteral("alpha beta gam")) +
                      metrics.horizontalAdvance(QChar(0x2026));
    EXPECT_EQ(record_list_paint::ElideAtWord(metrics, note, width),
              QStringLiteral("alpha beta") + QChar(0x2026));
    // A first word too long for the width is cut inside it.
    const QString word = record_list_paint::ElideAtWord(metrics, note, width / 4);
    // There is no word boundary to go back to here, so the result must still end in an ellipsis
    // and fit the width.
    EXPECT_TRUE(word.endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(word), width / 4);
}

TEST(RecordListPaint, TheCheckZoneIsTheFirstSixteenPixelsOfARow)
{
    // The row starts at x = -30, as it would when scrolled sideways, so the zone must be measured
    // from the row and not from the viewport. It covers x from -30 to -15, and the row covers y
    // from 40 to 57.
    const QRect row(-30, 40, 500, 18);
    EXPECT_TRUE(record_list_paint::InCheckZone(row, QPoint(-30, 45)));
    EXPECT_TRUE(record_list_paint::InCheckZone(row, QPoint(-15, 57)));
    EXPECT_FALSE(record_list_paint::InCheckZone(row, QPoint(-14, 45)));
    // x = -20 is inside the zone but y = 58 is the first line below the row, so height counts as
    // well.
    EXPECT_FALSE(record_list_paint::InCheckZone(row, QPoint(-20, 58)));
}

} // namespace recordlistview_test
