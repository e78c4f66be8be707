/*
 * Serves the calendar control and the pop-up day view as COM classes from a plugin, and registers
 * them. DllGetClassObject picks a creation function by class id and wraps it in a ClassFactory,
 * whose CreateInstance makes the objects. Registration is data: functions build lists of keys, and
 * the same lists are run through RunRegistryScript to register and to unregister. One lock count,
 * shared by factories and LockServer, decides whether the plugin may be unloaded.
 */
#include "day_control/slatecal_module.h"

#include "day_control/calendar_control.h"
#include "day_control/calendar_dialog_object.h"
#include "day_control/slatecal_interfaces.h"

#include <QFileInfo>

#include <atomic>

#include <dlfcn.h>

namespace slatecal {

namespace {

// Raised and lowered through LockModule and UnlockModule, which must be paired; DllCanUnloadNow
// agrees to unloading only at 0. Atomic, so calls from several threads lose no count.
std::atomic<int> g_lockCount{0};

using Removal = RegistryScriptKey::Removal;

/// The full path of this plugin file.
QString modulePath()
{
    Dl_info info{};
    // dladdr finds the file that contains an address, so a function of this plugin leads to the
    // plugin and not to the host program. Failure gives an empty path, which DllRegisterServer
    // refuses.
    if (dladdr(reinterpret_cast<void*>(&LockModule), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

/// Makes a new object of one class, with one reference, as its IUnknown.
using CreateObject = ComPtr<IUnknown> (*)();

ComPtr<IUnknown> createCalendar()
{
    return ComPtr<IUnknown>(CCalendarCtrl::Create().Get());
}

ComPtr<IUnknown> createSlatecalDlg()
{
    return ComPtr<IUnknown>(CCalendarDlgObj::Create().Get());
}

// A reference-counted factory for one class, which is fixed by the function passed in. It holds a
// module lock from construction to destruction, so the plugin's code is not reported as unloadable
// while a client keeps a factory.
class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(CreateObject create)
        : m_create(create)
    {
        LockModule();
    }
    ~ClassFactory() override { UnlockModule(); }

    HRESULT QueryInterface(const QUuid& iid, void** object) override
    {
        if (!object) {
            return E_POINTER;
        }
        // A supported interface is returned with a reference the caller must release; for an
        // unknown one the pointer is nulled, as COM requires.
        if (iid == IUnknown::IID || iid == IClassFactory::IID) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    quint32 AddRef() override { return ++m_refs; }
    quint32 Release() override
    {
        // The new count is kept in a local because the member is gone after the delete. The atomic
        // decrement lets just one caller see 0.
        const quint32 refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }

    HRESULT CreateInstance(IUnknown* outer, const QUuid& iid, void** object) override
    {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        // Aggregation is refused, with the out pointer already nulled.
        if (outer) {
            return CLASS_E_NOAGGREGATION;
        }
        // The temporary pointer holds the new object until the full expression ends. If the
        // interface is not supported, that hold is dropped and the error is returned.
        return m_create()->QueryInterface(iid, object);
    }
    HRESULT LockServer(bool lock) override
    {
        // Uses the same count as the factories, so each lock needs its own unlock: two calls with
        // true need two with false.
        lock ? LockModule() : UnlockModule();
        return S_OK;
    }

private:
    CreateObject m_create;
    // Starts at 1 for the creator, so a new factory must be owned by something that releases that
    // reference.
    std::atomic<quint32> m_refs{1};
};

struct InterfaceEntry {
    QUuid iid;
    const char* name;
};

// Source of the Interface keys for both registering and unregistering. An interface missing here,
// as IControlWindow is, gets no such key.
const InterfaceEntry kTypeLibraryInterfaces[] = {
    {IAppointment::IID, "IAppointment"}, {ICalendar::IID, "ICalendar"},
    {ICalendar2::IID, "ICalendar2"},     {DIID__ISlatecalEvents, "_ISlatecalEvents"},
    {ISlatecalDlg::IID, "ISlatecalDlg"}, {DIID__ISlatecalDlgEvents, "_ISlatecalDlgEvents"},
};

/// The keys every class registers: its ProgIDs, and its class key with the ProgIDs, the
/// server and the type library. `extra` come between the server and the type library.
QList<RegistryScriptKey> classRegistrationScript(const QUuid& clsidValue, const QString& name,
                                                 const QString& progId,
                                                 const QString& independentProgId,
                                                 const QList<RegistryScriptKey>& extra,
                                                 bool withVersion)
{
    const QString clsid = GuidText(clsidValue);
    const QString classKey = QStringLiteral("CLSID\\") + clsid;
    // Parent keys come before their subkeys. The CLSID key is common to all classes and therefore
    // marked NoRemove, while the key of this class is marked ForceRemove. An entry with nullopt
    // names a key without a default value. The %MODULE% text is written as it stands; the path is
    // given to RunRegistryScript separately.
    QList<RegistryScriptKey> script{
        {progId, name, {}, Removal::Normal},
        {progId + QStringLiteral("\\CLSID"), clsid, {}, Removal::Normal},
        {independentProgId, name, {}, Removal::Normal},
        {independentProgId + QStringLiteral("\\CLSID"), clsid, {}, Removal::Normal},
        {independentProgId + QStringLiteral("\\CurVer"), progId, {}, Removal::Normal},
        {QStringLiteral("CLSID"), std::nullopt, {}, Removal::NoRemove},
        {classKey, name, {}, Removal::ForceRemove},
        {classKey + QStringLiteral("\\ProgID"), progId, {}, Removal::Normal},
        {classKey + QStringLiteral("\\VersionIndependentProgID"),
         independentProgId,
         {},
         Removal::Normal},
        {classKey + QStringLiteral("\\Programmable"), std::nullopt, {}, Removal::ForceRemove},
        {classKey + QStringLiteral("\\InprocServer32"),
         QStringLiteral("%MODULE%"),
         {{QStringLiteral("ThreadingModel"), QStringLiteral("Apartment")}},
         Removal::Normal},
    };
    // Iterates by copy because the path is changed: "MiscStatus\1" becomes "CLSID\", the class id,
    // then "\MiscStatus\1". Callers therefore give paths relative to the class key.
    for (RegistryScriptKey key : extra) {
        key.path = classKey + QStringLiteral("\\") + key.path;
        script.append(key);
    }
    script.append(
        {classKey + QStringLiteral("\\TypeLib"), GuidText(LIBID_SLATECALLib), {}, Removal::Normal});
    if (withVersion) {
        script.append(
            {classKey + QStringLiteral("\\Version"), QStringLiteral("1.0"), {}, Removal::Normal});
    }
    return script;
}

} // namespace

void LockModule()
{
    ++g_lockCount;
}

void UnlockModule()
{
    --g_lockCount;
}

QList<RegistryScriptKey> CalendarRegistrationScript()
{
    // MiscStatus is listed before its subkey 1, in the same parent-first order as the common keys.
    const QList<RegistryScriptKey> controlKeys{
        {QStringLiteral("Control"), std::nullopt, {}, Removal::ForceRemove},
        {QStringLiteral("Insertable"), std::nullopt, {}, Removal::ForceRemove},
        {QStringLiteral("ToolboxBitmap32"),
         QStringLiteral("%MODULE%, 102"),
         {},
         Removal::ForceRemove},
        {QStringLiteral("MiscStatus"), QStringLiteral("0"), {}, Removal::Normal},
        {QStringLiteral("MiscStatus\\1"), QStringLiteral("131473"), {}, Removal::Normal},
    };
    return classRegistrationScript(
        CLSID_Calendar, QStringLiteral("Calendar Class"), QString::fromLatin1(kCalendarProgId),
        QString::fromLatin1(kCalendarVersionIndependentProgId), controlKeys, true);
}

QList<RegistryScriptKey> SlatecalDlgRegistrationScript()
{
    return classRegistrationScript(CLSID_SlatecalDlg, QStringLiteral("SlatecalDlg Class"),
                                   QString::fromLatin1(kSlatecalDlgProgId),
                                   QString::fromLatin1(kSlatecalDlgVersionIndependentProgId), {},
                                   false);
}

// The parameter hides the modulePath function of the same name. It is needed only for HELPDIR,
// which takes the directory: "/opt/app/x.so" gives "/opt/app".
QList<RegistryScriptKey> TypeLibraryRegistrationScript(const QString& modulePath)
{
    const QString libid = GuidText(LIBID_SLATECALLib);
    const QString libKey = QStringLiteral("TypeLib\\") + libid;
    const QString versionKey = libKey + QStringLiteral("\\1.0");
    QList<RegistryScriptKey> script{
        {QStringLiteral("TypeLib"), std::nullopt, {}, Removal::NoRemove},
        {libKey, std::nullopt, {}, Removal::Normal},
        {versionKey, QStringLiteral("Slatecal 1.0 Type Library"), {}, Removal::ForceRemove},
        {versionKey + QStringLiteral("\\FLAGS"), QStringLiteral("0"), {}, Removal::Normal},
        {versionKey + QStringLiteral("\\HELPDIR"),
         QFileInfo(modulePath).absolutePath(),
         {},
         Removal::Normal},
        {versionKey + QStringLiteral("\\0"), std::nullopt, {}, Removal::Normal},
        {versionKey + QStringLiteral("\\0\\linux"),
         QStringLiteral("%MODULE%"),
         {},
         Removal::Normal},
        {QStringLiteral("Interface"), std::nullopt, {}, Removal::NoRemove},
    };
    // Adds two keys for each interface: one with its name, and a TypeLib subkey that points back
    // to the library id. Its Version value "1.0" matches the version key above.
    for (const InterfaceEntry& entry : kTypeLibraryInterfaces) {
        const QString key = QStringLiteral("Interface\\") + GuidText(entry.iid);
        script.append({key, QString::fromLatin1(entry.name), {}, Removal::ForceRemove});
        script.append({key + QStringLiteral("\\TypeLib"),
                       libid,
                       {{QStringLiteral("Version"), QStringLiteral("1.0")}},
                       Removal::Normal});
    }
    return script;
}

HRESULT SlatecalServer::DllCanUnloadNow()
{
    return g_lockCount.load() == 0 ? S_OK : S_FALSE;
}

HRESULT SlatecalServer::DllGetClassObject(const QUuid& clsid, const QUuid& iid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    *object = nullptr;
    CreateObject create = nullptr;
    if (clsid == CLSID_Calendar) {
        create = &createCalendar;
    } else if (clsid == CLSID_SlatecalDlg) {
        create = &createSlatecalDlg;
    } else {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // The smart pointer owns the factory's first reference and gives it up on return. The factory
    // outlives this call only if QueryInterface added a reference for the client.
    const auto factory = ComPtr<IClassFactory>::Adopt(new ClassFactory(create));
    return factory->QueryInterface(iid, object);
}

HRESULT SlatecalServer::DllRegisterServer()
{
    RegistryKeys* root = ClassesRoot();
    const QString path = modulePath();
    if (!root || path.isEmpty()) {
        return E_UNEXPECTED;
    }
    // Both classes are registered before the type library. The first failure ends the run and is
    // returned, and keys from scripts that already ran are left in place.
    for (const auto& script : {CalendarRegistrationScript(), SlatecalDlgRegistrationScript()}) {
        const HRESULT hr = RunRegistryScript(*root, script, true, path);
        if (Failed(hr)) {
            return hr;
        }
    }
    return RunRegistryScript(*root, TypeLibraryRegistrationScript(path), true, path);
}

HRESULT SlatecalServer::DllUnregisterServer()
{
    RegistryKeys* root = ClassesRoot();
    const QString path = modulePath();
    // Unlike registration, this goes on when the path is empty; only a missing root stops it.
    if (!root) {
        return E_UNEXPECTED;
    }
    HRESULT hr = RunRegistryScript(*root, CalendarRegistrationScript(), false, path);
    const HRESULT dialog = RunRegistryScript(*root, SlatecalDlgRegistrationScript(), false, path);
    // All three scripts run whatever the others return, so one failure does not keep the remaining
    // keys from being removed. The first failure is the one reported: if the dialog and the type
    // library both fail, the caller gets the dialog's code.
    hr = Failed(hr) ? hr : dialog;
    const HRESULT typeLibrary =
        RunRegistryScript(*root, TypeLibraryRegistrationScript(path), false, path);
    return Failed(hr) ? hr : typeLibrary;
}

} // namespace slatecal

#include "moc_slatecal_module.cpp"
