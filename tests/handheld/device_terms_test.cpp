// The handheld's terms and the small dialogs of its record entry: the terminology dialog and
// the term editor as full-screen forms, the device terms on the searches and the record pages,
// the time picker of each clock, the record templates dialog, and the distance unit the user
// chose.

#include "core/config/app_config.h"
#include "core/document/record_filters.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_dialog.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/clock.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "core/widgets/time_picker.h"
#include "entry/expense/distance_dialog.h"
#include "entry/expense/expense_record_sheet.h"
#include "entry/search/expense_search_dialog.h"
#include "entry/search/time_search_dialog.h"
#include "entry/templates/record_templates_dialog.h"
#include "entry/time/time_picker_dialog.h"
#include "entry/time/time_picker_rules.h"
#include "entry/time/time_record_sheet.h"
#include "handheld/handheld_app.h"
#include "platform/control_id.h"
#include "platform/resource_library.h"
#include "resources/command_ids.h"
#include "resources/ids_handheld.h"
#include "resources/resource_module.h"
#include "shell/frame/main_frame.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace device_terms_test {

using Resources = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;

/// The handheld program's resource library and build variant.
class HandheldDialogs : public testing::Test {
protected:
    // Loads the handheld's resources and installs them for the dialogs. If loading fails, the
    // module is not installed and the test body does not run.
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_resources = std::make_unique<Resources>(m_library.Module());
    }

    /// The title strip's ok; a dialog without one fails the test and is closed.
    static void ClickOk(QDialog* dialog)
    {
        if (auto* ok = dialog->findChild<QToolButton*>(u"ok"_s)) {
            ok->click();
            return;
        }
        ADD_FAILURE() << "no title strip ok";
        // Without this the modal loop would go on waiting, and the test would hang instead of
        // failing.
        testsupport::Reject(dialog);
    }
    /// Clicks button `id`; a dialog without it fails the test and is closed.
    static void Click(QDialog* dialog, int id)
    {
        if (auto* button = FindCtl<QAbstractButton>(dialog, id)) {
            button->click();
            return;
        }
        ADD_FAILURE() << "no button " << id;
        testsupport::Reject(dialog);
    }
    // Gives the template id of either kind of form, or 0 for a dialog that is neither, so that a
    // comparison with the expected id fails.
    static int TemplateOf(QDialog* dialog)
    {
        if (auto* form = dynamic_cast<TemplateDialog*>(dialog))
            return form->TemplateId();
        // A device form built into a plain dialog carries its template's id and a title strip.
        if (dialog->findChild<QWidget*>(u"titleStrip"_s))
            return dialog->property(kCtlIdProperty).toInt();
        return 0;
    }
    /// What a label or a button shows.
    static QString TextOf(const QWidget* control)
    {
        if (const auto* label = qobject_cast<const QLabel*>(control))
            return label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            return button->text();
        // A null control ends up here too, since qobject_cast passes null through; a missing
        // control thus shows as a text mismatch and not as a crash.
        return u"(no such control)"_s;
    }

    // The order of these members matters: the variant is set before anything else is built, and
    // the installed module is released before the library it came from.
    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> m_variant{BuildVariant::Handheld};
    ResourceLibrary m_library;
    std::unique_ptr<Resources> m_resources;
    RecordingMessageService m_messages;
};

/// With a configuration and an application object whose terms the test sets.
class HandheldDialogsWithTerms : public HandheldDialogs {
protected:
    // Declared before the application object, so the configuration is built first and destroyed
    // last.
    ScratchConfig m_config;
    testsupport::TestAppObject m_app;
};

// ---- the device terms where the handheld shows them ---------------------------------------------

