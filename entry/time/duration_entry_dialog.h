#pragma once

// The small dialog in which the time record dialog asks for a duration or a break: hours and
// minutes chosen from two lists or typed in. It never touches the working record: its answer
// is the duration span of the scratch record it is given.

class CTRecord;
class QAbstractButton;
class QComboBox;
class QDialog;
class QLineEdit;
class QWidget;

class DurationEntryDlg {
public:
    static constexpr int kDialogId = 127;
    static constexpr int kHoursComboId = 1043;
    static constexpr int kMinutesComboId = 1044;
    static constexpr int kHoursEditId = 2032;
    static constexpr int kMinutesEditId = 2016;
    static constexpr int kClearButtonId = 3;
    /// The handheld's layout has its clear button under another id.
    static constexpr int kHandheldClearButtonId = 1008;
    enum Result { Ok = 1, Cancel = 2 };

    /// The answer is written into `scratch`'s duration span, which the caller resets before.
    DurationEntryDlg(QWidget* owner, CTRecord& scratch);

    /// What the edits show when the dialog opens.
    int m_nInitialHours = 0;
    int m_nInitialMinutes = 0;

    /// 1 after OK (the entered span) or clear (an unset span), 2 after Cancel.
    int DoModal();

    /// The step of the minutes list: the duration rounding minutes while duration rounding is
    /// on with a positive number of minutes, else 5.
    static int GetMinuteStep();

private:
    struct Controls {
        QComboBox* hours;
        QComboBox* minutes;
        QLineEdit* hoursEdit;
        QLineEdit* minutesEdit;
        QAbstractButton* clear;
    };
    /// Runs `dialog` over its controls: OK takes the edits, the clear button an unset span.
    int Run(QDialog& dialog, const Controls& controls);

    QWidget* m_owner;
    CTRecord& m_scratch;
};
