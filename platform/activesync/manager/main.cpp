#include "platform/activesync/manager/sync_manager.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hl-wcesmgr"));
    QApplication::setQuitOnLastWindowClosed(false);
    QTextStream out(stdout);
    return SyncManager::Run(QApplication::arguments().mid(1), out);
}
