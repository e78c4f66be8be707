#pragma once

// Acting on the modal dialog that the code under test opens next, without ever hanging: the
// test fails, and the dialog is closed, when no dialog comes or when the action leaves it open.

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <chrono>
#include <functional>

class QDialog;
class QTimer;
class QWidget;

namespace testsupport {

/// While it lives, watches for the next modal dialog and runs the action on it once it shows.
/// The test fails when no dialog shows within `bound` or before this object ends, and when the
/// dialog is still open after the action (it is then closed with -1). Every further modal
/// dialog that shows while this object lives is unexpected: the test fails and it is closed.
/// Dialogs already open when it starts are not watched, so an action may watch for a dialog
/// that it opens in turn.
///
///     const testsupport::NextModalDialog next([](QDialog* dialog) { ... });
///     dialog.DoModal();
class NextModalDialog {
public:
    explicit NextModalDialog(std::function<void(QDialog*)> act,
                             std::chrono::milliseconds bound = std::chrono::seconds(10));
    ~NextModalDialog();
    NextModalDialog(const NextModalDialog&) = delete;
    NextModalDialog& operator=(const NextModalDialog&) = delete;

    /// True once the action has run.
    bool Acted() const { return m_acted; }

private:
    void Poll();

    std::function<void(QDialog*)> m_act;
    std::chrono::milliseconds m_bound;
    QElapsedTimer m_waited;
    QTimer* m_poll;
    QList<QPointer<QWidget>> m_alreadyOpen;
    QPointer<QDialog> m_handled;
    bool m_acting = false;
    bool m_acted = false;
    bool m_gaveUp = false;
};

/// The action of a user who cancels the dialog (Escape or Cancel).
void Reject(QDialog* dialog);

} // namespace testsupport
