/*
 * Keeps user accounts in the users table and decides whether a switch to one is allowed. AddUser
 * stores a salted PBKDF2 hash from MakePasswordHash; CheckUserSwitch later reads the account
 * through FindUser and gives the typed password to CheckPassword, which repeats the derivation
 * with the stored salt and count. Both hash functions share the text form
 * scheme$iterations$salt$key, so they must change together.
 */
#include "shell/commands/user_accounts.h"

#include "core/records/table_names.h"
#include "core/records/user_record.h"
#include "core/values/resource_strings.h"
#include "data_access/data_source_manager.h"
#include "resources/string_ids.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace user_accounts {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
/// A stored count above this is taken as damage, not as a reason to compute for minutes.
constexpr int kMaxIterations = 10'000'000;

QByteArray DeriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyBytes);
}

/// Compares in time that depends only on the lengths, so a wrong guess tells nothing.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Empty output counts as a failure, like bad characters. Otherwise a stored hash with an empty key
// would ask for zero bytes and match whatever password was typed.
std::optional<QByteArray> FromBase64(const QString& text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

QString UsersTable()
{
    return table_names::TableNameForKind(table_names::kUsers, QString());
}

} // namespace

// The name also serves as a table-name suffix, so fitting the record's length limit is not enough.
bool IsUsableUserName(const QString& name)
{
    return name.size() <= CURecord::kMaxUserNameLength && table_names::IsValidTableNameSuffix(name);
}

// An empty salt asks for 16 random bytes, drawn as four 32-bit words; a given salt makes the
// result repeatable. The count is not checked here, but CheckPassword accepts only 1 to
// 10,000,000. Base64 has no $, so the joined text splits back into exactly four parts.
QString MakePasswordHash(const QString& password, int iterations, QByteArray salt)
{
    if (salt.isEmpty()) {
        std::array<quint32, kSaltBytes / sizeof(quint32)> words{};
        QRandomGenerator::system()->fillRange(words.data(), words.size());
        salt = QByteArray(reinterpret_cast<const char*>(words.data()), kSaltBytes);
    }
    return QStringList{QString::fromLatin1(kScheme), QString::number(iterations),
                       QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(DeriveKey(password, salt, iterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool CheckPassword(const QString& storedHash, const QString& password)
{
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    const std::optional<QByteArray> salt = FromBase64(parts[2]);
    const std::optional<QByteArray> hash = FromBase64(parts[3]);
    // Checked before the derivation, so a damaged count costs no computing time. A number too
    // large for int makes toInt fail and is refused here as well.
    if (!numeric || iterations < 1 || iterations > kMaxIterations || !salt || !hash)
        return false;
    // The key length comes from the stored hash, not from kKeyBytes, so hashes of another length
    // can still be checked.
    return SameBytes(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                        password.toUtf8(), *salt, iterations,
                                                        static_cast<quint64>(hash->size())),
                     *hash);
}

std::optional<CURecord> FindUser(CVOSrcMgr& manager, const QString& name)
{
    const QString sql = GetResString(ids::IDS_SELECT_FROM_23099) + UsersTable() +
                        QStringLiteral(" WHERE ") + GetResString(ids::IDS_FLD_USERNAME) +
                        QStringLiteral(" = ?");
    // The name is bound to the ? and never becomes part of the SQL text.
    if (manager.Query(sql, 0, {name}) != 1)
        return std::nullopt;
    CURecord user;
    int got = 0;
    if (manager.GetQueryRecord(user, got, 0) != 1 || got != 1)
        return std::nullopt;
    return user;
}

AddResult AddUser(CVOSrcMgr& manager, const QString& name, const QString& password, QString* error)
{
    if (!IsUsableUserName(name))
        return AddResult::BadName;
    const QString table = UsersTable();
    CURecord user;
    if (manager.InitDataSrcTable(table, user) != 1) {
        if (error)
            *error = manager.GetLastErrorInfo();
        return AddResult::Failed;
    }
    if (manager.Query(GetResString(ids::IDS_SELECT_FROM_23099) + table, 0) != 1) {
        if (error)
            *error = manager.GetLastErrorInfo();
        return AddResult::Failed;
    }
    int got = 0;
    // Names are compared here and not in the query so that case is ignored: with Anna stored,
    // adding anna gives Exists.
    while (manager.GetQueryRecord(user, got, 1) == 1 && got == 1) {
        if (user.GetUserName().compare(name, Qt::CaseInsensitive) == 0)
            return AddResult::Exists;
    }
    user.SetUserName(name);
    user.SetPasswordHash(MakePasswordHash(password));
    user.SetEnabled(true);
    user.GenUnique();
    // The chain stops at the first failure, so nothing is inserted when the table did not open.
    // The error text is filled only for Failed, not for BadName or Exists.
    if (manager.OpenTable(table, 1) != 1 || manager.Insert(user) != 1 || manager.Update() != 1) {
        if (error)
            *error = manager.GetLastErrorInfo();
        return AddResult::Failed;
    }
    return AddResult::Added;
}

SwitchCheck CheckUserSwitch(CVOSrcMgr& manager, const QString& name,
                            const std::function<std::optional<QString>()>& askPassword)
{
    if (!IsUsableUserName(name))
        return SwitchCheck::Refused;
    const std::optional<CURecord> user = FindUser(manager, name);
    // A failed lookup, an unknown name and a disabled account all end as Refused before a password
    // is asked for.
    if (!user || !user->IsEnabled())
        return SwitchCheck::Refused;
    // No stored hash means no question. Accounts made by AddUser do not come this way, as even an
    // empty password gives a full hash text.
    if (user->GetPasswordHash().isEmpty())
        return SwitchCheck::Allowed;
    const std::optional<QString> password = askPassword();
    if (!password)
        return SwitchCheck::Cancelled;
    return CheckPassword(user->GetPasswordHash(), *password) ? SwitchCheck::Allowed
                                                             : SwitchCheck::WrongPassword;
}

} // namespace user_accounts
