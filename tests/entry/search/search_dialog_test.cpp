/*
 * Drives the time and expense search dialogs through their controls, setting values and clicking
 * buttons without running the dialogs modally. The checks then read the controls, the caller's
 * filter, the stored searches and the recorded messages. Accepting a dialog fills the filter and
 * also stores the criteria as "... last", so a second dialog built in the same test shows what the
 * first one was given. Stored searches must exist before the dialog that is to list them, and an
 * answer or a prompt handler must be in place before the click that needs it.
 */
#include "entry/search/expense_search_dialog.h"
#include "entry/search/time_search_dialog.h"

#include "core/document/record_filters.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/text_input_dialog.h"
#include "platform/control_id.h"
#include "platform/registry_store.h"
#include "tests/core/test_locales.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace search_dialog_test {

using namespace search_dialog;
// This text is a value in its own right: a client or task left at it reaches the filter as this
// same string, not as an empty one.
const QString kAny = QStringLiteral("... any");

// Reads the entries in display order, so a comparison also checks sorting and the place of the
// "any" entry.
QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

class SearchDialogTest : public ::testing::Test {
protected:
    // List 16 supplies the client combo. The dialogs read it when they are built, so the entries
    // are added before a test body runs.
    SearchDialogTest()
    {
        m_app.AddItem(16, QStringLiteral("ACME"));
        m_app.AddItem(16, QStringLiteral("Globex"));
    }

