/*
 * Checks the information bar at two levels. The first tests drive AppStatusElements alone through
 * ContextDouble, whose document and tree path a test sets by hand before it calls RefreshAll or
 * OnUpdateHint and reads texts, icons or drawn items back. The AppStatusBarTest cases use the bar
 * of a started main window: they add records to its document, click check marks, broadcast hints
 * and read the figures again. Both levels depend on the globals g_nRecordKind and g_nRecordSet, so
 * the tests with the double that write them hold a ModeGuard, while the fixture sets them in
 * SetUp.
 */
#include "shell/panes/app_status_bar.h"

#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "resources/ids_desktop.h"
#include "shell/frame/frame_ids.h"
#include "shell/frame/splitter_window.h"
#include "shell/panes/app_status_stats.h"
#include "shell/panes/auto_paint.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_view.h"
#include "tests/shell/startup_fixture.h"
#include "tests/shell/todays_record.h"
#include "tests/support/qt_print.h"

#include <QTest>

namespace appstatusbar_test {

/// A context tree that reports a fixed selection path.
class TreeDouble : public ContextTreeAccess {
public:
    bool GetSelectionPath(QStringList& path) const override
    {
        // Assigned even when the selection is empty, so a path left in the caller's list is
        // overwritten; the return value tells whether anything is selected.
        path = selection;
        return !selection.isEmpty();
    }
    QStringList selection;
};

/// The main window as the information bar reads it, with the tree above.
class ContextDouble : public AppStatusContext {
public:
    const CHourloomDoc* ActiveDocument() const override { return document; }
    UnivDataRefCol CheckedRecordIds() const override { return checked; }
    bool GetTreeSelectionPath(QStringList& path) const override
    {
        return tree.GetSelectionPath(path);
    }
    // Format 0 is the one TimeSetStats writes as decimal hours, 2.25 rather than 02:15.
    int TimeDisplayFormat() const override { return 0; }

