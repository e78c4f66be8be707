/*
 * Runs a list of actions on successive modal dialogs, found by a timer that polls the active modal
 * widget. The index of the next action is also the count of those started, so it tells how far the
 * sequence got both when the time runs out and at destruction.
 */
#include "tests/support/modal_dialog_sequence.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace testsupport {

ModalDialogSequence::ModalDialogSequence(std::vector<std::function<void(QDialog*)>> acts,
                                         std::chrono::milliseconds bound)
    : m_acts(std::move(acts))
    , m_bound(bound)
    , m_poll(new QTimer())
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal())
            m_alreadyOpen.append(window);
    }
    m_sinceStep.start();
    QObject::connect(m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll->start(10);
}

ModalDialogSequence::~ModalDialogSequence()
{
    delete m_poll;
    if (!m_gaveUp && m_next < static_cast<int>(m_acts.size()))
        ADD_FAILURE() << "only " << m_next << " of " << m_acts.size() << " modal dialogs showed";
}

void ModalDialogSequence::Poll()
{
    if (m_acting)
        return;
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Handled dialogs are held in guarded pointers that clear on deletion, so a new dialog at a
    // reused address still counts as fresh.
    const bool fresh = dialog && dialog->isVisible() && !m_alreadyOpen.contains(dialog) &&
                       !m_handled.contains(dialog);
    if (!fresh) {
        // Time is limited only while actions remain. The message counts from one: after one action
        // it names dialog 2.
        if (!m_gaveUp && m_next < static_cast<int>(m_acts.size()) &&
            m_sinceStep.elapsed() > m_bound.count()) {
            m_gaveUp = true;
            ADD_FAILURE() << "modal dialog " << m_next + 1 << " did not show within "
                          << m_bound.count() << " ms";
        }
        return;
    }
    if (m_gaveUp || m_next >= static_cast<int>(m_acts.size())) {
        ADD_FAILURE() << "an unexpected modal dialog showed: "
                      << dialog->windowTitle().toStdString();
        dialog->done(-1);
        return;
    }
    m_handled.append(dialog);
    // Dialogs the action opens itself are not this sequence's to judge.
    m_acting = true;
    // The index rises before the action starts, so Acted() already returns 1 while the first
    // action runs.
    m_acts[static_cast<size_t>(m_next++)](dialog);
    m_acting = false;
    // Restarting here keeps the action's own duration out of the wait for the next dialog.
    m_sinceStep.restart();
    if (dialog && dialog->isVisible()) {
        ADD_FAILURE() << "the dialog " << dialog->windowTitle().toStdString()
                      << " is still open after its action";
        dialog->done(-1);
    }
}

} // namespace testsupport
