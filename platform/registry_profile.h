#pragma once

#include "platform/registry_store.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The framework's profile functions over a registry file: one key per section below the
/// program's key "Software\<registry key>", one value per entry. Integers are 32-bit numbers,
/// strings texts, binary entries bytes; a read that finds nothing, or a value of another kind,
/// gives the caller's default. Reads create nothing; writes create the section when missing
/// and return whether the file took them.
class RegistryProfile {
public:
    /// `registryKey` is the program's key below "Software", such as "Quillbrook\HourloomKQ".
    RegistryProfile(RegistryStore store, const QString& registryKey);

    const RegistryPath& ProgramKey() const { return m_programKey; }
    /// The key of a section. The section is one key name: a backslash in it does not nest.
    RegistryPath SectionKey(const QString& section) const;

    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& defaultValue = {}) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

    /// The stored 32 bits as a signed number, so -1 written reads back as -1.
    int GetProfileInt(const QString& section, const QString& entry, int defaultValue) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);

    /// Nothing when the entry is missing or not binary.
    std::optional<QByteArray> GetProfileBinary(const QString& section, const QString& entry) const;
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value);

    RegistryStore& Store() { return m_store; }
    const RegistryStore& Store() const { return m_store; }

private:
    RegistryStore m_store;
    RegistryPath m_programKey;
};
