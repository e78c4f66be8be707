/*
 * Exercises the rules behind the expense dialog without opening a window. The fake view holds the
 * texts, boxes, date and combos, and the rules read and change it through the view interface. A
 * test prepares the record, settings and filter first, because Open builds the rules and runs
 * InitDialog, which fills the view from them. It then clicks, types or calls a handler and checks
 * both the view and the record. Nested dialogs are replaced by scripts that change the dialog
 * object and return a result code. OnOk writes into the same record that was handed in, and
 * OnCancel empties it.
 */
#include "entry/expense/expense_record_rules.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/records/expense_record.h"
#include "entry/expense/distance_dialog.h"
#include "entry/expense/quickbooks_transaction_dialog.h"
#include "tests/core/record_test_support.h"
#include "tests/core/test_locales.h"
#include "tests/entry/fake_dialog_view.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace expense_record_rules_test {

using namespace expense_dialog;

/// The dialog window as the rules see it: texts, states and dates by control id, real combos
/// for the pulldown fields, and scripted distance and QuickBooks dialogs.
class FakeExpenseView : public FakeDialogView<ExpenseRecordView> {
public:
    FakeExpenseView()
        : FakeDialogView(kComboLists)
    {
    }

    int RunDistanceDlg(DistanceDlg& dialog) override
    {
        // With no script set the nested dialog counts as cancelled, so a test that does not care
        // about it sees no change from it.
        return distance ? distance(dialog) : DistanceDlg::Cancel;
    }
    int RunQuickBooksDlg(QuickBooksTransactionDlg& dialog) override
    {
        return quickBooks ? quickBooks(dialog) : QuickBooksTransactionDlg::Cancel;
    }

    /// The user clicks a check box: it changes, then the rules hear of it.
    void Click(ExpenseRecordDlgRules& rules, int id)
    {
        // A box that was never set counts as clear, so its first click checks it. Boxes without a
        // branch below just change state, and the rules are not told.
        checked[id] = !checked.value(id);
        if (id == kDistanceBox) {
            rules.OnDistanceBoxClicked();
        } else if (id == kBillable) {
            rules.OnBillableClicked();
        } else if (id == kReimbursable) {
            rules.OnReimbursableClicked();
        }
    }
    /// The user types a whole text into a combo.
    void Type(ExpenseRecordDlgRules& rules, int id, const QString& text)
    {
        // The text has to be in place before the call, because the rules compute from what the
        // view holds at that moment and get just the control id.
        combos[id]->setEditText(text);
        rules.OnComboTextChanged(id);
    }

    // Each script stands in for the user: it may read and change the dialog's members, and its
    // return value is the result the rules see.
    std::function<int(DistanceDlg&)> distance;
    std::function<int(QuickBooksTransactionDlg&)> quickBooks;
};

/// The application object of these tests: a pulldown cache for the dependent lists, and the
/// document whose expense filter new records take their day from.
class ExpenseAppObject : public testsupport::TestAppObject {
public:
    // Hands out the member below, so a filter that a test sets on `document` is the one the rules
    // find.
    CHourloomDoc* GetActiveDocument() override { return &document; }

    CHourloomDoc document;
};

/// A distance expense as a Properties command hands it over: 3/10/2026, Acme, 12.5 miles at
/// 0.40, billable and reimbursed, with readings and a note.
CERecord StoredDistanceExpense()
{
    CERecord record;
    // Gives the record an id of its own, which the cancel test compares before and after.
    record.GenUnique();
    record.m_Date.Set(3, 10, 2026);
    record.m_strClient = QStringLiteral("Acme");
    record.m_strProject = QStringLiteral("Audit");
    record.m_strDescription = QStringLiteral("Travel");
    record.m_strPayment = QStringLiteral("(CHECK) Check");
    record.m_strCurrency = QStringLiteral("USD");
    record.m_bMileage = true;
    record.m_strMiles = QStringLiteral("12.5");
    record.m_fMileageRate = 0.4f;
    // Agrees with the fields above, 12.5 x 0.40 = 5.00, so a recomputation on opening would not
    // show here. Tests that need a difference set an amount of their own.
    record.m_fAmount = 5.0f;
    record.m_strStartMileage = QStringLiteral("45210");
    // The readings agree with the miles as well: 45222.5 - 45210 = 12.5.
    record.m_strEndMileage = QStringLiteral("45222.5");
    record.m_bBillable = true;
    record.m_bBilled = true;
    record.m_bReimbursable = true;
    record.m_bReimbursed = true;
    record.m_bReceipt = true;
    record.m_strNote = QStringLiteral("Client visit");
    return record;
}

