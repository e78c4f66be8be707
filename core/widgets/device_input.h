#pragma once

// The handheld's input: the soft input panel (a small keyboard docked at the bottom of the
// screen, over whatever window is shown there) with its state, and the larger font a combo
// box's edit field takes while it has the focus.

#include <QPointer>
#include <QString>
#include <QWidget>

/// The soft input panel: keys that type into the focused widget without taking the focus. It
/// is a window of its own, kept above the bottom of its screen window (above the menu bar
/// there), so that it also lies over full-screen dialogs.
class InputPanel : public QWidget {
    Q_OBJECT

public:
    /// `screen` is the window whose bottom the panel docks at, just above `bar` (the menu bar
    /// there) when one is given.
    InputPanel(QWidget* screen, QWidget* bar);
    ~InputPanel() override;

    /// Docks the panel at its screen's bottom and shows it.
    void Raise();

signals:
    void stateChanged(bool up);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Type(const QString& key);

    QPointer<QWidget> m_screen;
    QPointer<QWidget> m_bar;
};

/// The program's input panel (null removes it); the panel registers itself when made.
void SetInputPanel(InputPanel* panel);
InputPanel* GetInputPanel();

/// Whether the input panel is shown.
bool IsInputPanelUp();
/// Shows / puts away the input panel; true (also without one).
bool ShowInputPanel();
bool HideInputPanel();

/// Gives `window` the font `face` at `points` on the device's screen (a pixel height of
/// 96 * points / 72, cut to whole pixels), bold or italic as asked.
void SetWindowFontFace(QWidget* window, const QString& face, qreal points, bool bold = false,
                       bool italic = false);

/// The edit fields of the editable combo boxes below `dialog` show the 10-point "System" font
/// while they have the focus and the 8.5-point "Tahoma" font otherwise.
void InstallComboFocusFont(QWidget* dialog);
