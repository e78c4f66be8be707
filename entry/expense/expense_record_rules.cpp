/*
 * Carries an expense between the working record and the controls, and keeps dependent controls in
 * step while the user edits. InitDialog fills the controls, the On... handlers react to the user,
 * OnOk reads the controls back and OnCancel empties the record. Some handlers write into the
 * record before OK, so during editing it is a scratch copy rather than the last accepted state.
 * The Init and Read steps are split by control group so that the paged sheet can run each one for
 * its own page.
 */
#include "entry/expense/expense_record_rules.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/expense_record.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "core/widgets/text_input_dialog.h"
#include "entry/expense/distance_dialog.h"
#include "entry/expense/distance_presenter.h"
#include "entry/expense/quickbooks_transaction_dialog.h"
#include "entry/shared/record_dialog_support.h"
#include "resources/string_ids.h"

#include <QComboBox>

using namespace expense_dialog;

namespace {

const CLocaleFormat& Format()
{
    static LocaleFormatCache format;
    return format.Get();
}

/// A number as the user typed it; false when it is no number.
bool ParseNumber(const QString& text, float& value)
{
    // Only a result of 1 counts as a number; any other result is treated as unreadable.
    return Format().ParseFloat(text, value) == 1;
}

/// A typed distance rate: its number kept to four decimals, or unset when it is no number.
float TypedRate(const QString& text)
{
    float rate = 0;
    return ParseNumber(text, rate) ? RoundLocaleRate(rate) : CERecord::kNoMoney;
}

/// The configuration's flag, or off without a configuration.
bool ConfigFlag(bool CHLMAppCfg::*item)
{
    const CHLMAppCfg* config = GetAppCfg();
    // The member pointer lets one helper read any bool setting. Without a configuration it gives
    // false, so nothing is added to the lists automatically.
    return config && config->*item;
}

/// A text of the record after the QuickBooks split: the pair put together when the user changed
/// it, else the text as it was. A text that is no split pair, or a pair written without the
/// blanks around "~", reaches the split dialog as two empty or shortened sides; putting those
/// together again would lose what the user typed without the user having touched it.
void TakeSplitText(QString& text, const QString& wasFirst, const QString& wasSecond,
                   const QString& first, const QString& second)
{
    // If "Travel" came apart into two empty sides and both are still empty afterwards, the text
    // stays "Travel". Once either side is filled in, the new pair replaces the whole text.
    if (first != wasFirst || second != wasSecond) {
        text = FormatSplitName(first, second);
    }
}

} // namespace

// Must not call the view, which may still be under construction. The shown rate starts as unset
// with an empty text, so an empty rate control reads as unset until ShowRate runs.
ExpenseRecordDlgRules::ExpenseRecordDlgRules(ExpenseRecordView& view, CERecord& record, int mode)
    : m_view(view)
    , m_record(record)
    , m_mode(mode)
    , m_shownRate(CERecord::kNoMoney)
{
}

// In kNew the record's values are not shown, even if the working record holds some.
bool ExpenseRecordDlgRules::ShowsRecordValues() const
{
    return m_mode == kFromTemplate || m_mode == kEdit;
}

// A distance of 12 at a rate of 0.5 gives 6, while -12 at 0.5 gives 0. Callers turn an unset rate
// into 0 before passing it.
float ExpenseRecordDlgRules::DistanceAmount(float distance, float rate)
{
    if (distance < 0 || rate < 0) {
        return 0;
    }
    return rate * distance;
}

// Texts are cut to the field limit on the way out of the control, so the record never receives a
// longer one through this method.
QString ExpenseRecordDlgRules::Field(int controlId) const
{
    return CutDialogText(m_view.ControlText(controlId), record_dialog::kMaxFieldChars);
}

void ExpenseRecordDlgRules::InitDialog()
{
    InitAmount();
    InitFields();
    InitNote();
}

void ExpenseRecordDlgRules::InitAmount()
{
    // Only an edited record shows its own date. A record made from a template gets a new date like
    // a blank one, worked out with the active document's expense filter, or with null when there
    // is no document.
    if (m_mode == kEdit) {
        PutDate(m_record.m_Date);
    } else {
        const CHourloomDoc* document = GetActiveRecordDoc();
        m_view.SetDate(
            record_dialog::NewRecordDate(document ? &document->GetExpenseFilter() : nullptr));
    }
    // A new record starts as a plain expense whatever m_bMileage says.
    EnableDistance(ShowsRecordValues() && m_record.m_bMileage);
    if (ShowsRecordValues()) {
        ShowDistanceValues();
    }
    // Set in every mode, because ticking the distance box later only enables the label and does
    // not fill in its text.
    m_view.SetControlText(kUnitLabel, GetResString(DistancePresenter::UnitLabelId(
                                          DistancePresenter::UsesMetricUnits(Format()))));
}

