#pragma once

// The accounts of the users table: adding one with a salted password hash, and the check made
// before the program switches to a user's tables.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class CURecord;
class CVOSrcMgr;

namespace user_accounts {

/// PBKDF2-SHA256 rounds of a new hash.
inline constexpr int kDefaultIterations = 210000;

/// "pbkdf2-sha256$iterations$salt$hash" of `password`, salt and hash in base64; a random
/// 16-byte salt when none is given.
QString MakePasswordHash(const QString& password, int iterations = kDefaultIterations,
                         QByteArray salt = {});

/// Whether `password` matches a stored hash; false for a hash that is not of that form.
bool CheckPassword(const QString& storedHash, const QString& password);

/// The account of that name (exactly as stored); nothing when it is not there or the table
/// cannot be read. The name reaches the database as a bound value.
std::optional<CURecord> FindUser(CVOSrcMgr& manager, const QString& name);

/// Whether `name` can name an account: 1 to 64 ASCII letters, digits or underscores, since it
/// becomes part of the user's table names.
bool IsUsableUserName(const QString& name);

enum class AddResult { Added, BadName, Exists, Failed };

/// Adds an enabled account with the hash of `password`, creating the users table when missing.
/// A name must be able to name tables and be new without regard to case (both would share
/// them). `error` receives the database's reason on Failed.
AddResult AddUser(CVOSrcMgr& manager, const QString& name, const QString& password,
                  QString* error = nullptr);

enum class SwitchCheck { Allowed, Cancelled, WrongPassword, Refused };

/// Whether the program may switch to `name`: the account must exist, be enabled and have a
/// name that can name tables; an account with a password hash asks for the password through
/// `askPassword` (nothing: the user cancelled).
SwitchCheck CheckUserSwitch(CVOSrcMgr& manager, const QString& name,
                            const std::function<std::optional<QString>()>& askPassword);

} // namespace user_accounts
