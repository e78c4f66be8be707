#include "install/app_manager.h"

#include "install/launcher.h"
#include "install/setup_hooks.h"
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/durable_file.h"
#include "platform/file_writing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <cerrno>
#include <memory>
#include <utility>

#include <unistd.h>

namespace {

constexpr char16_t kCaption[] = u"Windows CE Application Manager";
constexpr char16_t kStagingSuffix[] = u".hl-new";
constexpr char16_t kEarlierSuffix[] = u".hl-old";

const char16_t* AsHostText(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

/// The setup library, loaded, with its four hooks.
class SetupLibrary {
public:
    bool Load(const QString& file, QString& error)
    {
        m_library.setFileName(file);
        if (!m_library.load()) {
            error = QStringLiteral("The setup library %1 cannot be loaded: %2")
                        .arg(file, m_library.errorString());
            return false;
        }
        installInit = reinterpret_cast<InstallInitHook>(m_library.resolve(kInstallInitName));
        installExit = reinterpret_cast<InstallExitHook>(m_library.resolve(kInstallExitName));
        uninstallInit = reinterpret_cast<UninstallInitHook>(m_library.resolve(kUninstallInitName));
        uninstallExit = reinterpret_cast<UninstallExitHook>(m_library.resolve(kUninstallExitName));
        if (installInit && installExit && uninstallInit && uninstallExit)
            return true;
        error = QStringLiteral("The setup library %1 lacks one of its hooks %2, %3, %4 and %5.")
                    .arg(file, QLatin1String(kInstallInitName), QLatin1String(kInstallExitName),
                         QLatin1String(kUninstallInitName), QLatin1String(kUninstallExitName));
        return false;
    }

    InstallInitHook installInit = nullptr;
    InstallExitHook installExit = nullptr;
    UninstallInitHook uninstallInit = nullptr;
    UninstallExitHook uninstallExit = nullptr;

private:
    QLibrary m_library;
};

/// One run of the application manager on one package and device.
class PackageRun {
public:
    PackageRun(const CePackage& package, const Device& device, const AppManagerContext& context)
        : m_package(package)
        , m_device(device)
        , m_context(context)
        , m_gate(device, context.writeHook)
        , m_root(device.Root())
    {
        m_calls.deviceRoot = AsHostText(m_root);
        m_calls.showMessage = &PackageRun::ShowFromLibrary;
        m_calls.context = this;
    }

    bool Install();
    bool Remove();

private:
    static void ShowFromLibrary(void* context, const char16_t* caption, const char16_t* text)
    {
        static_cast<PackageRun*>(context)->m_context.show(QString::fromUtf16(caption),
                                                          QString::fromUtf16(text));
    }
    bool Fail(const QString& text)
    {
        m_context.show(QString::fromUtf16(kCaption), text);
        return false;
    }
    bool Done(const QString& text)
    {
        if (m_context.done)
            m_context.done(text);
        return true;
    }
    /// An install that stopped half-way, whose copies the caller takes away.
    bool Stopped(const QString& reason)
    {
        return Fail(QStringLiteral("The installation of %1 did not finish: %2 What it had copied "
                                   "was taken away again.")
                        .arg(m_package.name, reason));
    }
    bool Prepare();
    bool CopyFiles();
    bool PlaceFile(const QString& name);
    void Finish();
    void Undo();
    QString TargetHost(const QString& name) const { return QDir(m_folderHost).filePath(name); }

    const CePackage& m_package;
    const Device& m_device;
    const AppManagerContext& m_context;
    DeviceWriteGate m_gate;
    QString m_root;
    SetupHostCalls m_calls{};
    SetupLibrary m_library;
    QString m_folderDevice;
    QString m_folderHost;
    bool m_madeFolder = false;
    QStringList m_staged;
    QStringList m_placed;
    QList<std::pair<QString, QString>> m_replaced; // a file replaced, and its earlier content
};

/// The device is connected, its hives can be read, the install folder maps onto it and the
/// setup library is loaded.
bool PackageRun::Prepare()
{
    DeviceError deviceError = DeviceError::None;
    const std::optional<bool> connected = m_device.IsConnected(deviceError);
    if (!connected)
        return Fail(DescribeDeviceError(deviceError, m_device.Root()));
    if (!*connected)
        return Fail(QStringLiteral("No device is connected. Connect the device %1 and try again.")
                        .arg(m_device.Name()));
    for (const DeviceHive hive : {DeviceHive::LocalMachine, DeviceHive::CurrentUser}) {
        const RegistryStore store = m_device.Hive(hive);
        if (!store.SubkeyNames(RegistryPath()) && store.LastError() != RegistryError::NotFound)
            return Fail(DescribeHiveError(hive, store.LastError()) +
                        QStringLiteral(" Nothing was changed on the device."));
    }
    DevicePathError pathError = DevicePathError::None;
    const auto folder = m_device.MapPath(m_package.installFolder, pathError);
    if (!folder)
        return Fail(QStringLiteral("The install folder %1 cannot be used on the device: %2")
                        .arg(m_package.installFolder, DescribeDevicePathError(pathError)));
    m_folderDevice = folder->device;
    m_folderHost = folder->host;
    QString error;
    if (!m_library.Load(SetupLibraryFile(m_context.programFolder, m_package.setupLibrary), error))
        return Fail(error + QStringLiteral(" Nothing was changed on the device."));
    return true;
}

bool PackageRun::Install()
{
    if (!Prepare())
        return false;
    if (m_library.installInit(&m_calls) != kSetupContinue)
        return Fail(QStringLiteral("The installation of %1 was stopped; nothing was changed on "
                                   "the device.")
                        .arg(m_package.name));
    if (!CopyFiles()) {
        Undo();
        return false;
    }
    // The folder is recorded only with every file in place, on a device still connected.
    if (!m_gate.Allow(DeviceWriteKind::Commit, m_folderDevice)) {
        Undo();
        return Stopped(m_gate.ErrorText());
    }
    if (m_library.installExit(&m_calls, AsHostText(m_folderDevice)) != kSetupContinue) {
        Undo();
        return Fail(QStringLiteral("The installation of %1 was undone.").arg(m_package.name));
    }
    Finish();
    return Done(QStringLiteral("%1 was installed on the device %2 in %3.")
                    .arg(m_package.name, m_device.Name(), m_folderDevice));
}

bool PackageRun::CopyFiles()
{
    if (!QFileInfo(m_folderHost).isDir()) {
        if (!m_gate.Allow(DeviceWriteKind::CreateFile, m_folderDevice))
            return Stopped(m_gate.ErrorText());
        if (!QDir().mkpath(m_folderHost))
            return Stopped(QStringLiteral("The folder %1 cannot be made.").arg(m_folderDevice));
        m_madeFolder = true;
    }
    // Each file goes to a temporary name first, its content forced to the device; the files
    // take their places only once all of them are there.
    for (const QString& name : m_package.files) {
        const QString staged = TargetHost(name + QString::fromUtf16(kStagingSuffix));
        if (!m_gate.Allow(DeviceWriteKind::CreateFile, name))
            return Stopped(m_gate.ErrorText());
        QString error;
        m_staged.append(staged);
        if (!CopyFileDurably(QDir(m_package.sourceFolder).filePath(name), staged, error))
            return Stopped(
                QStringLiteral("%1 cannot be written to the device (%2).").arg(name, error));
    }
    for (const QString& name : m_package.files) {
        if (!m_gate.Allow(DeviceWriteKind::ReplaceFile, name))
            return Stopped(m_gate.ErrorText());
        if (!PlaceFile(name))
            return false;
    }
    // The renames, and a folder made for them, reach the device before the install folder is
    // recorded: one flush of the folder for all of them.
    int failure = SyncFolder(m_folderHost);
    if (failure == 0 && m_madeFolder)
        failure = SyncFolder(QFileInfo(m_folderHost).path());
    if (failure != 0)
        return Stopped(QStringLiteral("The files' places cannot be forced to the device (%1).")
                           .arg(qt_error_string(failure)));
    return true;
}

/// Renames the staged copy of `name` into place. A file it replaces is kept under a second
/// name until the install is done, so that an install undone leaves the earlier one.
bool PackageRun::PlaceFile(const QString& name)
{
    const QString target = TargetHost(name);
    const QString staged = m_staged.first();
    const QString earlier = TargetHost(name + QString::fromUtf16(kEarlierSuffix));
    const bool existed = QFileInfo::exists(target);
    int failure = 0;
    if (existed) {
        QFile::remove(earlier);
        failure = ::link(QFile::encodeName(target).constData(),
                         QFile::encodeName(earlier).constData()) == 0
                      ? 0
                      : errno;
    }
    if (failure == 0)
        failure = RenameFile(staged, target);
    if (failure != 0) {
        if (existed)
            QFile::remove(earlier);
        return Stopped(QStringLiteral("%1 cannot be put in place on the device (%2).")
                           .arg(name, qt_error_string(failure)));
    }
    m_staged.removeFirst();
    if (existed)
        m_replaced.append({target, earlier});
    else
        m_placed.append(target);
    return true;
}

/// Drops the earlier files kept for an undo, once the install is done.
void PackageRun::Finish()
{
    for (const auto& [target, earlier] : std::as_const(m_replaced))
        QFile::remove(earlier);
    m_replaced.clear();
}

/// Takes away the temporary files, the files this install added and the folder it made, and
/// puts back the files it replaced.
void PackageRun::Undo()
{
    for (const QString& file : std::as_const(m_staged) + std::as_const(m_placed))
        QFile::remove(file);
    for (const auto& [target, earlier] : std::as_const(m_replaced))
        RenameFile(earlier, target);
    m_staged.clear();
    m_placed.clear();
    m_replaced.clear();
    if (m_madeFolder)
        QDir().rmdir(m_folderHost);
}

bool PackageRun::Remove()
{
    if (!Prepare())
        return false;
    if (m_library.uninstallInit(&m_calls, AsHostText(m_folderDevice)) != kSetupContinue)
        return Fail(QStringLiteral("The removal of %1 was stopped; it is still on the device.")
                        .arg(m_package.name));
    bool removed = true;
    for (const QString& name : m_package.files) {
        const QString target = TargetHost(name);
        if (!QFileInfo::exists(target))
            continue;
        if (!m_gate.Allow(DeviceWriteKind::RemoveFile, name) || !QFile::remove(target)) {
            removed = false;
            Fail(QStringLiteral("%1 could not be removed from the device. %2")
                     .arg(name, m_gate.ErrorText()));
        }
    }
    m_library.uninstallExit(&m_calls);
    return removed && Done(QStringLiteral("%1 was removed from the device %2.")
                               .arg(m_package.name, m_device.Name()));
}

} // namespace

QString SetupLibraryFile(const QString& programFolder, const QString& name)
{
    return QDir(programFolder).filePath(name + QStringLiteral(".so"));
}

bool InstallPackage(const CePackage& package, const Device& device,
                    const AppManagerContext& context)
{
    return PackageRun(package, device, context).Install();
}

bool RemovePackage(const CePackage& package, const Device& device, const AppManagerContext& context)
{
    return PackageRun(package, device, context).Remove();
}

bool RegisterAppManager(const QString& programFolder, const QString& machineHive, QString& problem)
{
    RegistryStore hive(machineHive);
    if (hive.WriteString(RegistryPath::Parse(kAppManagerAppPathKey), QString(),
                         QDir(programFolder).filePath(QStringLiteral("hl-ceappmgr"))))
        return true;
    problem = hive.LastWriteProblem();
    return false;
}

int RunAppManager(const QStringList& arguments, const AppManagerContext& context)
{
    if (arguments == QStringList{QStringLiteral("--register")}) {
        const QString hive = DesktopHiveFile(DesktopHive::LocalMachine);
        QString problem;
        if (RegisterAppManager(context.programFolder, hive, problem))
            return 0;
        context.show(QString::fromUtf16(kCaption),
                     QStringLiteral("The application manager could not be registered in %1. %2")
                         .arg(hive, problem)
                         .trimmed());
        return 1;
    }
    const bool remove = !arguments.isEmpty() && arguments.front() == u"--remove";
    const QStringList rest = remove ? arguments.mid(1) : arguments;
    if (rest.size() != 1 || rest.front().isEmpty() || rest.front().startsWith(u"--")) {
        context.show(
            QString::fromUtf16(kCaption),
            QStringLiteral("Usage: hl-ceappmgr [--remove] <cedeviceinstall.ini> | --register"));
        return 2;
    }
    QString error;
    const std::optional<CePackage> package = ReadCePackage(rest.front(), error);
    if (!package) {
        context.show(QString::fromUtf16(kCaption), error);
        return 1;
    }
    const std::optional<QString> root = ConfiguredDeviceRoot();
    if (!root) {
        context.show(QString::fromUtf16(kCaption),
                     QStringLiteral("No device is set up for this desktop."));
        return 1;
    }
    DeviceError deviceError = DeviceError::None;
    const std::optional<Device> device = Device::Open(*root, deviceError);
    if (!device) {
        // A missing folder's sentence names it already.
        const QString reason = DescribeDeviceError(deviceError, *root);
        context.show(QString::fromUtf16(kCaption),
                     deviceError == DeviceError::Missing
                         ? reason
                         : QStringLiteral("The device %1 cannot be used: %2").arg(*root, reason));
        return 1;
    }
    const bool done = remove ? RemovePackage(*package, *device, context)
                             : InstallPackage(*package, *device, context);
    return done ? 0 : 1;
}
