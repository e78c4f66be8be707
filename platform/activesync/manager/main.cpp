/*
 * Starts the sync manager program: requests for information are answered first, and otherwise the
 * application is set up and the switches are handed to SyncManager::Run, whose result is the exit
 * code.
 */
#include "platform/activesync/manager/sync_manager.h"
#include "platform/program_info.h"

#include <QApplication>

namespace {

constexpr char kUsage[] =
    "Usage: hl-wcesmgr [/show | /syncnow [/show] | /quit]\n"
    "       hl-wcesmgr --help | --version\n"
    "\n"
    "The sync manager that keeps the desktop's databases and the device's in step. Without a\n"
    "switch it starts and keeps running (once per session).\n"
    "  /show      shows the running manager's window: the device, the partnership, the last\n"
    "             synchronisation and Sync Now\n"
    "  /syncnow   synchronises now (the running manager does it)\n"
    "  /syncnow /show\n"
    "             the same with the window, which shows the progress and the result;\n"
    "             a start that does it itself ends once the window is closed\n"
    "  /quit      ends the running manager\n"
    "  --help     prints this text\n"
    "  --version  prints the program's version\n";

} // namespace

int main(int argc, char** argv)
{
    // Answered before QApplication exists, so the help and version texts need no display.
    if (const std::optional<int> code = AnswerInfoRequest(argc, argv, "hl-wcesmgr", kUsage))
        return *code;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hl-wcesmgr"));
    // Qt would otherwise end the event loop when the last window closes, while the manager has to
    // keep running without one.
    QApplication::setQuitOnLastWindowClosed(false);
    QTextStream out(stdout);
    // The first argument is the program's name, so only what follows it is passed on.
    return SyncManager::Run(QApplication::arguments().mid(1), out);
}