void ExpenseRecordDlgRules::InitFields()
{
    m_view.FocusControl(kClient);
    if (ShowsRecordValues()) {
        ShowFields();
    }
    // Has to follow ShowFields, because the enabling is derived from the boxes it has just set.
    m_view.EnableControl(kBilled, m_view.IsChecked(kBillable));
    m_view.EnableControl(kReimbursed, m_view.IsChecked(kReimbursable));
}

void ExpenseRecordDlgRules::InitNote()
{
    if (ShowsRecordValues()) {
        m_view.SetControlText(kNote, m_record.m_strNote);
    }
}

void ExpenseRecordDlgRules::PutDate(const CRecordDate& date)
{
    // An unset date is not an error; the control keeps the date it already has.
    if (!date.IsSet()) {
        return;
    }
    const QDate shown = record_dialog::CalendarDate(date);
    // An invalid calendar date is reported without being offered to the control, since the test
    // stops at its first half.
    if (!shown.isValid() || !m_view.SetDate(shown)) {
        record_dialog::ReportRefusedDate(m_view.Window(),
                                         ids::IDS_DATE_BOX_INITIALIZATION_FAILED_CODE);
    }
}

// Distance controls and the amount are enabled in opposition: a distance expense has its amount
// computed, a plain one has it typed. The box is set here too, so that opening the dialog leaves
// it matching the enabled controls.
void ExpenseRecordDlgRules::EnableDistance(bool distance)
{
    for (const int control : kDistanceControls) {
        m_view.EnableControl(control, distance);
    }
    m_view.SetChecked(kDistanceBox, distance);
    m_view.EnableControl(kAmount, !distance);
}

void ExpenseRecordDlgRules::ShowDistanceValues()
{
    // A plain expense may still hold a distance and rate from earlier, because ReadAmount leaves
    // them alone; they are not shown.
    if (m_record.m_bMileage) {
        m_view.SetControlText(kDistance, m_record.m_strMiles);
        ShowRate();
    }
    m_view.SetControlText(kCurrency, m_record.m_strCurrency);
    // Shows the stored amount instead of recomputing it, so opening a record does not alter an
    // amount that differs from rate times distance.
    m_view.SetControlText(kAmount, m_record.GetAmountText());
}

void ExpenseRecordDlgRules::ShowRate()
{
    // The number and its text must be updated together, because RateInControl returns the number
    // for as long as the control shows that text.
    m_shownRate = m_record.m_fMileageRate;
    m_shownRateText = m_record.GetMileageRateText();
    m_view.SetControlText(kDistanceRate, m_shownRateText);
}

float ExpenseRecordDlgRules::RateInControl() const
{
    const QString text = Field(kDistanceRate);
    // If a rate of 0.12345 is shown as 0.12, untouched text still yields 0.12345, while typing
    // 0.13 yields 0.13.
    return text == m_shownRateText ? m_shownRate : TypedRate(text);
}

void ExpenseRecordDlgRules::ShowFields()
{
    m_view.SetControlText(kClient, m_record.m_strClient);
    m_view.SetControlText(kProject, m_record.m_strProject);
    m_view.SetControlText(kDescription, m_record.m_strDescription);
    m_view.SetControlText(kPayment, m_record.m_strPayment);
    m_view.SetChecked(kBillable, m_record.m_bBillable);
    // A record marked billed but not billable shows Billed unticked, and OK then stores it that
    // way. Reimbursed follows the same rule.
    m_view.SetChecked(kBilled, m_record.m_bBillable && m_record.m_bBilled);
    m_view.SetChecked(kReimbursable, m_record.m_bReimbursable);
    m_view.SetChecked(kReimbursed, m_record.m_bReimbursable && m_record.m_bReimbursed);
    m_view.SetChecked(kReceipt, m_record.m_bReceipt);
}

// Pulldown combos.

void ExpenseRecordDlgRules::OnComboDropDown(int controlId)
{
    record_dialog::RefillDialogCombo(m_view.Combo(controlId), controlId, kComboLists, kTreeLevels,
                                     PulldownInfoCache::kExpenseSeries,
                                     [this](int control) { return m_view.ControlText(control); });
}

void ExpenseRecordDlgRules::OnComboTextChanged(int controlId)
{
    // Other combos do not affect the amount. Leaving out kAmount keeps an amount the user types
    // from being overwritten.
    if (controlId == kDistance || controlId == kDistanceRate) {
        RecalculateAmount();
    }
}

