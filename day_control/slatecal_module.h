#pragma once

// The Slatecal server module: its lock count (live objects and server locks), the class
// factory of Calendar and SlatecalDlg, their registration keys, and the plugin entry point.

#include "day_control/com/class_registry.h"

#include <QObject>

namespace slatecal {

void LockModule();
void UnlockModule();

/// The keys that register the Calendar class and the type library, in write order.
QList<RegistryScriptKey> CalendarRegistrationScript();
QList<RegistryScriptKey> SlatecalDlgRegistrationScript();
QList<RegistryScriptKey> TypeLibraryRegistrationScript(const QString& modulePath);

class SlatecalServer final : public QObject, public ComServerModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ComServerModule_iid)
    Q_INTERFACES(ComServerModule)
public:
    HRESULT DllCanUnloadNow() override;
    HRESULT DllGetClassObject(const QUuid& clsid, const QUuid& iid, void** object) override;
    HRESULT DllRegisterServer() override;
    HRESULT DllUnregisterServer() override;
};

} // namespace slatecal
