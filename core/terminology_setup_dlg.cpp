/*
 * Lets the user assign own words to time and expense fields, one for the desktop and one for the
 * device, and stores them through the pulldown cache. The row tables tie each field label to two
 * ids, which serve as keys both in the cache and in the terminology map. Edits and presets store
 * term by term through SetTerm, while a reset deletes the lists directly. The grids are filled
 * from the map, so after a reset or preset the map has to be reloaded before Fill; a single edit
 * writes its own cell instead.
 */
#include "core/terminology_setup_dlg.h"

#include "core/control_id.h"
#include "core/message_box.h"
#include "core/message_box_rules.h"
#include "core/pulldown_cache.h"
#include "core/terminology_map.h"
#include "core/text_input_dlg.h"
#include "data_access/data_source_manager.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// The label is both the text of the first column and the key by which SetTermByLabel finds the
// row, so it must be unique within its table.
struct TermRow {
    const char* label;
    int desktopId;
    int deviceId;
};

const TermRow kTimeRows[] = {
    {"client", 99, 109},    {"project", 100, 110},  {"subproject", 101, 111}, {"task", 102, 112},
    {"rate", 103, 113},     {"currency", 104, 114}, {"amount", 105, 115},     {"note", 106, 116},
    {"billable", 107, 117}, {"billed", 108, 118},
};

// Ids cannot be worked out from a row's position: receipt stands last but has 128 and 140, before
// the 129 and 141 of reimbursable.
const TermRow kExpenseRows[] = {
    {"client", 119, 131},       {"project", 120, 132},    {"description", 121, 133},
    {"payment", 122, 134},      {"currency", 123, 135},   {"amount", 124, 136},
    {"note", 125, 137},         {"billable", 126, 138},   {"billed", 127, 139},
    {"reimbursable", 129, 141}, {"reimbursed", 130, 142}, {"receipt", 128, 140},
};

// The ids are those of the row tables above. A preset need not name every field; ApplyPreset
// resets first, so the fields left out have no assigned term.
struct PresetTerm {
    const char* desktop;
    const char* device; // null: the desktop text
    int desktopId;
    int deviceId;
};

// The first seven entries are time fields, the others expense fields. Project, for example,
// becomes "Consultant" on the desktop (100) and "Cons" on the device (110).
const PresetTerm kTimeslips[] = {
    {"Consultant", "Cons", 100, 110},  {"Client", nullptr, 99, 109},
    {"Task", nullptr, 102, 112},       {"Description", "Desc", 106, 116},
    {"Billable", nullptr, 107, 117},   {"Billed", nullptr, 108, 118},
    {"Rate", nullptr, 103, 113},       {"Consultant", "Cons", 120, 132},
    {"Client", nullptr, 119, 131},     {"Expense", nullptr, 121, 133},
    {"Description", "Desc", 125, 137}, {"Value", nullptr, 124, 136},
    {"Billable", nullptr, 126, 138},   {"Billed", nullptr, 127, 139},
};

// The same word can stand for different fields: "Class" is the subproject of a time entry (101)
// but the project of an expense (120).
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

