#include "core/widgets/registry_app_profile.h"

RegistryAppProfile::RegistryAppProfile(RegistryProfile profile)
    : m_profile(std::move(profile))
{
}

int RegistryAppProfile::GetProfileInt(const QString& section, const QString& entry,
                                      int defaultValue) const
{
    return m_profile.GetProfileInt(section, entry, defaultValue);
}

bool RegistryAppProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return m_profile.WriteProfileInt(section, entry, value);
}

QString RegistryAppProfile::GetProfileString(const QString& section, const QString& entry,
                                             const QString& defaultValue) const
{
    return m_profile.GetProfileString(section, entry, defaultValue);
}

bool RegistryAppProfile::WriteProfileString(const QString& section, const QString& entry,
                                            const QString& value)
{
    return m_profile.WriteProfileString(section, entry, value);
}

std::optional<QByteArray> RegistryAppProfile::GetProfileBinary(const QString& section,
                                                               const QString& entry) const
{
    return m_profile.GetProfileBinary(section, entry);
}

bool RegistryAppProfile::WriteProfileBinary(const QString& section, const QString& entry,
                                            const QByteArray& value)
{
    return m_profile.WriteProfileBinary(section, entry, value);
}

void RegistryAppProfile::BeginBatch()
{
    m_profile.Store().BeginBatch();
}

bool RegistryAppProfile::CommitBatch()
{
    return m_profile.Store().CommitBatch();
}
