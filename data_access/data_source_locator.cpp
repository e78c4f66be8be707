#include "data_access/data_source_locator.h"

#include "data_access/rowmill_app.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <algorithm>

namespace {

bool holdsSeparator(const QString& value)
{
    return value.contains(u';');
}

} // namespace

CVOLocator::CVOLocator(const QString& text, VOLocatorADODbType type)
    : m_text(text)
    , m_type(type)
{
}

CVOLocator::~CVOLocator() = default;

void CVOLocator::SetLocator(const QString& text, VOLocatorADODbType type)
{
    m_text = text;
    m_type = type;
}

QString CVOLocator::AccessLocatorText(const QString& path)
{
    return RowmillString(ids::IDS_PROVIDER_MICROSOFT_JET_OLEDB_4_23253) + path +
           RowmillString(ids::IDS_SEMICOLON_23294);
}

int CVOLocator::SetAccess2000Locator(const QString& path)
{
    if (holdsSeparator(path)) {
        return 0;
    }
    SetLocator(AccessLocatorText(path), eADODbAccess2000);
    return 1;
}

int CVOLocator::SetSQLServerLocator(const QString& server, const QString& database,
                                    const QString& user, const QString& password)
{
    for (const QString* value : {&server, &database, &user, &password}) {
        if (holdsSeparator(*value)) {
            return 0;
        }
    }
    SetLocator(FormatText(RowmillString(ids::IDS_PROVIDER_SQLOLEDB_DATA_SOURCE_INITIAL),
                          {server, database, user, password}),
               eADODbSQLServer);
    return 1;
}

QString CVOLocator::LocatorStrStr(const QString& key) const
{
    const qsizetype start = m_text.indexOf(key);
    if (start < 0 || key.isEmpty()) {
        return {};
    }
    // The ";" is looked for from the start of the key, as a key may itself end in one.
    const qsizetype end = m_text.indexOf(u';', start);
    const qsizetype from = start + key.size();
    if (end < 0 || end < from) {
        return {};
    }
    return m_text.mid(from, end - from);
}

QString CVOLocator::GetSvrName() const
{
    return LocatorStrStr(RowmillString(ids::IDS_DATA_SOURCE_23587));
}

QString CVOLocator::GetUserNameA() const
{
    return LocatorStrStr(RowmillString(ids::IDS_USER_ID));
}

QString CVOLocator::GetPassword() const
{
    return LocatorStrStr(RowmillString(ids::IDS_PASSWORD));
}

qsizetype CVOLocator::LastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

QString CVOLocator::GetDbPath() const
{
    const QString value = LocatorStrStr(RowmillString(ids::IDS_DATA_SOURCE_23410));
    const qsizetype at = LastSeparator(value);
    return at < 0 ? QString() : value.left(at);
}

QString CVOLocator::GetDbFilename() const
{
    const QString value = LocatorStrStr(RowmillString(ids::IDS_DATA_SOURCE_23410));
    const qsizetype at = LastSeparator(value);
    return at < 0 ? QString() : value.mid(at + 1);
}

QString CVOLocator::GetDbName() const
{
    switch (m_type) {
    case eADODbSQLServer:
        return LocatorStrStr(RowmillString(ids::IDS_INITIAL_CATALOG));
    case eADODbAccess2000:
        return LocatorStrStr(RowmillString(ids::IDS_DATA_SOURCE_23410));
    default:
        return {};
    }
}

QString VOPasswordMask()
{
    return QStringLiteral("********");
}

QString MaskLocatorPassword(const QString& text)
{
    const QString& key = RowmillString(ids::IDS_PASSWORD);
    QString masked = text;
    qsizetype from = 0;
    while (!key.isEmpty()) {
        const qsizetype start = masked.indexOf(key, from);
        if (start < 0) {
            break;
        }
        const qsizetype valueStart = start + key.size();
        qsizetype end = masked.indexOf(u';', valueStart);
        if (end < 0) {
            end = masked.size();
        }
        masked.replace(valueStart, end - valueStart, VOPasswordMask());
        from = valueStart + VOPasswordMask().size();
    }
    return masked;
}

namespace {

/// Whether the character at `at` joins an appearance to the word around it: a letter or digit,
/// or a '.', '-' or '_' with a letter or digit beyond it (as inside "db.example" or "ann_b").
bool JoinsWord(const QString& text, qsizetype at, qsizetype step)
{
    if (at < 0 || at >= text.size()) {
        return false;
    }
    const QChar c = text.at(at);
    if (c.isLetterOrNumber()) {
        return true;
    }
    const qsizetype beyond = at + step;
    return (c == u'.' || c == u'-' || c == u'_') && beyond >= 0 && beyond < text.size() &&
           text.at(beyond).isLetterOrNumber();
}

} // namespace

QString MaskPasswordIn(const QString& text, const QString& password)
{
    if (password.isEmpty()) {
        return text;
    }
    // A password of four characters or more is too particular to turn up by chance: wherever
    // it stands, it is masked. A shorter one is masked only where it stands as a value of its
    // own; inside a word it is most likely a piece of that word.
    constexpr qsizetype kMaskedAnywhere = 4;
    QString masked = text;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = masked.indexOf(password, from);
        if (at < 0) {
            break;
        }
        const qsizetype end = at + password.size();
        if (password.size() < kMaskedAnywhere &&
            (JoinsWord(masked, at - 1, -1) || JoinsWord(masked, end, 1))) {
            from = at + 1;
            continue;
        }
        masked.replace(at, password.size(), VOPasswordMask());
        from = at + VOPasswordMask().size();
    }
    return masked;
}
