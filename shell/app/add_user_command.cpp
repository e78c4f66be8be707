/*
 * Handles a command line that starts with the add-user option, without opening a window. It loads
 * the string resources, checks the name, asks for the password twice, opens the data source and
 * then adds the account, with its messages going to stderr. The exit code is 0 for an added user,
 * 1 for a refusal or failure and 2 for a wrong number of arguments; any other command line gives
 * no code, so the caller can tell that nothing was handled.
 */
#include "shell/app/add_user_command.h"

#include "core/records/data_source_mixin.h"
#include "core/values/resource_strings.h"
#include "data_access/data_source_manager.h"
#include "data_access/data_source_services.h"
#include "platform/resource_library.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"
#include "shell/commands/user_accounts.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char kOption[] = "--add-user";

void Say(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

/// Reads one line from the terminal with echo off; nothing when stdin is no terminal or ends.
std::optional<QString> ReadHiddenLine(const QString& prompt)
{
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::fprintf(stderr, "%s ", qPrintable(prompt));
    std::fflush(stderr);
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return std::nullopt;
    // The untouched copy in saved is what puts the terminal back after the line is read.
    termios hidden = saved;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed before the prompt, so stray keys do not become part of
    // the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    std::string line;
    int c = 0;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(static_cast<char>(c));
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed either, so the line break is written here.
    std::fputc('\n', stderr);
    // Only an end of input with nothing typed counts as no answer; a bare Enter gives an empty
    // string, and characters cut off by the end of input are still returned.
    if (c == EOF && line.empty())
        return std::nullopt;
    return QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
}

/// The data-source manager's messages go to the terminal: there is no window to own a box.
class TerminalSink : public VOMessageSink {
public:
    void Show(const VOMessage& message) override
    {
        Say(message.caption.isEmpty() ? message.text : message.caption + ": " + message.text);
    }
};

/// A server password that no keyring holds is asked on the terminal too.
class TerminalPasswordPrompt : public VOPasswordPrompt {
public:
    std::optional<QString> AskPassword(const QString& connection) override
    {
        return ReadHiddenLine(FormatText(GetResString(ids::IDS_SERVER_PASSWORD_FOR), {connection}));
    }
};

int AddUser(const QString& name)
{
    // Prints the reason and yields exit code 1, so a check can refuse and leave in one return
    // statement.
    const auto refuse = [&name](const QString& reason) {
        Say(FormatText(GetResString(ids::IDS_ADD_USER_FAILED), {name, reason}));
        return 1;
    };
    if (!user_accounts::IsUsableUserName(name))
        return refuse(GetResString(ids::IDS_ADD_USER_BAD_NAME));
    // Tested before prompting, since a missing answer from ReadHiddenLine would otherwise be
    // reported as a password mismatch.
    if (!isatty(STDIN_FILENO))
        return refuse(GetResString(ids::IDS_ADD_USER_NO_TERMINAL));
    const std::optional<QString> first =
        ReadHiddenLine(FormatText(GetResString(ids::IDS_ADD_USER_PASSWORD), {name}));
    const std::optional<QString> second = ReadHiddenLine(GetResString(ids::IDS_ADD_USER_REPEAT));
    if (!first || !second || *first != *second) {
        Say(GetResString(ids::IDS_ADD_USER_MISMATCH));
        return 1;
    }

    // The manager is given pointers to the sink and the prompt, so both are declared before it and
    // are destroyed after it.
    TerminalSink sink;
    TerminalPasswordPrompt prompt;
    CVOSrcMgr manager;
    manager.SetMessageSink(&sink);
    manager.SetPasswordPrompt(&prompt);
    SetProgramDataSourceNames(manager);
    // A stored database that has gone is not made again here either.
    manager.SetCreateMissingStored(false);
    auto disposition = CVOSrcMgr::eActionUndetermined;
    auto source = CVOSrcMgr::eActionUndetermined;
    if (manager.InitDataSrc(disposition, source) != 1)
        return refuse(manager.GetShownDbName());

    QString error;
    switch (user_accounts::AddUser(manager, name, *first, &error)) {
    case user_accounts::AddResult::Added:
        Say(FormatText(GetResString(ids::IDS_ADD_USER_DONE), {name}));
        return 0;
    case user_accounts::AddResult::BadName:
        return refuse(GetResString(ids::IDS_ADD_USER_BAD_NAME));
    case user_accounts::AddResult::Exists:
        return refuse(GetResString(ids::IDS_ADD_USER_EXISTS));
    // The one result without a fixed message: it leaves the switch and is refused with the text in
    // error.
    case user_accounts::AddResult::Failed:
        break;
    }
    return refuse(error);
}

} // namespace

std::optional<int> RunAddUserCommand(int argc, char** argv)
{
    // The count is tested first because argv[1] may be null when there are no arguments.
    if (argc < 2 || std::strcmp(argv[1], kOption) != 0)
        return std::nullopt;
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Hourloom"));
    ResourceLibrary resources;
    // Without the library there is no string table to take a message from, so the loader's own
    // error text is shown.
    if (!resources.Load()) {
        Say(resources.ErrorString());
        return 1;
    }
    SetResourceModule(resources.Module());
    // Stays 2 unless exactly one name follows the option: the option alone makes argc 2 and prints
    // the usage, while the option and a name make it 3 and run AddUser.
    int code = 2;
    if (argc == 3)
        code = AddUser(QString::fromLocal8Bit(argv[2]));
    else
        Say(GetResString(ids::IDS_ADD_USER_USAGE));
    // Cleared before resources goes out of scope, so the global module pointer does not outlive
    // the object it came from.
    SetResourceModule(nullptr);
    return code;
}
