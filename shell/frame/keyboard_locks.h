#pragma once

// The Caps Lock, Num Lock and Scroll Lock indicators of the main window's status bar, read from
// the X keyboard's named indicators.

#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QStatusBar;

/// Which of the three lock keys are on.
struct KeyboardLocks {
    bool caps = false;
    bool num = false;
    bool scroll = false;

    friend bool operator==(const KeyboardLocks&, const KeyboardLocks&) = default;
};

/// The lock states of the X keyboard the program runs on; nothing without an X display (another
/// platform, or no keyboard extension).
std::optional<KeyboardLocks> ReadXKeyboardLocks();

/// The three indicator panes at the right end of a status bar: "CAP", "NUM" and "SCRL", each
/// showing its text while its lock is on and blank (at the same width) while it is off or there
/// is no keyboard state to read.
class KeyboardLockIndicators : public QObject {
public:
    using Reader = std::function<std::optional<KeyboardLocks>()>;

    /// Adds the panes to `bar`; `reader` gives the lock states (by default the X keyboard's).
    explicit KeyboardLockIndicators(QStatusBar* bar, Reader reader = ReadXKeyboardLocks);

    /// Reads the states again and shows them.
    void Refresh();

    /// The panes' texts as shown, in their order.
    QStringList Texts() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Reader m_reader;
    QList<QLabel*> m_panes;
    QTimer m_poll;
};