    // Not owned: a test points it at a document that it keeps itself. Null means that no document
    // is active, the state in which filter text and statistics must be empty.
    const CHourloomDoc* document = nullptr;
    UnivDataRefCol checked;
    TreeDouble tree;
};

/// The bar's items as "[icon]" and text runs, in drawing order.
QStringList DrawnItems(const AppStatusElements& elements)
{
    // The drawing is collected as items and never put on a device, so the loader can hand out null
    // images: the tests compare bitmap ids and cell indexes, not pixels.
    CAutoPaint paint([](int) { return QImage(); });
    elements.Draw(paint, Qt::blue);
    QStringList items;
    for (const CAutoPaintObject& item : paint.Items()) {
        if (item.kind == CAutoPaintObject::kImage) {
            // A wrong bitmap fails the calling test without ending the loop, so the returned list
            // is still complete.
            EXPECT_EQ(item.bitmapId, ids::IDB_STATUS_ICONS);
            items << QStringLiteral("[%1]").arg(item.imageIndex);
        } else {
            items << item.text;
        }
    }
    return items;
}

/// Restores the record kind and set a test changes.
class ModeGuard {
public:
    ~ModeGuard()
    {
        // Also runs when a fatal assertion returns from the test early; without it the changed
        // mode would leak into later tests of the same process.
        g_nRecordKind = m_kind;
        g_nRecordSet = m_set;
    }

private:
    // These initialisers read the globals when the guard is constructed, so declare the guard
    // before the first write to them.
    int m_kind = g_nRecordKind;
    int m_set = g_nRecordSet;
};

TEST(AppStatusElementsTest, ModeShowsKindAndSetWithTheirIcon)
{
    ModeGuard guard;
    struct Case {
        int kind;
        int set;
        const char* text;
        int icon;
    };
    const Case cases[] = {
        {kRecordKindTime, kRecordSetActive, "Time", 0},
        {kRecordKindExpense, kRecordSetActive, "Expense", 1},
        {kRecordKindTime, kRecordSetArchive, "Time Archive", 2},
        {kRecordKindExpense, kRecordSetArchive, "Expense Archive", 3},
    };
    // With no document and an empty tree path only the mode has something to draw, so the whole
    // drawn list is one icon and one text. Expense adds 1 to the icon index and Archive adds 2,
    // which makes Expense Archive 1 + 2 = 3.
    ContextDouble context;
    AppStatusElements elements(context, QFont());
    for (const Case& c : cases) {
        g_nRecordKind = c.kind;
        g_nRecordSet = c.set;
        // The same elements serve all the cases, so each refresh must also replace what the
        // previous kind and set left behind.
        elements.RefreshAll();
        EXPECT_EQ(DrawnItems(elements),
                  QStringList({QStringLiteral("[%1]").arg(c.icon), QString::fromUtf8(c.text)}))
            << c.text;
    }
}

TEST(AppStatusElementsTest, FilterAndStatisticsFollowTheDocumentOfTheCurrentKind)
{
    ModeGuard guard;
    CHourloomDoc document;
    TimeRecordFilter timeFilter;
    // For time records the bar shows this field as it stands, unlike the expense case below, where
    // the text comes from the period.
    timeFilter.m_strDescription = QStringLiteral("Today");
    document.SetTimeFilter(timeFilter);
    ContextDouble context;
    AppStatusElements elements(context, QFont());

    g_nRecordKind = kRecordKindTime;
    elements.RefreshAll();
    EXPECT_EQ(elements.QueryInfo().Text(), QString()) << "no document, no filter text";
    EXPECT_EQ(elements.SetStatistics().Stats(), nullptr);

    context.document = &document;
    elements.RefreshAll();
    EXPECT_EQ(elements.QueryInfo().Text(), QStringLiteral("Today"));
    EXPECT_EQ(elements.QueryInfo().Icon(), status_icons::kFilter);
    EXPECT_NE(dynamic_cast<const TimeSetStats*>(elements.SetStatistics().Stats()), nullptr);

    // The expense filter's description criterion must not stand in for its period's name.
    ExpenseRecordFilter expenseFilter;
    expenseFilter.SetPeriod(RecordQuery::kWeek);
    expenseFilter.m_strDescription = QStringLiteral("Lunch");
    document.SetExpenseFilter(expenseFilter);
    g_nRecordKind = kRecordKindExpense;
    elements.RefreshAll();
    EXPECT_EQ(elements.QueryInfo().Text(), QStringLiteral("Week"));
    // Changing the kind must replace the statistics object, not just its figures. The cast gives
    // null both for a leftover TimeSetStats and for no statistics at all.
    EXPECT_NE(dynamic_cast<const ExpSetStats*>(elements.SetStatistics().Stats()), nullptr);
}

TEST(AppStatusElementsTest, TreeTraceJoinsThePathWithBackslashes)
{
    ContextDouble context;
    AppStatusElements elements(context, QFont());
    context.tree.selection = {"Acme", "Website"};
    elements.RefreshAll();
    // The C++ literal holds a single backslash, and the first entry of the path comes first in the
    // text.
    EXPECT_EQ(elements.TreeTrace().Text(), QStringLiteral("Acme\\Website"));
    EXPECT_EQ(elements.TreeTrace().Icon(), status_icons::kTreePath);

    // The double now reports no selection, so the refresh has to erase the earlier text and not
    // merely skip the update.
    context.tree.selection.clear();
    elements.RefreshAll();
    EXPECT_EQ(elements.TreeTrace().Text(), QString()) << "root or nothing selected";
}

TEST(AppStatusElementsTest, NoticesUpdateWhatTheyConcern)
{
    ModeGuard guard;
    g_nRecordKind = kRecordKindTime;
    CHourloomDoc document;
    ContextDouble context;
    context.document = &document;
    context.tree.selection = {"Acme"};
    AppStatusElements elements(context, QFont());
    const VORecPtrCol ids{QStringLiteral("0123")};

    EXPECT_TRUE(elements.OnUpdateHint(HINT_REFRESH_ALL, nullptr));
    EXPECT_EQ(elements.TreeTrace().Text(), QStringLiteral("Acme"));

    // The result is false although the texts change, so a caller cannot read false as "nothing
    // happened".
    EXPECT_FALSE(elements.OnUpdateHint(HINT_RECORDS_UNLOADED, nullptr));
    EXPECT_EQ(DrawnItems(elements), QStringList()) << "hint 9 empties all four texts";

    // The new path acts as a marker: it may appear only once a hint recomputes the tree text, and
    // seeing it then proves that the path was read afresh.
    context.tree.selection = {"Other"};
    for (const int hint : {HINT_TIMER_STARTED, HINT_RECORD_SELECTED, HINT_RECORDS_REMOVING})
        EXPECT_FALSE(elements.OnUpdateHint(hint, &ids)) << hint;
    EXPECT_FALSE(elements.OnUpdateHint(HINT_TIMER_STARTED, nullptr));
    EXPECT_EQ(DrawnItems(elements), QStringList());

    // Check marks recompute only the statistics.
    EXPECT_TRUE(elements.OnUpdateHint(HINT_CHECKS_CHANGED, nullptr));
    // Still empty although the double reports "Other", so this hint left the tree text alone while
    // it brought the statistics back.
    EXPECT_EQ(elements.TreeTrace().Text(), QString());
    EXPECT_NE(elements.SetStatistics().Stats(), nullptr);

    for (const int hint : {HINT_RECORDS_ADDED, HINT_RECORDS_CHANGED, HINT_RECORDS_REMOVED}) {
        // Without clearing, the text from the previous pass would satisfy the check even if this
        // hint did nothing.
        elements.ClearAll();
        EXPECT_TRUE(elements.OnUpdateHint(hint, &ids)) << hint;
        EXPECT_EQ(elements.TreeTrace().Text(), QStringLiteral("Other")) << hint;
    }
}

// ---- the bar in the main window --------------------------------------------------------------

CTRecord TodaysRecord(const QString& currency, float amount)
{
    CTRecord record = TodaysTimeRecord();
    record.m_strCurrency = currency;
    record.m_fAmount = amount;
    return record;
}

class AppStatusBarTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. This check stops
        // here as well, before the frame is used.
        ASSERT_FALSE(HasFailure());
        g_nRecordKind = kRecordKindTime;
        g_nRecordSet = kRecordSetActive;
        m_bar = qobject_cast<CAppStatusBar*>(m_frame->AppStatusBar());
        ASSERT_NE(m_bar, nullptr);
        // Both calls are needed: the first puts the record list in pane 1, the second makes that
        // pane active, and check marks count only while the list is the active view.
        m_frame->Splitter()->ShowView(1, CMainFrame::RecordListView);
        m_frame->Splitter()->SetActivePane(1);
    }

    void AddAndRefresh(const std::vector<CTRecord>& records)
    {
        for (const CTRecord& record : records)
            EXPECT_EQ(m_frame->GetActiveDocument()->AddRecord(record, 0, 0, 0), 1);
        // One refresh after the last record, so that the figures a test reads cover the whole set.
        m_frame->RefreshAll();
    }

    /// Toggles the check mark of the row showing `id` with a click in its check zone.
    void ClickCheck(const QString& id)
    {
        CHourloomView* list = m_frame->RecordList();
        const int row = list->Model().Rows().FindRow(id);
        // An unknown id ends only this helper. The calling test goes on with the failure recorded
        // and the check mark unchanged.
        ASSERT_GE(row, 0);
        RecordTreeView* tree = list->DetailsView();
        const QRect rect = tree->visualRect(list->Model().index(row, 0));
        // The x of 2 counts from the viewport's left edge, where the check zone lies; only the y
        // comes from the row. visualRect gives viewport coordinates, so the click must go to the
        // viewport and not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(2, rect.center().y()));
    }

    // Needs an active document, because the pointer is null without one. Call it again after each
    // change instead of keeping the reference, since a refresh can replace the statistics object.
    const SetStats& Stats() const { return *m_bar->Elements().SetStatistics().Stats(); }

    CAppStatusBar* m_bar = nullptr;
};

