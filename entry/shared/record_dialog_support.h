#pragma once

// What the time and expense record dialogs share: the date a new record starts on, the date
// control's refusal message, reading the date back, the cut of typed texts and notes, and
// adding a typed value to its pulldown list.

#include <QDate>
#include <QString>

#include <functional>
#include <span>

class CRecordDate;
class QComboBox;
class QWidget;
class RecordQuery;

namespace record_dialog {

/// Longest text read from a field of a record dialog.
inline constexpr int kMaxFieldChars = 255;
/// Longest note a record keeps.
inline constexpr int kMaxNoteChars = 32000;
/// The error code the date control reports for a date it cannot hold.
inline constexpr long kDateRefusedError = 87;

/// Today, or the single day the filter shows when its period is today or one chosen day (its
/// from-date read in the locale's date order); today when that text does not read.
QDate NewRecordDate(const RecordQuery* filter);

/// The record's date as a calendar date; invalid when unset or not a real day.
QDate CalendarDate(const CRecordDate& date);

/// Tells the user, with the dialog's text `textId` (a format of the error code), that the date
/// control could not show a date and keeps its own.
void ReportRefusedDate(QWidget* owner, quint32 textId);

/// The record's date from the date control: unset first, then the shown date when it is valid.
void ReadDateControl(CRecordDate& date, const QDate& shown);

/// What the rules of a record dialog need of every dialog window. Texts are those of the
/// controls by id: a combo's edit text, a button's caption, a label's text, the note.
class RecordDialogView {
public:
    virtual ~RecordDialogView() = default;

    virtual QWidget* Window() = 0;
    virtual void SetControlText(int controlId, const QString& text) = 0;
    virtual QString ControlText(int controlId) const = 0;
    virtual void EnableControl(int controlId, bool enable) = 0;
    virtual void SetChecked(int controlId, bool checked) = 0;
    virtual bool IsChecked(int controlId) const = 0;
    virtual void FocusControl(int controlId) = 0;
    virtual QComboBox* Combo(int controlId) = 0;
    /// Shows a date; false, with the shown date kept, when the control cannot hold it.
    virtual bool SetDate(const QDate& date) = 0;
    virtual QDate Date() const = 0;
};

/// A pulldown combo of a record dialog and the pulldown list it offers.
struct ComboList {
    int controlId;
    int listId;
};

/// Refills combo `controlId` of a record dialog as its list drops down, keeping the typed text:
/// `table` gives its list; a combo among `treeLevels` (the levels of the dependency tree of
/// `series`, top first) offers, with dependent pulldowns on, what lies below the texts that
/// `textOf` reads from the combos of the levels above it. Nothing for a combo not in `table`.
void RefillDialogCombo(QComboBox* combo, int controlId, std::span<const ComboList> table,
                       std::span<const int> treeLevels, int series,
                       const std::function<QString(int controlId)>& textOf);

/// Adds `text` to pulldown list `listId` when `enabled`, the text is not empty, a pulldown cache
/// exists and the list does not hold the value yet; without asking.
void AddValueIfNew(bool enabled, const QString& text, int listId);

} // namespace record_dialog
