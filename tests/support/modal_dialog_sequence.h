#pragma once

// Acting on several modal dialogs that the code under test opens one after another (a picker,
// then the question it leads to), without ever hanging.

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <chrono>
#include <functional>
#include <vector>

class QDialog;
class QTimer;
class QWidget;

namespace testsupport {

/// While it lives, runs the actions in turn, each on the next modal dialog that shows. The test
/// fails when a dialog is still open after its action (it is then closed with -1), when more
/// dialogs show than there are actions (they are closed), and when fewer showed by the end of
/// this object's life or within `bound` of the previous one.
class ModalDialogSequence {
public:
    explicit ModalDialogSequence(std::vector<std::function<void(QDialog*)>> acts,
                                 std::chrono::milliseconds bound = std::chrono::seconds(10));
    ~ModalDialogSequence();
    ModalDialogSequence(const ModalDialogSequence&) = delete;
    ModalDialogSequence& operator=(const ModalDialogSequence&) = delete;

    /// How many actions have run.
    int Acted() const { return m_next; }

private:
    void Poll();

    std::vector<std::function<void(QDialog*)>> m_acts;
    std::chrono::milliseconds m_bound;
    QElapsedTimer m_sinceStep;
    QTimer* m_poll;
    QList<QPointer<QWidget>> m_alreadyOpen;
    QList<QPointer<QDialog>> m_handled;
    int m_next = 0;
    bool m_acting = false;
    bool m_gaveUp = false;
};

} // namespace testsupport
