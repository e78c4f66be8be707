#pragma once

#include "core/widgets/app_profile.h"
#include "platform/registry_profile.h"

/// The program's profile kept in the registry layer: what the program installs at start.
/// A save the settings file does not take (a write outside a batch, or the outermost commit of
/// one) is said at once, with the file and the system's reason, one message for the save.
class RegistryAppProfile final : public AppProfile {
public:
    explicit RegistryAppProfile(RegistryProfile profile);

    int GetProfileInt(const QString& section, const QString& entry,
                      int defaultValue) const override;
    bool WriteProfileInt(const QString& section, const QString& entry, int value) override;
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue) const override;
    bool WriteProfileString(const QString& section, const QString& entry,
                            const QString& value) override;
    std::optional<QByteArray> GetProfileBinary(const QString& section,
                                               const QString& entry) const override;
    bool WriteProfileBinary(const QString& section, const QString& entry,
                            const QByteArray& value) override;

    void BeginBatch() override;
    bool CommitBatch() override;

    RegistryProfile& Profile() { return m_profile; }

private:
    bool Saved(bool written) const;

    RegistryProfile m_profile;
};

/// The words for a save of the settings that the file did not take; `problem` names the file
/// and gives the system's reason.
QString SettingsNotSavedText(const QString& problem);

/// Says that the last write of `store` did not reach its file, when that is why it failed (a
/// full disk, a folder that cannot be written): true when it was said. A write refused before
/// the file was touched (a name that is not allowed) says nothing here.
bool ReportSettingsNotSaved(const RegistryStore& store);
