/*
 * Keeps a registry tree as one flat, sorted map from full key path to values. Paths and value
 * names are lower-cased on the way in and on lookup, which makes them compare without regard to
 * case, while the stored values keep theirs. The tree exists only through path prefixes, so
 * CreateKey must enter each parent for SubkeyNames to find it.
 */
#include "tests/day_control/memory_registry.h"

namespace {

QString normalized(const QString& key)
{
    return key.toLower();
}

} // namespace

bool MemoryRegistry::CreateKey(const QString& key)
{
    if (refuseWrites || key.isEmpty()) {
        return false;
    }
    const QStringList parts = normalized(key).split(u'\\');
    QString path;
    for (const QString& part : parts) {
        path = path.isEmpty() ? part : path + u'\\' + part;
        // A key that exists keeps its values; inserting without this check would replace them with
        // an empty map.
        if (!m_keys.contains(path)) {
            m_keys.insert(path, {});
        }
    }
    return true;
}

bool MemoryRegistry::SetValue(const QString& key, const QString& name, const QString& value)
{
    if (!CreateKey(key)) {
        return false;
    }
    // CreateKey has made the entry and refused an empty key or blocked writes. A name set twice
    // keeps the last value.
    m_keys[normalized(key)].insert(name.toLower(), value);
    return true;
}

bool MemoryRegistry::DeleteKeyTree(const QString& key)
{
    if (refuseWrites) {
        return false;
    }
    const QString path = normalized(key);
    // The separator ends the prefix so that deleting a\b leaves a sibling a\bc alone. Deleting a
    // key that does not exist also succeeds.
    const QString prefix = path + u'\\';
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it.key() == path || it.key().startsWith(prefix)) {
            it = m_keys.erase(it);
        } else {
            ++it;
        }
    }
    return true;
}

bool MemoryRegistry::KeyExists(const QString& key) const
{
    return m_keys.contains(normalized(key));
}

std::optional<QString> MemoryRegistry::Value(const QString& key, const QString& name) const
{
    const auto it = m_keys.constFind(normalized(key));
    // A key without the asked value gives nullopt too, which callers can tell apart from a stored
    // empty text.
    if (it == m_keys.constEnd() || !it->contains(name.toLower())) {
        return std::nullopt;
    }
    return it->value(name.toLower());
}

QStringList MemoryRegistry::SubkeyNames(const QString& key) const
{
    const QString prefix = normalized(key) + u'\\';
    QStringList names;
    for (const QString& path : m_keys.keys()) {
        // Only direct children count: below clsid, the path clsid\x\progid leaves x\progid and is
        // skipped, while x comes from its own entry. The names are in lower case.
        if (path.startsWith(prefix) && !path.mid(prefix.size()).contains(u'\\')) {
            names.append(path.mid(prefix.size()));
        }
    }
    return names;
}
