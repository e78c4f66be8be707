/*
 * Passes settings reads and writes on to a registry profile and tells the user when a save did not
 * reach its file. Reads go straight through, while the writes and the batch commit hand their
 * result to one shared check. On a failure that check asks the profile's store for its last write
 * problem, shows it in a message box if there is one, and gives the result back unchanged.
 */
#include "core/widgets/registry_app_profile.h"

#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

RegistryAppProfile::RegistryAppProfile(RegistryProfile profile)
    : m_profile(std::move(profile))
{
}

bool RegistryAppProfile::Saved(bool written) const
{
    // A failed write whose store holds no problem text shows no message, but the caller still gets
    // false, so the return value and not the message tells whether the value was saved.
    if (!written)
        ReportSettingsNotSaved(m_profile.Store());
    return written;
}

int RegistryAppProfile::GetProfileInt(const QString& section, const QString& entry,
                                      int defaultValue) const
{
    return m_profile.GetProfileInt(section, entry, defaultValue);
}

bool RegistryAppProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return Saved(m_profile.WriteProfileInt(section, entry, value));
}

QString RegistryAppProfile::GetProfileString(const QString& section, const QString& entry,
                                             const QString& defaultValue) const
{
    return m_profile.GetProfileString(section, entry, defaultValue);
}

bool RegistryAppProfile::WriteProfileString(const QString& section, const QString& entry,
                                            const QString& value)
{
    return Saved(m_profile.WriteProfileString(section, entry, value));
}

std::optional<QByteArray> RegistryAppProfile::GetProfileBinary(const QString& section,
                                                               const QString& entry) const
{
    return m_profile.GetProfileBinary(section, entry);
}

bool RegistryAppProfile::WriteProfileBinary(const QString& section, const QString& entry,
                                            const QByteArray& value)
{
    return Saved(m_profile.WriteProfileBinary(section, entry, value));
}

void RegistryAppProfile::BeginBatch()
{
    m_profile.Store().BeginBatch();
}

bool RegistryAppProfile::CommitBatch()
{
    return Saved(m_profile.Store().CommitBatch());
}

QString SettingsNotSavedText(const QString& problem)
{
    return FormatText(GetResString(ids::IDS_SETTINGS_NOT_SAVED), {problem});
}

bool ReportSettingsNotSaved(const RegistryStore& store)
{
    // The store's text decides here, not the result of a write, so this belongs straight after the
    // failed call, before another write through the same store.
    if (store.LastWriteProblem().isEmpty())
        return false;
    AppMessageBox(nullptr, SettingsNotSavedText(store.LastWriteProblem()), std::nullopt,
                  MB_OK | MB_ICONEXCLAMATION);
    return true;
}
