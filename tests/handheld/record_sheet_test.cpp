// The handheld's record sheets: pages made when first shown and read back each time they are
// left, the two ways a sheet closes, what a page's "cancel" leaves of the working records, the
// page ids of the dialog's controls, and records entered through the sheets in the program.

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/widgets/device_input.h"
#include "core/widgets/edit_menu.h"
#include "core/widgets/property_sheet.h"
#include "core/widgets/template_dialog.h"
#include "entry/expense/distance_dialog.h"
#include "entry/expense/expense_record_sheet.h"
#include "entry/time/duration_entry_dialog.h"
#include "entry/time/time_record_sheet.h"
#include "handheld/handheld_app.h"
#include "platform/control_id.h"
#include "platform/resource_library.h"
#include "resources/ids_handheld.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/splitter_window.h"
#include "shell/record_list/record_list_model.h"
#include "shell/record_list/record_list_view.h"
#include "tests/core/record_test_support.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/scoped_slot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Resources = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;

// Tests the sheets directly on working records, without a main window. It sets up what the sheets
// take from their surroundings: the handheld variant and the resource module with the page
// templates.
class RecordSheets : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_resources = std::make_unique<Resources>(m_library.Module());
    }

    static void ClickOk(QDialog& sheet)
    {
        // The button is found by object name at any depth, so this serves the record sheets and
        // the dialogs opened from them alike.
        sheet.findChild<QAbstractButton*>(QStringLiteral("ok"))->click();
    }
    static void ClickCancel(RecordSheet& sheet)
    {
        // Each page has its own cancel button under the same id, so the active page's is the one
        // to press. A page must have been shown first, since an unshown page doesn't exist.
        FindCtl<QPushButton>(sheet.Page(sheet.ActiveIndex()), record_sheet::kCancelButton)->click();
    }

    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> m_variant{BuildVariant::Handheld};
    // Declared before m_resources so that it is destroyed after it: the slot holds this library's
    // module.
    ResourceLibrary m_library;
    std::unique_ptr<Resources> m_resources;
};

/// A sheet of three pages that writes down what each page does and when it closed by "cancel".
class TrailSheet : public RecordSheet {
public:
    // The trail is kept by reference and must outlive the sheet, because leaving a page and
    // closing the sheet still write to it.
    explicit TrailSheet(QStringList& trail)
        : RecordSheet(nullptr, {})
        , m_trail(trail)
    {
        for (int index = 0; index < 3; ++index) {
            const QString n = QString::number(index);
            // The three callbacks run when the page is made, when it is shown again, and when it
            // is left or the sheet closes. They run after this constructor has returned, so the
            // index text is captured by value.
            AddRecordPage(279 + index, ids::IDS_BASIC, index > 0,
                          {[this, n](RecordSheetPage&) {
                               m_trail << u"make"_s + n;
                               // Making a page already marks the sheet as accepted. The cancel
                               // cases therefore also prove that cancelling replaces a result set
                               // earlier.
                               SetResult(record_sheet::kAccepted);
                           },
                           [this, n] { m_trail << u"again"_s + n; },
                           [this, n] { m_trail << u"leave"_s + n; }});
        }
    }

protected:
    void AfterCancel() override { m_trail << u"cancelled"_s; }

private:
    QStringList& m_trail;
};

// Drives TrailSheet through a list of visits and one way of closing, then compares the order of
// callbacks, the result and which pages exist. For visits {1, 0} and ok: page 0 is made and left,
// page 1 is made and left, page 0 is shown again and left by the close.
TEST_F(RecordSheets, PagesAreMadeWhenFirstShownAndReadBackWhenLeftOrClosed)
{
    enum class End { Ok, PageCancel, Escape };
    struct Case {
        const char* name;
        QList<int> visits; // after the first page
        End end;
        // The expected callbacks in order, separated by spaces, with the page's index after each
        // word.
        const char* trail;
        // 1 is the result of ok and 2 that of a cancel.
        int result;
        // One flag per page: whether it exists at the end. A page that was never shown stays
        // unmade even when the sheet is accepted.
        QList<bool> made;
    };
    const Case cases[] = {
        {"ok on the first page", {}, End::Ok, "make0 leave0", 1, {true, false, false}},
        {"ok on the note page, advanced never shown",
         {2},
         End::Ok,
         "make0 leave0 make2 leave2",
         1,
         {true, false, true}},
        {"back to a page made before",
         {1, 0},
         End::Ok,
         "make0 leave0 make1 leave1 again0 leave0",
         1,
         {true, true, false}},
        {"cancel reads the active page back, then closes",
         {1},
         End::PageCancel,
         "make0 leave0 make1 leave1 cancelled",
         2,
         {true, true, false}},
        {"cancel on the first page",
         {},
         End::PageCancel,
         "make0 leave0 cancelled",
         2,
         {true, false, false}},
        {"the window's own close counts as cancel",
         {2},
         End::Escape,
         "make0 leave0 make2 leave2 cancelled",
         2,
         {true, false, true}},
    };
    QWidget screen;
    InputPanel panel(&screen, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList trail;
        auto sheet = std::make_unique<TrailSheet>(trail);
        // Makes the first page, so each expected trail starts with make0.
        ASSERT_TRUE(sheet->SetActivePage(0));
        for (const int page : c.visits)
            ASSERT_TRUE(sheet->SetActivePage(page));
        switch (c.end) {
        case End::Ok:
            ClickOk(*sheet);
            break;
        case End::PageCancel:
            ClickCancel(*sheet);
            break;
        case End::Escape:
            // QDialog calls reject() for the Escape key, so this takes the path of the window's
            // own close without pressing a button.
            sheet->reject();
            break;
        }
        EXPECT_EQ(trail.join(u' '), QString::fromLatin1(c.trail));
        EXPECT_EQ(sheet->Result(), c.result);
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(sheet->Page(index) != nullptr, c.made[index]) << index;
        // The input panel goes down with the pages.
        ShowInputPanel();
        // Proves that the panel is up at this point, so that finding it down after the reset can
        // be put down to the sheet's destruction.
        ASSERT_TRUE(IsInputPanelUp());
        sheet.reset();
        EXPECT_FALSE(IsInputPanelUp());
    }
}