void ExpenseRecordDlgRules::RecalculateAmount()
{
    float distance = 0;
    if (!ParseNumber(m_view.ControlText(kDistance), distance)) {
        distance = 0;
    }
    // The rate itself, not its text: a text rounded for showing would change the amount.
    const float rate = RateInControl();
    // Goes into the record at once, before OK. A distance of 10 at 0.5 stores 5; an unreadable
    // distance or rate stores 0.
    m_record.m_fAmount = DistanceAmount(distance, rate == CERecord::kNoMoney ? 0.0f : rate);
    m_view.SetControlText(kAmount, Format().FormatFloat(m_record.m_fAmount));
}

// Boxes and buttons.

void ExpenseRecordDlgRules::OnDistanceBoxClicked()
{
    // The box has already toggled when the click arrives, so this is the new state.
    const bool distance = m_view.IsChecked(kDistanceBox);
    if (distance) {
        // A typed amount gives way to the resource text until the distance or rate changes.
        // Switching back clears all three controls, but the record's distance and rate stay as
        // they are.
        m_view.SetControlText(kAmount, GetResString(ids::IDS_0_00));
    } else {
        for (const int control : {kDistance, kDistanceRate, kAmount}) {
            m_view.SetControlText(control, QString());
        }
    }
    EnableDistance(distance);
}

void ExpenseRecordDlgRules::OnDistanceDetails()
{
    // The record takes over what is currently typed before the distance dialog opens, and these
    // texts stay in it even if that dialog is cancelled.
    m_record.m_strClient = Field(kClient);
    m_record.m_strProject = Field(kProject);
    m_record.m_strDescription = Field(kDescription);
    DistanceDlg dialog(m_view.Window());
    dialog.m_strClient = m_record.m_strClient;
    dialog.m_strProject = m_record.m_strProject;
    dialog.m_strDescription = m_record.m_strDescription;
    dialog.m_strStartReading = m_record.m_strStartMileage;
    dialog.m_strEndReading = m_record.m_strEndMileage;
    m_record.m_fMileageRate = RateInControl();
    dialog.m_strRate = m_record.GetMileageRateText();
    m_record.m_strMiles = Field(kDistance);
    dialog.m_strDistance = m_record.m_strMiles;
    // Kept so that text is compared with text afterwards; comparing numbers could mistake rounding
    // for an edit and lose the exact rate.
    const QString givenRate = dialog.m_strRate;

    // The amount follows only what the dialog changed: opening it and pressing OK leaves the
    // record as it was, whatever amount it holds.
    if (m_view.RunDistanceDlg(dialog) != DistanceDlg::Ok) {
        return;
    }
    m_record.m_strStartMileage = dialog.m_strStartReading;
    m_record.m_strEndMileage = dialog.m_strEndReading;
    const bool rateChanged = dialog.m_strRate != givenRate;
    if (rateChanged) {
        const float rate = TypedRate(dialog.m_strRate);
        // An unreadable rate from the dialog is dropped and the previous one stays.
        if (rate != CERecord::kNoMoney) {
            m_record.m_fMileageRate = rate;
        }
    }
    // Needed even when the rate did not change, so that the control shows the record's rate and
    // the remembered pair matches it.
    ShowRate();
    // Must be tested before the next line overwrites the distance that was handed to the dialog.
    const bool distanceChanged = dialog.m_strDistance != m_record.m_strMiles;
    m_record.m_strMiles = dialog.m_strDistance;
    m_view.SetControlText(kDistance, m_record.m_strMiles);
    if (rateChanged || distanceChanged) {
        // Works from the controls, so both must show the new values first. Changing the distance
        // from 10 to 12 at 0.5 gives 6.
        RecalculateAmount();
    }
}

void ExpenseRecordDlgRules::OnBillableClicked()
{
    const bool billable = m_view.IsChecked(kBillable);
    // Billed cannot stand without Billable. Ticking Billable again enables the box but does not
    // restore the earlier tick.
    if (!billable) {
        m_view.SetChecked(kBilled, false);
    }
    m_view.EnableControl(kBilled, billable);
}

void ExpenseRecordDlgRules::OnReimbursableClicked()
{
    const bool reimbursable = m_view.IsChecked(kReimbursable);
    if (!reimbursable) {
        m_view.SetChecked(kReimbursed, false);
    }
    m_view.EnableControl(kReimbursed, reimbursable);
}

