#include "core/document/heap_policy.h"
#include "core/values/build_variant.h"
#include "core/values/locale_source.h"
#include "exchange/csv/post_export_dialog.h"
#include "platform/program_info.h"
#include "shell/app/add_user_command.h"
#include "shell/app/application.h"
#include "shell/commands/exchange_commands.h"
#include "shell/commands/post_export_prompt.h"
#include "shell/frame/main_frame.h"

#include <QApplication>
#include <QLocale>

#include <clocale>

namespace {

constexpr char kUsage[] =
    "Usage: hourloom\n"
    "       hourloom --add-user NAME\n"
    "       hourloom --help | --version\n"
    "\n"
    "Starts the Hourloom time and expense tracker with its window.\n"
    "  --add-user NAME  asks on the terminal for the password of a new user NAME and adds the\n"
    "                   user to the program's database, without a window\n"
    "  --help           prints this text\n"
    "  --version        prints the program's version\n";

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> code = AnswerInfoRequest(argc, argv, "hourloom", kUsage))
        return *code;
    SetBuildVariant(BuildVariant::Desktop);
    // Loads and sorts of a large document reuse the pages of the one before.
    KeepLargeBlocksForReuse();
    // The administrator's command runs without a window.
    if (const std::optional<int> code = RunAddUserCommand(argc, argv))
        return *code;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hourloom"));
    // Dates in the controls read as the rest of the program writes them.
    QLocale::setDefault(ProgramLocale());
    // Numbers in files, SQL and reports never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    // The window hides in the tray, and a message box may close while it is hidden: only the
    // window's own closing, with everything saved, ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // The main window asks the exports' dialog what happens to exported records.
    SetPostExportPrompt(&RunPostExportDialog);

    CHourloomApp app;
    // The CSV imports, exports and clipboard copies answer the main window's commands.
    AddExchangeCommands(app.Commands(), [&app] { return app.GetMainFrame(); });
    if (!app.InitApplication())
        return 1;
    if (!app.InitInstance())
        return 0;
    QObject::connect(app.GetMainFrame(), &CMainFrame::closed, &application,
                     &QCoreApplication::quit);
    return QApplication::exec();
}
