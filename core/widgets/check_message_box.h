#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QScrollArea;

inline constexpr int IDD_CHECK_MESSAGE_BOX = 258;
inline constexpr int IDC_MESSAGE_TEXT = 2063;
inline constexpr int IDC_MESSAGE_CHECK = 1011;

/// The program's own message dialog for long texts: it lays out the standard button sets
/// itself, with a fixed default per set, and can carry a check box whose state the caller
/// keeps (for warnings the user may suppress).
class CCheckMessageBox : public QDialog {
    Q_OBJECT

public:
    /// `buttonSet` 0..5 (see ButtonSet); `checkFlag` null hides the check box.
    CCheckMessageBox(QWidget* owner, int buttonSet, int* checkFlag);

    /// Empty leaves the dialog's own title.
    void SetCaption(const QString& caption) { m_strCaption = caption; }
    /// Line breaks as "\n".
    void SetText(const QString& text) { m_strText = text; }

    /// Runs the dialog modally; the id of the button pressed.
    int DoModal();

    /// Moves button `buttonId`, keeping its size, so that its left edge is at `x` and its bottom
    /// 10 pixels above the bottom of the dialog's client area, and shows it.
    static void PlaceButton(QWidget* dialog, int x, int buttonId);

    /// Makes button `buttonId` the dialog's default button.
    static void SetDefaultButton(QWidget* dialog, int buttonId);

protected:
    void reject() override;

private:
    void OnInitDialog();
    void OnButton(int id);

    QString m_strCaption;
    QString m_strText;
    int* m_pCheckFlag;
    int m_nButtonSet;
    QScrollArea* m_textArea;
    QLabel* m_text;
};
