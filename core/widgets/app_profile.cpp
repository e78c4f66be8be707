/*
 * Holds the one installed profile and forwards reads and writes to it, falling back to defaults or
 * failure when there is none. `AppProfileBatch` brackets a scope with `BeginBatch` and
 * `CommitBatch` on that profile.
 */
#include "core/widgets/app_profile.h"

#include <utility>

namespace {

AppProfile*& installed()
{
    static AppProfile* profile = nullptr;
    return profile;
}

} // namespace

AppProfile* GetAppProfile()
{
    return installed();
}

AppProfile* SetAppProfile(AppProfile* profile)
{
    // Handing back the old pointer lets a caller reinstall it later.
    return std::exchange(installed(), profile);
}

int ProfileInt(const QString& section, const QString& entry, int defaultValue)
{
    const AppProfile* profile = GetAppProfile();
    return profile ? profile->GetProfileInt(section, entry, defaultValue) : defaultValue;
}

QString ProfileString(const QString& section, const QString& entry, const QString& defaultValue)
{
    const AppProfile* profile = GetAppProfile();
    return profile ? profile->GetProfileString(section, entry, defaultValue) : defaultValue;
}

bool WriteProfileInt(const QString& section, const QString& entry, int value)
{
    AppProfile* profile = GetAppProfile();
    return profile && profile->WriteProfileInt(section, entry, value);
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    AppProfile* profile = GetAppProfile();
    return profile && profile->WriteProfileString(section, entry, value);
}

// Remembers the profile, so begin and commit reach the same one even if another is installed
// meanwhile; it must outlive the batch.
AppProfileBatch::AppProfileBatch()
    : m_profile(GetAppProfile())
{
    if (m_profile)
        m_profile->BeginBatch();
}

AppProfileBatch::~AppProfileBatch()
{
    // The result is dropped here; call `Commit` directly to learn of a failure.
    Commit();
}

bool AppProfileBatch::Commit()
{
    if (m_committed || !m_profile)
        return true;
    // Set before the call, so a failed commit is not repeated by the destructor.
    m_committed = true;
    return m_profile->CommitBatch();
}
