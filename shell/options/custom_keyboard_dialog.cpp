/*
 * Connects the widgets of the keyboard dialog to a KeyboardCustomizer, which holds the selection,
 * the captured key and the rules. Each slot passes the user's action on and then redraws from the
 * customizer's state: FillLists after a context or category change, UpdateControls after anything
 * smaller. The lists are refilled with their signals blocked, so only user actions start a new
 * round. Every way of closing passes through done, which closes the customizer.
 */
#include "shell/options/custom_keyboard_dialog.h"

#include "ui_custom_keyboard_dialog.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Refilling would otherwise emit change signals and run the slots again from half-filled lists. A
// current text that is not among the items gives index -1, which leaves nothing selected.
void SetItems(QComboBox* combo, const QStringList& items, const QString& current)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(items.indexOf(current));
}

void SetItems(QListWidget* list, const QStringList& items, const QString& current)
{
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItems(items);
    list->setCurrentRow(static_cast<int>(items.indexOf(current)));
}

QStringList ListTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

// The customizer is opened before the first fill because Open chooses the initial context,
// category and command that FillLists then shows. The combo boxes use activated, which Qt emits
// only for a choice by the user, not for a change of index from code.
CCustomKeyboardDlg::CCustomKeyboardDlg(CKeyboardMgr& manager, const CCommandInfoMap* info,
                                       QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::CCustomKeyboardDlg>())
    , m_customizer(manager, info)
{
    m_ui->setupUi(this);
    m_ui->newKeyEdit->installEventFilter(this);
    connect(m_ui->contextCombo, &QComboBox::activated, this, &CCustomKeyboardDlg::OnContextChange);
    connect(m_ui->categoryCombo, &QComboBox::activated, this,
            &CCustomKeyboardDlg::OnCategoryChange);
    connect(m_ui->commandList, &QListWidget::currentRowChanged, this,
            &CCustomKeyboardDlg::ShowCommandKeys);
    connect(m_ui->keyList, &QListWidget::currentRowChanged, this,
            &CCustomKeyboardDlg::UpdateControls);
    connect(m_ui->assignButton, &QPushButton::clicked, this, &CCustomKeyboardDlg::OnAssign);
    connect(m_ui->removeButton, &QPushButton::clicked, this, &CCustomKeyboardDlg::OnRemove);
    connect(m_ui->resetButton, &QPushButton::clicked, this, &CCustomKeyboardDlg::OnResetContext);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    m_customizer.Open();
    FillLists();
}

// Defined here, where the Ui class is complete, as the unique_ptr in the header only sees a
// forward declaration.
CCustomKeyboardDlg::~CCustomKeyboardDlg() = default;

// Both accept and reject end in this function, so the customizer's Close also runs after Escape.
void CCustomKeyboardDlg::done(int result)
{
    m_customizer.Close();
    QDialog::done(result);
}

bool CCustomKeyboardDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Every key pressed in the new-key field is a key to capture, Tab and Escape included.
    if (watched == m_ui->newKeyEdit &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
         event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override tells Qt that the field wants this key itself, so it arrives
            // as an ordinary key press instead of firing a shortcut.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress)
            m_customizer.KeyDown(key->key(), key->modifiers());
        else
            m_customizer.KeyUp(key->key(), key->modifiers());
        UpdateControls();
        // The event is swallowed, so the line edit never inserts the character; its text comes
        // only from NewKeyText.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CCustomKeyboardDlg::OnContextChange()
{
    m_customizer.SelectContext(m_ui->contextCombo->currentText());
    FillLists();
}

void CCustomKeyboardDlg::OnCategoryChange()
{
    m_customizer.SelectCategory(m_ui->categoryCombo->currentText());
    // SelectCategory clears the command, so the refilled command list has no selected row until
    // the user picks one.
    FillLists();
}

void CCustomKeyboardDlg::ShowCommandKeys()
{
    const QListWidgetItem* item = m_ui->commandList->currentItem();
    // With no current item an empty name is passed, which the customizer treats as no command.
    m_customizer.SelectCommand(item ? item->text() : QString());
    UpdateControls();
}

void CCustomKeyboardDlg::OnAssign()
{
    m_customizer.Assign();
    UpdateControls();
}

void CCustomKeyboardDlg::OnRemove()
{
    m_customizer.Remove(m_ui->keyList->currentRow());
    UpdateControls();
}

void CCustomKeyboardDlg::OnResetContext()
{
    // Answering no leaves the tables and the display untouched.
    if (!KeyboardCustomizer::ConfirmReset(this))
        return;
    m_customizer.ResetContext();
    UpdateControls();
}

void CCustomKeyboardDlg::FillLists()
{
    SetItems(m_ui->contextCombo, m_customizer.Contexts(), m_customizer.SelectedContext());
    SetItems(m_ui->categoryCombo, m_customizer.Categories(), m_customizer.SelectedCategory());
    SetItems(m_ui->commandList, m_customizer.Commands(), m_customizer.SelectedCommand());
    UpdateControls();
}

void CCustomKeyboardDlg::UpdateControls()
{
    // The key list is refilled only when its keys changed, so a selected line stays selected.
    if (ListTexts(m_ui->keyList) != m_customizer.CommandKeys()) {
        // The key list's row signal leads back to UpdateControls, so clearing it unblocked would
        // re-enter this function during the refill.
        const QSignalBlocker blocker(m_ui->keyList);
        m_ui->keyList->clear();
        m_ui->keyList->addItems(m_customizer.CommandKeys());
    }
    m_ui->descriptionText->setText(m_customizer.Description());
    m_ui->newKeyEdit->setText(m_customizer.NewKeyText());
    m_ui->assignedText->setText(m_customizer.AssignmentText());
    m_ui->assignedText->setVisible(m_customizer.IsAssignmentShown());
    m_ui->assignedLabel->setVisible(m_customizer.IsAssignmentShown());
    m_ui->assignButton->setEnabled(m_customizer.CanAssign());
    // The row is read after a possible refill, so a list that was just rebuilt gives -1 and
    // disables the button.
    m_ui->removeButton->setEnabled(m_customizer.CanRemove(m_ui->keyList->currentRow()));
    m_ui->resetButton->setEnabled(!m_customizer.SelectedContext().isEmpty());
}

#include "moc_custom_keyboard_dialog.cpp"