TEST_F(RecordSheets, ASheetWithoutItsPageTemplatesCountsAsCancelled)
{
    // Replaces the fixture's module with none for the length of this test, so no page template can
    // be found.
    Resources none(nullptr);
    CERecord record;
    ExpenseRecordSheet sheet(nullptr, record, expense_dialog::kNew);
    // Run() returns by itself here: nobody presses a button, and a sheet that opened would block
    // the test.
    EXPECT_EQ(sheet.Run(), record_sheet::kCancelled);
}

// Checks the layout against the device's measures, then that tapping a tab does the same as
// SetActivePage, including making a page not shown before.
TEST_F(RecordSheets, TheSheetsAreFullScreenWithTheirTabsBelowThePages)
{
    CTRecord time;
    CTRecord picker;
    CTRecord duration;
    TimeRecordSheet sheet(nullptr, time, picker, duration, time_dialog::kNew, false);
    // The tabs and the title can be read once the first page is active; the other two pages don't
    // have to exist for their tab texts.
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(sheet.size(), QSize(240, 294));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Options"));
    QTabBar* tabs = sheet.Tabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->shape(), QTabBar::RoundedSouth);
    QStringList titles;
    for (int index = 0; index < tabs->count(); ++index)
        titles << tabs->tabText(index);
    EXPECT_EQ(titles, (QStringList{u"Basic"_s, u"Advanced"_s, u"Note"_s}));
    // Every control of a page lies above the tabs; the note reaches down to them.
    ASSERT_TRUE(sheet.SetActivePage(2));
    // Page 1 is left out because it hasn't been made yet at this point, and its Page() would be
    // null.
    for (int index : {0, 2}) {
        // Direct children only: a deeper widget's geometry is relative to its own parent and
        // couldn't be compared with the page's height.
        for (QWidget* control :
             sheet.Page(index)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_LT(control->geometry().bottom(), kDeviceClientArea.height() - kDeviceTabHeight)
                << index;
    }
    // Tapping a tab leaves the page for the other.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(sheet.ActiveIndex(), 1);
    // The Advanced page came into being through the tap alone.
    ASSERT_NE(sheet.Page(1), nullptr);
}

// Goes through the sheet's modes with a filled record and a running stopwatch, shows the first and
// the Note page, and cancels. The Advanced page stays unmade, so the client, one of its fields, is
// not read back and shows whether the sheet itself touched the record.
TEST_F(RecordSheets, TimeCancelKeepsTheWorkingRecordAndDropsOnlyANewRecordsStopwatch)
{
    using namespace time_dialog;
    for (const int mode : {kNextStartsNow, kNew, kEdit, kTemplateStartsNow, kFromTemplate,
                           kNextStartsAtEnd, kTemplateStartsAtEnd}) {
        SCOPED_TRACE(mode);
        CTRecord record;
        // The stopwatch is filed under the record's id, so the record needs one of its own before
        // the timer is added.
        record.GenUnique();
        record.m_strClient = u"Acme"_s;
        record.m_strNote = u"kept"_s;
        CTRecord picker;
        CTRecord duration;
        GetGlobalTimerManager().FindOrAdd(record.GetId()).m_nState = kTimerRunning;
        {
            TimeRecordSheet sheet(nullptr, record, picker, duration, mode, false);
            ASSERT_TRUE(sheet.SetActivePage(0));
            ASSERT_TRUE(sheet.SetActivePage(2));
            ClickCancel(sheet);
            EXPECT_EQ(sheet.Result(), record_sheet::kCancelled);
        }
        // The Note page was left on cancel: it read back the note it showed. The sheet resets
        // nothing; only a new record starts empty.
        const bool shown = mode == kEdit || mode == kTemplateStartsNow || mode == kFromTemplate ||
                           mode == kTemplateStartsAtEnd;
        // In the modes that don't show the note, the page opens empty, and reading it back on
        // cancel overwrites "kept" with an empty text.
        EXPECT_EQ(record.m_strNote, shown ? u"kept"_s : QString());
        EXPECT_EQ(record.m_strClient, mode == kNew ? QString() : u"Acme"_s);
        // A record that will not be stored keeps no stopwatch; an existing one's runs on.
        const qsizetype timer = GetGlobalTimerManager().Find(record.GetId());
        // Find gives an index, negative when there is no stopwatch for the id. An edited record
        // exists in its own right, so its stopwatch is the one that survives.
        EXPECT_EQ(timer >= 0, mode == kEdit);
        // The timer manager is global; a timer left here would still be there for the next mode
        // and for later tests.
        if (timer >= 0)
            GetGlobalTimerManager().removeAt(timer);
    }
}