class ExpenseRecordRulesTest : public testing::Test {
protected:
    // The view starts on the day of the fixed clock, which differs from the record's 10 March, so
    // a check can tell which of the two was used.
    void SetUp() override { m_view.date = QDate(2026, 3, 14); }

    /// Rules over `record` in `mode`, already shown.
    ExpenseRecordDlgRules& Open(int mode)
    {
        // Replaces the rules of an earlier call, so a reference returned by that call must not be
        // used any more. The rules work on m_record itself; a test that wants other contents
        // changes it before calling Open.
        m_rules = std::make_unique<ExpenseRecordDlgRules>(m_view, m_record, mode);
        m_rules->InitDialog();
        return *m_rules;
    }
    // True if all distance controls are in the wanted state. Asking for `false` is therefore not
    // the opposite of asking for `true`: a mixed state fails both. A control that was never set
    // counts as disabled.
    bool DistanceControlsEnabled(bool enabled) const
    {
        for (const int control : kDistanceControls) {
            if (m_view.enabled.value(control) != enabled) {
                return false;
            }
        }
        return true;
    }

    // Locale and clock come first so that they are in force while the members below are built.
    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    testlocale::ScopedClock m_clock{QDateTime(QDate(2026, 3, 14), QTime(14, 7, 10))};
    RecordingMessageService m_messages;
    ExpenseAppObject m_app;
    ScratchConfig m_config;
    FakeExpenseView m_view;
    CERecord m_record = StoredDistanceExpense();
    // Declared last and so destroyed first, while the view and the record it was built over still
    // exist.
    std::unique_ptr<ExpenseRecordDlgRules> m_rules;
};

