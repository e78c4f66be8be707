/*
 * Turns each section into a key below the program's own key and each entry into a value there,
 * then passes the call on to the store. The store's LastError tells why a default came back or a
 * write returned false.
 */
#include "platform/registry_profile.h"

// The text is split at backslashes, so "A\B" gives the names Software, A and B. An empty
// registryKey leaves a trailing empty name, and later reads and writes then fail as InvalidName.
RegistryProfile::RegistryProfile(RegistryStore store, const QString& registryKey)
    : m_store(std::move(store))
    , m_programKey(RegistryPath::Parse(QStringLiteral("Software\\") + registryKey))
{
}

RegistryPath RegistryProfile::SectionKey(const QString& section) const
{
    return m_programKey.Child(section);
}

QString RegistryProfile::GetProfileString(const QString& section, const QString& entry,
                                          const QString& defaultValue) const
{
    // A stored empty text is returned as it is; the default also stands in when the file cannot be
    // read.
    return m_store.ReadString(SectionKey(section), entry).value_or(defaultValue);
}

bool RegistryProfile::WriteProfileString(const QString& section, const QString& entry,
                                         const QString& value)
{
    return m_store.WriteString(SectionKey(section), entry, value);
}

int RegistryProfile::GetProfileInt(const QString& section, const QString& entry,
                                   int defaultValue) const
{
    const auto value = m_store.ReadDword(SectionKey(section), entry);
    return value ? static_cast<int>(*value) : defaultValue;
}

bool RegistryProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return m_store.WriteDword(SectionKey(section), entry, static_cast<quint32>(value));
}

std::optional<QByteArray> RegistryProfile::GetProfileBinary(const QString& section,
                                                            const QString& entry) const
{
    return m_store.ReadBinary(SectionKey(section), entry);
}

bool RegistryProfile::WriteProfileBinary(const QString& section, const QString& entry,
                                         const QByteArray& value)
{
    return m_store.WriteBinary(SectionKey(section), entry, value);
}
