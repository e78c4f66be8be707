/*
 * Offers string-keyed access to a registry store kept in a file, parsing each key into a
 * RegistryPath before passing it on.
 */
#include "day_control/com/registry_class_root.h"

#include <QFile>

RegistryClassRoot::RegistryClassRoot(QString filePath)
    : m_store(std::move(filePath))
{
}

bool RegistryClassRoot::CreateKey(const QString& key)
{
    return m_store.CreateKey(RegistryPath::Parse(key));
}

bool RegistryClassRoot::SetValue(const QString& key, const QString& name, const QString& value)
{
    return m_store.WriteString(RegistryPath::Parse(key), name, value);
}

bool RegistryClassRoot::DeleteKeyTree(const QString& key)
{
    const RegistryPath path = RegistryPath::Parse(key);
    // A key that does not exist counts as deleted, so repeating the call still succeeds.
    return !m_store.KeyExists(path) || m_store.DeleteKey(path);
}

bool RegistryClassRoot::KeyExists(const QString& key) const
{
    return m_store.KeyExists(RegistryPath::Parse(key));
}

std::optional<QString> RegistryClassRoot::Value(const QString& key, const QString& name) const
{
    return m_store.ReadString(RegistryPath::Parse(key), name);
}

QStringList RegistryClassRoot::SubkeyNames(const QString& key) const
{
    // A failed listing looks the same as a key without subkeys.
    return m_store.SubkeyNames(RegistryPath::Parse(key)).value_or(QStringList());
}

bool RegistryClassRoot::IsDamaged() const
{
    // LastError is read only after this listing has failed, so an earlier error is not taken for
    // damage.
    return !m_store.SubkeyNames(RegistryPath()) && m_store.LastError() == RegistryError::Corrupt;
}

bool RegistryClassRoot::ResetDamaged()
{
    const QString aside = m_store.FilePath() + QStringLiteral(".damaged");
    // QFile::rename does not overwrite an existing file, so the previous copy has to go first;
    // only the latest is kept.
    QFile::remove(aside);
    return QFile::rename(m_store.FilePath(), aside);
}
