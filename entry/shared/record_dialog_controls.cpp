/*
 * Lets dialog rules work on controls by number instead of by widget pointer. Each text, state or
 * focus call looks its control up again through FindCtl and keeps nothing between calls, so a
 * control that is not there is passed over quietly. The date and combo helpers take the widgets
 * directly; PrepareDateControl sets the range that SetDateControl later checks against, so it has
 * to run first.
 */
#include "entry/shared/record_dialog_controls.h"

#include "core/values/clock.h"
#include "core/widgets/drop_down_combo_box.h"
#include "platform/control_id.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace record_dialog {

void SetControlText(QWidget* dialog, int controlId, const QString& text)
{
    QWidget* control = FindCtl(dialog, controlId);
    // The control's class decides which text is written. A class outside these four, such as a
    // plain QLineEdit, matches no branch and is left unchanged; ControlText tests the same four
    // classes, so what is written here can be read back there.
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setEditText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* note = qobject_cast<QPlainTextEdit*>(control)) {
        note->setPlainText(text);
    }
}

QString ControlText(const QWidget* dialog, int controlId)
{
    const QWidget* control = FindCtl(dialog, controlId);
    if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->currentText();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (auto* note = qobject_cast<const QPlainTextEdit*>(control)) {
        return note->toPlainText();
    }
    return {};
}

void EnableControl(QWidget* dialog, int controlId, bool enable)
{
    if (QWidget* control = FindCtl(dialog, controlId)) {
        control->setEnabled(enable);
    }
}

void SetControlChecked(QWidget* dialog, int controlId, bool checked)
{
    if (auto* box = FindCtl<QAbstractButton>(dialog, controlId)) {
        box->setChecked(checked);
    }
}

bool IsControlChecked(const QWidget* dialog, int controlId)
{
    const auto* box = FindCtl<QAbstractButton>(dialog, controlId);
    // A missing control, or one that is no button, reads as unchecked.
    return box && box->isChecked();
}

void FocusControl(QWidget* dialog, int controlId)
{
    if (QWidget* control = FindCtl(dialog, controlId)) {
        control->setFocus();
    }
}

void KeepNamesReadable(std::initializer_list<QComboBox*> combos)
{
    for (QComboBox* combo : combos)
        combo->setMinimumContentsLength(kNameCharacters);
}

void PrepareDateControl(QDateEdit* control)
{
    // The dates a Windows date control holds; a record outside them is refused.
    control->setDateRange(QDate(1601, 1, 1), QDate(9999, 12, 31));
    control->setDate(Today());
}

bool SetDateControl(QDateEdit* control, const QDate& date)
{
    // Tested here because setDate returns nothing that would tell of a refusal. After
    // PrepareDateControl, 31 December 1600 gives false and 1 January 1601 is shown.
    if (!date.isValid() || date < control->minimumDate() || date > control->maximumDate()) {
        return false;
    }
    control->setDate(date);
    return true;
}

void BindPulldownCombo(DropDownComboBox* combo, QObject* context,
                       const std::function<void()>& droppingDown,
                       const std::function<void()>& chosen, const std::function<void()>& typed)
{
    // An editable combo would by default add the typed text to its list on Enter and complete it
    // while typing; these two calls turn both off.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    QObject::connect(combo, &DropDownComboBox::droppingDown, context, droppingDown);
    QObject::connect(combo, &QComboBox::activated, context, chosen);
    // The combo must already be editable, as lineEdit() is null otherwise. textEdited, unlike
    // textChanged, stays silent when code sets the text, so a rule may write to the combo without
    // calling itself. Destroying `context` ends all three connections.
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, context, typed);
}

} // namespace record_dialog