// Unlike the time sheet, the expense sheet clears the working record on cancel, whatever the mode
// and the page. A caller can't go on using the record's old values after a cancelled expense
// sheet.
TEST_F(RecordSheets, ExpenseCancelOnAnyPageLeavesTheWorkingRecordReset)
{
    using namespace expense_dialog;
    for (const int mode : {kFromTemplate, kEdit, kNew}) {
        for (const int page : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " page " << page);
            CERecord record;
            record.m_strClient = u"Acme"_s;
            record.m_strNote = u"lunch"_s;
            record.m_fAmount = 12.5f;
            ExpenseRecordSheet sheet(nullptr, record, mode);
            ASSERT_TRUE(sheet.SetActivePage(0));
            // For page 0 this asks for the page that is already active, which has to succeed as
            // well.
            ASSERT_TRUE(sheet.SetActivePage(page));
            if (page == 2) {
                // The Note page shows the record's note unless the record is new.
                EXPECT_EQ(sheet.ControlText(kNote), mode == kNew ? QString() : u"lunch"_s);
            }
            ClickCancel(sheet);
            EXPECT_EQ(sheet.Result(), record_sheet::kCancelled);
            // The client belongs to the Advanced page, which is not made when page 0 or 2 cancels,
            // so the reset covers the record and not just the pages that were shown.
            EXPECT_EQ(record.m_strClient, QString());
            EXPECT_EQ(record.m_strNote, QString());
            // An unset amount is kNoMoney, a value of its own.
            EXPECT_EQ(record.m_fAmount, CERecord::kNoMoney);
        }
    }
}

// The sheet's code addresses a control by the id it has in the one-page dialog, while the page
// templates number theirs differently. Control() has to lead from the first id to the widget with
// the second.
TEST_F(RecordSheets, ThePagesHoldTheDialogsControlsUnderTheirOwnIds)
{
    using namespace time_dialog;
    CTRecord record;
    record.GenUnique();
    record.m_strProject = u"Roof"_s;
    record.m_strNote = u"tiles"_s;
    // 9:00 to 11:30 gives the span of 2h, 30m that both the effective time and the duration show
    // below.
    record.SetStartTime(9, 0, false);
    record.SetEndTime(11, 30, false);
    CTRecord picker;
    CTRecord duration;
    TimeRecordSheet sheet(nullptr, record, picker, duration, kEdit, false);
    // A control exists once its page has been made, so the three pages are shown before any
    // lookup.
    for (int page : {0, 1, 2})
        ASSERT_TRUE(sheet.SetActivePage(page));
    struct Case {
        // The id used in code, shared with the dialog.
        int dialogId;
        int page;
        // The id of the same control in the handheld's page template.
        int pageId;
        QString text;
    };
    const Case cases[] = {
        {kProject, 1, 1057, u"Roof"_s},
        {kEffective, 0, 1030, u"2h, 30m"_s},
        {kDuration, 0, 1065, u"2h, 30m"_s},
        {kNote, 2, 1080, u"tiles"_s},
        {kLockDuration, 0, 1042, u"lock duration"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogId);
        // Compares the widgets themselves, so a different control that happens to show the same
        // text would not pass.
        EXPECT_EQ(sheet.Control(c.dialogId), FindCtl(sheet.Page(c.page), c.pageId));
        EXPECT_EQ(sheet.ControlText(c.dialogId), c.text);
    }
    // The effective time is for display: it follows from the other fields and can't be edited.
    EXPECT_FALSE(sheet.Control(kEffective)->isEnabled());
}

