/*
 * Lets the user rename the fields of time and expense records, separately for desktop and device.
 * Fixed tables tie each field to two list ids, and a term is stored as the item of its list in the
 * pulldown cache. The terminology map is read back from that cache and supplies what the two lists
 * on screen show. Edits, resets and presets reach the database as they are made, not when the
 * dialog is accepted. DoModal builds one of two forms, and Run drives either through the same set
 * of controls.
 */
#include "core/pulldowns/terminology_dialog.h"

#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_map.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "data_access/data_source_manager.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_terminology_dialog.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <memory>
#include <utility>

namespace {

// One line of a list on screen. The two ids are pulldown list ids between kFirstTerm and
// kLastTerm, and each holds the term for one side.
struct TermRow {
    int labelId; ///< the row's label in the string table
    int desktopId;
    int deviceId;
};

// The order here is the order on screen. A device id is the desktop id plus 10: the client field
// has 99 and 109.
const TermRow kTimeRows[] = {
    {ids::IDS_TERM_LABEL_CLIENT, 99, 109},      {ids::IDS_TERM_LABEL_PROJECT, 100, 110},
    {ids::IDS_TERM_LABEL_SUBPROJECT, 101, 111}, {ids::IDS_TERM_LABEL_TASK, 102, 112},
    {ids::IDS_TERM_LABEL_RATE, 103, 113},       {ids::IDS_TERM_LABEL_CURRENCY, 104, 114},
    {ids::IDS_TERM_LABEL_AMOUNT, 105, 115},     {ids::IDS_TERM_LABEL_NOTE, 106, 116},
    {ids::IDS_BILLABLE_25133, 107, 117},        {ids::IDS_BILLED_25193, 108, 118},
};

// Here the device id is the desktop id plus 12, as in 119 and 131. The ids do not follow the row
// order: receipt comes last with 128 and 140, so a row's id must be read from the table and not
// computed from its position.
const TermRow kExpenseRows[] = {
    {ids::IDS_TERM_LABEL_CLIENT, 119, 131},      {ids::IDS_TERM_LABEL_PROJECT, 120, 132},
    {ids::IDS_TERM_LABEL_DESCRIPTION, 121, 133}, {ids::IDS_TERM_LABEL_PAYMENT, 122, 134},
    {ids::IDS_TERM_LABEL_CURRENCY, 123, 135},    {ids::IDS_TERM_LABEL_AMOUNT, 124, 136},
    {ids::IDS_TERM_LABEL_NOTE, 125, 137},        {ids::IDS_BILLABLE_25133, 126, 138},
    {ids::IDS_BILLED_25193, 127, 139},           {ids::IDS_REIMBURSABLE_25722, 129, 141},
    {ids::IDS_REIMBURSED_25723, 130, 142},       {ids::IDS_RECEIPT_25724, 128, 140},
};

// A term that a preset assigns to one field. The ids must be those of a row in the tables above,
// or the term would be stored without appearing in either list.
struct PresetTerm {
    const char* desktop;
    const char* device; // null: the desktop text
    int desktopId;
    int deviceId;
};

// The first seven entries are time fields, the other seven expense fields. Fields left out, such
// as subproject (101 and 111), keep their default because ApplyPreset resets everything first.
const PresetTerm kTimeslips[] = {
    {"Consultant", "Cons", 100, 110},  {"Client", nullptr, 99, 109},
    {"Task", nullptr, 102, 112},       {"Description", "Desc", 106, 116},
    {"Billable", nullptr, 107, 117},   {"Billed", nullptr, 108, 118},
    {"Rate", nullptr, 103, 113},       {"Consultant", "Cons", 120, 132},
    {"Client", nullptr, 119, 131},     {"Expense", nullptr, 121, 133},
    {"Description", "Desc", 125, 137}, {"Value", nullptr, 124, 136},
    {"Billable", nullptr, 126, 138},   {"Billed", nullptr, 127, 139},
};

// Seven time fields, then eight expense fields. The same word can serve different fields: "Class"
// names the subproject of a time record (101) but the project of an expense record (120).
const PresetTerm kQuickBooks[] = {
    {"Cust:Job", nullptr, 100, 110},  {"Name", nullptr, 99, 109},
    {"Svc Item", "S/Item", 102, 112}, {"Class", nullptr, 101, 111},
    {"Note", nullptr, 106, 116},      {"Billable", nullptr, 107, 117},
    {"Billed", nullptr, 108, 118},    {"Transaction", "Tnx", 122, 134},
    {"Account", "Acct", 121, 133},    {"Name", nullptr, 119, 131},
    {"Class", nullptr, 120, 132},     {"Amount", nullptr, 124, 136},
    {"Note", nullptr, 125, 137},      {"Billable", nullptr, 126, 138},
    {"Billed", nullptr, 127, 139},
};

void SetUpList(QTableWidget* list, int firstColumnId)
{
    list->setColumnCount(3);
    list->setHorizontalHeaderLabels({GetResString(firstColumnId),
                                     GetResString(ids::IDS_ASSIGNED_DESKTOP_TERM),
                                     GetResString(ids::IDS_ASSIGNED_DEVICE_TERM)});
    for (int column = 0; column < 3; ++column) {
        list->setColumnWidth(column, 200);
        list->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place; activating one opens EditRow, which also stores the change.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
}

// A cell that has no item reads as empty text.
QString CellText(const QTableWidget* list, int row, int column)
{
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Hooks the map into PulldownInfoCache::Init, so that each load of the lists that gets as far as
// the terms refreshes the map too. The map is captured by reference and must outlive the loader.
// An empty `afterTerms` counts as success; one that returns false makes Init fail.
void InstallTermsLoader(PulldownInfoCache& cache, TerminologyMap& map,
                        std::function<bool(const TerminologyMap&)> afterTerms)
{
    cache.SetTermsLoader([&map, afterTerms = std::move(afterTerms)](PulldownInfoCache& loaded) {
        map.LoadFromCache(&loaded);
        return afterTerms ? afterTerms(map) : true;
    });
}

TerminologySetupDlg::TerminologySetupDlg(QWidget* owner, TerminologyMap* map,
                                         PulldownInfoCache* cache)
    : m_owner(owner)
    , m_terms(map)
    , m_cache(cache)
{
}

TerminologySetupDlg::~TerminologySetupDlg()
{
    m_terms = nullptr;
}

// Replaces the content of list `fieldId` with `text`. Empty text just deletes the stored term,
// which puts the field back on its default. The dialog counts as changed even when nothing could
// be stored.
bool TerminologySetupDlg::SetTerm(int fieldId, const QString& text)
{
    m_bChanged = true;
    if (fieldId == 0 || !m_cache) {
        return false;
    }
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    if (!manager || !manager->GetConnection()) {
        return false;
    }
    CVOConnection& connection = *manager->GetConnection();
    if (!connection.IsOpen() && !connection.Connect()) {
        return false;
    }
    // The inner block ends the transaction's life before the cache is reloaded, so the reload
    // reads the restored rows and not a half-made change.
    bool stored = false;
    {
        // Deleting the old term and adding the new one are one step: a failure leaves the
        // stored term as it was.
        VOTransaction transaction(connection);
        // Each step runs only if the one before it succeeded. SetTerm(103, "") deletes list 103,
        // skips AddItem and commits; with "Rate" the item is added before the commit.
        stored = transaction.IsActive() && m_cache->DeleteList(fieldId) &&
                 (text.isEmpty() || m_cache->AddItem(text, fieldId, false)) &&
                 transaction.Commit() != 0;
    }
    if (!stored) {
        // The rollback restored the stored list; the cache may already have dropped it.
        m_cache->ResetLists();
        // Init also runs the terms loader when one is installed, which brings the map back in line
        // with the restored lists.
        m_cache->Init();
    }
    return stored;
}

// Deletes both lists of every row. The 10 time rows and 12 expense rows name 44 ids, which are
// exactly 99 to 142.
void TerminologySetupDlg::ResetToDefault()
{
    const auto remove = [this](const auto& rows) {
        for (const TermRow& row : rows) {
            if (m_cache) {
                m_cache->DeleteList(row.desktopId);
                m_cache->DeleteList(row.deviceId);
            }
        }
    };
    remove(kTimeRows);
    remove(kExpenseRows);
    m_bChanged = true;
    // The map must be reloaded before Fill, which asks the map and not the cache for the assigned
    // terms.
    if (m_terms) {
        m_terms->LoadFromCache(m_cache);
    }
    Fill();
}

// Starts from the defaults, so terms from an earlier preset or edit do not survive in fields that
// this preset leaves out.
void TerminologySetupDlg::ApplyPreset(int presetButtonId)
{
    ResetToDefault();
    const auto apply = [this](const auto& preset) {
        for (const PresetTerm& term : preset) {
            const QString desktop = QString::fromUtf8(term.desktop);
            SetTerm(term.desktopId, desktop);
            // A preset without a device text stores the desktop text under both ids: "Client" goes
            // to 99 and to 109.
            SetTerm(term.deviceId, term.device ? QString::fromUtf8(term.device) : desktop);
        }
    };
    // Any id other than the Timeslips button's selects the QuickBooks terms.
    if (presetButtonId == kTimeslipsButtonId) {
        apply(kTimeslips);
    } else {
        apply(kQuickBooks);
    }
    m_bChanged = true;
    if (m_terms) {
        m_terms->LoadFromCache(m_cache);
    }
    Fill();
}

// Rebuilds both lists from the tables and the map. The list pointers are set only while Run is
// active, hence the test for null.
void TerminologySetupDlg::Fill()
{
    const auto fill = [this](QTableWidget* list, const auto& rows) {
        if (!list) {
            return;
        }
        // Removing the rows also deletes their items, so repeated calls do not add to the list.
        list->setRowCount(0);
        for (const TermRow& row : rows) {
            const int at = list->rowCount();
            list->insertRow(at);
            list->setItem(at, 0, new QTableWidgetItem(GetResString(row.labelId)));
            // Every cell has an item, so that activating an empty cell opens the row too. A
            // field without a term of its own shows the term in effect, greyed: the default.
            for (const auto& [column, id] : {std::pair{1, row.desktopId}, {2, row.deviceId}}) {
                QString term;
                auto* item = new QTableWidgetItem;
                if (m_terms && m_terms->LookupAssignedTerm(term, id)) {
                    item->setText(term);
                } else if (TerminologyMap::GetDefaultTerm(term, id)) {
                    item->setText(term);
                    item->setForeground(list->palette().brush(QPalette::Disabled, QPalette::Text));
                }
                list->setItem(at, column, item);
            }
        }
    };
    fill(m_timeList, kTimeRows);
    fill(m_expenseList, kExpenseRows);
}

// Finds the row by its visible label and stores the text for the chosen side. `expense` is needed
// because the tables share labels: the client label on the device side means 131 for expenses and
// 109 for time. The first match wins, so labels must differ within a table.
void TerminologySetupDlg::SetTermByLabel(bool expense, Side side, const QString& label,
                                         const QString& text)
{
    m_bChanged = true;
    const auto find = [&](const auto& rows) {
        for (const TermRow& row : rows) {
            if (GetResString(row.labelId) == label) {
                SetTerm(side == Desktop ? row.desktopId : row.deviceId, text);
                return;
            }
        }
    };
    if (expense) {
        find(kExpenseRows);
    } else {
        find(kTimeRows);
    }
}

// Takes a row number and not the activated item, because replacing a cell below deletes the item
// that was there.
void TerminologySetupDlg::EditRow(QTableWidget* list, bool expense, int row)
{
    if (row < 0) {
        return;
    }
    // The texts are cut before they are shown, so the comparisons after the dialog are against
    // what the user saw. Pressing OK without a change therefore stores nothing, and a greyed
    // default does not become an assigned term.
    const QString label = CutDialogText(CellText(list, row, 0));
    const QString desktop = CutDialogText(CellText(list, row, 1));
    const QString device = CutDialogText(CellText(list, row, 2));
    TermEditDlg edit(m_dialog);
    edit.m_strTermName = label;
    edit.m_strDesktopTerm = desktop;
    edit.m_strDeviceTerm = device;
    if (edit.DoModal() != TermEditDlg::Ok) {
        return;
    }
    // Each side is compared and stored by itself, in its own transaction. The new item has the
    // normal text colour, replacing the grey of a default.
    if (edit.m_strDesktopTerm != desktop) {
        list->setItem(row, 1, new QTableWidgetItem(edit.m_strDesktopTerm));
        SetTermByLabel(expense, Desktop, label, edit.m_strDesktopTerm);
    }
    if (edit.m_strDeviceTerm != device) {
        list->setItem(row, 2, new QTableWidgetItem(edit.m_strDeviceTerm));
        SetTermByLabel(expense, Device, label, edit.m_strDeviceTerm);
    }
}

bool TerminologySetupDlg::Confirm(const QString& text, const QString& caption)
{
    return AppMessageBox(m_dialog, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int TerminologySetupDlg::DoModal()
{
    // The handheld shows its own full-screen form: the two lists side by side over the preset
    // buttons, the title strip's ok ending it.
    if (GetBuildVariant() == BuildVariant::Handheld) {
        // The pointer owns the form and keeps it alive until Run has returned.
        const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(kDialogId, m_owner);
        if (!dialog)
            return Cancel;
        QWidget* client = dialog->Client();
        // Both calls of Run pass the controls in the same order: time list, expense list, then the
        // default, Timeslips and QuickBooks buttons. Swapping two of one kind would still compile.
        return Run(*dialog, {ReplaceTemplateControl<QTableWidget>(client, kTimeListId),
                             ReplaceTemplateControl<QTableWidget>(client, kExpenseListId),
                             FindCtl<QPushButton>(client, kDefaultButtonId),
                             FindCtl<QPushButton>(client, kTimeslipsButtonId),
                             FindCtl<QPushButton>(client, kQuickBooksButtonId)});
    }
    QDialog dialog(m_owner);
    Ui::TerminologySetupDialog ui;
    ui.setupUi(&dialog);
    dialog.setWindowTitle(GetResString(ids::IDS_TERMINOLOGY_SETUP));
    ui.defaultButton->setText(GetResString(ids::IDS_TERMS_DEFAULT_BUTTON));
    ui.timeslipsButton->setText(GetResString(ids::IDS_TERMS_TIMESLIPS_BUTTON));
    ui.quickBooksButton->setText(GetResString(ids::IDS_TERMS_QUICKBOOKS_BUTTON));
    ui.okButton->setText(GetResString(ids::IDS_TERMS_OK_BUTTON));
    ui.cancelButton->setText(GetResString(ids::IDS_TERMS_CANCEL_BUTTON));
    QObject::connect(ui.okButton, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(Ok); });
    QObject::connect(ui.cancelButton, &QPushButton::clicked, &dialog,
                     [&dialog] { dialog.done(Cancel); });
    return Run(dialog, {ui.timeList, ui.expenseList, ui.defaultButton, ui.timeslipsButton,
                        ui.quickBooksButton});
}

// Common to both forms. A control that is absent from the form ends in Cancel before anything is
// connected or shown.
int TerminologySetupDlg::Run(QDialog& dialog, const Controls& controls)
{
    if (!controls.timeList || !controls.expenseList || !controls.defaultButton ||
        !controls.timeslipsButton || !controls.quickBooksButton)
        return Cancel;
    // Fill, EditRow and Confirm work through these members, so they are set before the first
    // signal can arrive. They are cleared at the end because the dialog is destroyed when DoModal
    // returns.
    m_dialog = &dialog;
    m_timeList = controls.timeList;
    m_expenseList = controls.expenseList;
    SetUpList(m_timeList, ids::IDS_TIME_FIELD);
    SetUpList(m_expenseList, ids::IDS_EXPENSE_FIELD);

    // With the dialog as context, the connections end with it, so no handler can run on this
    // object after the dialog has gone.
    QObject::connect(controls.defaultButton, &QPushButton::clicked, &dialog, [this] {
        if (Confirm(GetResString(ids::IDS_RESET_ALL_TERMINOLOGY_TO_DEFAULT),
                    GetResString(ids::IDS_TERMINOLOGY_RESET))) {
            ResetToDefault();
        }
    });
    // The button's id doubles as the name of the preset. The handlers below keep their own copy of
    // this function.
    const auto offerPreset = [this](int presetButtonId, int question) {
        if (Confirm(GetResString(question), GetResString(ids::IDS_TERMINOLOGY_SETUP))) {
            ApplyPreset(presetButtonId);
        }
    };
    QObject::connect(controls.timeslipsButton, &QPushButton::clicked, &dialog, [offerPreset] {
        offerPreset(kTimeslipsButtonId, ids::IDS_RESET_TERMINOLOGY_TO_TIMESLIPS);
    });
    QObject::connect(controls.quickBooksButton, &QPushButton::clicked, &dialog, [offerPreset] {
        offerPreset(kQuickBooksButtonId, ids::IDS_RESET_TERMINOLOGY_TO_QUICKBOOKS);
    });
    QObject::connect(m_timeList, &QTableWidget::itemActivated, &dialog,
                     [this](QTableWidgetItem* item) { EditRow(m_timeList, false, item->row()); });
    QObject::connect(m_expenseList, &QTableWidget::itemActivated, &dialog,
                     [this](QTableWidgetItem* item) { EditRow(m_expenseList, true, item->row()); });

    Fill();
    // The handheld form's ok accepts it: 1, as the desktop's OK. Escape and closing the window
    // count as Cancel.
    const int result = dialog.exec() == Ok ? Ok : Cancel;
    m_dialog = nullptr;
    m_timeList = nullptr;
    m_expenseList = nullptr;
    return result;
}
