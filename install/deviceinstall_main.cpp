// deviceinstall: hands the handheld package beside it to the application manager.
// "deviceinstall /quiet" shows no message; any other command line shows errors in a box, and at
// the end what the application manager did, or why it did not, except "--help" and "--version"
// alone, which only print their text.

#include "install/launcher.h"
#include "platform/activesync/activesync_places.h"
#include "platform/program_folder.h"
#include "platform/program_info.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace {

constexpr char kUsage[] =
    "Usage: deviceinstall [/quiet]\n"
    "       deviceinstall --help | --version\n"
    "\n"
    "Hands the handheld package beside it (cedeviceinstall.ini) to the desktop's application\n"
    "manager, which installs it onto the connected device; the sync manager is stopped while\n"
    "it runs. Ends with 1 when the application manager ran, else 0.\n"
    "  /quiet     shows no message (exactly this text; any other command line shows them)\n"
    "  --help     prints this text\n"
    "  --version  prints the program's version\n";

/// Whether a window can be shown: the session has a display, or a platform is named.
bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> code = AnswerInfoRequest(argc, argv, "deviceinstall", kUsage))
        return *code;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool boxes = !IsQuietCommandLine(arguments) && HasDisplay();
    const std::unique_ptr<QCoreApplication> application =
        boxes ? std::make_unique<QApplication>(argc, argv)
              : std::make_unique<QCoreApplication>(argc, argv);

    LauncherContext context;
    GetProgramFolder(context.ownFolder);
    context.machineHive = DesktopHiveFile(DesktopHive::LocalMachine);
    context.showError = [boxes](const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        if (boxes)
            QMessageBox(QMessageBox::Critical, QString::fromUtf16(kSetupErrorCaption), text,
                        QMessageBox::Ok)
                .exec();
    };
    context.showDone = [boxes](const QString& text) {
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
        if (boxes)
            QMessageBox(QMessageBox::Information, QString::fromUtf16(kSetupCaption), text,
                        QMessageBox::Ok)
                .exec();
    };
    return RunDeviceInstall(arguments, context);
}