TEST_F(RecordSheets, TheTimeButtonsWidenToTheirTextsWithTheirCaptionsOverThem)
{
    using namespace time_dialog;
    CTRecord record;
    record.GenUnique();
    record.SetStartTime(9, 0, false);
    record.SetEndTime(11, 30, false);
    CTRecord picker;
    CTRecord duration;
    TimeRecordSheet sheet(nullptr, record, picker, duration, kEdit, false);
    ASSERT_TRUE(sheet.SetActivePage(0));
    // Longer than the 2h, 30m the record gave, so the button has to widen after the page was laid
    // out, and the row has to be arranged again.
    sheet.SetControlText(kDuration, u"12h, 30m"_s);
    // Lets the first button start at x 0.
    int previousRight = -1;
    for (const int id : {kStart, kEnd, kDuration}) {
        SCOPED_TRACE(id);
        auto* button = qobject_cast<QPushButton*>(sheet.Control(id));
        ASSERT_NE(button, nullptr);
        // The text's width in the button's own font plus 8 pixels, so that the caption isn't cut.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8)
            << button->text().toStdString();
        // Start, end and duration stand left to right in that order without overlapping, even
        // after the duration has grown.
        EXPECT_GT(button->x(), previousRight);
        previousRight = button->geometry().right();
    }
    EXPECT_TRUE(sheet.ControlText(kStart).contains(u"09:00"_s));
    // previousRight now holds the right edge of the duration button, the last of the row, which
    // must still lie inside the screen.
    EXPECT_LT(previousRight, kDeviceClientArea.width());
    // Each caption stays over its button.
    const QList<QLabel*> labels = sheet.Page(0)->findChildren<QLabel*>();
    // Gives the first label with this exact text, or null when the page has none.
    const auto captionAt = [&labels](const QString& text) -> const QLabel* {
        for (const QLabel* label : labels) {
            if (label->text() == text)
                return label;
        }
        return nullptr;
    };
    ASSERT_NE(captionAt(u"Duration"_s), nullptr);
    // When a button moves to make room for its neighbour, its caption has to move with it; equal
    // left edges show that it did.
    EXPECT_EQ(captionAt(u"Duration"_s)->x(), sheet.Control(kDuration)->x());
    EXPECT_EQ(captionAt(u"End"_s)->x(), sheet.Control(kEnd)->x());
}

TEST_F(RecordSheets, AMegabytePastedIntoTheNoteKeepsToTheNotesLimit)
{
    CERecord record;
    ExpenseRecordSheet sheet(nullptr, record, expense_dialog::kNew);
    ASSERT_TRUE(sheet.SetActivePage(0));
    ASSERT_TRUE(sheet.SetActivePage(2));
    auto* note = qobject_cast<QPlainTextEdit*>(sheet.Control(expense_dialog::kNote));
    ASSERT_NE(note, nullptr);
    // 1 << 20 is 1,048,576 characters.
    QGuiApplication::clipboard()->setText(QString(1 << 20, u'x'));
    // Pastes through the program's own edit command, the way its edit menu would.
    ASSERT_TRUE(CEditMenuHook::Execute(note, ids::ID_EDIT_FIELD_PASTE));
    // The text is cut to the limit and not refused as a whole: exactly the permitted number of
    // characters remains.
    EXPECT_EQ(note->toPlainText().size(), record_dialog::kMaxNoteChars);
    ClickOk(sheet);
    EXPECT_EQ(sheet.Result(), record_sheet::kAccepted);
    // Ok reads the note back into the record, so the limit also holds for what would be stored.
    EXPECT_EQ(record.m_strNote.size(), record_dialog::kMaxNoteChars);
    // The clipboard is shared by the whole process, so the text is not left for later tests.
    QGuiApplication::clipboard()->clear();
}

