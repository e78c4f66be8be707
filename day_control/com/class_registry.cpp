/*
 * Looks up component classes in a key store, loads the plugin that serves a class and has its
 * class factory create the object. A lookup goes from class id to file path; the path is then
 * checked against the plugin folder before anything is loaded. The registration half writes or
 * removes a script's keys in a store passed in by the caller. The lookups share the class root set
 * by SetClassesRoot and find nothing until it is set.
 */
#include "day_control/com/class_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>

#include <memory>

namespace {

// Not owned: whoever sets it must keep the store alive while it is in use here.
RegistryKeys* g_classesRoot = nullptr;

QString classKey(const QUuid& clsid)
{
    return QStringLiteral("CLSID\\") + GuidText(clsid);
}

/// Loaded servers stay loaded for the life of the process, as objects may outlive any caller.
ComServerModule* loadServer(const QString& path, HRESULT* hr)
{
    static QHash<QString, std::shared_ptr<QPluginLoader>> loaders;
    // Keyed by the canonical path that the caller passes, so different spellings of one file share
    // a loader.
    auto& loader = loaders[path];
    if (!loader) {
        loader = std::make_shared<QPluginLoader>(path);
    }
    if (!loader->load()) {
        *hr = CO_E_DLLNOTFOUND;
        return nullptr;
    }
    // The cast goes by the declared interface id and gives null for a plugin of another kind or
    // one without an instance.
    auto* server = qobject_cast<ComServerModule*>(loader->instance());
    *hr = server ? S_OK : CO_E_ERRORINDLL;
    return server;
}

/// The canonical path of a registered server file, checked to lie in the plugin folder.
HRESULT checkServerPath(const QString& path, QString* canonical)
{
    const QFileInfo file(path);
    // A relative path would depend on the current working directory.
    if (!file.isAbsolute()) {
        return E_ACCESSDENIED;
    }
    // Both sides are compared in canonical form, so a link in the path to the program's own folder
    // does not cause a mismatch.
    const QString pluginFolder = QDir(ProgramPluginFolder()).canonicalPath();
    *canonical = file.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. The folder then decides the
    // result: a missing file in the plugin folder is not found, one elsewhere is denied. Only the
    // folder itself counts, not its subfolders.
    if (canonical->isEmpty()) {
        return QDir(file.absolutePath()).canonicalPath() == pluginFolder ? CO_E_DLLNOTFOUND
                                                                         : E_ACCESSDENIED;
    }
    // A link inside the folder that leads out of it is refused too.
    return QFileInfo(*canonical).absolutePath() == pluginFolder ? S_OK : E_ACCESSDENIED;
}

QString expandModule(const QString& value, const QString& modulePath)
{
    QString result = value;
    return result.replace(QStringLiteral("%MODULE%"), modulePath);
}

bool writeKey(RegistryKeys& keys, const RegistryScriptKey& key, const QString& modulePath)
{
    // The old subtree must go before the key is created, or it would take the new values with it.
    // For the same reason a script lists parents before their children.
    if (key.removal == RegistryScriptKey::Removal::ForceRemove && !keys.DeleteKeyTree(key.path)) {
        return false;
    }
    if (!keys.CreateKey(key.path)) {
        return false;
    }
    if (key.defaultValue &&
        !keys.SetValue(key.path, QString(), expandModule(*key.defaultValue, modulePath))) {
        return false;
    }
    for (const auto& [name, value] : key.values) {
        if (!keys.SetValue(key.path, name, expandModule(value, modulePath))) {
            return false;
        }
    }
    return true;
}

bool removeKey(RegistryKeys& keys, const RegistryScriptKey& key)
{
    switch (key.removal) {
    case RegistryScriptKey::Removal::NoRemove:
        return true;
    case RegistryScriptKey::Removal::ForceRemove:
        return keys.DeleteKeyTree(key.path);
    case RegistryScriptKey::Removal::Normal:
        // A key that holds keys of other owners stays.
        return !keys.SubkeyNames(key.path).isEmpty() || keys.DeleteKeyTree(key.path);
    }
    // Reached only with a value outside the enumeration.
    return false;
}

} // namespace

void SetClassesRoot(RegistryKeys* root)
{
    g_classesRoot = root;
}

RegistryKeys* ClassesRoot()
{
    return g_classesRoot;
}

std::optional<QString> ProgIDFromCLSID(const QUuid& clsid)
{
    if (!g_classesRoot) {
        return std::nullopt;
    }
    auto progId = g_classesRoot->Value(classKey(clsid) + QStringLiteral("\\ProgID"), QString());
    // An empty value counts as no registration, just like a missing one.
    if (progId && progId->isEmpty()) {
        return std::nullopt;
    }
    return progId;
}

std::optional<QUuid> CLSIDFromProgID(const QString& progId)
{
    // A backslash would turn the ProgID into a path to some deeper key.
    if (!g_classesRoot || progId.isEmpty() || progId.contains(u'\\')) {
        return std::nullopt;
    }
    const auto text = g_classesRoot->Value(progId + QStringLiteral("\\CLSID"), QString());
    if (!text) {
        return std::nullopt;
    }
    // QUuid turns malformed text into the null id, which is reported as no class.
    const QUuid clsid(*text);
    return clsid.isNull() ? std::nullopt : std::optional<QUuid>(clsid);
}

std::optional<QString> InprocServerPath(const QUuid& clsid)
{
    if (!g_classesRoot) {
        return std::nullopt;
    }
    auto path =
        g_classesRoot->Value(classKey(clsid) + QStringLiteral("\\InprocServer32"), QString());
    if (path && path->isEmpty()) {
        return std::nullopt;
    }
    return path;
}

QString ProgramPluginFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"));
}

HRESULT CoCreateInstance(const QUuid& clsid, const QUuid& iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    const std::optional<QString> path = InprocServerPath(clsid);
    if (!path) {
        return REGDB_E_CLASSNOTREG;
    }
    return CoCreateInstanceFromServer(*path, clsid, iid, object);
}

HRESULT CoCreateInstanceFromServer(const QString& serverPath, const QUuid& clsid, const QUuid& iid,
                                   void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    // Only the checked canonical path is passed on to the loader, not the text from the
    // registration.
    QString canonical;
    HRESULT hr = checkServerPath(serverPath, &canonical);
    if (Failed(hr)) {
        return hr;
    }
    ComServerModule* server = loadServer(canonical, &hr);
    if (!server) {
        return hr;
    }
    ComPtr<IClassFactory> factory;
    hr = server->DllGetClassObject(clsid, IClassFactory::IID, factory.PutVoid());
    if (Failed(hr)) {
        return hr;
    }
    // The null first argument means the object is not aggregated into another.
    return factory->CreateInstance(nullptr, iid, object);
}

HRESULT RunRegistryScript(RegistryKeys& keys, const QList<RegistryScriptKey>& script,
                          bool registering, const QString& modulePath)
{
    if (registering) {
        for (const RegistryScriptKey& key : script) {
            if (!writeKey(keys, key, modulePath)) {
                // Stops at once; the keys already written stay in the store.
                return E_FAIL;
            }
        }
        return S_OK;
    }
    // Children before parents, so a parent is empty when its turn comes.
    HRESULT hr = S_OK;
    for (auto it = script.crbegin(); it != script.crend(); ++it) {
        if (!removeKey(keys, *it)) {
            // Goes on after a failure, so one key that cannot be removed does not keep the others;
            // the error is still returned at the end.
            hr = E_FAIL;
        }
    }
    return hr;
}