TEST_F(ExpenseRecordRulesTest, EachModeShowsWhatItsCallerPrepared)
{
    struct Case {
        int mode;
        bool storedRecord; ///< a stored record or template, else a reset record
        const char* date;
    };
    const Case cases[] = {
        // A template keeps its values but starts on the day a new record starts.
        {kFromTemplate, true, "2026-03-14"},
        {kEdit, true, "2026-03-10"},
        {kNew, false, "2026-03-14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The cases share one view; without clearing, the values of the case before could satisfy
        // the checks of the next.
        m_view.ClearControls();
        // A day that no case expects, so a pass means InitDialog really wrote the date.
        m_view.date = QDate(2026, 3, 1);
        m_record = StoredDistanceExpense();
        if (!c.storedRecord) {
            m_record.Reset();
        }
        Open(c.mode);
        // One flag serves for all the checks below, because a stored record fills the fields and
        // sets the boxes while a reset one leaves them blank and clear.
        const bool shown = c.storedRecord;
        EXPECT_EQ(m_view.date.toString(Qt::ISODate), c.date);
        EXPECT_EQ(m_view.checked.value(kDistanceBox), shown);
        EXPECT_TRUE(DistanceControlsEnabled(shown));
        // The amount is the reverse of the distance controls: while the distance is on it is
        // computed, so the user may not type it.
        EXPECT_EQ(m_view.enabled.value(kAmount), !shown);
        EXPECT_EQ(m_view.ControlText(kDistance), shown ? "12.5" : "");
        EXPECT_EQ(m_view.ControlText(kDistanceRate), shown ? "0.40" : "");
        EXPECT_EQ(m_view.ControlText(kAmount), shown ? "5.00" : "");
        EXPECT_EQ(m_view.ControlText(kCurrency), shown ? "USD" : "");
        EXPECT_EQ(m_view.ControlText(kPayment), shown ? "(CHECK) Check" : "");
        EXPECT_EQ(m_view.ControlText(kDescription), shown ? "Travel" : "");
        EXPECT_EQ(m_view.texts.value(kNote), shown ? "Client visit" : "");
        for (const int box : {kBillable, kBilled, kReimbursable, kReimbursed, kReceipt}) {
            EXPECT_EQ(m_view.checked.value(box), shown) << box;
        }
        // These two are enabled because the boxes they depend on, kBillable and kReimbursable, are
        // checked in the stored record and clear in the reset one.
        EXPECT_EQ(m_view.enabled.value(kBilled), shown);
        EXPECT_EQ(m_view.enabled.value(kReimbursed), shown);
        EXPECT_EQ(m_view.texts.value(kUnitLabel), "Miles");
        EXPECT_EQ(m_view.focus, kClient);
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(ExpenseRecordRulesTest, APlainExpenseShowsItsAmountWithTheDistanceOff)
{
    m_record.m_bMileage = false;
    m_record.m_fAmount = 42.5f;
    Open(kEdit);
    EXPECT_FALSE(m_view.checked.value(kDistanceBox));
    EXPECT_TRUE(DistanceControlsEnabled(false));
    EXPECT_TRUE(m_view.enabled.value(kAmount));
    EXPECT_EQ(m_view.ControlText(kAmount), "42.50");
    // The record still carries its 12.5 miles here. They are just not shown while the distance is
    // off.
    EXPECT_TRUE(m_view.ControlText(kDistance).isEmpty());
}

TEST_F(ExpenseRecordRulesTest, ANewRecordTakesTheDayTheExpenseListShows)
{
    ExpenseRecordFilter filter;
    // 20 March is neither the clock's day (14 March) nor the record's (10 March), so the result
    // can come from the filter alone.
    filter.SetDay(QStringLiteral("03/20/2026"));
    m_app.document.SetExpenseFilter(filter);
    for (const int mode : {kNew, kFromTemplate}) {
        // Emptied before each mode, or the second pass could succeed on the date left by the
        // first.
        m_view.date = {};
        Open(mode);
        EXPECT_EQ(m_view.date, QDate(2026, 3, 20)) << mode;
    }
    // Editing keeps the record's own day.
    Open(kEdit);
    EXPECT_EQ(m_view.date, QDate(2026, 3, 10));
}

TEST_F(ExpenseRecordRulesTest, ADateTheControlCannotHoldIsReportedAndItsDateStays)
{
    // There is no 30 February, so the record holds a day that cannot be turned into a calendar
    // date.
    m_record.m_Date.Set(2, 30, 2026);
    Open(kEdit);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    // Just the fixed beginning is compared; the code that follows it is left open.
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith("Date box initialization failed: code:"));
    EXPECT_EQ(m_messages.Requests()[0].caption, "Error");
    // This is the day from SetUp: after the failure the view's date is left alone, neither emptied
    // nor moved to a nearby valid day.
    EXPECT_EQ(m_view.date, QDate(2026, 3, 14));
}

TEST_F(ExpenseRecordRulesTest, TheUnitLabelFollowsTheMetricSetting)
{
    m_config->m_bMetric = true;
    Open(kNew);
    EXPECT_EQ(m_view.texts.value(kUnitLabel), "Km");
    // The setting is changed back and the dialog opened again on the same view, so the label has
    // to be written in both cases and not just for metric units.
    m_config->m_bMetric = false;
    Open(kNew);
    EXPECT_EQ(m_view.texts.value(kUnitLabel), "Miles");
}

TEST_F(ExpenseRecordRulesTest, DistanceTimesRateGivesTheAmount)
{
    struct Case {
        const char* distance;
        const char* rate;
        const char* shown;
        float stored;
    };
    // A text counts by the number it begins with: "100 km" gives 100 x 0.3 = 30.00, while "abc"
    // and an empty rate count as zero. A negative distance or rate makes the amount zero instead
    // of negative.
    const Case cases[] = {
        {"12.5", "0.4", "5.00", 5.0f},
        {"7", "1.5", "10.50", 10.5f},
        {"-3", "0.4", "0.00", 0.0f},
        {"12.5", "-0.4", "0.00", 0.0f},
        // Two negatives multiply to a positive product, but make no expense either.
        {"-2", "-3", "0.00", 0.0f},
        {"abc", "0.4", "0.00", 0.0f},
        {"12.5", "", "0.00", 0.0f},
        {"100 km", "0.3", "30.00", 30.0f},
    };
    ExpenseRecordDlgRules& rules = Open(kNew);
    // In kNew mode the dialog opens with the distance off, although m_record holds a distance
    // expense, so this click switches it on.
    m_view.Click(rules, kDistanceBox);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.distance) + " x " + c.rate);
        m_view.Type(rules, kDistance, QString::fromLatin1(c.distance));
        // All cases run in one open dialog. Between the two calls the new distance stands next to
        // the rate of the case before, so the amount is checked after both are typed.
        m_view.Type(rules, kDistanceRate, QString::fromLatin1(c.rate));
        EXPECT_EQ(m_view.ControlText(kAmount), c.shown);
        // The record's amount follows each typed text at once; OnOk is not needed for it.
        EXPECT_FLOAT_EQ(m_record.m_fAmount, c.stored);
    }
}