TEST_F(HandheldDialogsWithTerms, TheSearchesAndRecordPagesShowTheDeviceTermOrTheirOwnText)
{
    using Open = std::function<QString(int controlId)>;
    // Each call builds a new dialog, so the text it returns reflects the terms as they are at that
    // moment.
    const Open timeSearch = [](int id) {
        TimeRecordFilter filter;
        TimeSearchDialog dialog(nullptr, filter);
        return TextOf(FindCtl(&dialog, id));
    };
    const Open expenseSearch = [](int id) {
        ExpenseRecordFilter filter;
        ExpenseSearchDialog dialog(nullptr, filter);
        return TextOf(FindCtl(&dialog, id));
    };
    const auto timePage = [](int page) {
        // The page number is captured by value because the returned function runs after timePage
        // has returned.
        return Open([page](int id) {
            CTRecord record;
            CTRecord picker;
            CTRecord duration;
            TimeRecordSheet sheet(nullptr, record, picker, duration, time_dialog::kEdit, false);
            // The control is looked up on its page, not on the sheet. A page that cannot be
            // activated gives an empty string, which matches no expected text.
            return sheet.SetActivePage(page) ? TextOf(FindCtl(sheet.Page(page), id)) : QString();
        });
    };
    const auto expensePage = [](int page) {
        return Open([page](int id) {
            CERecord record;
            ExpenseRecordSheet sheet(nullptr, record, expense_dialog::kEdit);
            return sheet.SetActivePage(page) ? TextOf(FindCtl(sheet.Page(page), id)) : QString();
        });
    };
    // In these rows the device id is the desktop id plus 10 for time terms (109 and 99) and plus
    // 12 for expense terms (132 and 120). Control ids repeat between forms with different texts:
    // 2072 is "Amount" on the expense search and "Amt" on the time page.
    const struct {
        const char* where;
        Open open;
        int controlId;
        int deviceId;
        int desktopId;
        const char* ownText; // the template's, shown while the device term is unassigned
    } cases[] = {
        {"time search client", timeSearch, 2067, 109, 99, "Client"},
        {"time search subproject", timeSearch, 2069, 111, 101, "Sub"},
        {"time search currency", timeSearch, 2071, 114, 104, "Currency"},
        {"time search billable", timeSearch, 1073, 117, 107, "Billable"},
        {"time search billed", timeSearch, 1024, 118, 108, "Billed"},
        {"expense search project", expenseSearch, 2068, 132, 120, "Project"},
        {"expense search description", expenseSearch, 2016, 133, 121, "Desc"},
        {"expense search amount", expenseSearch, 2072, 136, 124, "Amount"},
        {"expense search receipt box", expenseSearch, 1038, 140, 128, "Receipt"},
        {"expense search reimbursable box", expenseSearch, 1022, 141, 129, "Reimbursable"},
        {"time page task", timePage(1), 2070, 112, 102, "Task"},
        {"time page rate", timePage(1), 1018, 113, 103, "Rate"},
        {"time page amount", timePage(1), 2072, 115, 105, "Amt"},
        {"expense basic page currency", expensePage(0), 2071, 135, 123, "Ccy"},
        {"expense page payment", expensePage(1), 2073, 134, 122, "Payment"},
        {"expense page receipt", expensePage(1), 1026, 140, 128, "Receipt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Starts each case without the terms of the one before. The receipt box case assigns term
        // 140, and the last case needs it unassigned again to see "Receipt" first.
        m_app.Terms().LoadFromCache(nullptr);
        // The desktop's term of the same field is never the handheld's.
        m_app.Terms().SetAssigned(c.desktopId, u"Desktop term"_s);
        // Only the desktop term is assigned here, so the form must still show its template's text.
        EXPECT_EQ(c.open(c.controlId), QString::fromUtf8(c.ownText));
        m_app.Terms().SetAssigned(c.deviceId, u"Term %1"_s.arg(c.deviceId));
        EXPECT_EQ(c.open(c.controlId), u"Term %1"_s.arg(c.deviceId));
    }
}

// ---- the time picker ----------------------------------------------------------------------------

TEST_F(HandheldDialogsWithTerms, TheTimePickerIsTheFullScreenFormOfItsClock)
{
    using namespace time_picker_ids;
    enum class End { Ok, Cancel, Clear };
    // Presses are offsets from the first button of a group. Hour buttons of the 12-hour form start
    // at 12, so 3 further is 03; afternoon hours of the 24-hour form start at 12, so 5 further is
    // 17. Minutes go in steps of five: 3 further is 15 and 6 further is 30.
    const struct {
        const char* name;
        bool clock24;
        QList<int> presses;
        End end;
        int templateId;
        const char* firstHour; // the text of button 1025
        const char* caption;   // after the presses
        int result;
        const char* start; // the scratch start afterwards
    } cases[] = {
        {"12-hour: PM, 03, 15, ok",
         false,
         {kPm, kFirstHour + 3, kFirstMinute + 3},
         End::Ok,
         109,
         "12",
         "Start Time: 03:15 PM",
         TimePickerRules::kOk,
         "3:15 PM"},
        {"24-hour: 17, 30, ok",
         true,
         {kFirstAfternoonHour + 5, kFirstMinute + 6},
         End::Ok,
         131,
         "00",
         "Start Time: 17:30",
         TimePickerRules::kOk,
         "5:30 PM"},
        {"24-hour: 00 is 12 AM",
         true,
         {kFirstHour, kFirstMinute + 6},
         End::Ok,
         131,
         "00",
         "Start Time: 00:30",
         TimePickerRules::kOk,
         "12:30 AM"},
        {"12-hour: the corner's cancel",
         false,
         {},
         End::Cancel,
         109,
         "12",
         "Start Time: 09:05 AM",
         TimePickerRules::kCancel,
         "9:05 AM"},
        {"24-hour: clear unsets it",
         true,
         {},
         End::Clear,
         131,
         "00",
         "Start Time: 09:05",
         TimePickerRules::kOk,
         "unset"},
    };
    // The clock says 14:08 while the record starts at 9:05, so a caption of 09:05 without any
    // press must come from the record.
    SettableClock clock(QDateTime(QDate(2026, 3, 14), QTime(14, 8)));
    // Declared after the clock, so the slot lets go of it before it is destroyed.
    const testsupport::ScopedSlot<&SetClock> pinned(&clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This memory outlives a dialog; clearing it keeps the buttons of one case from affecting
        // the next.
        GetTimePickerButtonMemory() = {};
        m_config->m_b24Hour = c.clock24;
        CTRecord scratch;
        scratch.SetStartTime(9, 5, false);
        int templateId = 0;
        QString firstHour;
        QString caption;
        bool timePicker = false;
        // Has to exist before StartRecordProc is called, because the handler runs inside that
        // modal call. It mostly collects values, which are compared after the dialog has closed.
        const testsupport::NextModalDialog act([&](QDialog* dialog) {
            templateId = TemplateOf(dialog);
            timePicker = FindCtl<TimePicker>(dialog, kPicker) != nullptr;
            firstHour = TextOf(FindCtl(dialog, kFirstHour));
            for (const int id : c.presses)
                Click(dialog, id);
            // Read before the closing click, so the cancel and clear cases show the untouched
            // start time.
            caption = dialog->windowTitle();
            switch (c.end) {
            case End::Ok:
                ClickOk(dialog);
                break;
            case End::Cancel:
                // The same constant serves as the id of the cancel button and as the result
                // expected from the call.
                Click(dialog, TimePickerRules::kCancel);
                break;
            case End::Clear:
                // Clear closes the dialog by itself and counts as an accepted change: the result
                // is kOk, and the record no longer has a start time.
                Click(dialog, kClear);
                break;
            }
        });
        EXPECT_EQ(TimePickerDlg::StartRecordProc(nullptr, scratch), c.result);
        EXPECT_EQ(templateId, c.templateId);
        EXPECT_TRUE(timePicker) << "the template's picker control is the time picker";
        EXPECT_EQ(firstHour, QString::fromUtf8(c.firstHour));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        int hour = 0;
        int minute = 0;
        bool pm = false;
        // The record keeps a 12-hour time with a PM flag whatever the form shows: 17:30 reads back
        // as 5:30 PM and 00:30 as 12:30 AM. The hour is not padded here, unlike in the caption, so
        // 9 and 5 give "9:05 AM". A false result means that no time is set.
        const QString start =
            scratch.GetStartTime(hour, minute, pm)
                ? u"%1:%2 %3"_s.arg(hour).arg(minute, 2, 10, QLatin1Char('0')).arg(pm ? "PM" : "AM")
                : u"unset"_s;
        EXPECT_EQ(start, QString::fromUtf8(c.start));
    }
}

// ---- the distance unit --------------------------------------------------------------------------

TEST_F(HandheldDialogsWithTerms, TheDistanceUnitIsTheOneTheUserChose)
{
    for (const bool metric : {false, true}) {
        SCOPED_TRACE(metric ? "metric" : "miles");
        // Set before the sheet and the dialog are built, so that both are created under the unit
        // being tested.
        m_config->m_bMetric = metric;
        const QString unit = metric ? u"Km"_s : u"Miles"_s;

        CERecord record;
        ExpenseRecordSheet sheet(nullptr, record, expense_dialog::kNew);
        ASSERT_TRUE(sheet.SetActivePage(0));
        EXPECT_EQ(TextOf(FindCtl(sheet.Page(0), 1019)), unit) << "the Basic page";

        // The distance details' unit label has no id: it is the label beside the distance.
        QStringList labels;
        DistanceDlg details(nullptr);
        const testsupport::NextModalDialog look([&](QDialog* dialog) {
            EXPECT_EQ(TemplateOf(dialog), DistanceDlg::kDialogId);
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                // Labels with an id are left out, which narrows the search to those that can be
                // the unit label.
                if (!label->property(kCtlIdProperty).isValid())
                    labels << label->text();
            }
            // The labels are already collected; rejecting the dialog is what makes DoModal return
            // Cancel below.
            testsupport::Reject(dialog);
        });
        EXPECT_EQ(details.DoModal(), DistanceDlg::Cancel);
        EXPECT_TRUE(labels.contains(unit)) << labels.join(u", "_s).toStdString();
        // The other unit must be absent, so a form that showed both would fail.
        EXPECT_EQ(labels.contains(metric ? u"Miles"_s : u"Km"_s), false);
    }
}