// Each case starts from a span of 7h 0m and types 2 and 30 before pressing a button. Ok stores the
// typed span, clear discards it and unsets the span, and cancel leaves 7h 0m.
TEST_F(RecordSheets, TheDurationEntryShowsTheHandheldsLayoutWithItsOwnClearButton)
{
    enum class Press { Ok, Clear, Cancel };
    const struct {
        const char* name;
        Press press;
        int result;
        int hours; // -1: unset
        int minutes;
    } cases[] = {
        {"ok takes the typed span", Press::Ok, DurationEntryDlg::Ok, 2, 30},
        {"clear (1008) gives an unset span", Press::Clear, DurationEntryDlg::Ok, -1, -1},
        {"cancel leaves the scratch record alone", Press::Cancel, DurationEntryDlg::Cancel, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTRecord scratch;
        scratch.SetDurationSpan(7, 0);
        DurationEntryDlg entry(nullptr, scratch);
        int templateId = 0;
        // Set up before DoModal(), which blocks until the dialog closes. The action runs on the
        // dialog once it is open and has to close it.
        const testsupport::NextModalDialog act([&](QDialog* dialog) {
            auto* shown = dynamic_cast<TemplateDialog*>(dialog);
            ASSERT_NE(shown, nullptr);
            // Kept for a check after the dialog has closed, to show which template it was built
            // from.
            templateId = shown->TemplateId();
            FindCtl<QLineEdit>(dialog, DurationEntryDlg::kHoursEditId)->setText(u"2"_s);
            FindCtl<QLineEdit>(dialog, DurationEntryDlg::kMinutesEditId)->setText(u"30"_s);
            switch (c.press) {
            case Press::Ok:
                ClickOk(*dialog);
                break;
            case Press::Clear:
                // Clear closes the dialog by itself and reports Ok, because an unset duration is a
                // valid answer that the caller has to take over.
                FindCtl<QPushButton>(dialog, DurationEntryDlg::kHandheldClearButtonId)->click();
                break;
            case Press::Cancel:
                FindCtl<QPushButton>(dialog, DurationEntryDlg::Cancel)->click();
                break;
            }
        });
        EXPECT_EQ(entry.DoModal(), c.result);
        EXPECT_EQ(templateId, DurationEntryDlg::kDialogId);
        const CTSpan& span = scratch.Spans().Duration();
        // An unset span has no hours to compare, so it is mapped to the -1 of the table.
        EXPECT_EQ(span.IsSet() ? span.Hours() : -1, c.hours);
        EXPECT_EQ(span.IsSet() ? span.Minutes() : -1, c.minutes);
    }
}

// Opens the distance details from the expense sheet, checks their layout, and enters two readings.
// The figures go back to the sheet: 112.5 - 100 = 12.50 miles, at 0.40 that is 5.00.
TEST_F(RecordSheets, TheDistanceDetailsShowTheHandheldsLayoutAndGiveTheAmount)
{
    using namespace expense_dialog;
    CERecord record;
    record.m_strDescription = u"Site visit"_s;
    ExpenseRecordSheet sheet(nullptr, record, kEdit);
    ASSERT_TRUE(sheet.SetActivePage(0));
    // Ticking the distance box is what enables the Details button.
    qobject_cast<QCheckBox*>(sheet.Control(kDistanceBox))->click();
    ASSERT_TRUE(sheet.Control(kDistanceDetails)->isEnabled());
    // Entered on the sheet, before the details open, and used for the amount when they close.
    qobject_cast<QComboBox*>(sheet.Control(kDistanceRate))->setEditText(u"0.40"_s);
    QString description;
    int templateId = 0;
    {
        const testsupport::NextModalDialog act([&](QDialog* dialog) {
            auto* shown = dynamic_cast<TemplateDialog*>(dialog);
            ASSERT_NE(shown, nullptr);
            templateId = shown->TemplateId();
            description = FindCtl<QLabel>(dialog, DistanceDlg::kDescriptionId)->text();
            // Each label stands over its field: the nearest control below the label and under
            // its left edge; the description's text stands beside its label.
            const QList<QWidget*> controls =
                shown->Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            // Finds the control a user would take the label to belong to, from positions alone;
            // null when there is no such label or nothing stands below it.
            const auto labelled = [&controls](const QString& text) -> QWidget* {
                const auto label = std::find_if(controls.begin(), controls.end(), [&](QWidget* w) {
                    auto* l = qobject_cast<QLabel*>(w);
                    return l && l->text() == text;
                });
                if (label == controls.end())
                    return nullptr;
                const QRect over = (*label)->geometry();
                QWidget* below = nullptr;
                for (QWidget* control : controls) {
                    const QRect r = control->geometry();
                    // A candidate starts below the label and spans the label's left edge; among
                    // those, the one with the smallest top wins.
                    if (r.top() > over.bottom() && r.left() <= over.left() &&
                        r.right() >= over.left() && (!below || r.top() < below->geometry().top()))
                        below = control;
                }
                return below;
            };
            const struct {
                const char* label;
                int field;
            } fields[] = {{"Start", DistanceDlg::kStartReadingId},
                          {"End", DistanceDlg::kEndReadingId},
                          {"Rate", DistanceDlg::kRateId},
                          {"Miles", DistanceDlg::kDistanceId}};
            for (const auto& f : fields) {
                // Compares the widget found by position with the one the dialog's code uses under
                // that id, so a caption over the wrong field fails.
                EXPECT_EQ(labelled(QString::fromLatin1(f.label)), FindCtl(dialog, f.field))
                    << f.label;
            }
            const QWidget* text = FindCtl(dialog, DistanceDlg::kDescriptionId);
            for (QWidget* control : controls) {
                auto* label = qobject_cast<QLabel*>(control);
                if (label && label->text() == u"Description"_s) {
                    EXPECT_EQ(label->geometry().top(), text->geometry().top());
                    EXPECT_GT(text->geometry().left(), label->geometry().right());
                }
            }
            FindCtl<QLineEdit>(dialog, DistanceDlg::kStartReadingId)->setText(u"100"_s);
            FindCtl<QLineEdit>(dialog, DistanceDlg::kEndReadingId)->setText(u"112.5"_s);
            ClickOk(*dialog);
        });
        // The click opens the details modally and returns when they have closed, so the values
        // checked after this block are final.
        qobject_cast<QPushButton*>(sheet.Control(kDistanceDetails))->click();
    }
    EXPECT_EQ(templateId, DistanceDlg::kDialogId);
    EXPECT_EQ(description, u"Site visit"_s);
    // Shown with two decimals, while the reading below stays the text that was typed.
    EXPECT_EQ(sheet.ControlText(kDistance), u"12.50"_s);
    EXPECT_EQ(sheet.ControlText(kAmount), u"5.00"_s);
    EXPECT_EQ(record.m_strEndMileage, u"112.5"_s);
    // The Advanced page was never made: the record keeps its description.
    EXPECT_EQ(record.m_strDescription, u"Site visit"_s);
}

// ---- in the program ----------------------------------------------------------------------------

class RecordSheetsInTheProgram : public RecordSheets {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone; the macro stops
        // this one too, before a window is opened without resources.
        ASSERT_NO_FATAL_FAILURE(RecordSheets::SetUp());
        m_app = handheldtest::OpenWindowOnDevice(m_device);
        ASSERT_NE(m_app, nullptr);
        Frame().show();
        Frame().RefreshAll();
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_QUICKNAV_ALL));
    }
    // The window closes here, while the resource module and the variant held by the base fixture
    // are still in place.
    void TearDown() override { m_app.reset(); }

    CMainFrame& Frame() const { return *m_app->Frame(); }
    int ListRows() const { return Frame().RecordList()->Model().rowCount(); }
    /// Types `text` into the combo box of the active page that holds dialog control `id`.
    static void Type(RecordSheet& sheet, int id, const QString& text)
    {
        // Finds the control through the sheet, so the page that holds it has to be made first; the
        // tests switch to its tab before typing.
        auto* combo = qobject_cast<QComboBox*>(sheet.Control(id));
        ASSERT_NE(combo, nullptr) << id;
        combo->lineEdit()->setText(text);
        // QLineEdit sends textEdited for a user's typing but not for setText(), so it is sent by
        // hand for code that reacts to typing.
        emit combo->lineEdit()->textEdited(text);
    }
    /// The list's rows as their texts, one line each.
    QString ListText() const
    {
        const auto& model = Frame().RecordList()->Model();
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model.columnCount(); ++column)
                cells << model.index(row, column).data().toString();
            // The bar between cells lets a test match a whole inner cell, as in "|0.655|", and not
            // just a part of a longer text.
            rows << cells.join(u'|');
        }
        return rows.join(u'\n');
    }

    // Declared before the window, so it outlives it. The odometer test opens a second window on
    // this same device to read back what the first one stored.
    Device m_device = handheldtest::MakeInstalledDevice(QStringLiteral("sheets"));
    std::unique_ptr<HandheldApp> m_app;
};