TEST_F(AppStatusBarTest, IsTheFixedHeightInformationBarOfTheWindow)
{
    EXPECT_EQ(m_bar->objectName(), QString::number(frame_ids::ID_APP_STATUS_BAR));
    EXPECT_EQ(m_bar->height(), CAppStatusBar::kHeight);
    EXPECT_EQ(m_bar->Elements().Mode().Text(), QStringLiteral("Time")) << "filled at start";
    EXPECT_EQ(m_bar->Elements().QueryInfo().Text(),
              m_frame->GetActiveDocument()->GetTimeFilter().m_strDescription);
    EXPECT_EQ(m_bar->Elements().TreeTrace().Text(), QString()) << "no context tree";
}

TEST_F(AppStatusBarTest, CheckedRowsAreCountedInsteadOfAllVisibleRecords)
{
    const CTRecord a = TodaysRecord("USD", 10.0F);
    const CTRecord b = TodaysRecord("USD", 20.0F);
    const CTRecord c = TodaysRecord("EUR", 5.0F);
    AddAndRefresh({a, b, c});
    EXPECT_EQ(Stats().m_strCount, QStringLiteral("3"));
    // Currencies stand in ascending order and USD is 10 + 20 = 30. Each entry ends in a space and
    // the separator brings its own, hence two spaces before the backslash and one at the end.
    EXPECT_EQ(Stats().m_strTotals, QStringLiteral("EUR 5.00  \\ USD 30.00 "));
    EXPECT_EQ(Stats().m_nCountIcon, status_icons::kCount);

    ClickCheck(a.GetId());
    ClickCheck(c.GetId());
    EXPECT_EQ(Stats().m_strCount, QStringLiteral("2"));
    // The unchecked record b drops out with its 20.00, which leaves 5 EUR and 10 USD.
    EXPECT_EQ(Stats().m_strTotals, QStringLiteral("EUR 5.00  \\ USD 10.00 "));
    EXPECT_EQ(Stats().m_nCountIcon, status_icons::kCheckedCount);
    EXPECT_EQ(Stats().m_nTotalsIcon, status_icons::kCheckedTotals);

    // A second click removes each check mark. With none left the bar returns to all three visible
    // records instead of showing a count of zero.
    ClickCheck(a.GetId());
    ClickCheck(c.GetId());
    EXPECT_EQ(Stats().m_strCount, QStringLiteral("3"));
    EXPECT_EQ(Stats().m_nCountIcon, status_icons::kCount);
    EXPECT_EQ(Stats().m_nTotalsIcon, status_icons::kTotals);
}

