/*
 * Runs the desktop's half of the sync set-up as short, self-contained steps. A device step builds
 * a RemoteApi, starts a session, makes its calls, turns a failing code into text while the session
 * is still open, and ends the session before returning. The bridge works on the desktop instead:
 * it reads the application manager's path from the machine hive, derives the filter's folder from
 * it, and calls the filter only if that folder is the program's own. RegisterOwnLinkComponents
 * writes that path where none is registered, so it has to come before the first copy on a fresh
 * machine.
 */
#include "exchange/sync/remote_device_calls.h"

#include "core/values/resource_strings.h"
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/ado_filter.h"
#include "platform/activesync/remote_api.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/sync_manager_control.h"
#include "platform/device/handheld_instance.h"
#include "platform/device/install_location.h"
#include "platform/program_folder.h"
#include "platform/registry_store.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <utility>

namespace {

// Shared by every session opened here; it stays empty until SetDeviceProgramFolder fills it.
QString& DeviceProgramFolder()
{
    static QString folder;
    return folder;
}

RemoteApi OpenRemoteApi()
{
    return RemoteApi(QString(), DeviceProgramFolder());
}

/// The text of a remote call that failed with `code`.
QString RapiFailure(const QString& entry, qint64 code, const QString& description)
{
    return FormatText(GetResString(ids::IDS_RAPI_CALL_FAILED),
                      {GetResString(ids::IDS_RAPI_DLL), entry, code, description});
}

// Callers may pass null when they don't want the reason, and pass an empty text to clear an
// earlier one.
void Tell(QString* errorText, const QString& text)
{
    if (errorText)
        *errorText = text;
}

/// Starts a session; false, with the failure text, when the device is not there.
bool BeginSession(RemoteApi& api, QString* errorText)
{
    // A negative result is a failure. It is a result code, not a plain error number, hence
    // DescribeRemoteResult here and DescribeRemoteError for the calls made within a session.
    const qint32 result = api.CeRapiInit();
    if (result >= 0)
        return true;
    Tell(errorText,
         RapiFailure(QStringLiteral("CeRapiInit"), result, rapi::DescribeRemoteResult(result)));
    return false;
}

QString ProgramFolder()
{
    QString folder;
    GetProgramFolder(folder);
    return folder;
}

/// The application manager the program registers: the project's own, beside the program.
QString OwnApplicationManagerPath()
{
    return ProgramFolder() + QStringLiteral("/hl-ceappmgr");
}

constexpr char16_t kFilterFileName[] = u"adofiltr.dll";
constexpr char16_t kDesktopToDeviceEntry[] = u"DESKTOPTODEVICE";
constexpr quint32 kErrorModuleNotFound = 126;
constexpr quint32 kErrorProcedureNotFound = 127;

} // namespace

QString SetDeviceProgramFolder(const QString& folder)
{
    // Returns the previous folder, so a test can restore it by passing that back.
    return std::exchange(DeviceProgramFolder(), folder);
}

// `folder` is emptied first and assigned only after both registry steps succeed, so a failure
// leaves it empty.
bool GetRemoteInstallLocation(QString& folder, QString* errorText)
{
    folder.clear();
    Tell(errorText, QString());
    RemoteApi api = OpenRemoteApi();
    if (!BeginSession(api, errorText))
        return false;
    // Once the session has begun, failures leave through here so that it is also ended.
    const auto failed = [&](const QString& entry, long code) {
        Tell(errorText,
             RapiFailure(entry, code, rapi::DescribeRemoteError(static_cast<quint32>(code))));
        api.CeRapiUninit();
        return false;
    };
    RemoteKey key = 0;
    const long opened = api.CeRegOpenKeyEx(DeviceHive::LocalMachine,
                                           QString::fromUtf16(kInstallLocationKeyPath), key);
    if (opened != 0)
        return failed(QStringLiteral("CeRegOpenKeyEx"), opened);
    RegistryValue value = QString();
    quint32 bytes = 2048;
    long read =
        api.CeRegQueryValueEx(key, QString::fromUtf16(kInstallLocationValueName), value, &bytes);
    // Closed before the result is looked at, so a failed read releases the key too.
    api.CeRegCloseKey(key);
    const QString* text = std::get_if<QString>(&value);
    // A value of another kind, or an empty folder, names no installation.
    if (read == 0 && !text)
        read = static_cast<long>(RegistryError::WrongType);
    else if (read == 0 && text->isEmpty())
        read = static_cast<long>(RegistryError::NotFound);
    // Past this check `text` cannot be null: a value that is not a string has been turned into
    // WrongType above.
    if (read != 0)
        return failed(QStringLiteral("CeRegQueryValueEx"), read);
    folder = *text;
    api.CeRapiUninit();
    return true;
}