QTableWidget* MakeList(QWidget* dialog, int id, const QString& firstColumn)
{
    auto* list = new QTableWidget(0, 3, dialog);
    SetCtlId(list, id);
    list->setHorizontalHeaderLabels({firstColumn, QStringLiteral("Assigned Desktop Term"),
                                     QStringLiteral("Assigned Device Term")});
    for (int column = 0; column < 3; ++column) {
        list->setColumnWidth(column, 200);
        list->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are not edited in place; activating one opens the edit dialog through EditRow, which
    // also stores the change.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    return list;
}

QString CellText(const QTableWidget* list, int row, int column)
{
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

void InstallTermsLoader(PulldownInfoCache& cache, TerminologyMap& map,
                        std::function<bool(const TerminologyMap&)> afterTerms)
{
    // The loader keeps a reference to `map`, so the map must live as long as the cache can call
    // the loader. Without an `afterTerms` function the load counts as successful.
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

// Replaces the stored term of one id. An empty text only deletes the old term, leaving the field
// without an assigned one.
bool TerminologySetupDlg::SetTerm(int fieldId, const QString& text)
{
    // Set ahead of the checks, so it records that a change was attempted, even when nothing could
    // be stored.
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
    bool stored = false;
    {
        // Deleting the old term and adding the new one are one step: a failure leaves the
        // stored term as it was.
        VOTransaction transaction(connection);
        // The chain stops at the first failure, so Commit is reached only after the delete and any
        // add have succeeded. The block ends the transaction before the cache is read again below.
        stored = transaction.IsActive() && m_cache->DeleteList(fieldId) &&
                 (text.isEmpty() || m_cache->AddItem(text, fieldId, false)) &&
                 transaction.Commit() != 0;
    }
    if (!stored) {
        // The rollback restored the stored list; the cache may already have dropped it.
        m_cache->ResetLists();
        m_cache->Init();
    }
    return stored;
}

void TerminologySetupDlg::ResetToDefault()
{
    // Generic because the two tables are arrays of different lengths, 10 and 12 rows.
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
    if (m_terms) {
        // Fill reads the map alone, so without this reload the grids would go on showing the
        // deleted terms.
        m_terms->LoadFromCache(m_cache);
    }
    Fill();
}

void TerminologySetupDlg::ApplyPreset(int presetButtonId)
{
    // Clears terms from an earlier preset or edit first; otherwise they would survive in fields
    // this preset does not name, such as currency in both presets.
    ResetToDefault();
    const auto apply = [this](const auto& preset) {
        for (const PresetTerm& term : preset) {
            const QString desktop = QString::fromUtf8(term.desktop);
            SetTerm(term.desktopId, desktop);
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
        // A second reload is needed because ResetToDefault loaded the map before the preset's
        // terms were stored.
        m_terms->LoadFromCache(m_cache);
    }
    Fill();
}

void TerminologySetupDlg::Fill()
{
    const auto fill = [this](QTableWidget* list, const auto& rows) {
        // DoModal sets the list pointers to null when it ends, so a reset or preset applied after
        // that changes the terms and skips the display.
        if (!list) {
            return;
        }
        // Dropping the rows also deletes their items, so filling again does not append to the old
        // content.
        list->setRowCount(0);
        for (const TermRow& row : rows) {
            const int at = list->rowCount();
            list->insertRow(at);
            list->setItem(at, 0, new QTableWidgetItem(QString::fromUtf8(row.label)));
            // Every cell has an item, so that activating an empty cell opens the row too.
            for (const auto& [column, id] : {std::pair{1, row.desktopId}, {2, row.deviceId}}) {
                // Declared anew for each cell, so a field without an assigned term cannot show the
                // term of the cell before it.
                QString term;
                if (m_terms) {
                    m_terms->LookupAssignedTerm(term, id);
                }
                list->setItem(at, column, new QTableWidgetItem(term));
            }
        }
    };
    fill(m_timeList, kTimeRows);
    fill(m_expenseList, kExpenseRows);
}

// Translates a grid position into a term id: the label "amount" on the device side is 136 for an
// expense and 115 for a time entry. A label that matches no row stores nothing.
void TerminologySetupDlg::SetTermByLabel(bool expense, Side side, const QString& label,
                                         const QString& text)
{
    m_bChanged = true;
    const auto find = [&](const auto& rows) {
        for (const TermRow& row : rows) {
            if (QString::fromUtf8(row.label) == label) {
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

void TerminologySetupDlg::EditRow(QTableWidget* list, bool expense, int row)
{
    if (row < 0) {
        return;
    }
    const QString label = CutDialogText(CellText(list, row, 0));
    // The texts are compared later in the form in which the dialog received them, so a change made
    // by CutDialogText alone does not count as an edit.
    const QString desktop = CutDialogText(CellText(list, row, 1));
    const QString device = CutDialogText(CellText(list, row, 2));
    TermEditDlg edit(m_dialog);
    edit.m_strTermName = label;
    edit.m_strDesktopTerm = desktop;
    edit.m_strDeviceTerm = device;
    if (edit.DoModal() != TermEditDlg::Ok) {
        return;
    }
    // Each side is stored only if it was edited, so confirming the dialog unchanged writes nothing
    // and leaves m_bChanged alone.
    if (edit.m_strDesktopTerm != desktop) {
        // The table takes ownership of the new item and deletes the one it replaces.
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
    // The dialog is a local object and the Qt parent of the lists and buttons, so they are
    // destroyed with it when this function returns.
    QDialog dialog(m_owner);
    m_dialog = &dialog;
    SetCtlId(&dialog, kDialogId);
    dialog.setWindowTitle(QStringLiteral("Terminology Setup"));
    auto* layout = new QVBoxLayout(&dialog);
    m_timeList = MakeList(&dialog, kTimeListId, QStringLiteral("Time Field"));
    m_expenseList = MakeList(&dialog, kExpenseListId, QStringLiteral("Expense Field"));
    layout->addWidget(m_timeList);
    layout->addWidget(m_expenseList);

    auto* buttons = new QHBoxLayout;
    const auto addButton = [&](int id, const QString& text) {
        auto* button = new QPushButton(text, &dialog);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in a list
        // to open a row could then press one of them as well.
        button->setAutoDefault(false);
        SetCtlId(button, id);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* reset = addButton(kDefaultButtonId, QStringLiteral("Default"));
    QPushButton* timeslips = addButton(kTimeslipsButtonId, QStringLiteral("Timeslips"));
    QPushButton* quickBooks = addButton(kQuickBooksButtonId, QStringLiteral("QuickBooks"));
    buttons->addStretch();
    QPushButton* ok = addButton(Ok, QStringLiteral("OK"));
    QPushButton* cancel = addButton(Cancel, QStringLiteral("Cancel"));
    layout->addLayout(buttons);

    // With the dialog as context object, each connection ends with it, so no handler runs after
    // this call has returned.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(Ok); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(Cancel); });
    QObject::connect(reset, &QPushButton::clicked, &dialog, [this] {
        if (Confirm(QStringLiteral("Are you sure you want to reset all terminology to default ?"),
                    QStringLiteral("Terminology Reset"))) {
            ResetToDefault();
        }
    });
    QObject::connect(timeslips, &QPushButton::clicked, &dialog, [this] {
        if (Confirm(QStringLiteral(
                        "Are you sure you want to reset terminology to Timeslips field naming ?"),
                    QStringLiteral("Terminology Setup"))) {
            ApplyPreset(kTimeslipsButtonId);
        }
    });
    QObject::connect(quickBooks, &QPushButton::clicked, &dialog, [this] {
        if (Confirm(QStringLiteral(
                        "Are you sure you want to reset terminology to QuickBooks field naming ?"),
                    QStringLiteral("Terminology Setup"))) {
            ApplyPreset(kQuickBooksButtonId);
        }
    });
    // Only the row number is passed on, because EditRow may replace the activated item and the
    // pointer would then be dangling.
    QObject::connect(m_timeList, &QTableWidget::itemActivated, &dialog,
                     [this](QTableWidgetItem* item) { EditRow(m_timeList, false, item->row()); });
    QObject::connect(m_expenseList, &QTableWidget::itemActivated, &dialog,
                     [this](QTableWidgetItem* item) { EditRow(m_expenseList, true, item->row()); });

    Fill();
    dialog.resize(640, 560);
    // Escape and the window's close button also end as Cancel. The result does not decide whether
    // terms are kept: edits, presets and resets were stored when they were made, and Cancel does
    // not undo them.
    const int result = dialog.exec() == Ok ? Ok : Cancel;
    // These members point to objects that are about to be destroyed; the null list pointers are
    // what Fill tests for.
    m_dialog = nullptr;
    m_timeList = nullptr;
    m_expenseList = nullptr;
    return result;
}
