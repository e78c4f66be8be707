#include "handheld/pump_messages.h"

#include <QCoreApplication>
#include <QEventLoop>

void PumpPendingMessages()
{
    // Events posted while others are dispatched are dispatched too; a quit request is kept by
    // the main loop itself, which ends when control returns to it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::unique_ptr<ProgressWindow> OpenPumpOnlyProgress(QWidget*, const QString&, bool)
{
    return std::make_unique<HiddenProgressWindow>(&PumpPendingMessages);
}
