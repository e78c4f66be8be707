// hl-ceappmgr: installs a device package onto the desktop's connected device, or removes it.
//   hl-ceappmgr <cedeviceinstall.ini>            install
//   hl-ceappmgr --remove <cedeviceinstall.ini>   remove
//   hl-ceappmgr --register                       become the desktop's application manager

#include "install/app_manager.h"
#include "platform/program_folder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    AppManagerContext context;
    GetProgramFolder(context.programFolder);
    context.show = [](const QString& caption, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    };
    return RunAppManager(QCoreApplication::arguments().mid(1), context);
}
