/*
 * Tests the record preview card at two levels. The first tests turn records into lines of items
 * and compare them as text, or paint items into an image and look at its pixels. The others run
 * the pane inside the main window: update hints are broadcast through the frame, and the preview's
 * state is then asked which identifier it holds and which record it would draw. The current record
 * kind is a global that the window tests depend on, so their fixture sets it before each test and
 * resets it afterwards.
 */
#include "shell/panes/record_preview.h"

#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "shell/frame/frame_ids.h"
#include "shell/frame/splitter_window.h"
#include "shell/panes/record_preview_pane.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_view.h"
#include "tests/shell/startup_fixture.h"
#include "tests/shell/todays_record.h"
#include "tests/support/qt_print.h"

#include <QDockWidget>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace recordpreview_test {

/// A card's lines as texts: "[icon]", "label=value" and "[x] label" / "[ ] label".
QStringList CardTexts(const QList<PreviewLine>& lines)
{
    QStringList texts;
    for (const PreviewLine& line : lines) {
        QStringList items;
        for (const PreviewItem& item : line) {
            switch (item.kind) {
            case PreviewItem::Kind::Icon:
                items << QStringLiteral("[icon]");
                break;
            case PreviewItem::Kind::LabelValue:
                // An empty value still leaves "Amount=" in the text, so a field shown without
                // content can be told from one that is left out.
                items << item.label + u'=' + item.value;
                break;
            case PreviewItem::Kind::Flag:
                items << (item.set ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + item.label;
                break;
            }
        }
        texts << items.join(QStringLiteral(" | "));
    }
    return texts;
}

TEST(RecordPreviewCardTest, TimeCardShowsDateFlagsTimesAndValues)
{
    CTRecord record;
    record.m_Date.Set(5, 14, 2024);
    record.m_bBillable = true;
    // 1 hour 30 minutes is 90 / 60 = 1.50 hours, the figure in brackets on the card. No start or
    // end time is set, so both appear as "--:--".
    record.SetDurationSpan(1, 30);
    record.m_strClient = QStringLiteral("Acme");
    record.m_strProject = QStringLiteral("Website");
    record.m_strSubproject = QStringLiteral("Design");
    record.m_strTask = QStringLiteral("Layout");
    record.m_strCurrency = QStringLiteral("USD");
    // The date's text is taken from the record, so the expectation does not depend on the date
    // format. Only the day name is spelled out: 14 May 2024 was a Tuesday.
    const QString date = record.m_Date.Text();
    EXPECT_EQ(CardTexts(TimeCardLines(record, nullptr)),
              QStringList({"[icon] | Date=" + date + " (Tue) | [x] billable | [ ] billed",
                           "Duration=1 hrs, 30 mins (1.50) | Start Time=--:-- | End Time=--:--",
                           "Client=Acme | Project=Website",
                           "Subproject=Design | Task=Layout | Amount= | Rate= | Currency=USD"}));
}

TEST(RecordPreviewCardTest, UnsetDurationAndDateShowNoNumbers)
{
    const CTRecord record;
    const QList<PreviewLine> lines = TimeCardLines(record, nullptr);
    // Item 0 of the first line is the icon, so the date is item 1; on the second line the duration
    // comes first.
    EXPECT_EQ(lines[0][1].value, QString()) << "no date, no day name";
    EXPECT_EQ(lines[1][0].value, QStringLiteral("--:--"));
}

TEST(RecordPreviewCardTest, ExpenseCardShowsDistanceOnlyForDistanceRecords)
{
    CERecord record;
    record.m_Date.Set(5, 15, 2024);
    record.m_bReimbursable = true;
    record.m_bReceipt = true;
    record.m_strClient = QStringLiteral("Acme");
    record.m_strProject = QStringLiteral("Fair");
    record.m_strPayment = QStringLiteral("Cash");
    record.m_strDescription = QStringLiteral("Taxi");
    record.m_strCurrency = QStringLiteral("EUR");
    record.m_fAmount = 12.5F;
    const QString date = record.m_Date.Text();
    EXPECT_EQ(CardTexts(ExpenseCardLines(record, nullptr, false)),
              QStringList({"[icon] | Date=" + date +
                               " (Wed) | [ ] billable | [ ] billed | [x] reimbursable | "
                               "[ ] reimbursed | [x] receipt",
                           "Client=Acme | Project=Fair", "Payment=Cash | Description=Taxi",
                           "Currency=EUR | Amount=12.50"}));

    // Turning the same record into a distance record adds two items to its client line, which
    // ended at the project before.
    record.m_bMileage = true;
    record.m_strMiles = QStringLiteral("42");
    record.m_fMileageRate = 0.5F;
    EXPECT_EQ(CardTexts(ExpenseCardLines(record, nullptr, false))[1],
              QStringLiteral("Client=Acme | Project=Fair | Miles=42 | Rate=0.50"));
    // The last argument swaps only the label: the stored 42 appears under "Km" without conversion.
    EXPECT_EQ(CardTexts(ExpenseCardLines(record, nullptr, true))[1],
              QStringLiteral("Client=Acme | Project=Fair | Km=42 | Rate=0.50"));
}

TEST(RecordPreviewCardTest, AssignedTermsRenameTheirFieldsOnly)
{
    TerminologyMap terms;
    // The two kinds of card take their client label from separate entries: 99 renames it on the
    // time card and 119 on the expense card. Entry 103 renames an item on the time card's last
    // line. Labels without an assigned term, such as those of the flags, keep their default text.
    terms.SetAssigned(99, QStringLiteral("Matter"));
    terms.SetAssigned(119, QStringLiteral("Customer"));
    terms.SetAssigned(103, QStringLiteral("Fee"));
    const QStringList time = CardTexts(TimeCardLines(CTRecord(), &terms));
    EXPECT_TRUE(time[2].startsWith(QStringLiteral("Matter= |"))) << time[2].toStdString();
    EXPECT_TRUE(time[3].contains(QStringLiteral("Fee="))) << time[3].toStdString();
    EXPECT_TRUE(time[0].endsWith(QStringLiteral("[ ] billable | [ ] billed")));

    CERecord mileage;
    mileage.m_bMileage = true;
    const QStringList expense = CardTexts(ExpenseCardLines(mileage, &terms, true));
    EXPECT_TRUE(expense[1].startsWith(QStringLiteral("Customer= |"))) << expense[1].toStdString();
    EXPECT_TRUE(expense[1].endsWith(QStringLiteral("Rate="))) << "the expense rate has no term";
}

// ---- the pane in the main window -------------------------------------------------------------

CTRecord TodaysRecord(const QString& client)
{
    CTRecord record = TodaysTimeRecord();
    record.m_strClient = client;
    return record;
}

/// True when some pixel of the columns [left, right) differs from white.
bool DrawnBetween(const QImage& image, int left, int right)
{
    // The columns are clamped to the image, so bounds outside it are harmless, and an empty range
    // gives false.
    for (int x = std::max(0, left); x < std::min(right, image.width()); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != Qt::white)
                return true;
    return false;
}

TEST(RecordPreviewCardTest, AFlagWhoseLabelHasNoRoomLeftIsNotDrawn)
{
    CPreviewCardPainter painter;
    painter.CreateFonts(QFont());
    painter.SetTextColour(Qt::black);
    const QString first = QStringLiteral("billable");
    // These positions repeat the painter's layout and have to follow it if it changes: the first
    // box starts at 5, its label 23 pixels later, and the next item 10 pixels after the label
    // ends. With a label 40 pixels wide, firstEnd is 5 + 23 + 40 = 68 and secondIcon is 78. The
    // label is measured with the same default font that the painter gets.
    const int firstIcon = 5;
    const int firstEnd = firstIcon + 23 + QFontMetrics(QFont()).horizontalAdvance(first);
    const int secondIcon = firstEnd + 10;
    // Room for the second flag's box, none for its label.
    painter.SetInnerRect(QRect(0, 0, secondIcon + 20, 40));
    // The image reaches 40 pixels past the inner rectangle, so anything drawn beyond the limit
    // would still leave pixels for the last check to find instead of being cut off at the image's
    // edge.
    QImage image(secondIcon + 60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image's pixels are read.
        QPainter target(&image);
        painter.DrawLines(
            target, image.rect(),
            {{{PreviewItem::Kind::Flag, first, QString(), true},
              {PreviewItem::Kind::Flag, QStringLiteral("reimbursable"), QString(), true}}});
    }
    EXPECT_TRUE(DrawnBetween(image, firstIcon, firstIcon + 16)) << "the first box";
    EXPECT_TRUE(DrawnBetween(image, firstIcon + 23, firstEnd)) << "its label";
    EXPECT_FALSE(DrawnBetween(image, secondIcon, image.width())) << "a box that names nothing";
}

// Opens the main window with three of today's time records, for clients A, B and C, and keeps
// their identifiers in m_ids in that order. The tests reach the preview through the pane's state
// and the records through the frame's active document. m_pane points at the widget held by the
// frame's dock and is not owned here.
class RecordPreviewPaneTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // A fatal assertion in the base class's SetUp returns from that function only, so a
        // failure there has to be caught here before m_frame is used.
        ASSERT_FALSE(HasFailure());
        g_nRecordKind = kRecordKindTime;
        m_pane = qobject_cast<CPaintRecordPane*>(m_frame->RecordPreviewPane()->widget());
        ASSERT_NE(m_pane, nullptr);
        for (const char* client : {"A", "B", "C"}) {
            const CTRecord record = TodaysRecord(QString::fromLatin1(client));
            ASSERT_EQ(Document().AddRecord(record, 0, 0, 0), 1);
            m_ids << record.GetId();
        }
        m_frame->RefreshAll();
    }

    void TearDown() override
    {
        // A test that switched to expenses would otherwise pass that kind on to whatever runs
        // next.
        g_nRecordKind = kRecordKindTime;
        MainFrameTest::TearDown();
    }

    CHourloomDoc& Document() { return *m_frame->GetActiveDocument(); }
    RecordPreviewState& State() { return m_pane->PreviewWnd()->State(); }
    void Broadcast(int hint, const VORecPtrCol& ids)
    {
        // The hint goes through the frame, so the record list reacts to it as well. Calling
        // OnUpdate on the state directly reaches the preview alone, and the two can end with
        // different cards.
        m_frame->BroadcastUpdate(nullptr, hint, &ids);
    }

    CPaintRecordPane* m_pane = nullptr;
    QStringList m_ids;
};