bool RunRemoteProgram(const QString& folder, const QString& switchText)
{
    RemoteApi api = OpenRemoteApi();
    if (!BeginSession(api, nullptr))
        return false;
    // The folder is expected without a trailing backslash, since one is added here. A switch of
    // "shutdown" becomes the command line "-shutdown". True means only that the process was
    // started, not that it did its work.
    const bool started = api.CeCreateProcess(folder + u'\\' + GetResString(ids::IDS_HOURLOOM_EXE),
                                             QStringLiteral("-") + switchText);
    api.CeRapiUninit();
    return started;
}

bool RunRemoteRegAdoSync(const QString& folder)
{
    return RunRemoteProgram(folder, QStringLiteral("regadosync"));
}

// Returns before the running program has closed; WaitForRemoteProgramEnd tells when it has.
bool RunRemoteShutdown(const QString& folder)
{
    return RunRemoteProgram(folder, QStringLiteral("shutdown"));
}

bool RemoveRemoteFile(const QString& devicePath, QString* errorText)
{
    Tell(errorText, QString());
    RemoteApi api = OpenRemoteApi();
    if (!BeginSession(api, errorText))
        return false;
    const bool deleted = api.CeDeleteFile(devicePath);
    // Fetched right after the deletion, before ending the session could disturb it; it is used
    // only when the deletion failed.
    const quint32 error = api.CeGetLastError();
    api.CeRapiUninit();
    if (!deleted)
        Tell(errorText,
             RapiFailure(QStringLiteral("CeDeleteFile"), error, rapi::DescribeRemoteError(error)));
    return deleted;
}

bool RegisterOwnLinkComponents()
{
    RegistryStore machine(DesktopHiveFile(DesktopHive::LocalMachine));
    const RegistryPath key = RegistryPath::Parse(kApplicationManagerAppPathKey);
    const auto registered = machine.ReadString(key, QString());
    // An existing non-empty path is kept; only a missing or empty one is written.
    const bool manager = (registered && !registered->isEmpty()) ||
                         machine.WriteString(key, QString(), OwnApplicationManagerPath());
    // The sync manager's registration stands first so that it is attempted even when the path
    // could not be written.
    return RegisterOwnSyncManager() && manager;
}

// Returns false so that callers can record the failure and leave in one statement.
bool AdoFiltrBridge::Fail(qint32 result, const QString& text)
{
    LastResult = result;
    ErrorText = text;
    return false;
}

bool AdoFiltrBridge::DesktopToDevice(const SyncDesktopDatabase& desktop, const QString& tableList,
                                     int synchronise, int overwrite, const QString& deviceDatabase)
{
    // Cleared here because CallAdoFiltrFunc sets ErrorText only when it fails.
    LastResult = 0;
    ErrorText.clear();
    return CallAdoFiltrFunc(QString::fromUtf16(kDesktopToDeviceEntry), desktop, tableList,
                            synchronise, overwrite, deviceDatabase);
}

