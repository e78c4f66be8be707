/*
 * Passes integer settings through to the registry profile given to the constructor, adding no
 * checks, so defaults and failures are decided by that profile.
 */
#include "core/registry_app_profile.h"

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