TEST_F(RecordSheetsInTheProgram, ATimeAndAnExpenseRecordEnteredThroughTheSheetsAreStored)
{
    using namespace time_dialog;
    // Counted before the entry, so the test doesn't depend on how many records the new device
    // starts with.
    const int timeRows = ListRows();
    {
        const testsupport::NextModalDialog enter([](QDialog* dialog) {
            auto* sheet = dynamic_cast<TimeRecordSheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            // Switching the tab makes the Advanced page; its client and project controls can't be
            // found before that.
            sheet->Tabs()->setCurrentIndex(1);
            Type(*sheet, kClient, u"Gamma"_s);
            Type(*sheet, kProject, u"Survey"_s);
            sheet->Tabs()->setCurrentIndex(2);
            qobject_cast<QPlainTextEdit*>(sheet->Control(kNote))->setPlainText(u"site visit"_s);
            ClickOk(*sheet);
        });
        // Returns after the sheet has been filled in and closed by the action above, so the list
        // can be checked right away.
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_NEW_RECORD));
    }
    EXPECT_EQ(ListRows(), timeRows + 1);
    EXPECT_TRUE(ListText().contains(u"Gamma"_s)) << ListText().toStdString();
    EXPECT_TRUE(ListText().contains(u"Survey"_s));

    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE));
    ASSERT_EQ(g_nRecordKind, kRecordKindExpense);
    // Counted again because the list now shows expense records in place of time records.
    const int expenseRows = ListRows();
    {
        const testsupport::NextModalDialog enter([](QDialog* dialog) {
            auto* sheet = dynamic_cast<ExpenseRecordSheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            // The amount is on the first page, which is already made when the sheet opens, so no
            // tab has to be switched.
            Type(*sheet, expense_dialog::kAmount, u"12.50"_s);
            sheet->Tabs()->setCurrentIndex(1);
            Type(*sheet, expense_dialog::kClient, u"Delta"_s);
            Type(*sheet, expense_dialog::kDescription, u"Parking"_s);
            ClickOk(*sheet);
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_NEW_RECORD));
    }
    EXPECT_EQ(ListRows(), expenseRows + 1);
    EXPECT_TRUE(ListText().contains(u"Delta"_s)) << ListText().toStdString();
    EXPECT_TRUE(ListText().contains(u"Parking"_s));
    EXPECT_TRUE(ListText().contains(u"12.50"_s));
}

