/*
 * Runs the expense record rules over three separate pages instead of one window. Each page's
 * set-up step connects the controls found on it and then calls the matching Init step of the
 * rules, and its read step calls the matching Read step. A page may not have been made yet when
 * the rules ask for one of its controls, so ControlText can answer from the working record, which
 * all pages share.
 */
#include "entry/expense/expense_record_sheet.h"

#include "core/document/app_object.h"
#include "core/records/expense_record.h"
#include "core/widgets/drop_down_combo_box.h"
#include "core/widgets/edit_menu.h"
#include "entry/expense/distance_dialog.h"
#include "entry/expense/quickbooks_transaction_dialog.h"
#include "entry/shared/record_dialog_controls.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QPushButton>

using namespace expense_dialog;

// The record is kept here as well as in the rules, because ControlText and AfterCancel use it
// directly.
ExpenseRecordSheet::ExpenseRecordSheet(QWidget* parent, CERecord& record, int mode)
    : RecordSheetView<ExpenseRecordView>(parent, expense_sheet::kPageIds, kDate)
    , m_record(record)
    , m_rules(*this, record, mode)
{
    // Each page pairs one Init step with the Read step for the same controls: amount here, fields
    // and note below. Moving a control to another page means moving its handling in both steps.
    AddRecordPage(expense_sheet::kBasicPage, ids::IDS_BASIC, true,
                  {[this](RecordSheetPage& page) { SetUpBasic(page); },
                   {},
                   [this] { m_rules.ReadAmount(); }});
    AddRecordPage(expense_sheet::kAdvancedPage, ids::IDS_ADVANCED, true,
                  {[this](RecordSheetPage& page) { SetUpAdvanced(page); },
                   {},
                   [this] { m_rules.ReadFields(); }});
    AddRecordPage(
        expense_sheet::kNotePage, ids::IDS_NOTE, true,
        {[this](RecordSheetPage& page) { SetUpNote(page); }, {}, [this] { m_rules.ReadNote(); }});
}

ExpenseRecordSheet::~ExpenseRecordSheet() = default;

void ExpenseRecordSheet::BindCombos(RecordSheetPage& page)
{
    // Only the user's choices and typing count: the amount shown by the rules must not set off
    // another recalculation.
    for (const ComboList& entry : kComboLists) {
        const int id = entry.controlId;
        // The page is searched by its own id, but the handlers keep the dialog's id, which the
        // rules expect. The project combo, for example, is 1017 to the rules and 1057 on the page.
        auto* combo = FindCtl<DropDownComboBox>(&page, PageControlId(id));
        // Expected rather than an error: the table lists the combos of all pages, and each page
        // holds only some of them.
        if (!combo)
            continue;
        const auto changed = [this, id] { m_rules.OnComboTextChanged(id); };
        record_dialog::BindPulldownCombo(
            combo, this, [this, id] { m_rules.OnComboDropDown(id); }, changed, changed);
    }
}

void ExpenseRecordSheet::SetUpBasic(RecordSheetPage& page)
{
    // Starts the sheet off as accepted.
    SetResult(record_sheet::kAccepted);
    if (auto* date = FindCtl<QDateEdit>(&page, kDate))
        record_dialog::PrepareDateControl(date);
    ApplyTermsToDialog(&page, expense_sheet::kBasicPage);
    BindCombos(page);
    // Looked up by the dialog's id directly, as kPageIds has no other id for this box.
    if (auto* box = FindCtl<QCheckBox>(&page, kDistanceBox))
        QObject::connect(box, &QCheckBox::clicked, this,
                         [this] { m_rules.OnDistanceBoxClicked(); });
    if (auto* details = FindCtl<QPushButton>(&page, kDistanceDetails))
        QObject::connect(details, &QPushButton::clicked, this,
                         [this] { m_rules.OnDistanceDetails(); });
    // Comes last, when the date control is prepared and the handlers are connected, in the same
    // order as the dialog window.
    m_rules.InitAmount();
}

void ExpenseRecordSheet::SetUpAdvanced(RecordSheetPage& page)
{
    ApplyTermsToDialog(&page, expense_sheet::kAdvancedPage);
    BindCombos(page);
    if (auto* billable = FindCtl<QCheckBox>(&page, kBillable))
        QObject::connect(billable, &QCheckBox::clicked, this,
                         [this] { m_rules.OnBillableClicked(); });
    if (auto* reimbursable = FindCtl<QCheckBox>(&page, kReimbursable))
        QObject::connect(reimbursable, &QCheckBox::clicked, this,
                         [this] { m_rules.OnReimbursableClicked(); });
    if (auto* split = FindCtl<QPushButton>(&page, kQuickBooks))
        QObject::connect(split, &QPushButton::clicked, this,
                         [this] { m_rules.OnQuickBooksSplit(); });
    // Sets the boxes first and then derives from them whether Billed and Reimbursed are enabled.
    m_rules.InitFields();
}

void ExpenseRecordSheet::SetUpNote(RecordSheetPage& page)
{
    // Gives the control the same limit that ReadNote cuts to. The note is 1032 to the rules but
    // 1080 on this page, hence the translated id.
    if (QWidget* note = FindCtl(&page, PageControlId(kNote)))
        note->setProperty(kMaxCharsProperty, record_dialog::kMaxNoteChars);
    m_rules.InitNote();
}

void ExpenseRecordSheet::AfterCancel()
{
    // The pages' read steps and the rules' handlers may already have filled the record, so it is
    // emptied after them.
    m_record.Reset();
}

QString ExpenseRecordSheet::ControlText(int controlId) const
{
    if (PageHolding(controlId))
        return RecordSheetView<ExpenseRecordView>::ControlText(controlId);
    // These four are the texts that the distance details and the QuickBooks split read and store
    // back. Without this fallback, opening the details before the Advanced page exists would
    // overwrite the client, project and description with empty texts.
    switch (controlId) {
    case kClient:
        return m_record.m_strClient;
    case kProject:
        return m_record.m_strProject;
    case kDescription:
        return m_record.m_strDescription;
    case kPayment:
        return m_record.m_strPayment;
    // Any other control on a page not yet made reads as empty.
    default:
        return {};
    }
}

int ExpenseRecordSheet::RunDistanceDlg(DistanceDlg& dialog)
{
    return dialog.DoModal();
}

int ExpenseRecordSheet::RunQuickBooksDlg(QuickBooksTransactionDlg& dialog)
{
    return dialog.DoModal();
}

int RunExpenseRecordSheet(QWidget* parent, int mode)
{
    HourloomAppObject* app = GetAppObject();
    // Without a working record there is nothing to edit, and the caller sees the same result as
    // after a cancel.
    if (!app || !app->GetWorkingExpenseRecord())
        return record_sheet::kCancelled;
    ExpenseRecordSheet sheet(parent, *app->GetWorkingExpenseRecord(), mode);
    return sheet.Run();
}
