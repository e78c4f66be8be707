#pragma once

// The rules of the expense record dialog: what it shows for each mode, how the distance box,
// the distance and rate give the amount, how the distance dialog and the QuickBooks split change
// the working record, and what OK and Cancel leave behind. The dialog window only binds its
// controls to these rules through `ExpenseRecordView`, so they run in tests without a window.

#include "entry/shared/record_dialog_support.h"

#include <QDate>
#include <QString>

class CERecord;
class CRecordDate;
class DistanceDlg;
class QComboBox;
class QuickBooksTransactionDlg;
class QWidget;

/// Control ids of the expense record dialog.
namespace expense_dialog {
inline constexpr int kDialogId = 123;
inline constexpr int kDate = 1063;
inline constexpr int kDistanceBox = 1016;
inline constexpr int kDistanceDetails = 1001;
inline constexpr int kDistanceRate = 1070;
inline constexpr int kDistance = 1071;
inline constexpr int kRateLabel = 1018;
inline constexpr int kUnitLabel = 2075;
inline constexpr int kCurrency = 1059;
inline constexpr int kAmount = 1060;
inline constexpr int kClient = 1056;
inline constexpr int kProject = 1017;
inline constexpr int kDescription = 1058;
inline constexpr int kPayment = 1061;
inline constexpr int kBillable = 1073;
inline constexpr int kBilled = 1024;
inline constexpr int kReimbursable = 1022;
inline constexpr int kReimbursed = 1025;
inline constexpr int kReceipt = 1026;
inline constexpr int kQuickBooks = 4;
inline constexpr int kNote = 1032;

/// The combos and their pulldown lists, in the dialog's table order.
using ComboList = record_dialog::ComboList;
inline constexpr ComboList kComboLists[] = {
    {kClient, 16},       {kProject, 17}, {kDescription, 68}, {kDistance, 69},
    {kDistanceRate, 70}, {kPayment, 71}, {kCurrency, 72},    {kAmount, 73}};
/// The combos of the expense dependency tree, from its first level down.
inline constexpr int kTreeLevels[] = {kClient, kProject, kDescription, kDistanceRate, kDistance};
/// The controls that only a distance expense uses.
inline constexpr int kDistanceControls[] = {kDistanceRate, kDistance, kRateLabel, kUnitLabel,
                                            kDistanceDetails};

/// The dialog's modes (who opened it and what it starts from).
enum Mode {
    kFromTemplate = 1,
    kEdit = 2,
    kNew = 3,
};
} // namespace expense_dialog

/// What the rules need of the expense dialog window besides its controls' texts and states: the
/// distance dialog and the QuickBooks transaction options.
class ExpenseRecordView : public record_dialog::RecordDialogView {
public:
    /// Runs the distance dialog over the texts filled in; its result (1 OK, 2 Cancel).
    virtual int RunDistanceDlg(DistanceDlg& dialog) = 0;
    /// Runs the QuickBooks transaction options over the texts filled in; its result.
    virtual int RunQuickBooksDlg(QuickBooksTransactionDlg& dialog) = 0;
};

class ExpenseRecordDlgRules {
public:
    /// `record` is the working record the dialog edits.
    ExpenseRecordDlgRules(ExpenseRecordView& view, CERecord& record, int mode);

    int Mode() const { return m_mode; }

    /// What the dialog shows when it opens: the amount, the fields and the note.
    void InitDialog();
    /// The date, the distance, currency and amount, the distance unit.
    void InitAmount();
    /// The client, project, description, payment and the flags.
    void InitFields();
    void InitNote();

    // Pulldown combos.

    /// Refills a combo as its list drops down, keeping the typed text.
    void OnComboDropDown(int controlId);
    /// The user chose a list entry (already in the edit text) or typed into a combo.
    void OnComboTextChanged(int controlId);

    // Boxes and buttons.

    void OnDistanceBoxClicked();
    /// The distance dialog, then the amount from what it gave.
    void OnDistanceDetails();
    void OnBillableClicked();
    void OnReimbursableClicked();
    /// The QuickBooks transaction options over the payment, description, client and project.
    void OnQuickBooksSplit();

    /// Reads the controls into the record and adds new values to their lists; 1.
    int OnOk();
    /// The date, the distance, currency and amount, with their new values.
    void ReadAmount();
    /// The texts and flags, with their new values.
    void ReadFields();
    void ReadNote();
    /// Empties the working record, whatever the mode; 2.
    int OnCancel();

    /// The amount of a distance: `rate` x `distance`; 0 when either is negative, for neither a
    /// negative distance nor a negative rate makes an expense.
    static float DistanceAmount(float distance, float rate);

private:
    bool ShowsRecordValues() const;

    /// Shows a set date; tells the user when the control cannot hold it.
    void PutDate(const CRecordDate& date);
    void EnableDistance(bool distance);
    void ShowDistanceValues();
    /// Shows the record's distance rate and remembers the text shown for it.
    void ShowRate();
    /// The rate the rate control stands for: the record's own while it shows the text it was
    /// shown with, else the typed text's number kept to four decimals (unset when no number).
    float RateInControl() const;
    void ShowFields();
    void RecalculateAmount();
    QString Field(int controlId) const;

    ExpenseRecordView& m_view;
    CERecord& m_record;
    int m_mode;
    /// The rate last shown in the rate control and its text: a text rounded for showing stands
    /// for the whole rate until the user changes it.
    float m_shownRate;
    QString m_shownRateText;
};
