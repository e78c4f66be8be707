/*
 * Keeps the main window and the quit-pending flag for the whole process; the `QPointer` turns null
 * once the widget is destroyed, so `GetMainWnd` can return null.
 */
#include "core/widgets/app_window.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

bool& quitPending()
{
    static bool pending = false;
    return pending;
}

} // namespace

QWidget* GetMainWnd()
{
    return mainWindow().data();
}

void SetMainWnd(QWidget* window)
{
    mainWindow() = window;
}

bool IsAppQuitPending()
{
    return quitPending();
}

void SetAppQuitPending(bool pending)
{
    quitPending() = pending;
}
