#pragma once

// A class root held in memory, with the registry's rules: key and value names compare without
// regard to case, and deleting a key deletes its subtree.

#include "day_control/com/class_registry.h"

#include <QMap>

class MemoryRegistry final : public RegistryKeys {
public:
    bool CreateKey(const QString& key) override;
    bool SetValue(const QString& key, const QString& name, const QString& value) override;
    bool DeleteKeyTree(const QString& key) override;
    bool KeyExists(const QString& key) const override;
    std::optional<QString> Value(const QString& key, const QString& name) const override;
    QStringList SubkeyNames(const QString& key) const override;

    /// Every key path, in lower case, sorted.
    QStringList AllKeys() const { return m_keys.keys(); }
    /// When set, every write fails.
    bool refuseWrites = false;

private:
    QMap<QString, QMap<QString, QString>> m_keys; ///< lower-case path -> lower-case name -> value
};