// ---- in the program -----------------------------------------------------------------------------

class DeviceTermsInTheProgram : public HandheldDialogs {
protected:
    // The resources have to be in place before the window opens. A fatal failure in the base SetUp
    // returns only from that function, so the macro is needed to stop here as well.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HandheldDialogs::SetUp());
        m_app = handheldtest::OpenWindowOnDevice(m_device);
        ASSERT_NE(m_app, nullptr);
        Frame().show();
    }
    // Ends the program while its device, the resources and the build variant are still there.
    void TearDown() override { m_app.reset(); }

    // Valid only after SetUp has succeeded, since the pointers are not checked.
    CMainFrame& Frame() const { return *m_app->Frame(); }

    // Declared before the program that is opened on it, so it also outlives that program.
    Device m_device = handheldtest::MakeInstalledDevice(u"terms"_s);
    std::unique_ptr<HandheldApp> m_app;
};

// Follows one edited term all the way: from the editor into the dialog's table, then into the
// stored list and the term map, and from there to a search opened afterwards.
TEST_F(DeviceTermsInTheProgram, TheTerminologyDialogStoresAnEditedDeviceTermThatTheSearchShows)
{
    QStringList shown;
    QStringList editShown;
    int editTemplate = 0;
    int setupTemplate = 0;
    // The run brings up one message box, which gets Yes; its caption is checked below.
    m_messages.Answer(IDYES);
    const testsupport::NextModalDialog setup([&](QDialog* dialog) {
        setupTemplate = TemplateOf(dialog);
        auto* time = FindCtl<QTableWidget>(dialog, TerminologySetupDlg::kTimeListId);
        auto* expense = FindCtl<QTableWidget>(dialog, TerminologySetupDlg::kExpenseListId);
        ASSERT_NE(time, nullptr);
        ASSERT_NE(expense, nullptr);
        shown << QString::number(time->rowCount()) << QString::number(expense->rowCount());
        // Timeslips naming, then the device term of the time client edited.
        Click(dialog, TerminologySetupDlg::kTimeslipsButtonId);
        // Column 2 holds the device terms: the "Cons" read here in row 1 appears again on the
        // search at the end.
        shown << time->item(1, 1)->text() << time->item(1, 2)->text();
        // Created while the setup dialog is running, and before the activation below, because the
        // editor opens inside that signal.
        const testsupport::NextModalDialog edit([&](QDialog* editor) {
            editTemplate = TemplateOf(editor);
            for (const int id :
                 {TermEditDlg::kNameId, TermEditDlg::kDesktopTermId, TermEditDlg::kDeviceTermId})
                editShown << FindCtl<QLineEdit>(editor, id)->text();
            FindCtl<QLineEdit>(editor, TermEditDlg::kDeviceTermId)->setText(u"Cust"_s);
            ClickOk(editor);
        });
        // Stands in for the user activating the client's device cell. It returns only after the
        // editor has closed, so the next line reads the edited text.
        emit time->itemActivated(time->item(0, 2));
        shown << time->item(0, 2)->text();
        ClickOk(dialog);
    });
    // Runs the dialog to its end, so the values collected by the handlers can be compared from
    // here on.
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_TERMINOLOGY));
    EXPECT_EQ(setupTemplate, TerminologySetupDlg::kDialogId);
    EXPECT_EQ(editTemplate, TermEditDlg::kDialogId);
    // Row counts of the time and expense tables, then both terms of row 1 after the naming button,
    // then the client's device term after the edit.
    EXPECT_EQ(shown, (QStringList{u"10"_s, u"12"_s, u"Consultant"_s, u"Cons"_s, u"Cust"_s}));
    EXPECT_EQ(editShown, (QStringList{u"client"_s, u"Client"_s, u"Client"_s}));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, u"Terminology Setup"_s);

    // Stored as the first item of the term's list, and in the map the program reads.
    const PulldownItemList* stored = m_app->GetPulldownCache()->GetList(109);
    ASSERT_NE(stored, nullptr);
    ASSERT_FALSE(stored->isEmpty());
    EXPECT_EQ(stored->first()->GetDisplayText(), u"Cust"_s);
    const TerminologyMap& terms = *m_app->GetTerminologyMap();
    EXPECT_EQ(terms.GetTermText(109), u"Cust"_s);
    EXPECT_EQ(terms.GetTermText(99), u"Client"_s) << "the desktop side was not edited";

    TimeRecordFilter filter;
    TimeSearchDialog search(&Frame(), filter);
    // Three sources side by side: the edited term, the one set by the naming button, and the
    // template's text where there is no device term.
    EXPECT_EQ(TextOf(FindCtl(&search, 2067)), u"Cust"_s);
    EXPECT_EQ(TextOf(FindCtl(&search, 2068)), u"Cons"_s);
    EXPECT_EQ(TextOf(FindCtl(&search, 2069)), u"Sub"_s) << "no device term: the template's text";
}

