/*
 * Shows the pulldown lists for editing, one page for each list, in a property sheet. A page is
 * only the view: it forwards text changes and button clicks to its PulldownListEditPage, which
 * reads and updates the controls through the overridden view methods. The sheet supplies the
 * titles and a factory for each page, and it shares its OK button with the pages so that Enter can
 * change its meaning.
 */
#include "entry/pulldowns/pulldown_content_dialog.h"

#include "core/values/resource_strings.h"
#include "core/widgets/device_input.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_pulldown_list_page.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <utility>

PulldownListPageWidget::PulldownListPageWidget(int listId, QWidget* parent)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::PulldownListPage>())
    , m_rules(*this, listId)
{
    using namespace pulldown_content;
    // The handheld's page comes from its template, with the same ids; its list is sorted.
    m_sorted = BuildHandheldPage(kPageTemplate, this);
    if (!m_sorted) {
        m_ui->setupUi(this);
        SetCtlId(this, kPageTemplate);
        SetCtlId(m_ui->newValue, kNewValue);
        SetCtlId(m_ui->values, kValues);
        SetCtlId(m_ui->addButton, kAdd);
        SetCtlId(m_ui->editButton, kEdit);
        SetCtlId(m_ui->deleteButton, kDelete);
        SetCtlId(m_ui->deleteAllButton, kDeleteAll);
    }
    // From here on both builds are handled alike, through the ids that the template or the block
    // above gave the controls.
    m_newValue = FindCtl<QLineEdit>(this, kNewValue);
    m_values = FindCtl<QListWidget>(this, kValues);
    m_addButton = FindCtl<QPushButton>(this, kAdd);
    connect(m_newValue, &QLineEdit::textChanged, this, [this] { m_rules.OnNewValueChanged(); });
    // Pairs each button id with the rule it runs; a further button needs a row here and its id in
    // both builds.
    const std::pair<int, void (PulldownListEditPage::*)()> buttons[] = {
        {kAdd, &PulldownListEditPage::OnAdd},
        {kEdit, &PulldownListEditPage::OnEdit},
        {kDelete, &PulldownListEditPage::OnDelete},
        {kDeleteAll, &PulldownListEditPage::OnDeleteAll},
    };
    for (const auto& [id, handler] : buttons) {
        connect(FindCtl<QPushButton>(this, id), &QPushButton::clicked, this,
                [this, handler] { (m_rules.*handler)(); });
    }
    // The list is filled last, because SetValues needs `m_values` and `m_sorted`, which are set
    // only above.
    m_rules.FillList();
}

// Defined here, where Ui::PulldownListPage is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
PulldownListPageWidget::~PulldownListPageWidget() = default;

QString PulldownListPageWidget::NewValueText() const
{
    return m_newValue->text();
}

void PulldownListPageWidget::SetNewValueText(const QString& text)
{
    m_newValue->setText(text);
}

// The first selected row, or -1 when nothing is selected.
int PulldownListPageWidget::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = m_values->selectedItems();
    return selected.isEmpty() ? -1 : m_values->row(selected.first());
}

QString PulldownListPageWidget::RowText(int row) const
{
    // `item` gives null for a row outside the list, so such a row reads as an empty text.
    const QListWidgetItem* item = m_values->item(row);
    return item ? item->text() : QString();
}

// Rows count in the order shown. On the handheld that can differ from the order of `values`, so a
// row has to be turned into its value with RowText and not used as an index into the passed list.
void PulldownListPageWidget::SetValues(const QStringList& values)
{
    m_values->clear();
    if (!m_sorted) {
        m_values->addItems(values);
        return;
    }
    // Sorted as the device's list boxes sort: ignoring letter case.
    QStringList sorted = values;
    // The stable sort keeps texts that differ only in case in the order they came: "beta",
    // "Alpha", "alpha" becomes "Alpha", "alpha", "beta".
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_values->addItems(sorted);
}

void PulldownListPageWidget::RemoveRow(int row)
{
    // takeItem only detaches the item and leaves its ownership to the caller, so it is deleted
    // here.
    delete m_values->takeItem(row);
}

// Moves the default button between Add and the sheet's OK, so Enter either adds the typed value or
// closes the sheet. When the page is not inside the sheet the cast gives null and only Add
// changes.
void PulldownListPageWidget::SetAddIsDefault(bool add)
{
    m_addButton->setDefault(add);
    if (auto* sheet = qobject_cast<CPulldownContentSheet*>(window()))
        sheet->OkButton()->setDefault(!add);
}

bool PulldownListPageWidget::AskText(const QString& initial, QString& text)
{
    TextInputDlg dialog(window(), initial, &text);
    return dialog.DoModal() == TextInputDlg::Ok;
}

CPulldownContentSheet::CPulldownContentSheet(QWidget* owner)
    : PropertySheet(owner, GetResString(ids::IDS_PULLDOWN_CONTENT))
{
    SetCtlId(OkButton(), 1);
    // The handheld's full-screen sheet has no Cancel button, only its title strip's "ok"; the
    // input panel goes down when it closes.
    if (auto* buttons = findChild<QDialogButtonBox*>())
        SetCtlId(buttons->button(QDialogButtonBox::Cancel), 2);
    else
        connect(this, &QDialog::finished, this, [] { HideInputPanel(); });
    // Titles follow the terms and the metric setting as they are when the sheet opens.
    for (const pulldown_content::Page& page : pulldown_content::Pages()) {
        // Copied by value into the factory, which runs only when the page is first shown, after
        // this loop has ended.
        const int listId = page.listId;
        AddPage(page.title,
                [listId](QWidget* parent) { return new PulldownListPageWidget(listId, parent); });
    }
    SetStartPage(0);
}

PulldownListPageWidget* CPulldownContentSheet::ListPage(int index) const
{
    // The cast holds because the factories above create no other page type; a page that is still
    // null stays null.
    return static_cast<PulldownListPageWidget*>(Page(index));
}

bool CreatePulldownContentSheet(QWidget* owner)
{
    CPulldownContentSheet sheet(owner);
    // Every change was stored as it was made: whichever button closed the sheet, it was shown.
    return sheet.DoModal() != -1;
}

#include "moc_pulldown_content_dialog.cpp"
