#pragma once

// The controls of the record dialog windows, addressed by their control id as the dialogs'
// rules address them: texts, states, the date control's range and the pulldown combos' wiring.

#include <QDate>
#include <QString>

#include <functional>
#include <initializer_list>

class DropDownComboBox;
class QComboBox;
class QDateEdit;
class QObject;
class QWidget;

namespace record_dialog {

/// Puts `text` into a control: a combo's edit text, a button's caption, a label, a note.
void SetControlText(QWidget* dialog, int controlId, const QString& text);
/// The text of such a control; empty for any other or a missing one.
QString ControlText(const QWidget* dialog, int controlId);
void EnableControl(QWidget* dialog, int controlId, bool enable);
void SetControlChecked(QWidget* dialog, int controlId, bool checked);
bool IsControlChecked(const QWidget* dialog, int controlId);
void FocusControl(QWidget* dialog, int controlId);

/// The characters a record dialog's name boxes (client, project, ...) show at the least.
inline constexpr int kNameCharacters = 20;
/// Gives each of `combos` room for kNameCharacters before the layout narrows anything else, so
/// names stay readable on a small screen.
void KeepNamesReadable(std::initializer_list<QComboBox*> combos);

/// Gives the date control the range of the Windows date control and today's date.
void PrepareDateControl(QDateEdit* control);
/// Shows `date`; false, with the shown date kept, when it lies outside the control's range.
bool SetDateControl(QDateEdit* control, const QDate& date);

/// Makes a pulldown combo keep typed text as typed (no completion, nothing typed joins the
/// list) and calls the rules when its list drops down, when the user chooses an entry and when
/// the user types; changes made by the program call nothing.
void BindPulldownCombo(DropDownComboBox* combo, QObject* context,
                       const std::function<void()>& droppingDown,
                       const std::function<void()>& chosen, const std::function<void()>& typed);

} // namespace record_dialog
