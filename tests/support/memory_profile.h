#pragma once

#include "core/widgets/app_profile.h"
#include "tests/support/scoped_slot.h"

#include <QHash>
#include <QVariant>

/// A profile held in memory, installed while it lives. Section and entry names are matched
/// without regard to case, as the program's profile does.
class MemoryProfile : public AppProfile {
public:
    MemoryProfile();
    ~MemoryProfile() override;
    MemoryProfile(const MemoryProfile&) = delete;
    MemoryProfile& operator=(const MemoryProfile&) = delete;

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

    /// Whatever kind of value is stored under the entry.
    bool Contains(const QString& section, const QString& entry) const;

private:
    static QString Key(const QString& section, const QString& entry);

    QHash<QString, QVariant> m_values;
    testsupport::ScopedSlot<&SetAppProfile> m_installed{this};
};
