#include "entry/pulldowns/pulldown_content_dialog.h"

#include "core/values/resource_strings.h"
#include "core/widgets/text_input_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_pulldown_list_page.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

PulldownListPageWidget::PulldownListPageWidget(int listId, QWidget* parent)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::PulldownListPage>())
    , m_rules(*this, listId)
{
    using namespace pulldown_content;
    m_ui->setupUi(this);
    SetCtlId(this, kPageTemplate);
    SetCtlId(m_ui->newValue, kNewValue);
    SetCtlId(m_ui->values, kValues);
    SetCtlId(m_ui->addButton, kAdd);
    SetCtlId(m_ui->editButton, kEdit);
    SetCtlId(m_ui->deleteButton, kDelete);
    SetCtlId(m_ui->deleteAllButton, kDeleteAll);
    connect(m_ui->newValue, &QLineEdit::textChanged, this, [this] { m_rules.OnNewValueChanged(); });
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] { m_rules.OnAdd(); });
    connect(m_ui->editButton, &QPushButton::clicked, this, [this] { m_rules.OnEdit(); });
    connect(m_ui->deleteButton, &QPushButton::clicked, this, [this] { m_rules.OnDelete(); });
    connect(m_ui->deleteAllButton, &QPushButton::clicked, this, [this] { m_rules.OnDeleteAll(); });
    m_rules.FillList();
}

PulldownListPageWidget::~PulldownListPageWidget() = default;

QString PulldownListPageWidget::NewValueText() const
{
    return m_ui->newValue->text();
}

void PulldownListPageWidget::SetNewValueText(const QString& text)
{
    m_ui->newValue->setText(text);
}

int PulldownListPageWidget::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = m_ui->values->selectedItems();
    return selected.isEmpty() ? -1 : m_ui->values->row(selected.first());
}

QString PulldownListPageWidget::RowText(int row) const
{
    const QListWidgetItem* item = m_ui->values->item(row);
    return item ? item->text() : QString();
}

void PulldownListPageWidget::SetValues(const QStringList& values)
{
    m_ui->values->clear();
    m_ui->values->addItems(values);
}

void PulldownListPageWidget::RemoveRow(int row)
{
    delete m_ui->values->takeItem(row);
}

void PulldownListPageWidget::SetAddIsDefault(bool add)
{
    m_ui->addButton->setDefault(add);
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
    SetCtlId(findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), 2);
    // Titles follow the terms and the metric setting as they are when the sheet opens.
    for (const pulldown_content::Page& page : pulldown_content::Pages()) {
        const int listId = page.listId;
        AddPage(page.title,
                [listId](QWidget* parent) { return new PulldownListPageWidget(listId, parent); });
    }
    SetStartPage(0);
}

PulldownListPageWidget* CPulldownContentSheet::ListPage(int index) const
{
    return static_cast<PulldownListPageWidget*>(Page(index));
}

bool CreatePulldownContentSheet(QWidget* owner)
{
    CPulldownContentSheet sheet(owner);
    // Every change was stored as it was made: whichever button closed the sheet, it was shown.
    return sheet.DoModal() != -1;
}

#include "moc_pulldown_content_dialog.cpp"
