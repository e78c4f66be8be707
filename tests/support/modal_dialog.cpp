/*
 * Polls the application's active modal widget from a timer, which keeps firing inside the event
 * loop that a dialog's exec() runs. The first new dialog gets the action, and later polls close
 * further ones or report that none came.
 */
#include "tests/support/modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <string>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

std::string Describe(const QDialog* dialog)
{
    const QString title = dialog->windowTitle();
    return (title.isEmpty() ? QString::fromLatin1(dialog->metaObject()->className()) : title)
        .toStdString();
}

} // namespace

NextModalDialog::NextModalDialog(std::function<void(QDialog*)> act, std::chrono::milliseconds bound)
    : m_act(std::move(act))
    , m_bound(bound)
    , m_poll(new QTimer())
{
    // A watch started inside an action must ignore the dialog that action is handling, so the
    // modal windows visible now are remembered.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal())
            m_alreadyOpen.append(window);
    }
    m_waited.start();
    QObject::connect(m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll->start(10);
}

NextModalDialog::~NextModalDialog()
{
    delete m_poll;
    // A timeout that Poll() has reported is not reported again here.
    if (!m_acted && !m_gaveUp)
        ADD_FAILURE() << "no modal dialog showed";
}

void NextModalDialog::Poll()
{
    if (m_acting)
        return;
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || m_alreadyOpen.contains(dialog)) {
        if (!m_acted && !m_gaveUp && m_waited.elapsed() > m_bound.count()) {
            m_gaveUp = true;
            ADD_FAILURE() << "no modal dialog showed within " << m_bound.count() << " ms";
        }
        return;
    }
    if (m_acted || m_gaveUp) {
        ADD_FAILURE() << "an unexpected modal dialog showed: " << Describe(dialog);
        dialog->done(-1);
        return;
    }
    m_acted = true;
    m_handled = dialog;
    // The action may open dialogs of its own; they are not this watch's to judge.
    m_acting = true;
    m_act(dialog);
    m_acting = false;
    // The guarded pointer turns null if the action deleted the dialog. The result -1 differs from
    // both Accepted and Rejected, so the caller can tell a forced close.
    if (m_handled && m_handled->isVisible()) {
        ADD_FAILURE() << "the dialog " << Describe(m_handled) << " is still open after the action";
        m_handled->done(-1);
    }
}

void Reject(QDialog* dialog)
{
    dialog->reject();
}

} // namespace testsupport