TEST_F(ExpenseRecordRulesTest, TheAmountTakesTheLocalesDecimals)
{
    // Lies over the fixture's United States locale until the test ends, and is set before Open so
    // that the dialog works with the decimal comma from the start.
    const testlocale::ScopedLocale german(testlocale::Germany());
    ExpenseRecordDlgRules& rules = Open(kNew);
    m_view.Click(rules, kDistanceBox);
    m_view.Type(rules, kDistance, QStringLiteral("12,5"));
    m_view.Type(rules, kDistanceRate, QStringLiteral("0,4"));
    EXPECT_EQ(m_view.ControlText(kAmount), "5,00");
}

TEST_F(ExpenseRecordRulesTest, TheDistanceBoxSwitchesBetweenATypedAndAComputedAmount)
{
    ExpenseRecordDlgRules& rules = Open(kNew);
    m_view.Type(rules, kAmount, QStringLiteral("17.20"));
    m_view.Click(rules, kDistanceBox);
    EXPECT_TRUE(DistanceControlsEnabled(true));
    EXPECT_FALSE(m_view.enabled.value(kAmount));
    // The typed 17.20 is gone: distance and rate are still empty, and their product is shown as
    // zero.
    EXPECT_EQ(m_view.ControlText(kAmount), "0.00");

    m_view.Type(rules, kDistance, QStringLiteral("12.5"));
    m_view.Type(rules, kDistanceRate, QStringLiteral("0.4"));
    m_view.Click(rules, kDistanceBox);
    EXPECT_TRUE(DistanceControlsEnabled(false));
    EXPECT_TRUE(m_view.enabled.value(kAmount));
    // The computed 5.00 does not stay behind as if it had been typed; switching the distance off
    // empties all three combos.
    for (const int combo : {kDistance, kDistanceRate, kAmount}) {
        EXPECT_TRUE(m_view.ControlText(combo).isEmpty()) << combo;
    }
}

TEST_F(ExpenseRecordRulesTest, TheDistanceDialogGetsTheDialogsTextsAndGivesItsReadings)
{
    // The distance starts off and the miles and readings are empty, so the nested dialog must be
    // handed blanks for them. The stored rate of 0.4 stays in the record.
    m_record.m_bMileage = false;
    m_record.m_strMiles.clear();
    m_record.m_strStartMileage.clear();
    m_record.m_strEndMileage.clear();
    ExpenseRecordDlgRules& rules = Open(kEdit);
    m_view.Click(rules, kDistanceBox);
    m_view.Type(rules, kClient, QStringLiteral("Beta"));
    m_view.Type(rules, kDistanceRate, QStringLiteral("0.5"));

    QStringList given;
    m_view.distance = [&given](DistanceDlg& dialog) {
        // Copied before the script writes its own values, so the list shows exactly what the rules
        // handed over.
        given = {dialog.m_strClient,       dialog.m_strProject,    dialog.m_strDescription,
                 dialog.m_strStartReading, dialog.m_strEndReading, dialog.m_strRate,
                 dialog.m_strDistance};
        dialog.m_strStartReading = QStringLiteral("45210");
        dialog.m_strEndReading = QStringLiteral("45262.5");
        dialog.m_strRate = QStringLiteral("0.3");
        // No real distance dialog runs here to subtract the readings, so the script gives the
        // difference itself: 45262.5 - 45210 = 52.50.
        dialog.m_strDistance = QStringLiteral("52.50");
        return int(DistanceDlg::Ok);
    };
    rules.OnDistanceDetails();
    // "Beta" and 0.50 come from the controls and not from the record, which had Acme and 0.4. The
    // typed 0.5 arrives with two decimals, and the blanks between the bars are the two readings
    // and the distance.
    EXPECT_EQ(given.join('|'), "Beta|Audit|Travel|||0.50|");
    // The readings go into the record as soon as the nested dialog is accepted, before any OnOk.
    EXPECT_EQ(m_record.m_strStartMileage, "45210");
    EXPECT_EQ(m_record.m_strEndMileage, "45262.5");
    EXPECT_EQ(m_view.ControlText(kDistanceRate), "0.30");
    EXPECT_EQ(m_view.ControlText(kDistance), "52.50");
    // 52.50 x 0.30 = 15.75, so accepting the nested dialog also computes the amount anew.
    EXPECT_EQ(m_view.ControlText(kAmount), "15.75");

    // Cancel keeps the readings, the rate and the amount.
    m_view.distance = [](DistanceDlg& dialog) {
        // Values that would clearly change the results below if a cancelled dialog were read: a
        // rate of 9 would give 472.50.
        dialog.m_strEndReading = QStringLiteral("1");
        dialog.m_strRate = QStringLiteral("9");
        return int(DistanceDlg::Cancel);
    };
    rules.OnDistanceDetails();
    EXPECT_EQ(m_record.m_strEndMileage, "45262.5");
    EXPECT_EQ(m_view.ControlText(kDistanceRate), "0.30");
    EXPECT_EQ(m_view.ControlText(kAmount), "15.75");
}

