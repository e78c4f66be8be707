#pragma once

#include "core/widgets/app_profile.h"
#include "platform/registry_profile.h"

/// The program's profile kept in the registry layer: what the program installs at start.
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
    RegistryProfile m_profile;
};