TEST_F(DeviceTermsInTheProgram, TheTemplatesDialogRunsOnTheHandheldsIds)
{
    using namespace record_templates;
    struct Seen {
        int id = 0;
        QStringList entries;
        bool alwaysShow = false;
    } seen;
    CTRecord* working = m_app->GetWorkingTimeRecord();
    ASSERT_NE(working, nullptr);
    // Something for the blank template to clear; with an empty record the check below would prove
    // nothing.
    working->m_strClient = u"left over"_s;
    // Starts switched off, so that the single click on the box must turn it on.
    GetAppCfg()->m_bAlwaysShowTemplates = false;

    // Select mode: the box follows the option both ways, a tap on "... blank" applies it.
    CTemplatesDlg select(&Frame(), kTimeKind, 1);
    {
        const testsupport::NextModalDialog act([&](QDialog* dialog) {
            seen.id = dialog->property(kCtlIdProperty).toInt();
            auto* list = FindCtl<QTreeWidget>(dialog, kHandheldList);
            ASSERT_NE(list, nullptr);
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                seen.entries << list->topLevelItem(row)->text(0);
            Click(dialog, kHandheldAlwaysShow);
            // Read while the dialog is still open: the option changes with the click and does not
            // wait for the dialog to end.
            seen.alwaysShow = GetAppCfg()->m_bAlwaysShowTemplates;
            list->setCurrentItem(list->topLevelItem(0));
            // Setting the current item is not a tap, so the signal is sent by hand. It also closes
            // the dialog with result 1, and no ok is needed.
            emit list->itemClicked(list->topLevelItem(0), 0);
        });
        EXPECT_EQ(select.DoModal(), 1);
    }
    EXPECT_EQ(seen.id, kDialogId);
    EXPECT_EQ(seen.entries, (QStringList{u"... blank"_s}));
    EXPECT_TRUE(seen.alwaysShow);
    EXPECT_TRUE(working->m_strClient.isEmpty());
    const QDate today = Today();
    // The blank template also dates the working record today.
    EXPECT_EQ(QDate(working->m_Date.Year(), working->m_Date.Month(), working->m_Date.Day()), today);

    // Manage mode: Delete on "... blank" is refused and keeps it; the title strip's ok ends
    // with 0.
    int entriesAfterDelete = 0;
    CTemplatesDlg manage(&Frame(), kTimeKind, 0);
    const testsupport::NextModalDialog act([&](QDialog* dialog) {
        auto* list = FindCtl<QTreeWidget>(dialog, kHandheldList);
        list->setCurrentItem(list->topLevelItem(0));
        Click(dialog, kHandheldDelete);
        // Counted before ok, while the list still exists. One entry means that "... blank" is
        // still there.
        entriesAfterDelete = list->topLevelItemCount();
        ClickOk(dialog);
    });
    EXPECT_EQ(manage.DoModal(), 0);
    EXPECT_EQ(entriesAfterDelete, 1);
    // The only message of the whole test is the one about deleting, so the select run raised none.
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, u"Delete..."_s);
}

} // namespace device_terms_test