TEST_F(ExpenseRecordRulesTest, ARateOfThreeDecimalsGivesTheAmountOfTheWholeRate)
{
    // The distance dialog as the user fills it: readings 12500 to 12642 and the rate 0.655.
    m_view.distance = [](DistanceDlg& dialog) {
        dialog.m_strStartReading = QStringLiteral("12500");
        dialog.m_strEndReading = QStringLiteral("12642");
        dialog.m_strRate = QStringLiteral("0.655");
        dialog.m_strDistance = QStringLiteral("142.00");
        return int(DistanceDlg::Ok);
    };
    m_record.Reset();
    ExpenseRecordDlgRules& rules = Open(kNew);
    m_view.Click(rules, kDistanceBox);
    rules.OnDistanceDetails();
    EXPECT_EQ(m_view.ControlText(kDistanceRate), "0.655");
    // 142 x 0.655 = 93.01. A rate cut to two decimals would show: 0.66 gives 93.72 and 0.65 gives
    // 92.30.
    EXPECT_EQ(m_view.ControlText(kAmount), "93.01");
    rules.OnOk();
    // Compared exactly and not with a tolerance, so the stored rate must be the very float that
    // 0.655 stands for.
    EXPECT_EQ(m_record.m_fMileageRate, 0.655f);
    EXPECT_EQ(m_record.m_fAmount, 93.01f);

    // Typed into the dialog's own rate: more than four decimals are kept to four.
    const struct {
        const char* typed;
        const char* amount;
        float stored;
        const char* shown;
    } cases[] = {
        {"0.655", "93.01", 0.655f, "0.655"},
        {"0.6555", "93.08", 0.6555f, "0.6555"},
        {"0.65549", "93.08", 0.6555f, "0.6555"},
        {"0.5", "71.00", 0.5f, "0.50"},
    };
    for (const auto& c : cases) {
        m_view.Type(rules, kDistanceRate, QString::fromLatin1(c.typed));
        EXPECT_EQ(m_view.ControlText(kAmount), c.amount) << c.typed;
        // OnOk runs once per row on the same rules, so it has to leave them usable for further
        // typing.
        rules.OnOk();
        EXPECT_EQ(m_record.m_fMileageRate, c.stored) << c.typed;
        EXPECT_EQ(m_record.GetMileageRateText(), c.shown) << c.typed;
    }
}

