#pragma once

// A dialog that can be pinned: a pin button on it keeps the window above other windows. The
// window system does not hand a click on the caption icon to the program, so the button takes
// its place; the window icon shows the state all the same.

#include <QDialog>
#include <QIcon>

class QToolButton;

namespace slatecal {

class CPinDialog : public QDialog {
    Q_OBJECT
public:
    /// What the dialog tells its parent when it ends or loses the focus.
    enum class Outcome { Accepted = 1, Cancelled = 2 };

    explicit CPinDialog(QWidget* parent = nullptr);

    bool IsPinned() const { return m_pinned; }
    /// Pins or unpins, shows the state on the icons and sets the window's stacking.
    void TogglePin();
    QToolButton* PinButton() const { return m_pinButton; }

    /// Whether losing the focus cancels (the default) or accepts, for a dialog with a parent.
    void SetAutoClose(bool on) { m_autoClose = on; }

    void accept() override;
    void reject() override;

signals:
    /// A dialog with a parent leaves ending to it.
    void outcomeForParent(slatecal::CPinDialog::Outcome outcome);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updatePinIcon();

    QIcon m_pinnedIcon;
    QIcon m_unpinnedIcon;
    QToolButton* m_pinButton;
    bool m_pinned = false;
    bool m_autoClose = true;
};

} // namespace slatecal
