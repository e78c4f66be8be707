#pragma once

// Two small modal dialogs that ask for text: one line of text (template names, saved searches,
// pulldown values), and the desktop and device terms of one terminology field.

#include <QString>

class QWidget;

/// `text` cut to what the dialogs read back from an edit: its first `maxChars` characters
/// (1023 unless a dialog reads less), never half of a surrogate pair.
QString CutDialogText(const QString& text, int maxChars = 1023);

class TextInputDlg {
public:
    static constexpr int kDialogId = 216;
    static constexpr int kEditId = 2015;
    static constexpr int kMaxChars = 1023;
    enum Result { Ok = 1, Cancel = 2 };

    /// `result` receives the text on OK and is left alone on Cancel.
    TextInputDlg(QWidget* owner, const QString& initialText, QString* result);

    /// The caption to show; an empty title keeps the dialog's own caption.
    QString m_strTitle;

    int DoModal();

private:
    QWidget* m_owner;
    QString m_initialText;
    QString* m_result;
};

class TermEditDlg {
public:
    static constexpr int kDialogId = 261;
    static constexpr int kNameId = 2017;
    static constexpr int kDesktopTermId = 2016;
    static constexpr int kDeviceTermId = 2066;
    enum Result { Ok = 1, Cancel = 2 };

    explicit TermEditDlg(QWidget* owner);

    /// Filled by the caller before `DoModal`; on OK they hold what the edits show.
    QString m_strTermName;
    QString m_strDesktopTerm;
    QString m_strDeviceTerm;

    int DoModal();

private:
    QWidget* m_owner;
};
