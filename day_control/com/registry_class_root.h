#pragma once

#include "day_control/com/class_registry.h"
#include "platform/registry_store.h"

/// The class root kept in the registry layer: the machine-wide class keys live in a registry
/// file of their own, which the program hands to SetClassesRoot at start. Key paths are
/// backslash-separated, as class registration writes them.
class HOURLOOM_COM_EXPORT RegistryClassRoot final : public RegistryKeys {
public:
    explicit RegistryClassRoot(QString filePath);

    bool CreateKey(const QString& key) override;
    bool SetValue(const QString& key, const QString& name, const QString& value) override;
    bool DeleteKeyTree(const QString& key) override;
    bool KeyExists(const QString& key) const override;
    std::optional<QString> Value(const QString& key, const QString& name) const override;
    QStringList SubkeyNames(const QString& key) const override;
    /// The file exists but cannot be understood.
    bool IsDamaged() const override;
    /// Keeps the file beside it (".damaged") and starts from no file.
    bool ResetDamaged() override;

private:
    RegistryStore m_store;
};