TEST_F(RecordPreviewPaneTest, SelectedOrAddedRecordsShowTheLastIdentifier)
{
    EXPECT_EQ(State().RecordToDraw(), nullptr) << "nothing shown at start";
    Broadcast(HINT_RECORD_SELECTED, {m_ids[0], m_ids[1], m_ids[2]});
    EXPECT_EQ(State().ShownId(), m_ids[2]);
    // The comparison is by pointer: the state hands out the document's own record, not a copy.
    EXPECT_EQ(State().RecordToDraw(), Document().FindRecord(m_ids[2]));
    Broadcast(HINT_RECORDS_ADDED, {m_ids[0]});
    EXPECT_EQ(State().ShownId(), m_ids[0]);
    Broadcast(HINT_RECORD_SELECTED, {});
    EXPECT_EQ(State().ShownId(), m_ids[0]) << "an empty list changes nothing";
    Broadcast(HINT_RECORD_SELECTED, {QStringLiteral("F00D")});
    EXPECT_EQ(State().RecordToDraw(), nullptr) << "a record the document lacks clears the card";
}

TEST_F(RecordPreviewPaneTest, RemovingTheShownRecordClearsTheCardAndOthersLeaveIt)
{
    Broadcast(HINT_RECORD_SELECTED, {m_ids[1]});
    Broadcast(HINT_RECORDS_REMOVED, {m_ids[0], m_ids[2]});
    EXPECT_EQ(State().ShownId(), m_ids[1]);
    // Another record's change leaves the card; in the window the list then selects that
    // record's row, and the card follows the selection.
    const VORecPtrCol other{m_ids[0]};
    EXPECT_FALSE(State().OnUpdate(HINT_RECORDS_CHANGED, &other));
    EXPECT_EQ(State().ShownId(), m_ids[1]);
    Broadcast(HINT_RECORDS_CHANGED, {m_ids[0]});
    EXPECT_EQ(State().ShownId(), m_ids[0]);
    // The shown record is second in this list, so looking at the first removed identifier alone
    // would not be enough.
    Broadcast(HINT_RECORDS_REMOVED, {m_ids[2], m_ids[0]});
    EXPECT_EQ(State().RecordToDraw(), nullptr);
}

