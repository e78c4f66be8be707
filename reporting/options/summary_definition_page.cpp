/*
 * Shows the grouping and summing columns as two checkable lists and hands their check marks to the
 * rules. Activation rebuilds both lists from the definition; leaving the page stores the marks and
 * then tests them, while applying stores them without the test. No copy of the lists is kept in
 * between, so the widgets alone hold the user's changes until ReadLists.
 */
#include "reporting/options/summary_definition_page.h"

#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "ui_summary_definition_page.h"

namespace {

void Show(QListWidget* list, const QList<ColumnCheckItem>& items)
{
    list->clear();
    for (const ColumnCheckItem& column : items) {
        auto* item = new QListWidgetItem(column.caption, list);
        // The id travels with the row, so Read can rebuild the column without the list it came
        // from.
        item->setData(Qt::UserRole, static_cast<int>(column.id));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(column.checked ? Qt::Checked : Qt::Unchecked);
    }
}

// The reverse of Show: unchecked rows are returned too, and the rules pick out the checked ones.
QList<ColumnCheckItem> Read(const QListWidget* list)
{
    QList<ColumnCheckItem> items;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        items.append({static_cast<IdEnum>(item->data(Qt::UserRole).toInt()), item->text(),
                      item->checkState() == Qt::Checked});
    }
    return items;
}

} // namespace

CSumRptDefDlg::CSumRptDefDlg(QWidget* parent, ReportDefinition& definition, bool requireKeys,
                             bool requireSums)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::SummaryDefinitionPage>())
    , m_rules(definition, requireKeys, requireSums)
{
    if (BuildHandheldPage(kHandheldDialogId, this)) {
        m_ui->keysList = ReplaceTemplateControl<QListWidget>(this, 116);
        m_ui->sumsList = ReplaceTemplateControl<QListWidget>(this, 117);
    } else {
        m_ui->setupUi(this);
        SetCtlId(this, DefinitionPageLists::kDialogId);
        SetCtlId(m_ui->keysList, DefinitionPageLists::kKeysId);
        SetCtlId(m_ui->sumsList, DefinitionPageLists::kSumsId);
    }
}

CSumRptDefDlg::~CSumRptDefDlg() = default;

void CSumRptDefDlg::OnSetActive()
{
    DefinitionPageLists lists;
    m_rules.FillLists(lists);
    Show(m_ui->keysList, lists.keys);
    Show(m_ui->sumsList, lists.sums);
}

bool CSumRptDefDlg::OnKillActive()
{
    // The test looks at the definition and not at the widgets, so the marks must be stored first.
    // A refused page has therefore already written its empty list.
    ReadLists();
    return m_rules.MeetsRequirements(this);
}

bool CSumRptDefDlg::OnApply()
{
    ReadLists();
    return true;
}

void CSumRptDefDlg::ReadLists()
{
    // The braces fill DefinitionPageLists in member order, keys before sums.
    m_rules.ReadLists({Read(m_ui->keysList), Read(m_ui->sumsList)});
}
