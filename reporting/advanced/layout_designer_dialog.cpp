/*
 * Shows a layout as a list of unused fields and a table of columns, and turns the user's actions
 * into calls on ReportLayoutDesigner, which holds the edited copy. After columns are added,
 * removed, moved or resized, Refresh rebuilds the list and the table from that copy.
 * ShowLayoutDesigner runs the dialog and copies the layout back only on OK, so Cancel leaves the
 * caller's layout alone.
 */
#include "reporting/advanced/layout_designer_dialog.h"

#include "ui_layout_designer_dialog.h"

#include <QSignalBlocker>

namespace {

enum TableColumn { kFieldColumn = 0, kHeadingColumn = 1, kWidthColumn = 2 };

} // namespace

LayoutDesignerDialog::LayoutDesignerDialog(QWidget* parent, const QString& title,
                                           const QStringList& fields, const ReportLayout& layout)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::LayoutDesignerDialog>())
    , m_designer(fields, layout)
{
    m_ui->setupUi(this);
    if (!title.isEmpty())
        setWindowTitle(title);
    m_ui->titleEdit->setText(layout.title);
    m_ui->headerEdit->setText(layout.header);
    m_ui->footerEdit->setText(layout.footer);
    // textEdited reports the user's typing but not setText, so these three connections carry only
    // real edits.
    connect(m_ui->titleEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_designer.SetTitle(text); });
    connect(m_ui->headerEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_designer.SetHeader(text); });
    connect(m_ui->footerEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_designer.SetFooter(text); });
    connect(m_ui->addButton, &QPushButton::clicked, this, &LayoutDesignerDialog::AddSelected);
    connect(m_ui->fieldList, &QListWidget::itemDoubleClicked, this,
            &LayoutDesignerDialog::AddSelected);
    connect(m_ui->removeButton, &QPushButton::clicked, this, &LayoutDesignerDialog::RemoveSelected);
    connect(m_ui->upButton, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_ui->downButton, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(m_ui->columnTable, &QTableWidget::cellChanged, this, &LayoutDesignerDialog::TakeCell);
    Refresh(-1);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
LayoutDesignerDialog::~LayoutDesignerDialog() = default;

void LayoutDesignerDialog::Refresh(int selectColumn)
{
    // Filling the table emits cellChanged, and TakeCell would then write cells back to the
    // designer and, for a width, call Refresh from within itself. The flag holds it off until the
    // table is complete.
    m_bRefreshing = true;
    m_ui->fieldList->clear();
    m_ui->fieldList->addItems(m_designer.UnusedFields());
    const QList<ReportLayoutColumn>& columns = m_designer.Layout().columns;
    m_ui->columnTable->setRowCount(static_cast<int>(columns.size()));
    for (int row = 0; row < columns.size(); ++row) {
        auto* field = new QTableWidgetItem(columns[row].field);
        // The field name is what binds the column, so it is shown but cannot be typed over.
        field->setFlags(field->flags() & ~Qt::ItemIsEditable);
        m_ui->columnTable->setItem(row, kFieldColumn, field);
        m_ui->columnTable->setItem(row, kHeadingColumn, new QTableWidgetItem(columns[row].heading));
        m_ui->columnTable->setItem(row, kWidthColumn,
                                   new QTableWidgetItem(QString::number(columns[row].width)));
    }
    if (selectColumn >= 0)
        m_ui->columnTable->selectRow(selectColumn);
    m_ui->totalLabel->setText(tr("Total width: %1 %").arg(m_designer.TotalWidth()));
    m_bRefreshing = false;
}

void LayoutDesignerDialog::AddSelected()
{
    const QListWidgetItem* item = m_ui->fieldList->currentItem();
    if (!item)
        return;
    // When AddColumn refuses it returns -1, which Refresh takes as no row to select.
    Refresh(m_designer.AddColumn(item->text()));
}

void LayoutDesignerDialog::RemoveSelected()
{
    // Without a current row the table gives -1, which RemoveColumn refuses.
    if (m_designer.RemoveColumn(m_ui->columnTable->currentRow()))
        Refresh(-1);
}

void LayoutDesignerDialog::MoveSelected(int delta)
{
    const int moved = m_designer.MoveColumn(m_ui->columnTable->currentRow(), delta);
    if (moved >= 0)
        Refresh(moved);
}

void LayoutDesignerDialog::TakeCell(int row, int column)
{
    if (m_bRefreshing)
        return;
    const QString text = m_ui->columnTable->item(row, column)->text();
    if (column == kHeadingColumn) {
        m_designer.SetHeading(row, text);
    } else if (column == kWidthColumn) {
        bool ok = false;
        const double width = text.toDouble(&ok);
        if (ok)
            m_designer.SetWidth(row, width);
        // Shows what the designer kept: typing 150 turns into 100, and text that is not a number
        // goes back to the old width.
        Refresh(row);
    }
}

int ShowLayoutDesigner(QWidget* owner, const QString& title, const QStringList& fields,
                       ReportLayout& layout)
{
    LayoutDesignerDialog dialog(owner, title, fields, layout);
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    layout = dialog.Layout();
    return 1;
}

#include "moc_layout_designer_dialog.cpp"
