/*
 * Shows the two button lists of a ToolbarCustomizer and turns clicks into calls on it. The
 * customizer holds the arrangement; the widgets only mirror it and supply row numbers. Each
 * successful change is followed by Refill, which rebuilds both lists, picks the rows to select and
 * updates the buttons, while a refused change leaves the lists as they are. Closing in any way
 * ends the customization through done.
 */
#include "shell/options/customize_toolbar_dialog.h"

#include "core/values/resource_strings.h"
#include "resources/string_ids.h"
#include "shell/frame/toolbar_customizer.h"
#include "ui_customize_toolbar_dialog.h"

#include <QSignalBlocker>

#include <algorithm>

// The customizer is kept by reference and must outlive the dialog, as done still calls it. The
// image lookup is moved into a member because every refill uses it again.
CCustomizeToolbarDlg::CCustomizeToolbarDlg(ToolbarCustomizer& customizer, ImageLookup images,
                                           QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CCustomizeToolbarDlg>())
    , m_customizer(customizer)
    , m_images(std::move(images))
{
    m_ui->setupUi(this);
    connect(m_ui->addButton, &QPushButton::clicked, this, &CCustomizeToolbarDlg::OnAdd);
    connect(m_ui->removeButton, &QPushButton::clicked, this, &CCustomizeToolbarDlg::OnRemove);
    connect(m_ui->moveUpButton, &QPushButton::clicked, this, &CCustomizeToolbarDlg::OnMoveUp);
    connect(m_ui->moveDownButton, &QPushButton::clicked, this, &CCustomizeToolbarDlg::OnMoveDown);
    connect(m_ui->resetButton, &QPushButton::clicked, this, &CCustomizeToolbarDlg::OnReset);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->availableList, &QListWidget::itemDoubleClicked, this,
            &CCustomizeToolbarDlg::OnAdd);
    connect(m_ui->currentList, &QListWidget::itemDoubleClicked, this,
            &CCustomizeToolbarDlg::OnRemove);
    // Either selection can change what is allowed, since adding depends on both rows.
    for (QListWidget* list : {m_ui->availableList, m_ui->currentList}) {
        connect(list, &QListWidget::currentRowChanged, this, &CCustomizeToolbarDlg::UpdateButtons);
    }
    Refill(0, 0);
}

CCustomizeToolbarDlg::~CCustomizeToolbarDlg() = default;

QListWidget* CCustomizeToolbarDlg::AvailableList() const
{
    return m_ui->availableList;
}

QListWidget* CCustomizeToolbarDlg::CurrentList() const
{
    return m_ui->currentList;
}

void CCustomizeToolbarDlg::done(int result)
{
    // However the dialog closes, the customisation ends and the arrangement is kept.
    m_customizer.End();
    QDialog::done(result);
}

void CCustomizeToolbarDlg::OnAdd()
{
    const int available = m_ui->availableList->currentRow();
    // With no row chosen on the right, currentRow is -1 and the button goes in before row 0.
    const int before = std::max(m_ui->currentList->currentRow(), 0);
    if (m_customizer.Add(available, before)) {
        // Selecting one row further keeps the insertion point behind the new button, so repeated
        // adds keep their order. Adding before row 2 selects row 3, and the next button goes in
        // there.
        Refill(available, before + 1);
    }
}

void CCustomizeToolbarDlg::OnRemove()
{
    const int index = m_ui->currentList->currentRow();
    if (m_customizer.Remove(index)) {
        // The same index now holds the button that followed the removed one, so Remove can be
        // pressed repeatedly.
        Refill(m_ui->availableList->currentRow(), index);
    }
}

void CCustomizeToolbarDlg::OnMoveUp()
{
    const int index = m_ui->currentList->currentRow();
    if (m_customizer.MoveUp(index)) {
        // The selection follows the moved button, so from row 3 it goes to row 2 and another click
        // moves the same button on.
        Refill(m_ui->availableList->currentRow(), index - 1);
    }
}

void CCustomizeToolbarDlg::OnMoveDown()
{
    const int index = m_ui->currentList->currentRow();
    if (m_customizer.MoveDown(index)) {
        Refill(m_ui->availableList->currentRow(), index + 1);
    }
}

void CCustomizeToolbarDlg::OnReset()
{
    m_customizer.Reset();
    Refill(0, 0);
}

// Both lists are rebuilt from the customizer before any row is selected, and the empty row is
// appended first so that it can be selected too. The row numbers on the right match the
// customizer's indices because that extra row comes last.
void CCustomizeToolbarDlg::Refill(int availableRow, int currentRow)
{
    FillList(m_ui->availableList, m_customizer.Available());
    FillList(m_ui->currentList, m_customizer.Current());
    // The empty last row is where a button is added to the end of the bar.
    m_ui->currentList->addItem(QString());
    const auto select = [](QListWidget* list, int row) {
        const QSignalBlocker blocker(list);
        // A row past the end becomes the last one: row 5 of a list with four rows selects row 3.
        list->setCurrentRow(std::clamp(row, 0, list->count() - 1));
    };
    select(m_ui->availableList, availableRow);
    select(m_ui->currentList, currentRow);
    // The selections above were made with signals blocked, so the buttons have to be updated
    // explicitly.
    UpdateButtons();
}

void CCustomizeToolbarDlg::FillList(QListWidget* list, const QList<ToolbarButtonInfo>& buttons)
{
    const QSignalBlocker blocker(list);
    list->clear();
    for (const ToolbarButtonInfo& button : buttons) {
        // Constructing the item with the list as its parent appends it and gives the list
        // ownership, so there is no separate add or delete.
        auto* item = new QListWidgetItem(
            button.IsSeparator() ? GetResString(ids::IDS_SEPARATOR) : button.text, list);
        // The lookup may be an empty function, and calling one throws, so it is tested first.
        if (!button.IsSeparator() && m_images) {
            item->setIcon(m_images(button.image));
        }
    }
}

void CCustomizeToolbarDlg::UpdateButtons()
{
    const int available = m_ui->availableList->currentRow();
    const int current = m_ui->currentList->currentRow();
    // The insertion row is computed just as in OnAdd, so the button's state answers for the very
    // call a click makes.
    m_ui->addButton->setEnabled(m_customizer.CanAdd(available, std::max(current, 0)));
    m_ui->removeButton->setEnabled(m_customizer.CanRemove(current));
    m_ui->moveUpButton->setEnabled(m_customizer.CanMoveUp(current));
    m_ui->moveDownButton->setEnabled(m_customizer.CanMoveDown(current));
}

#include "moc_customize_toolbar_dialog.cpp"