void ExpenseRecordDlgRules::OnQuickBooksSplit()
{
    m_record.m_strPayment = Field(kPayment);
    m_record.m_strDescription = Field(kDescription);
    m_record.m_strClient = Field(kClient);
    m_record.m_strProject = Field(kProject);
    QuickBooksTransactionDlg dialog(m_view.Window());
    dialog.TakeApart(m_record.m_strPayment, m_record.m_strDescription, m_record.m_strClient,
                     m_record.m_strProject);
    // Copies the texts as TakeApart left them, before the user can edit them, so TakeSplitText can
    // tell which pairs changed.
    const QuickBooksTransactionTexts given = dialog;
    if (m_view.RunQuickBooksDlg(dialog) == QuickBooksTransactionDlg::Cancel) {
        return;
    }
    // The payment is a single text rather than a pair, so it is taken over as it is.
    m_record.m_strPayment = dialog.TransactionType;
    TakeSplitText(m_record.m_strDescription, given.TransactionAccount, given.DistributionAccount,
                  dialog.TransactionAccount, dialog.DistributionAccount);
    TakeSplitText(m_record.m_strClient, given.TransactionName, given.DistributionName,
                  dialog.TransactionName, dialog.DistributionName);
    TakeSplitText(m_record.m_strProject, given.TransactionClass, given.DistributionClass,
                  dialog.TransactionClass, dialog.DistributionClass);
    m_view.SetControlText(kPayment, m_record.m_strPayment);
    m_view.SetControlText(kDescription, m_record.m_strDescription);
    m_view.SetControlText(kClient, m_record.m_strClient);
    m_view.SetControlText(kProject, m_record.m_strProject);
}

// OK and Cancel.

int ExpenseRecordDlgRules::OnOk()
{
    ReadAmount();
    ReadFields();
    ReadNote();
    return 1;
}

void ExpenseRecordDlgRules::ReadAmount()
{
    using record_dialog::AddValueIfNew;
    record_dialog::ReadDateControl(m_record.m_Date, m_view.Date());

    // Text that is no number becomes unset rather than zero.
    auto number = [this](int controlId) {
        float value = 0;
        return ParseNumber(Field(controlId), value) ? value : CERecord::kNoMoney;
    };
    // A plain expense leaves the distance and its rate as they were.
    m_record.m_bMileage = m_view.IsChecked(kDistanceBox);
    if (m_record.m_bMileage) {
        m_record.m_strMiles = Field(kDistance);
        // An untouched control gives back the exact rate, not the number in its text.
        m_record.m_fMileageRate = RateInControl();
    }
    m_record.m_strCurrency = Field(kCurrency);
    // Read from the control for distance expenses too, so the stored amount has the precision
    // shown there and replaces the one RecalculateAmount stored.
    m_record.m_fAmount = number(kAmount);
    // The list numbers here and in ReadFields repeat those in kComboLists. Both places must agree,
    // or new values land in a different list from the one the combo offers.
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddDistance), m_record.m_strMiles, 69);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddDistanceRate), m_record.GetMileageRateText(),
                  70);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddExpCurrency), m_record.m_strCurrency, 72);
    // The amount of a distance is computed, not a value worth offering again.
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddExpAmount) && !m_record.m_bMileage,
                  m_record.GetAmountText(), 73);
}

void ExpenseRecordDlgRules::ReadFields()
{
    using record_dialog::AddValueIfNew;
    m_record.m_strClient = Field(kClient);
    m_record.m_strProject = Field(kProject);
    m_record.m_strDescription = Field(kDescription);
    m_record.m_strPayment = Field(kPayment);
    m_record.m_bBillable = m_view.IsChecked(kBillable);
    // Needs no check against Billable, because ShowFields and OnBillableClicked keep Billed
    // unticked while Billable is off.
    m_record.m_bBilled = m_view.IsChecked(kBilled);
    m_record.m_bReimbursable = m_view.IsChecked(kReimbursable);
    m_record.m_bReimbursed = m_view.IsChecked(kReimbursed);
    m_record.m_bReceipt = m_view.IsChecked(kReceipt);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddExpClient), m_record.m_strClient, 16);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddExpProject), m_record.m_strProject, 17);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddExpDescription), m_record.m_strDescription, 68);
    AddValueIfNew(ConfigFlag(&CHLMAppCfg::m_bAutoAddExpPayment), m_record.m_strPayment, 71);
}

void ExpenseRecordDlgRules::ReadNote()
{
    // The note has its own length limit, so it does not go through Field.
    m_record.m_strNote = CutDialogText(m_view.ControlText(kNote), record_dialog::kMaxNoteChars);
}

int ExpenseRecordDlgRules::OnCancel()
{
    // Handlers may already have written half-finished values into the record. Emptying it applies
    // to edits too, so after a 2 the caller cannot find the original values here.
    m_record.Reset();
    return 2;
}