TEST_F(AppStatusBarTest, CheckedRowsCountOnlyWhileTheListIsTheActiveView)
{
    const CTRecord a = TodaysRecord("USD", 10.0F);
    AddAndRefresh({a, TodaysRecord("USD", 20.0F)});
    ClickCheck(a.GetId());
    ASSERT_EQ(Stats().m_strCount, QStringLiteral("1"));
    m_frame->Splitter()->SetActivePane(0);
    // The hint is sent by hand to have the statistics computed again after the pane change. The
    // count then goes from the one checked row to both visible records.
    m_frame->BroadcastUpdate(nullptr, HINT_CHECKS_CHANGED, nullptr);
    EXPECT_EQ(Stats().m_strCount, QStringLiteral("2"));
}

TEST_F(AppStatusBarTest, ClassicLookPaintsLightBlueFrameAndBlueText)
{
    // The style belongs to the whole application, so its name is kept and the style put back as
    // soon as the picture is taken, before the first check on it.
    const QString style = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Windows"));
    AddAndRefresh({TodaysRecord("USD", 1234.5F)});
    // The sample points below rely on this size: x = 450 is halfway along the 900 pixels and must
    // meet the strip's background, not a letter or an icon.
    m_bar->resize(900, CAppStatusBar::kHeight);
    const QImage image = m_bar->grab().toImage();
    QApplication::setStyle(style);
    EXPECT_EQ(image.pixelColor(3, 3), QColor(122, 161, 230));
    EXPECT_EQ(image.pixelColor(450, 6), Qt::white) << "inside the strip";
    // Where the letters fall depends on the font, so one pixel of the exact text colour anywhere
    // is enough. Smoothed edges blend with the background and do not match. Both loops stop at the
    // first hit.
    bool blueText = false;
    for (int y = 0; y < image.height() && !blueText; ++y) {
        for (int x = 0; x < image.width() && !blueText; ++x)
            blueText = image.pixelColor(x, y) == QColor(33, 93, 198);
    }
    EXPECT_TRUE(blueText);
}

TEST_F(AppStatusBarTest, ToggleHidesTheBarAndTheNextStartKeepsItHidden)
{
    // isVisibleTo tells whether the bar would show together with its frame, so the answer does not
    // depend on the window being on screen.
    ASSERT_TRUE(m_bar->isVisibleTo(m_frame));
    m_frame->ExecuteCommand(ids::ID_TOGGLE_INFO_BAR);
    EXPECT_FALSE(m_frame->AppStatusBar()->isVisibleTo(m_frame));
    Close(m_app);
    // From here on the fixture works with the second window. m_bar is not renewed and still refers
    // to the first one, which is why the last check asks the new frame for its bar.
    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    m_frame = m_app->GetMainFrame();
    EXPECT_FALSE(m_frame->AppStatusBar()->isVisibleTo(m_frame));
}

} // namespace appstatusbar_test
