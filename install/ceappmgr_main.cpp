// hl-ceappmgr: installs a device package onto the desktop's connected device, or removes it.
//   hl-ceappmgr <cedeviceinstall.ini>            install
//   hl-ceappmgr --remove <cedeviceinstall.ini>   remove
//   hl-ceappmgr --register                       become the desktop's application manager

#include "install/app_manager.h"
#include "platform/program_folder.h"
#include "platform/program_info.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr char kUsage[] =
    "Usage: hl-ceappmgr <cedeviceinstall.ini>\n"
    "       hl-ceappmgr --remove <cedeviceinstall.ini>\n"
    "       hl-ceappmgr --register\n"
    "       hl-ceappmgr --help | --version\n"
    "\n"
    "The application manager: installs the device package that the ini file describes onto the\n"
    "desktop's connected device, or removes it.\n"
    "  --remove    removes the package's program, data and registrations from the device\n"
    "  --register  makes this program the desktop's application manager\n"
    "  --help      prints this text\n"
    "  --version   prints the program's version\n";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> code = AnswerInfoRequest(argc, argv, "hl-ceappmgr", kUsage))
        return *code;
    QCoreApplication application(argc, argv);
    AppManagerContext context;
    GetProgramFolder(context.programFolder);
    context.show = [](const QString& caption, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    };
    // What was done goes to the standard output, where the launcher takes it from.
    context.done = [](const QString& text) { std::printf("%s\n", qPrintable(text)); };
    return RunAppManager(QCoreApplication::arguments().mid(1), context);
}
