// deviceinstall: hands the handheld package beside it to the application manager.
// "deviceinstall /quiet" shows no message; any other command line shows errors in a box.

#include "install/launcher.h"
#include "platform/activesync/activesync_places.h"
#include "platform/program_folder.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace {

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
    return RunDeviceInstall(arguments, context);
}