TEST_F(ExpenseRecordRulesTest, OpeningTheDetailsAndPressingOkChangesNoStoredRecord)
{
    const struct {
        const char* name;
        float rate;
        float amount;
        const char* miles;
        const char* shownRate;
    } cases[] = {
        {"three decimals", 0.655f, 93.01f, "142", "0.655"},
        {"four decimals", 0.6555f, 93.08f, "142.00", "0.6555"},
        // Stored with more decimals than are shown: the text stands for the whole rate.
        {"six decimals", 0.655123f, 93.03f, "142", "0.6551"},
        // An amount that is not distance x rate (an import) stays as it came.
        {"amount apart", 0.655f, 100.0f, "142", "0.655"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_record = StoredDistanceExpense();
        m_record.m_fMileageRate = c.rate;
        m_record.m_fAmount = c.amount;
        m_record.m_strMiles = QString::fromLatin1(c.miles);
        m_record.m_strStartMileage = QStringLiteral("12500");
        m_record.m_strEndMileage = QStringLiteral("12642");
        // Copied before Open, so that anything InitDialog changes in the record would be noticed
        // as well.
        const CERecord stored = m_record;
        ExpenseRecordDlgRules& rules = Open(kEdit);
        EXPECT_EQ(m_view.ControlText(kDistanceRate), c.shownRate);
        QString given;
        m_view.distance = [&given](DistanceDlg& dialog) {
            given = dialog.m_strRate;
            // Accepts the dialog without touching a member, as a user does who only looks at the
            // details.
            return int(DistanceDlg::Ok);
        };
        rules.OnDistanceDetails();
        EXPECT_EQ(given, c.shownRate);
        EXPECT_EQ(m_view.ControlText(kDistanceRate), c.shownRate);
        rules.OnOk();
        recordtest::ExpectSameExpenseRecord(m_record, stored);
    }
}

TEST_F(ExpenseRecordRulesTest, BilledAndReimbursedNeedTheirBoxAbove)
{
    ExpenseRecordDlgRules& rules = Open(kEdit);
    // Both upper boxes were checked, so these clicks clear them, and the boxes that depend on them
    // must be cleared as well as disabled.
    m_view.Click(rules, kBillable);
    m_view.Click(rules, kReimbursable);
    for (const int box : {kBilled, kReimbursed}) {
        EXPECT_FALSE(m_view.checked.value(box)) << box;
        EXPECT_FALSE(m_view.enabled.value(box)) << box;
    }
    // Just one of the two is checked again, which shows that the pairs do not affect each other.
    m_view.Click(rules, kBillable);
    EXPECT_TRUE(m_view.enabled.value(kBilled));
    EXPECT_FALSE(m_view.enabled.value(kReimbursed));
}

/// What the QuickBooks dialog saw of an account pair, and what its user typed there.
struct SplitCase {
    const char* name;
    const char* description; ///< the description before the split
    // Both sides joined by "|". A lone "|" means that both were empty, which is what a plain
    // description gives: it is not put on either side.
    const char* seenAccounts;
    const char* typedAccounts; ///< "transaction|distribution", or null to leave them
    const char* result;
};

TEST_F(ExpenseRecordRulesTest, TheQuickBooksSplitKeepsAnUntouchedTextAndWritesAChangedPair)
{
    // An untouched pair must not be written back from its sides: "(SPLIT) AB~CD" is seen as A and
    // D and would return as "(SPLIT) A ~ D". A changed pair is rebuilt: with both sides empty the
    // whole text becomes empty, and with one side empty the marker and the separator stay.
    const SplitCase cases[] = {
        {"split a plain text", "Taxi", "|", "Travel|Office", "(SPLIT) Travel ~ Office"},
        {"reopen a split", "(SPLIT) Travel ~ Office", "Travel|Office", nullptr,
         "(SPLIT) Travel ~ Office"},
        {"empty both sides", "(SPLIT) Travel ~ Office", "Travel|Office", "|", ""},
        {"one side only", "(SPLIT) Travel ~ Office", "Travel|Office", "|Office",
         "(SPLIT)  ~ Office"},
        {"plain text untouched", "Taxi", "|", nullptr, "Taxi"},
        // Without the blanks around "~" the sides lose a character each; left alone, the
        // text stays as the user typed it.
        {"pair without blanks", "(SPLIT) AB~CD", "A|D", nullptr, "(SPLIT) AB~CD"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_record = StoredDistanceExpense();
        m_record.m_strDescription = QString::fromUtf8(c.description);
        ExpenseRecordDlgRules& rules = Open(kEdit);
        QString seen;
        m_view.quickBooks = [&seen, &c](QuickBooksTransactionDlg& dialog) {
            seen = dialog.TransactionAccount + '|' + dialog.DistributionAccount;
            if (c.typedAccounts) {
                // Splitting "|" gives two empty strings, so both sides exist even in the row that
                // empties them.
                const QStringList sides = QString::fromUtf8(c.typedAccounts).split('|');
                dialog.TransactionAccount = sides[0];
                dialog.DistributionAccount = sides[1];
            }
            return int(QuickBooksTransactionDlg::Ok);
        };
        rules.OnQuickBooksSplit();
        EXPECT_EQ(seen, c.seenAccounts);
        EXPECT_EQ(m_view.ControlText(kDescription), c.result);
        // The client has a pair of its own in the dialog. Changing the accounts must not rewrite
        // it.
        EXPECT_EQ(m_view.ControlText(kClient), "Acme");
    }
}

TEST_F(ExpenseRecordRulesTest, TheQuickBooksTypeBecomesThePaymentAndCancelChangesNothing)
{
    ExpenseRecordDlgRules& rules = Open(kEdit);
    // A split client, so that the names have two sides to hand over, while the description and the
    // project stay plain.
    m_view.Type(rules, kClient, QStringLiteral("(SPLIT) Acme ~ Beta"));
    QString seenType;
    QString seenNames;
    m_view.quickBooks = [&](QuickBooksTransactionDlg& dialog) {
        seenType = dialog.TransactionType;
        seenNames = dialog.TransactionName + '|' + dialog.DistributionName;
        dialog.TransactionType = QStringLiteral("(DEPOSIT) Bank/money market deposit");
        dialog.TransactionClass = QStringLiteral("North");
        return int(QuickBooksTransactionDlg::Ok);
    };
    rules.OnQuickBooksSplit();
    EXPECT_EQ(seenType, "(CHECK) Check");
    EXPECT_EQ(seenNames, "Acme|Beta");
    EXPECT_EQ(m_view.ControlText(kPayment), "(DEPOSIT) Bank/money market deposit");
    // The plain project "Audit" was not shown on either side, so a class typed on one side
    // replaces it altogether. The blank after "~" belongs to the text even when the second side is
    // empty.
    EXPECT_EQ(m_view.ControlText(kProject), "(SPLIT) North ~ ");

    m_view.quickBooks = [](QuickBooksTransactionDlg& dialog) {
        // Changes both the type and an account before cancelling, so a leak would show in the
        // payment or in the description.
        dialog.TransactionType.clear();
        dialog.TransactionAccount = QStringLiteral("Lost");
        return int(QuickBooksTransactionDlg::Cancel);
    };
    rules.OnQuickBooksSplit();
    EXPECT_EQ(m_view.ControlText(kPayment), "(DEPOSIT) Bank/money market deposit");
    EXPECT_EQ(m_view.ControlText(kDescription), "Travel");
}

TEST_F(ExpenseRecordRulesTest, OkReadsEveryFieldAsShown)
{
    ExpenseRecordDlgRules& rules = Open(kEdit);
    m_view.date = QDate(2026, 4, 2);
    // With the rate still at 0.40 this makes the amount 20 x 0.4 = 8.00, which is checked after
    // OnOk.
    m_view.Type(rules, kDistance, QStringLiteral("20"));
    // Longer than the record takes: 300 characters are cut to 255, and the 40000 of the note below
    // to 32000.
    m_view.SetControlText(kClient, QString(300, u'c'));
    m_view.SetControlText(kPayment, QStringLiteral("Visa"));
    m_view.texts[kNote] = QString(40000, u'n');
    // Clears kReimbursable and with it kReimbursed, so both must arrive as false while the billing
    // pair stays true.
    m_view.Click(rules, kReimbursable);
    m_view.checked[kReceipt] = false;
    EXPECT_EQ(rules.OnOk(), 1);
    EXPECT_EQ(m_record.m_Date.Month(), 4);
    EXPECT_EQ(m_record.m_Date.Day(), 2);
    EXPECT_TRUE(m_record.m_bMileage);
    EXPECT_EQ(m_record.m_strMiles, "20");
    EXPECT_FLOAT_EQ(m_record.m_fMileageRate, 0.4f);
    EXPECT_FLOAT_EQ(m_record.m_fAmount, 8.0f);
    EXPECT_EQ(m_record.m_strClient.size(), 255);
    EXPECT_EQ(m_record.m_strPayment, "Visa");
    EXPECT_EQ(m_record.m_strNote.size(), 32000);
    EXPECT_TRUE(m_record.m_bBillable);
    EXPECT_TRUE(m_record.m_bBilled);
    EXPECT_FALSE(m_record.m_bReimbursable);
    EXPECT_FALSE(m_record.m_bReimbursed);
    EXPECT_FALSE(m_record.m_bReceipt);
}

TEST_F(ExpenseRecordRulesTest, OkOnAPlainExpenseKeepsTheDistanceAndReadsTheAmount)
{
    ExpenseRecordDlgRules& rules = Open(kEdit);
    m_view.Click(rules, kDistanceBox);
    m_view.Type(rules, kAmount, QStringLiteral("33.10"));
    m_view.SetControlText(kCurrency, QStringLiteral("EUR"));
    EXPECT_EQ(rules.OnOk(), 1);
    EXPECT_FALSE(m_record.m_bMileage);
    // Switching the distance off emptied the combos, yet the record keeps its miles and rate: OnOk
    // does not take the blanks over while the distance is off.
    EXPECT_EQ(m_record.m_strMiles, "12.5");
    EXPECT_FLOAT_EQ(m_record.m_fMileageRate, 0.4f);
    EXPECT_FLOAT_EQ(m_record.m_fAmount, 33.1f);
    EXPECT_EQ(m_record.m_strCurrency, "EUR");

    m_view.SetControlText(kAmount, QStringLiteral("n/a"));
    rules.OnOk();
    // A typed amount without a number is stored as "no money" and not as zero, unlike the computed
    // amount, which becomes 0.00 when its texts hold no number.
    EXPECT_EQ(m_record.m_fAmount, CERecord::kNoMoney);
}

TEST_F(ExpenseRecordRulesTest, CancelEmptiesTheWorkingRecordInEveryMode)
{
    for (const int mode : {kFromTemplate, kEdit, kNew}) {
        SCOPED_TRACE(mode);
        m_record = StoredDistanceExpense();
        // Taken before Open, because the id is the one value here that has to survive the
        // emptying.
        const QString id = m_record.GetId();
        ExpenseRecordDlgRules& rules = Open(mode);
        m_view.Type(rules, kClient, QStringLiteral("Typed"));
        EXPECT_EQ(rules.OnCancel(), 2);
        EXPECT_TRUE(m_record.m_strClient.isEmpty());
        EXPECT_TRUE(m_record.m_strMiles.isEmpty());
        EXPECT_FALSE(m_record.m_bMileage);
        // An emptied record has no amount at all, which is different from an amount of zero.
        EXPECT_EQ(m_record.m_fAmount, CERecord::kNoMoney);
        EXPECT_FALSE(m_record.m_Date.IsSet());
        EXPECT_EQ(m_record.GetId(), id);
    }
}

TEST_F(ExpenseRecordRulesTest, DependentPulldownsOfferWhatLiesBelowTheTypedPath)
{
    m_config->m_bUseDependencies = true;
    // The chain Acme, Audit, Travel repeats the client, project and description of the record, so
    // the path shown in the dialog leads to the rate 0.4 below it.
    CCTreeNode* acme = m_app.AddNode(66, nullptr, m_app.AddItem(16, QStringLiteral("Acme")));
    CCTreeNode* audit = m_app.AddNode(66, acme, m_app.AddItem(17, QStringLiteral("Audit")));
    CCTreeNode* travel = m_app.AddNode(66, audit, m_app.AddItem(68, QStringLiteral("Travel")));
    m_app.AddNode(66, travel, m_app.AddItem(70, QStringLiteral("0.4")));
    // Cached but hung on no node. It must not be offered for this path, which the count of one
    // below checks.
    m_app.AddItem(70, QStringLiteral("0.9"));
    m_app.AddItem(71, QStringLiteral("Visa"));

    ExpenseRecordDlgRules& rules = Open(kEdit);
    // The rate's own text is not part of the path: "typed" fits no entry, yet the list is filled,
    // and filling it leaves the text standing.
    m_view.combos[kDistanceRate]->setEditText(QStringLiteral("typed"));
    rules.OnComboDropDown(kDistanceRate);
    QComboBox* rate = m_view.combos[kDistanceRate];
    ASSERT_EQ(rate->count(), 1);
    // Cached as "0.4" but offered with two decimals, in the form in which the dialog shows rates.
    EXPECT_EQ(rate->itemText(0), "0.40");
    EXPECT_EQ(rate->currentText(), "typed");

    // Payment lies outside the tree: its whole list.
    rules.OnComboDropDown(kPayment);
    ASSERT_EQ(m_view.combos[kPayment]->count(), 1);
    EXPECT_EQ(m_view.combos[kPayment]->itemText(0), "Visa");
}

} // namespace expense_record_rules_test
