/*
 * Puts the expense record rules behind a single Qt window. User signals go to m_rules, and the
 * rules read and set the controls through the view overrides, which mostly look controls up by
 * numeric id. OK and Cancel pass through the rules as well, and the number they return becomes the
 * result of exec(). ShowExpenseRecordDlg chooses between this window and the paged sheet.
 */
#include "entry/expense/expense_record_dialog.h"

#include "core/document/app_object.h"
#include "core/records/expense_record.h"
#include "core/values/build_variant.h"
#include "core/widgets/drop_down_combo_box.h"
#include "entry/expense/distance_dialog.h"
#include "entry/expense/expense_record_sheet.h"
#include "entry/expense/quickbooks_transaction_dialog.h"
#include "entry/shared/record_dialog_controls.h"
#include "platform/control_id.h"
#include "ui_expense_record_dialog.h"

#include <QCheckBox>

// The rules get *this before any widget exists. That works because their constructor only stores
// its arguments; InitDialog, which does touch controls, has to wait until setupUi has created
// them.
ExpenseRecordDialog::ExpenseRecordDialog(QWidget* parent, CERecord& record, int mode)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::ExpenseRecordDialog>())
    , m_rules(*this, record, mode)
{
    m_ui->setupUi(this);
    SetCtlId(this, expense_dialog::kDialogId);
    record_dialog::PrepareDateControl(m_ui->dateEdit);
    record_dialog::KeepNamesReadable(
        {m_ui->clientCombo, m_ui->projectCombo, m_ui->descriptionCombo, m_ui->paymentCombo});
    ApplyTermsToDialog(this, expense_dialog::kDialogId);
    ConnectControls();
    m_rules.InitDialog();
}

// Defaulted here because the header only forward declares Ui::ExpenseRecordDialog, and unique_ptr
// needs the complete type to delete it.
ExpenseRecordDialog::~ExpenseRecordDialog() = default;

void ExpenseRecordDialog::ConnectControls()
{
    using namespace expense_dialog;
    // Only the user's choices and typing count: the amount shown by the rules must not set off
    // another recalculation.
    for (const ComboList& entry : kComboLists) {
        const int id = entry.controlId;
        // Captures the id by value, since the handler runs long after the loop has ended. The same
        // handler serves both a list choice and typing.
        const auto changed = [this, id] { m_rules.OnComboTextChanged(id); };
        record_dialog::BindPulldownCombo(
            FindCtl<DropDownComboBox>(this, id), this, [this, id] { m_rules.OnComboDropDown(id); },
            changed, changed);
    }
    // QCheckBox emits clicked for user action but not for setChecked, so boxes set by the rules do
    // not come back in as clicks.
    connect(m_ui->distanceBox, &QCheckBox::clicked, this,
            [this] { m_rules.OnDistanceBoxClicked(); });
    connect(m_ui->detailsButton, &QPushButton::clicked, this,
            [this] { m_rules.OnDistanceDetails(); });
    connect(m_ui->billableBox, &QCheckBox::clicked, this, [this] { m_rules.OnBillableClicked(); });
    connect(m_ui->reimbursableBox, &QCheckBox::clicked, this,
            [this] { m_rules.OnReimbursableClicked(); });
    connect(m_ui->quickBooksButton, &QPushButton::clicked, this,
            [this] { m_rules.OnQuickBooksSplit(); });
    // accept and reject are virtual, so these connections reach the overrides below.
    connect(m_ui->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void ExpenseRecordDialog::accept()
{
    done(m_rules.OnOk());
}

// QDialog also sends Escape and the window's close button here, so those empty the record too. The
// result is 2, not QDialog::Rejected, which is 0.
void ExpenseRecordDialog::reject()
{
    done(m_rules.OnCancel());
}

void ExpenseRecordDialog::SetControlText(int controlId, const QString& text)
{
    record_dialog::SetControlText(this, controlId, text);
}

QString ExpenseRecordDialog::ControlText(int controlId) const
{
    return record_dialog::ControlText(this, controlId);
}

void ExpenseRecordDialog::EnableControl(int controlId, bool enable)
{
    record_dialog::EnableControl(this, controlId, enable);
}

void ExpenseRecordDialog::SetChecked(int controlId, bool checked)
{
    record_dialog::SetControlChecked(this, controlId, checked);
}

bool ExpenseRecordDialog::IsChecked(int controlId) const
{
    return record_dialog::IsControlChecked(this, controlId);
}

void ExpenseRecordDialog::FocusControl(int controlId)
{
    record_dialog::FocusControl(this, controlId);
}

QComboBox* ExpenseRecordDialog::Combo(int controlId)
{
    return FindCtl<QComboBox>(this, controlId);
}

// The result matters: PutDate tells the user when it is false.
bool ExpenseRecordDialog::SetDate(const QDate& date)
{
    return record_dialog::SetDateControl(m_ui->dateEdit, date);
}

QDate ExpenseRecordDialog::Date() const
{
    return m_ui->dateEdit->date();
}

int ExpenseRecordDialog::RunDistanceDlg(DistanceDlg& dialog)
{
    return dialog.DoModal();
}

int ExpenseRecordDialog::RunQuickBooksDlg(QuickBooksTransactionDlg& dialog)
{
    return dialog.DoModal();
}

int ShowExpenseRecordDlg(QWidget* parent, int mode)
{
    // The handheld's screen takes the dialog as full-screen pages.
    if (GetBuildVariant() == BuildVariant::Handheld)
        return RunExpenseRecordSheet(parent, mode);
    HourloomAppObject* app = GetAppObject();
    if (!app || !app->GetWorkingExpenseRecord())
        return 2;
    // The dialog keeps a reference to the working record and edits it in place, so the record must
    // stay alive until exec() returns.
    ExpenseRecordDialog dialog(parent, *app->GetWorkingExpenseRecord(), mode);
    return dialog.exec();
}

#include "moc_expense_record_dialog.cpp"