bool AdoFiltrBridge::CallAdoFiltrFunc(const QString& entry, const SyncDesktopDatabase& desktop,
                                      const QString& tableList, int synchronise, int overwrite,
                                      const QString& deviceDatabase)
{
    const QString keyPath = QString::fromUtf16(kApplicationManagerAppPathKey);
    const RegistryStore machine(DesktopHiveFile(DesktopHive::LocalMachine));
    const RegistryPath key = RegistryPath::Parse(keyPath);
    if (!machine.KeyExists(key))
        return Fail(rapi::ResultFromError(rapi::kErrorFileNotFound),
                    FormatText(GetResString(ids::IDS_ADOFILTR_OPEN_KEY_FAILED), {keyPath}));
    const auto manager = machine.ReadString(key, QString());
    if (!manager || manager->isEmpty())
        return Fail(rapi::ResultFromError(rapi::kErrorFileNotFound),
                    FormatText(GetResString(ids::IDS_ADOFILTR_QUERY_KEY_FAILED), {keyPath}));
    // A path read from the registry may use either separator.
    const qsizetype separator = std::max(manager->lastIndexOf(u'\\'), manager->lastIndexOf(u'/'));
    if (separator < 0)
        return Fail(
            0, FormatText(GetResString(ids::IDS_ADOFILTR_PARSE_KEY_FAILED), {keyPath, *manager}));
    // With "/opt/hl/hl-ceappmgr" the last separator is at 7, so the first 8 characters are kept
    // and this gives "/opt/hl/adofiltr.dll". The path serves the messages only; nothing is loaded
    // from it.
    const QString library = manager->left(separator + 1) + QString::fromUtf16(kFilterFileName);
    // The filter is part of the program and is never loaded from elsewhere: a manager
    // registered in another folder has no filter the program would run.
    const QString folder = QFileInfo(manager->left(separator + 1)).canonicalFilePath();
    // Canonical paths make links and different spellings of one folder compare equal. A folder
    // that does not exist gives an empty path, which must be refused by itself or two missing
    // folders would match.
    if (folder.isEmpty() || folder != QFileInfo(ProgramFolder()).canonicalFilePath())
        return Fail(rapi::ResultFromError(kErrorModuleNotFound),
                    FormatText(GetResString(ids::IDS_ADOFILTR_LOAD_FAILED), {library}));
    if (entry != QString::fromUtf16(kDesktopToDeviceEntry))
        return Fail(rapi::ResultFromError(kErrorProcedureNotFound),
                    FormatText(GetResString(ids::IDS_ADOFILTR_ENTRY_MISSING), {entry, library}));
    QString reason;
    const DesktopToDeviceRequest request{desktop.locator,  desktop.dataSourceKey, tableList,
                                         synchronise != 0, overwrite != 0,        deviceDatabase};
    // The leading `::` is needed: the member function of the same name would otherwise hide the
    // filter's function.
    LastResult = ::DesktopToDevice(request, reason);
    if (LastResult >= 0)
        return true;
    ErrorText = FormatText(GetResString(ids::IDS_ADOFILTR_REQUEST_FAILED), {entry, library});
    if (!reason.isEmpty())
        ErrorText += u' ' + reason;
    return false;
}

// With no configured device, or one that cannot be opened, nothing can be running, so the answer
// is true at once.
bool WaitForRemoteProgramEnd(int timeoutMs, const std::function<void()>& pump)
{
    const auto root = ConfiguredDeviceRoot();
    DeviceError error = DeviceError::None;
    const auto device = root ? Device::Open(*root, error) : std::nullopt;
    if (!device)
        return true;
    QElapsedTimer waited;
    waited.start();
    while (IsHandheldInstanceRunning(*device)) {
        // The program is looked at before the clock, so one that ended during the last pause still
        // counts as ended, and a timeout of 0 still gets one look.
        if (waited.elapsed() >= timeoutMs)
            return false;
        pump();
        QThread::msleep(50);
    }
    return true;
}
