/*
 * Shows the sort keys and the remaining columns in two list widgets and turns clicks into rule
 * calls. m_lists is the working copy between the widgets and the rules: OnSetActive fills it from
 * the definition and presents it, and each button press or item activation goes through Collect, a
 * rule and Present. Leaving or applying the page collects once more and writes the keys back. Rows
 * of the keys widget and entries of m_lists.keys must stay in step, since check marks are matched
 * by row.
 */
#include "reporting/options/report_sort_page.h"

#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "ui_report_sort_page.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>

namespace {

// The constructor appends the item and makes the list its owner, so clear() deletes it.
QListWidgetItem* AddItem(QListWidget* list, const ColumnCheckItem& column)
{
    auto* item = new QListWidgetItem(column.caption, list);
    item->setData(Qt::UserRole, static_cast<int>(column.id));
    return item;
}

/// Selects the item at `row` as the list's selection mark.
void Mark(QListWidget* list, int row)
{
    // A mark of -1, as for an emptied list, leaves the rebuilt list without a current row.
    if (row >= 0 && row < list->count())
        list->setCurrentRow(row);
}

} // namespace

CSumRptSortDlg::CSumRptSortDlg(QWidget* parent, ReportDefinition& definition)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::ReportSortPage>())
    , m_rules(definition)
{
    // On the handheld setupUi does not run, so the code below has only the widgets assigned here;
    // both branches must provide the same six members.
    if (BuildHandheldPage(kHandheldDialogId, this)) {
        m_ui->availableList = ReplaceTemplateControl<QListWidget>(this, 1012);
        m_ui->keysList = ReplaceTemplateControl<QListWidget>(this, 1013);
        m_ui->addButton = FindCtl<QPushButton>(this, 1014);
        m_ui->removeButton = FindCtl<QPushButton>(this, 1025);
        m_ui->upButton = FindCtl<QPushButton>(this, 1007);
        m_ui->downButton = FindCtl<QPushButton>(this, 1047);
    } else {
        m_ui->setupUi(this);
        SetCtlId(this, SortPageLists::kDialogId);
        SetCtlId(m_ui->availableList, SortPageLists::kAvailableId);
        SetCtlId(m_ui->keysList, SortPageLists::kKeysId);
        SetCtlId(m_ui->addButton, SortPageLists::kAddId);
        SetCtlId(m_ui->removeButton, SortPageLists::kRemoveId);
        SetCtlId(m_ui->upButton, SortPageLists::kUpId);
        SetCtlId(m_ui->downButton, SortPageLists::kDownId);
    }

    // The list an action takes its item from keeps the focus, as the action moves its mark.
    QListWidget* available = m_ui->availableList;
    QListWidget* keys = m_ui->keysList;
    connect(m_ui->addButton, &QPushButton::clicked, this,
            [this, available] { Act(&SortPageRules::OnAdd, available); });
    connect(m_ui->removeButton, &QPushButton::clicked, this,
            [this, keys] { Act(&SortPageRules::OnRemove, keys); });
    connect(m_ui->upButton, &QPushButton::clicked, this,
            [this, keys] { Act(&SortPageRules::OnUp, keys); });
    connect(m_ui->downButton, &QPushButton::clicked, this,
            [this, keys] { Act(&SortPageRules::OnDown, keys); });
    connect(available, &QListWidget::itemActivated, this,
            [this, available] { Act(&SortPageRules::OnAdd, available); });
    connect(keys, &QListWidget::itemActivated, this,
            [this, keys] { Act(&SortPageRules::OnRemove, keys); });
    connect(m_ui->keysList, &QListWidget::itemChanged, this, [](QListWidgetItem* item) {
        // Setting the icon changes the item as well and would raise itemChanged again from inside
        // this handler.
        const QSignalBlocker quiet(item->listWidget());
        item->setIcon(DirectionIcon(item->checkState() == Qt::Checked));
    });
}

CSumRptSortDlg::~CSumRptSortDlg() = default;

QIcon CSumRptSortDlg::DirectionIcon(bool descending)
{
    return QApplication::style()->standardIcon(descending ? QStyle::SP_ArrowDown
                                                          : QStyle::SP_ArrowUp);
}

void CSumRptSortDlg::OnSetActive()
{
    // FillLists starts from fresh lists, so each activation shows the definition as it now stands,
    // with neither list marked.
    m_rules.FillLists(m_lists);
    Present();
}

bool CSumRptSortDlg::OnKillActive()
{
    Collect();
    m_rules.ReadSort(m_lists);
    return true;
}

bool CSumRptSortDlg::OnApply()
{
    return OnKillActive();
}

// Runs one of the static rules on the working copy. Collect must come first: Present rebuilds the
// widgets from m_lists, so boxes checked since the last rebuild would otherwise be lost.
template <typename Rule>
void CSumRptSortDlg::Act(Rule rule, QListWidget* focus)
{
    Collect();
    rule(m_lists);
    Present();
    focus->setFocus();
}

void CSumRptSortDlg::Collect()
{
    // The second bound keeps the index inside the working copy should the widget hold more rows.
    // Ids and captions are not read back, as the user cannot edit them here.
    for (int i = 0; i < m_ui->keysList->count() && i < m_lists.keys.size(); ++i)
        m_lists.keys[i].checked = m_ui->keysList->item(i)->checkState() == Qt::Checked;
    m_lists.availableMark = m_ui->availableList->currentRow();
    m_lists.keysMark = m_ui->keysList->currentRow();
}

void CSumRptSortDlg::Present()
{
    QListWidget* available = m_ui->availableList;
    QListWidget* keys = m_ui->keysList;
    // Filling the rows changes their check state and icon, which would run the itemChanged handler
    // for rows still being built.
    const QSignalBlocker quietAvailable(available);
    const QSignalBlocker quietKeys(keys);
    available->clear();
    for (const ColumnCheckItem& column : m_lists.available)
        AddItem(available, column);
    keys->clear();
    for (const ColumnCheckItem& column : m_lists.keys) {
        QListWidgetItem* item = AddItem(keys, column);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(column.checked ? Qt::Checked : Qt::Unchecked);
        item->setIcon(DirectionIcon(column.checked));
    }
    Mark(available, m_lists.availableMark);
    Mark(keys, m_lists.keysMark);
}