TEST_F(RecordPreviewPaneTest, RefreshAndReloadClearTheCard)
{
    for (const int hint : {HINT_REFRESH_ALL, HINT_RECORDS_UNLOADED}) {
        // Each round selects the record again, because the previous hint left the card empty.
        Broadcast(HINT_RECORD_SELECTED, {m_ids[0]});
        ASSERT_NE(State().RecordToDraw(), nullptr);
        // These hints come without identifiers, so the state has to handle a null list.
        m_frame->BroadcastUpdate(nullptr, hint, nullptr);
        EXPECT_EQ(State().RecordToDraw(), nullptr) << hint;
    }
}

TEST_F(RecordPreviewPaneTest, TheCardShowsTheRecordAsTheDocumentNowHasIt)
{
    Broadcast(HINT_RECORD_SELECTED, {m_ids[0]});
    // The edit is made on a copy, so the document changes only through SaveRecord. The test sends
    // no hint of its own afterwards, and the state must still give the new client name.
    CTRecord changed = *static_cast<const CTRecord*>(Document().FindRecord(m_ids[0]));
    changed.m_strClient = QStringLiteral("Renamed");
    ASSERT_EQ(Document().SaveRecord(changed, m_ids[0], 1, 0, 1), 1);
    const auto* shown = static_cast<const CTRecord*>(State().RecordToDraw());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->m_strClient, QStringLiteral("Renamed"));
}