// Enters four expenses through the sheet and its distance details, checks the stored readings and
// the last end reading kept in the configuration, then starts the program again and looks for the
// same readings in a report.
TEST_F(RecordSheetsInTheProgram, OdometerReadingsGoThroughTheDetailsTheRecordAndTheRecordList)
{
    using namespace expense_dialog;
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE));
    CHLMAppCfg* config = GetAppCfg();
    ASSERT_NE(config, nullptr);
    // With this set, the details open with the last end reading as the new start reading.
    config->m_bPrefillStartOdometer = true;
    const struct {
        // Also the key by which the stored record is found again, so the descriptions have to
        // differ.
        const char* description;
        // -1 means that no reading is kept, and the start field then opens empty.
        int lastEnd;          // the last end reading kept before
        const char* opensAt;  // the start reading as the details open
        const char* start;    // typed into the start reading (null: left as it opens)
        const char* end;      // typed into the end reading
        // A typed distance takes the place of the readings: with 777 to 790 and 42 typed, 42 is
        // stored and both readings are dropped.
        const char* distance; // then typed over the distance (null: none)
        const char* keptStart;
        const char* keptEnd;
        // End less start, with two decimals: 12700.5 - 12642 gives 58.50. With the end below the
        // start, as in 30900 after 31000, the distance stays empty though both readings are kept.
        // A typed distance is stored as typed.
        const char* keptDistance;
        // A whole number, so 12700.5 is kept as 12700. An end below its start still becomes the
        // last reading, while the case with a typed distance leaves the old value.
        int lastEndAfter;
    } cases[] = {
        {"typed readings", -1, "", "12500", "12642", nullptr, "12500", "12642", "142.00", 12642},
        {"from the last end", 12642, "12642", nullptr, "12700.5", nullptr, "12642", "12700.5",
         "58.50", 12700},
        {"end below start", -1, "", "31000", "30900", nullptr, "31000", "30900", "", 30900},
        {"distance typed", 777, "777", nullptr, "790", "42", "", "", "42", 777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Set anew for each case, because the case before may have changed it when its record was
        // stored.
        config->m_nLastOdometer = c.lastEnd;
        QString opensAt;
        bool startHasFocus = false;
        {
            const testsupport::NextModalDialog enter([&](QDialog* dialog) {
                auto* sheet = dynamic_cast<ExpenseRecordSheet*>(dialog);
                ASSERT_NE(sheet, nullptr);
                qobject_cast<QCheckBox*>(sheet->Control(kDistanceBox))->click();
                Type(*sheet, kDistanceRate, u"0.50"_s);
                {
                    // A second modal dialog inside the first. Its action is set up within the
                    // sheet's own action, just before the click that opens the details.
                    const testsupport::NextModalDialog details([&](QDialog* form) {
                        auto* start = FindCtl<QLineEdit>(form, DistanceDlg::kStartReadingId);
                        auto* end = FindCtl<QLineEdit>(form, DistanceDlg::kEndReadingId);
                        auto* distance = FindCtl<QComboBox>(form, DistanceDlg::kDistanceId);
                        ASSERT_TRUE(start && end && distance);
                        opensAt = start->text();
                        // The focus is read before anything is typed, since it shows where a
                        // user's first key would go.
                        startHasFocus = form->focusWidget() == start;
                        if (c.start)
                            QTest::keyClicks(start, QString::fromLatin1(c.start));
                        // Real key presses, so the form reacts as it does to a user, including
                        // working out the distance from the readings.
                        QTest::keyClicks(end, QString::fromLatin1(c.end));
                        if (c.distance) {
                            // The distance already shows the figure worked out from the readings;
                            // selecting it makes the typed 42 replace it.
                            distance->lineEdit()->selectAll();
                            QTest::keyClicks(distance->lineEdit(), QString::fromLatin1(c.distance));
                        }
                        ClickOk(*form);
                    });
                    qobject_cast<QPushButton*>(sheet->Control(kDistanceDetails))->click();
                }
                sheet->Tabs()->setCurrentIndex(1);
                Type(*sheet, kDescription, QString::fromLatin1(c.description));
                ClickOk(*sheet);
            });
            ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_NEW_RECORD));
        }
        EXPECT_EQ(opensAt, QString::fromLatin1(c.opensAt));
        EXPECT_TRUE(startHasFocus);
        const CERecord* stored = nullptr;
        for (const CVORec* record : m_app->Document()->GetVisibleRecords()) {
            // The document hands out records by their base class, so the cast picks out the
            // expenses.
            const auto* expense = dynamic_cast<const CERecord*>(record);
            if (expense && expense->m_strDescription == QString::fromLatin1(c.description))
                stored = expense;
        }
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->m_bMileage);
        EXPECT_EQ(stored->m_strStartMileage, QString::fromLatin1(c.keptStart));
        EXPECT_EQ(stored->m_strEndMileage, QString::fromLatin1(c.keptEnd));
        EXPECT_EQ(stored->m_strMiles, QString::fromLatin1(c.keptDistance));
        EXPECT_EQ(config->m_nLastOdometer, c.lastEndAfter);
    }

    // The program started again reads the readings from the device's database, and its record
    // list shows each record's readings after its distance and rate.
    Frame().close();
    m_app = handheldtest::OpenWindowOnDevice(m_device);
    ASSERT_NE(m_app, nullptr);
    Frame().show();
    // The new window has to be put into expense mode and told to show everything again before a
    // report can list these records.
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE));
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_QUICKNAV_ALL));
    // The report commands work on the record list.
    Frame().Splitter()->SetActivePane(1);
    {
        const testsupport::NextModalDialog finish([](QDialog* dialog) {
            auto* sheet = dynamic_cast<PropertySheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            // The report's settings are accepted as they open; this is a PropertySheet and not one
            // of the handheld's record sheets, so it has its own way to press ok.
            sheet->PressOk();
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_LIST_NEW));
    }
    // The report is HTML. Turned into plain text with runs of white space made into single spaces,
    // its cells can be matched as one line of words.
    const QString report =
        QTextDocumentFragment::fromHtml(m_app->Document()->GetReportBuffer().Html())
            .toPlainText()
            .simplified();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        QStringList shown = {QString::fromLatin1(c.description),  u"Miles"_s,
                             QString::fromLatin1(c.keptDistance), u"Rate 0.50 Start"_s,
                             QString::fromLatin1(c.keptStart),    u"End"_s,
                             QString::fromLatin1(c.keptEnd),      u"Payment"_s};
        // Empty values leave no word in the report's text. For the typed distance, the line sought
        // is "distance typed Miles 42 Rate 0.50 Start End Payment".
        shown.removeAll(QString());
        const QString readings = shown.join(u' ');
        EXPECT_TRUE(report.contains(readings)) << report.toStdString();
    }
}