    // Uses EXPECT, not ASSERT, because a fatal assertion can only return from a void function. The
    // id is printed to tell which control was not found.
    template <typename T = QWidget>
    static T* Ctl(QDialog& dialog, int id)
    {
        T* control = FindCtl<T>(&dialog, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static QString Text(QDialog& dialog, int id)
    {
        return Ctl<QComboBox>(dialog, id)->currentText();
    }
    // Changes the edit text alone and leaves the current index as it was, like typing without
    // picking. Qt ignores the call on a combo that is not editable.
    static void Type(QDialog& dialog, int id, const QString& text)
    {
        Ctl<QComboBox>(dialog, id)->setEditText(text);
    }
    /// The user picks entry `index` of a list.
    static void Choose(QDialog& dialog, int id, int index)
    {
        auto* combo = Ctl<QComboBox>(dialog, id);
        combo->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand for slots that listen to the user.
        emit combo->activated(index);
    }
    /// Saves the shown criteria under the name the user types.
    static void SaveAs(SearchDialog& dialog, const QString& name)
    {
        // The handler must exist before the click below, because the name prompt is modal and the
        // click does not return until the prompt is closed.
        const testsupport::NextModalDialog prompt([name](QDialog* input) {
            FindCtl<QLineEdit>(input, TextInputDlg::kEditId)->setText(name);
            input->accept();
        });
        Ctl<QAbstractButton>(dialog, kSave)->click();
    }

    // Members are built in this order and destroyed in reverse, so the locale, clock, message
    // recorder and configuration are in place before the application object and outlive it.
    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    // A fixed clock makes the default dates predictable: on 14 March 2026 a reset dialog runs from
    // 1 March to 14 March.
    testlocale::ScopedClock m_clock{QDateTime(QDate(2026, 3, 14), QTime(14, 7, 10))};
    RecordingMessageService m_messages;
    ScratchConfig m_config;
    testsupport::TestAppObject m_app;
    TimeRecordFilter m_timeFilter;
    ExpenseRecordFilter m_expenseFilter;
};

TEST_F(SearchDialogTest, WithoutALastSearchBothDialogsOpenReset)
{
    TimeSearchDialog time(nullptr, m_timeFilter);
    ExpenseSearchDialog expense(nullptr, m_expenseFilter);
    // Both dialogs share these controls through their base class, so one loop checks them for
    // each.
    for (SearchDialog* dialog :
         {static_cast<SearchDialog*>(&time), static_cast<SearchDialog*>(&expense)}) {
        EXPECT_EQ(Text(*dialog, kClient), kAny);
        EXPECT_EQ(Items(Ctl<QComboBox>(*dialog, kClient)), (QStringList{"ACME", "Globex", kAny}));
        // The default range starts on the first day of the current month and ends today.
        EXPECT_EQ(Ctl<QDateEdit>(*dialog, kFrom)->date(), QDate(2026, 3, 1));
        EXPECT_EQ(Ctl<QDateEdit>(*dialog, kTo)->date(), QDate(2026, 3, 14));
        EXPECT_EQ(dialog->CheckState(kByDate), Qt::Unchecked);
        EXPECT_EQ(Items(Ctl<QComboBox>(*dialog, kPeriod)),
                  (QStringList{"... select", "Today", "Week", "Two Weeks", "Month"}));
        EXPECT_EQ(Ctl<QComboBox>(*dialog, kPeriod)->currentIndex(), 0);
        // The period and both dates depend on the by-date box, which is clear after a reset.
        for (const int id : {kPeriod, kFrom, kTo}) {
            EXPECT_FALSE(Ctl(*dialog, id)->isEnabled()) << id;
        }
        // Opening a dialog does not itself create a "... last" entry; that takes an accepted
        // search.
        EXPECT_EQ(Ctl<QComboBox>(*dialog, kSavedSearches)->count(), 0);
    }
    {
        using namespace time_search_dialog;
        // The using directive stays inside its block because both dialog namespaces declare
        // kBillable and kBilled.
        EXPECT_EQ(Text(time, kBillable), kAny);
        EXPECT_EQ(Items(Ctl<QComboBox>(time, kBilled)),
                  (QStringList{"billed", "not billed", kAny}));
    }
    {
        using namespace expense_search_dialog;
        EXPECT_EQ(Text(expense, kAmount), kAny);
        EXPECT_EQ(Items(Ctl<QComboBox>(expense, kComparison)), (QStringList{"=", "<", ">"}));
        EXPECT_EQ(Text(expense, kComparison), "=");
        // The indeterminate state is how a box says "any", so a reset dialog restricts nothing.
        for (const int id : {kDistance, kBillable, kBilled, kReimbursable, kReimbursed, kReceipt}) {
            EXPECT_EQ(expense.CheckState(id), Qt::PartiallyChecked) << id;
        }
        // Billable can be set at once, but billed and reimbursed stay locked until the box they
        // depend on is checked.
        EXPECT_TRUE(Ctl(expense, kBillable)->isEnabled());
        EXPECT_FALSE(Ctl(expense, kBilled)->isEnabled());
        EXPECT_FALSE(Ctl(expense, kReimbursed)->isEnabled());
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(SearchDialogTest, OkBuildsTheFilterAndTheNextOpeningShowsTheLastSearch)
{
    using namespace time_search_dialog;
    {
        TimeSearchDialog dialog(nullptr, m_timeFilter);
        Type(dialog, kClient, "ACME");
        // An empty subproject is a criterion of its own. It must come back as "" from both the
        // filter and the next dialog, not turn into "... any".
        Type(dialog, kSubproject, "");
        Choose(dialog, kBilled, 1);
        Ctl<QAbstractButton>(dialog, kByDate)->click();
        EXPECT_TRUE(Ctl(dialog, kFrom)->isEnabled());
        // Entry 2 is "Week". A named period fixes the range itself, so the date fields that the
        // by-date click had just enabled are locked again.
        Choose(dialog, kPeriod, 2);
        EXPECT_FALSE(Ctl(dialog, kFrom)->isEnabled());
        dialog.accept();
        EXPECT_EQ(dialog.result(), 1);
    }
    EXPECT_EQ(m_timeFilter.m_strClient, "ACME");
    EXPECT_EQ(m_timeFilter.m_strSubproject, "");
    // The task was not touched, so it keeps the "any" text while the edited fields change.
    EXPECT_EQ(m_timeFilter.m_strTask, kAny);
    EXPECT_EQ(m_timeFilter.m_nBilled, kFilterFlagClear);
    EXPECT_EQ(m_timeFilter.m_nBillable, kFilterFlagAny);
    EXPECT_EQ(m_timeFilter.m_nPeriodKind, RecordQuery::kWeek);

    // A fresh filter shows that the second dialog takes its values from the stored last search and
    // not from the filter passed in.
    TimeRecordFilter other;
    TimeSearchDialog again(nullptr, other);
    EXPECT_EQ(Text(again, kClient), "ACME");
    EXPECT_EQ(Text(again, kSubproject), "");
    EXPECT_EQ(Text(again, kBilled), "not billed");
    EXPECT_EQ(Ctl<QComboBox>(again, kPeriod)->currentIndex(), 2);
    EXPECT_TRUE(Ctl(again, kPeriod)->isEnabled());
    EXPECT_FALSE(Ctl(again, kFrom)->isEnabled());
    EXPECT_EQ(Text(again, kSavedSearches), "... last");
    // Cancel leaves the caller's filter alone.
    again.reject();
    // Cancelling gives 2 here, not QDialog::Rejected, which is 0, so callers cannot test the
    // result for zero.
    EXPECT_EQ(again.result(), 2);
    EXPECT_EQ(other.m_strClient, kAny);
}

TEST_F(SearchDialogTest, SavingUnderANameOfAnotherCaseAsksAndOverwritesOnYesOnly)
{
    TimeSearchCriteria stored;
    stored.client = "Old";
    // The stored name is all lower case, while the user later types "MyClient", so the clash is
    // found only if case is ignored.
    ASSERT_EQ(StoreTimeSearch("myclient", stored), 1);
    TimeSearchDialog dialog(nullptr, m_timeFilter);
    Type(dialog, kClient, "Changed");

    // The answer is queued before saving because the question is raised and answered within the
    // click.
    m_messages.Answer(IDNO);
    SaveAs(dialog, "MyClient");
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, "Save...");
    EXPECT_EQ(m_messages.Requests()[0].text,
              "A search with the same (or similar) name already exists. Would you like to update "
              "it ?");
    TimeSearchCriteria read;
    ASSERT_TRUE(ReadTimeSearch("myclient", read));
    // After No the stored client is still "Old", although the dialog shows "Changed".
    EXPECT_EQ(read.client, "Old");

    m_messages.Answer(IDYES);
    SaveAs(dialog, "MyClient");
    ASSERT_TRUE(ReadTimeSearch("myclient", read));
    EXPECT_EQ(read.client, "Changed");
    // Overwriting keeps the spelling first stored and adds no second entry, both in the combo and
    // in the store.
    EXPECT_EQ(Items(Ctl<QComboBox>(dialog, kSavedSearches)), QStringList{"myclient"});
    EXPECT_EQ(SavedSearchNames(SearchKind::Time), QStringList{"myclient"});
}

TEST_F(SearchDialogTest, ANewNameIsListedAndSelectedAndABlankOneIsRefused)
{
    ExpenseSearchDialog dialog(nullptr, m_expenseFilter);
    // Two spaces count as a blank name: one message appears and nothing is stored.
    SaveAs(dialog, "  ");
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, "Save...");
    EXPECT_TRUE(SavedSearchNames(SearchKind::Expense).isEmpty());

    // The backslash separates keys in a registry path, so this name checks that it is stored as
    // one search and read back unchanged.
    SaveAs(dialog, "Unbilled ACME\\2026");
    EXPECT_EQ(Text(dialog, kSavedSearches), "Unbilled ACME\\2026");
    EXPECT_EQ(SavedSearchNames(SearchKind::Expense), QStringList{"Unbilled ACME\\2026"});
    // The proposed name when saving again is the chosen search's.
    QString offered;
    // Stays in scope until the test ends, so it is there for the click below. It notes the
    // proposed name and then cancels, so nothing is saved again.
    const testsupport::NextModalDialog prompt([&offered](QDialog* input) {
        offered = FindCtl<QLineEdit>(input, TextInputDlg::kEditId)->text();
        input->reject();
    });
    Ctl<QAbstractButton>(dialog, kSave)->click();
    EXPECT_EQ(offered, "Unbilled ACME\\2026");
}

TEST_F(SearchDialogTest, DeletingRefusesTheLastSearchAndAsksOnlyWhenConfirmationIsOn)
{
    ASSERT_EQ(StoreTimeSearch("... last", TimeSearchCriteria{}), 1);
    ASSERT_EQ(StoreTimeSearch("Keep", TimeSearchCriteria{}), 1);
    ASSERT_EQ(StoreTimeSearch("Drop", TimeSearchCriteria{}), 1);
    TimeSearchDialog dialog(nullptr, m_timeFilter);
    auto* saved = Ctl<QComboBox>(dialog, kSavedSearches);
    // "Keep" was stored before "Drop" but is listed after it, so the indexes chosen below follow
    // the sorted list and not the order of storing.
    ASSERT_EQ(Items(saved), (QStringList{"... last", "Drop", "Keep"}));

    // The dialog opens with "... last" chosen, so this click tries to delete it. No answer is
    // queued, as the refusal only informs.
    Ctl<QAbstractButton>(dialog, kDelete)->click();
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, "Delete...");
    // The mask isolates the icon bits, so the check does not depend on which buttons the message
    // has.
    EXPECT_EQ(m_messages.Requests()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(m_messages.Requests()[0].text,
              "You cannot delete the \"... last\" search. It automatically contains the very last "
              "search you have run.");

    Choose(dialog, kSavedSearches, 2);
    m_messages.Answer(IDNO);
    Ctl<QAbstractButton>(dialog, kDelete)->click();
    EXPECT_EQ(m_messages.Requests().last().text,
              "Are you sure you want to delete the \"Keep\" search ?");
    EXPECT_EQ(saved->count(), 3);

    // With confirmation off, deleting "Drop" adds no message: the count stays at 2, one refusal
    // and one question about "Keep".
    m_config->m_bConfirmDelete = false;
    Choose(dialog, kSavedSearches, 1);
    Ctl<QAbstractButton>(dialog, kDelete)->click();
    EXPECT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(Items(saved), (QStringList{"... last", "Keep"}));
    // After a deletion no entry is chosen, rather than a neighbour that the user did not pick.
    EXPECT_EQ(saved->currentIndex(), -1);
    EXPECT_EQ(SavedSearchNames(SearchKind::Time), (QStringList{"... last", "Keep"}));
}

TEST_F(SearchDialogTest, ChoosingASavedSearchShowsItAndADamagedOneChangesNothing)
{
    TimeSearchCriteria globex;
    globex.client = "Globex";
    globex.billable = "billable";
    globex.head.byDate = 1;
    // Period 0 is the "... select" entry, so the two stored dates count and their fields are
    // enabled once the search is shown.
    globex.head.period = 0;
    // The dates are stored as text in the month-first form of the United States locale, so this
    // one is 1 February.
    globex.head.from = "02/01/2026";
    globex.head.to = "02/28/2026";
    ASSERT_EQ(StoreTimeSearch("Globex", globex), 1);
    ASSERT_EQ(StoreTimeSearch("Broken", globex), 1);
    RegistryStore& store = m_config->Profile().Store();
    // Removing a single value is enough to make the whole search unreadable. The other values of
    // "Broken" are still there and must not be shown in part.
    ASSERT_TRUE(store.DeleteValue(
        RegistryPath::Parse(m_config->KeyPath()).Child("QueriesTime").Child("Broken"),
        "TimeSearchTask"));

    TimeSearchDialog dialog(nullptr, m_timeFilter);
    // The list is sorted, so "Broken" is entry 0 and "Globex" entry 1.
    Choose(dialog, kSavedSearches, 1);
    EXPECT_EQ(Text(dialog, kClient), "Globex");
    EXPECT_EQ(Text(dialog, time_search_dialog::kBillable), "billable");
    EXPECT_EQ(Ctl<QDateEdit>(dialog, kFrom)->date(), QDate(2026, 2, 1));
    EXPECT_TRUE(Ctl(dialog, kFrom)->isEnabled());

    // Typed text differs from the stored client, so it would reveal any field taken from the
    // damaged search.
    Type(dialog, kClient, "typed");
    Choose(dialog, kSavedSearches, 0);
    EXPECT_EQ(Text(dialog, kClient), "typed");
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(SearchDialogTest, BilledAndReimbursedFollowTheirFirstBox)
{
    using namespace expense_search_dialog;
    ExpenseSearchDialog dialog(nullptr, m_expenseFilter);
    for (const auto& [first, second] :
         {std::pair{kBillable, kBilled}, std::pair{kReimbursable, kReimbursed}}) {
        auto* firstBox = Ctl<QCheckBox>(dialog, first);
        auto* secondBox = Ctl<QCheckBox>(dialog, second);
        // A known start is needed because the box opens indeterminate, from where the first click
        // would lead straight to checked.
        firstBox->setCheckState(Qt::Unchecked);
        firstBox->click(); // unchecked -> indeterminate
        EXPECT_FALSE(secondBox->isEnabled());
        firstBox->click(); // indeterminate -> checked
        EXPECT_TRUE(secondBox->isEnabled());
        EXPECT_EQ(secondBox->checkState(), Qt::PartiallyChecked);
        // The second box moves off "any" here, so that its return to indeterminate after the next
        // click proves a reset and not just a value left alone.
        secondBox->click();
        EXPECT_EQ(secondBox->checkState(), Qt::Checked);
        firstBox->click(); // checked -> unchecked
        EXPECT_FALSE(secondBox->isEnabled());
        EXPECT_EQ(secondBox->checkState(), Qt::PartiallyChecked);
    }
}

TEST_F(SearchDialogTest, ExpenseAmountComparisonAndBoxesReachTheFilter)
{
    using namespace expense_search_dialog;
    {
        ExpenseSearchDialog dialog(nullptr, m_expenseFilter);
        // Text that is no number is accepted as amount 0 without stopping the dialog, and is shown
        // as "0.00" next time.
        Type(dialog, kAmount, "abc");
        Choose(dialog, kComparison, 1);
        Ctl<QCheckBox>(dialog, kDistance)->setCheckState(Qt::Checked);
        Ctl<QCheckBox>(dialog, kReceipt)->setCheckState(Qt::Unchecked);
        // Starting from indeterminate, one click gives checked, and a real click also runs
        // whatever unlocks the billed box.
        Ctl<QCheckBox>(dialog, kBillable)->setCheckState(Qt::PartiallyChecked);
        Ctl<QCheckBox>(dialog, kBillable)->click(); // now checked: billed can be chosen
        Ctl<QCheckBox>(dialog, kBilled)->setCheckState(Qt::Unchecked);
        dialog.accept();
    }
    EXPECT_FLOAT_EQ(m_expenseFilter.m_fAmount, 0.0f);
    EXPECT_EQ(m_expenseFilter.m_nComparison, ExpenseRecordFilter::kLessThan);
    // Boxes reach the filter as 1 for checked, 0 for unchecked and 100 for indeterminate, so the
    // untouched reimbursable box gives 100.
    EXPECT_EQ(m_expenseFilter.m_nDistance, 1);
    EXPECT_EQ(m_expenseFilter.m_nReceipt, 0);
    EXPECT_EQ(m_expenseFilter.m_nBillable, 1);
    EXPECT_EQ(m_expenseFilter.m_nBilled, 0);
    EXPECT_EQ(m_expenseFilter.m_nReimbursable, 100);
    EXPECT_EQ(m_expenseFilter.m_nExported, 100);

    ExpenseSearchCriteria stored;
    // Accepting also writes the last search, with the amount already turned into a number.
    ASSERT_TRUE(ReadExpenseSearch("... last", stored));
    EXPECT_FLOAT_EQ(stored.amount, 0.0f);
    EXPECT_EQ(stored.billed, 0);

    // The next opening shows the number in the user's form, and its boxes as they were.
    ExpenseRecordFilter other;
    ExpenseSearchDialog again(nullptr, other);
    EXPECT_EQ(Text(again, kAmount), "0.00");
    EXPECT_EQ(Text(again, kComparison), "<");
    EXPECT_EQ(again.CheckState(kBilled), Qt::Unchecked);
    EXPECT_TRUE(Ctl(again, kBilled)->isEnabled());
    EXPECT_EQ(again.CheckState(kDistance), Qt::Checked);
}

} // namespace search_dialog_test