TEST_F(RecordPreviewPaneTest, AnotherRecordKindShowsNoRecord)
{
    Broadcast(HINT_RECORD_SELECTED, {m_ids[0]});
    // Only the global changes here and no hint is sent, so the state has to take the current kind
    // into account when it is asked for the record.
    g_nRecordKind = kRecordKindExpense;
    EXPECT_EQ(State().RecordToDraw(), nullptr);
    Broadcast(HINT_RECORD_SELECTED, {m_ids[0]});
    EXPECT_FALSE(State().HasTimeRecord());
    EXPECT_FALSE(State().HasExpenseRecord()) << "a time record is no expense record";
}

TEST_F(RecordPreviewPaneTest, ClickingARowOfTheListShowsItsRecord)
{
    m_frame->Splitter()->ShowView(1, CMainFrame::RecordListView);
    CHourloomView* list = m_frame->RecordList();
    const int row = list->Model().Rows().FindRow(m_ids[1]);
    RecordTreeView* tree = list->DetailsView();
    const QRect rect = tree->visualRect(list->Model().index(row, 0));
    // An item view handles the mouse on its viewport, and visualRect gives viewport coordinates,
    // so the click is sent there. The height comes from the row's rectangle, which makes the click
    // hit the row found for the second record.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(40, rect.center().y()));
    EXPECT_EQ(State().ShownId(), m_ids[1]);
}

TEST_F(RecordPreviewPaneTest, ClassicLookPaintsFrameBodyAndAMinimumSize)
{
    EXPECT_EQ(m_pane->minimumSize(), QSize(150, 120));
    EXPECT_EQ(m_pane->PreviewWnd()->objectName(), QStringLiteral("PreviewWnd"));
    // The style belongs to the whole application, so its name is kept and put back as soon as the
    // card has been grabbed.
    const QString style = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Windows"));
    Broadcast(HINT_RECORD_SELECTED, {m_ids[0]});
    CPreviewWnd* card = m_pane->PreviewWnd();
    // The sampled points depend on this size: at 400 by 160, (2, 80) lies on the left frame and
    // (393, 150) in the body near the lower right corner.
    card->resize(400, 160);
    const QImage image = card->grab().toImage();
    QApplication::setStyle(style);
    EXPECT_EQ(image.pixelColor(2, 80), QColor(122, 161, 230)) << "frame";
    EXPECT_EQ(image.pixelColor(7, 8), Qt::white) << "title band";
    EXPECT_EQ(image.pixelColor(395 - 2, 150), QColor(214, 222, 247)) << "body";
}

} // namespace recordpreview_test