// Guards the third decimal of a rate on its way through the details, the sheet, the record and the
// list, and then through a second visit that changes nothing.
TEST_F(RecordSheetsInTheProgram, ARateOfThreeDecimalsGivesItsAmountAndTheDetailsAndOkChangeNothing)
{
    using namespace expense_dialog;
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MODE_EXPENSE));
    QString shownRate;
    QString shownAmount;
    {
        const testsupport::NextModalDialog enter([&](QDialog* dialog) {
            auto* sheet = dynamic_cast<ExpenseRecordSheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            qobject_cast<QCheckBox*>(sheet->Control(kDistanceBox))->click();
            {
                const testsupport::NextModalDialog details([](QDialog* form) {
                    FindCtl<QLineEdit>(form, DistanceDlg::kStartReadingId)->setText(u"12500"_s);
                    FindCtl<QLineEdit>(form, DistanceDlg::kEndReadingId)->setText(u"12642"_s);
                    QLineEdit* rate = FindCtl<QComboBox>(form, DistanceDlg::kRateId)->lineEdit();
                    rate->selectAll();
                    // 142 miles at 0.655 make 93.01. A rate rounded to 0.66 would give 93.72, so
                    // the amount shows whether the third decimal was used.
                    QTest::keyClicks(rate, u"0.655"_s);
                    ClickOk(*form);
                });
                qobject_cast<QPushButton*>(sheet->Control(kDistanceDetails))->click();
            }
            // Read after the details have closed and before the sheet does, to catch what the user
            // sees in between.
            shownRate = sheet->ControlText(kDistanceRate);
            shownAmount = sheet->ControlText(kAmount);
            sheet->Tabs()->setCurrentIndex(1);
            Type(*sheet, kDescription, u"Mileage"_s);
            ClickOk(*sheet);
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_NEW_RECORD));
    }
    EXPECT_EQ(shownRate, u"0.655"_s);
    EXPECT_EQ(shownAmount, u"93.01"_s);
    const CERecord* stored = nullptr;
    for (const CVORec* record : m_app->Document()->GetVisibleRecords()) {
        const auto* expense = dynamic_cast<const CERecord*>(record);
        if (expense && expense->m_strDescription == u"Mileage"_s)
            stored = expense;
    }
    ASSERT_NE(stored, nullptr);
    // Compared with the float nearest to 0.655, exactly, so a rate that was rounded or altered on
    // the way fails.
    EXPECT_EQ(stored->m_fMileageRate, 0.655f);
    EXPECT_EQ(stored->m_fAmount, 93.01f);
    EXPECT_TRUE(ListText().contains(u"|0.655|"_s)) << ListText().toStdString();

    // Opened again: Details, OK without touching anything, then OK.
    const CERecord before = *stored;
    // The record is found again by this id after the edit, and compared with the copy taken above,
    // so the check doesn't lean on the old pointer.
    const QString id = stored->GetId();
    QString detailsRate;
    {
        const testsupport::NextModalDialog edit([&detailsRate](QDialog* dialog) {
            auto* sheet = dynamic_cast<ExpenseRecordSheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            {
                const testsupport::NextModalDialog details([&detailsRate](QDialog* form) {
                    // Read before ok is pressed: the rate must already open with its three
                    // decimals, or pressing ok would store a shortened one.
                    detailsRate = FindCtl<QComboBox>(form, DistanceDlg::kRateId)->currentText();
                    ClickOk(*form);
                });
                qobject_cast<QPushButton*>(sheet->Control(kDistanceDetails))->click();
            }
            ClickOk(*sheet);
        });
        // Opens the stored record in the sheet and returns once the action above has closed it.
        Frame().EditRecord(id);
    }
    EXPECT_EQ(detailsRate, u"0.655"_s);
    const auto* after = dynamic_cast<const CERecord*>(m_app->Document()->FindRecord(id));
    ASSERT_NE(after, nullptr);
    // Compares the whole record, so a field rewritten by merely passing through the sheet and the
    // details shows up.
    recordtest::ExpectSameExpenseRecord(*after, before);
}

// The counterpart of the entry test: the same command and typing, but the sheet is closed with the
// page's cancel button.
TEST_F(RecordSheetsInTheProgram, CancelOnAPageStoresNothing)
{
    const int rows = ListRows();
    {
        const testsupport::NextModalDialog cancel([](QDialog* dialog) {
            auto* sheet = dynamic_cast<TimeRecordSheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            sheet->Tabs()->setCurrentIndex(1);
            // Typed on the page that is then cancelled, which is read back before the sheet
            // closes. The text does reach the sheet's working record, and the test shows that it
            // goes no further.
            Type(*sheet, time_dialog::kClient, u"Omega"_s);
            ClickCancel(*sheet);
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_NEW_RECORD));
    }
    // The count catches a record stored without its client, the text below one whose client was
    // stored.
    EXPECT_EQ(ListRows(), rows);
    EXPECT_FALSE(ListText().contains(u"Omega"_s));
}

} // namespace
