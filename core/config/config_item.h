#pragma once

#include "platform/registry_profile.h"

#include <QString>

#include <type_traits>

/// One setting of the configuration: a member of the configuration object bound to a default,
/// stored as one profile entry.
class CVirtualCfgObj {
public:
    virtual ~CVirtualCfgObj() = default;

    /// Writes the member; false when the profile did not take it.
    virtual bool Store(RegistryProfile& profile, const QString& section,
                       const QString& entry) const = 0;
    /// Reads the member, keeping the default where nothing usable is stored.
    virtual void Load(const RegistryProfile& profile, const QString& section,
                      const QString& entry) = 0;
    /// Gives the member its default.
    virtual void Reset() = 0;
};

/// A setting of type bool, int or QString. Booleans are stored as the integers 1 and 0, and a
/// stored integer other than those reads as the default.
template <typename T>
class CCfgObj final : public CVirtualCfgObj {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, QString>);

public:
    /// Binds `member` (not owned; it outlives the item) with its default.
    CCfgObj(T* member, T defaultValue)
        : m_pValue(member)
        , m_default(std::move(defaultValue))
    {
    }

    bool Store(RegistryProfile& profile, const QString& section,
               const QString& entry) const override
    {
        if constexpr (std::is_same_v<T, QString>) {
            return profile.WriteProfileString(section, entry, *m_pValue);
        } else {
            return profile.WriteProfileInt(section, entry, static_cast<int>(*m_pValue));
        }
    }

    void Load(const RegistryProfile& profile, const QString& section, const QString& entry) override
    {
        if constexpr (std::is_same_v<T, QString>) {
            *m_pValue = profile.GetProfileString(section, entry, m_default);
        } else if constexpr (std::is_same_v<T, int>) {
            *m_pValue = profile.GetProfileInt(section, entry, m_default);
        } else {
            const int stored = profile.GetProfileInt(section, entry, m_default ? 1 : 0);
            *m_pValue = stored == 1 ? true : stored == 0 ? false : m_default;
        }
    }

    void Reset() override { *m_pValue = m_default; }

    T* GetPtr() const { return m_pValue; }
    const T& Default() const { return m_default; }

private:
    T* m_pValue;
    T m_default;
};
