#pragma once

// Registration of component classes and creation by class identifier.
//
// Classes are registered as keys under the machine-wide class root (the HKEY_CLASSES_ROOT of
// the registry), reached through RegistryKeys. A class's key "CLSID\{...}\InprocServer32"
// names the plugin file that serves it; CoCreateInstance loads that plugin, by its absolute
// path and only from the program's plugin folder, and asks its class factory for an object.

#include "day_control/com/com_base.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

/// The key store registration writes into. Key paths are relative to the class root and
/// separated by "\"; names compare without regard to case; an empty value name is the key's
/// default value.
class RegistryKeys {
public:
    virtual ~RegistryKeys() = default;
    /// Creates the key and any missing parents.
    virtual bool CreateKey(const QString& key) = 0;
    /// Sets a text value, creating the key when needed.
    virtual bool SetValue(const QString& key, const QString& name, const QString& value) = 0;
    /// Deletes the key with all its subkeys and values; deleting a missing key succeeds.
    virtual bool DeleteKeyTree(const QString& key) = 0;
    virtual bool KeyExists(const QString& key) const = 0;
    virtual std::optional<QString> Value(const QString& key, const QString& name) const = 0;
    virtual QStringList SubkeyNames(const QString& key) const = 0;
    /// True when the store as a whole cannot be understood, so none of its keys can be read.
    virtual bool IsDamaged() const { return false; }
    /// Sets the store aside and starts it empty, for a store that is damaged; false when that
    /// cannot be done.
    virtual bool ResetDamaged() { return false; }
};

/// The class root the process registers into and creates from; null until set. The program
/// sets it once at start, before it creates any object.
HOURLOOM_COM_EXPORT void SetClassesRoot(RegistryKeys* root);
HOURLOOM_COM_EXPORT RegistryKeys* ClassesRoot();

/// The ProgID registered for a class, or nothing.
HOURLOOM_COM_EXPORT std::optional<QString> ProgIDFromCLSID(const QUuid& clsid);
/// The class a ProgID names (through its "CLSID" subkey), or nothing.
HOURLOOM_COM_EXPORT std::optional<QUuid> CLSIDFromProgID(const QString& progId);
/// The file registered as the in-process server of a class, or nothing.
HOURLOOM_COM_EXPORT std::optional<QString> InprocServerPath(const QUuid& clsid);

/// The folder of the program's plugins: "plugins" beside the running program.
HOURLOOM_COM_EXPORT QString ProgramPluginFolder();

/// Creates an object of a registered class and asks it for `iid`.
/// REGDB_E_CLASSNOTREG when the class has no server, E_ACCESSDENIED when the registered path
/// is not absolute or leads outside the plugin folder, CO_E_DLLNOTFOUND when the plugin is
/// missing or cannot be loaded, CO_E_ERRORINDLL when it is not a component server; else the
/// factory's result.
HOURLOOM_COM_EXPORT HRESULT CoCreateInstance(const QUuid& clsid, const QUuid& iid, void** object);

/// Creates an object of a class from the server file `serverPath`, whatever the registration
/// says; the file is held to the same rules and gives the same results as CoCreateInstance.
HOURLOOM_COM_EXPORT HRESULT CoCreateInstanceFromServer(const QString& serverPath,
                                                       const QUuid& clsid, const QUuid& iid,
                                                       void** object);

/// One key of a registration script, with the values set on it. `%MODULE%` in a value stands
/// for the server's full path.
struct RegistryScriptKey {
    enum class Removal {
        Normal,      ///< created when missing; removed at unregistration when left empty
        ForceRemove, ///< removed with its subtree and re-created at registration
        NoRemove,    ///< created when missing; never removed
    };
    QString path;
    std::optional<QString> defaultValue;
    QList<QPair<QString, QString>> values;
    Removal removal = Removal::Normal;
};

/// Writes (or removes) the keys of a script, parents before children. Returns S_OK, or E_FAIL
/// at the first write the store refuses.
HOURLOOM_COM_EXPORT HRESULT RunRegistryScript(RegistryKeys& keys,
                                              const QList<RegistryScriptKey>& script,
                                              bool registering, const QString& modulePath);

/// The interface a component server plugin exports: the four entry points of an in-process
/// server. Registration writes into ClassesRoot().
class ComServerModule {
public:
    virtual ~ComServerModule() = default;
    /// S_OK when no object and no server lock keeps the module in use, else S_FALSE.
    virtual HRESULT DllCanUnloadNow() = 0;
    virtual HRESULT DllGetClassObject(const QUuid& clsid, const QUuid& iid, void** object) = 0;
    virtual HRESULT DllRegisterServer() = 0;
    virtual HRESULT DllUnregisterServer() = 0;
};

#define ComServerModule_iid "org.hourloom.ComServerModule/1.0"
Q_DECLARE_INTERFACE(ComServerModule, ComServerModule_iid)
