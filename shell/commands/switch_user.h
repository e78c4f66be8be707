#pragma once

// Switching to another user's tables: the user picker, the account check with its password
// question, and the new table-name suffix with that user's tables made when first used.

#include <QString>

#include <optional>

class AppDataSource;
class QWidget;

/// Asks for the password of `user` with the text hidden; nothing when the user cancelled.
std::optional<QString> AskUserPassword(QWidget* owner, const QString& user);

/// Runs the user picker over the application's database and, for a chosen account that passes
/// its check, makes the program work on that user's tables. 1 when the user was switched (the
/// caller then reloads everything); 0 when nothing changed.
int DoMainWndSwitchUser(AppDataSource& app, QWidget* owner);
