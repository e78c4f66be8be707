#include "install/app_manager.h"

#include "install/launcher.h"
#include "install/setup_hooks.h"
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/durable_file.h"
#include "platform/file_writing.h"
#include "platform/resource_library.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

#include <cerrno>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char16_t kCaption[] = u"Windows CE Application Manager";
constexpr char16_t kStagingSuffix[] = u".hl-new";
constexpr char16_t kEarlierSuffix[] = u".hl-old";

const char16_t* AsHostText(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

/// The string table's text `id`, from the resource library in `programFolder`; empty when the
/// library cannot be loaded.
QString TableText(const QString& programFolder, int id)
{
    ResourceLibrary resources;
    return resources.Load(programFolder) ? resources.Module()->LoadString(id) : QString();
}

/// Whether the entry `host` is known to be gone: its folder is there and it is not. A file
/// whose folder cannot be seen (the device taken away) may still be there.
bool IsGone(const QString& host)
{
    const QFileInfo entry(host);
    return !entry.exists() && !entry.isSymLink() && QFileInfo(entry.path()).isDir();
}

/// A file of the package on the device.
struct DeviceFile {
    QString device; // its device path, for messages
    QString host;

    /// The file of the same name with `suffix` added, beside it.
    DeviceFile With(const char16_t* suffix) const
    {
        const QString added = QString::fromUtf16(suffix);
        return DeviceFile{device + added, host + added};
    }
};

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
    /// An install that stops half-way: the reason is kept for Abandon, which takes away what
    /// was copied and then tells the user.
    bool Stopped(const QString& reason)
    {
        m_stopReason = reason;
        return false;
    }
    bool Abandon(const QString& reason);
    bool Prepare();
    std::optional<DeviceFile> MapFile(const QString& name);
    bool RemoveLeftovers();
    bool CopyFiles();
    bool PlaceFile(const QString& name);
    void Finish();
    QStringList Undo();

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
    QStringList m_madeFolders; // the folders this install made, the deepest first
    QString m_stopReason;
    QHash<QString, DeviceFile> m_targets; // the package's files by name
    QList<DeviceFile> m_staged;
    QList<DeviceFile> m_placed;
    QList<std::pair<DeviceFile, DeviceFile>> m_replaced; // a file replaced, and its earlier content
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
            return Fail(DescribeHiveError(hive, store) +
                        QStringLiteral(" Nothing was changed on the device."));
    }
    DevicePathError pathError = DevicePathError::None;
    const auto folder = m_device.MapPath(m_package.installFolder, pathError);
    if (!folder)
        return Fail(QStringLiteral("The install folder %1 cannot be used on the device: %2 "
                                   "Nothing was changed on the device.")
                        .arg(m_package.installFolder, DescribeDevicePathError(pathError)));
    m_folderDevice = folder->device;
    m_folderHost = folder->host;
    // No file of the package is written through a link that leads out of the device. The
    // names beside them are made new (a copy, a second name for an earlier file), which never
    // follows a link.
    for (const QString& name : m_package.files) {
        const std::optional<DeviceFile> file = MapFile(name);
        if (!file)
            return Fail(m_stopReason + QStringLiteral(" Nothing was changed on the device."));
        m_targets.insert(name, *file);
    }
    QString error;
    if (!m_library.Load(SetupLibraryFile(m_context.programFolder, m_package.setupLibrary), error))
        return Fail(error + QStringLiteral(" Nothing was changed on the device."));
    return true;
}

/// The device path and host path of the file `name` in the install folder; nothing, with the
/// reason kept, when the device refuses it (a link on the way leads out of the device).
std::optional<DeviceFile> PackageRun::MapFile(const QString& name)
{
    DevicePathError error = DevicePathError::None;
    const auto mapped = m_device.MapPath(m_folderDevice + u'\\' + name, error);
    if (mapped)
        return DeviceFile{mapped->device, mapped->host};
    Stopped(QStringLiteral("%1 cannot be used on the device: %2")
                .arg(m_folderDevice + u'\\' + name, DescribeDevicePathError(error)));
    return std::nullopt;
}

bool PackageRun::Install()
{
    if (!Prepare())
        return false;
    if (m_library.installInit(&m_calls) != kSetupContinue)
        return Fail(QStringLiteral("The installation of %1 was stopped; nothing was changed on "
                                   "the device.")
                        .arg(m_package.name));
    if (!RemoveLeftovers() || !CopyFiles())
        return Abandon(m_stopReason);
    // The folder is recorded only with every file in place, on a device still connected.
    if (!m_gate.Allow(DeviceWriteKind::Commit, m_folderDevice))
        return Abandon(m_gate.ErrorText());
    if (m_library.installExit(&m_calls, AsHostText(m_folderDevice)) != kSetupContinue)
        return Abandon(QString());
    Finish();
    return Done(QStringLiteral("%1 was installed on the device %2 in %3.")
                    .arg(m_package.name, m_device.Name(), m_folderDevice));
}

/// Takes away what this install put on the device and says so; when some of it cannot be
/// taken away (the device went away meanwhile), the message names what is still there.
bool PackageRun::Abandon(const QString& reason)
{
    const QStringList left = Undo();
    if (left.isEmpty() && reason.isEmpty())
        return Fail(QStringLiteral("The installation of %1 was undone.").arg(m_package.name));
    if (left.isEmpty())
        return Fail(QStringLiteral("The installation of %1 did not finish: %2 What it had copied "
                                   "was taken away again.")
                        .arg(m_package.name, reason));
    const QString why =
        reason.isEmpty() ? QStringLiteral("Its setup could not complete it.") : reason;
    const QString text = TableText(m_context.programFolder, ids::IDS_INSTALL_LEFT_ON_DEVICE);
    return Fail(text.isEmpty()
                    ? why + QStringLiteral("\n\n") + left.join(u'\n')
                    : FormatText(text, {m_package.name, why, left.join(u'\n'), m_package.name}));
}

/// Takes away what an install stopped half-way left and could not take away itself: copies
/// under their temporary names and earlier files kept for an undo, in the install folder, and
/// new hive files never put in place. Only the files this program makes carry those names.
bool PackageRun::RemoveLeftovers()
{
    for (const DeviceHive hive : {DeviceHive::LocalMachine, DeviceHive::CurrentUser})
        m_device.Hive(hive).RemoveUnplacedWrites();
    const QDir folder(m_folderHost);
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!name.endsWith(QStringView(kStagingSuffix)) &&
            !name.endsWith(QStringView(kEarlierSuffix)))
            continue;
        const QString devicePath = m_folderDevice + u'\\' + name;
        if (!m_gate.Allow(DeviceWriteKind::RemoveFile, devicePath))
            return Stopped(m_gate.ErrorText());
        if (!QFile::remove(folder.filePath(name)) && !IsGone(folder.filePath(name)))
            return Stopped(QStringLiteral("%1, left by an earlier installation, cannot be removed.")
                               .arg(devicePath));
    }
    return true;
}

bool PackageRun::CopyFiles()
{
    if (!QFileInfo(m_folderHost).isDir()) {
        if (!m_gate.Allow(DeviceWriteKind::CreateFile, m_folderDevice))
            return Stopped(m_gate.ErrorText());
        // Each missing folder below the device's file system, one by one: a device taken away
        // meanwhile is never made again around the install folder.
        QString folder = m_device.FileSystemRoot();
        for (const QString& name :
             m_folderHost.sliced(folder.size()).split(u'/', Qt::SkipEmptyParts)) {
            folder += u'/' + name;
            if (QFileInfo(folder).isDir())
                continue;
            if (!QDir().mkdir(folder))
                return Stopped(QStringLiteral("The folder %1 cannot be made.").arg(m_folderDevice));
            m_madeFolders.prepend(folder);
        }
        m_madeFolder = true;
    }
    // Each file goes to a temporary name first, its content forced to the device; the files
    // take their places only once all of them are there.
    for (const QString& name : m_package.files) {
        const DeviceFile staged = m_targets.value(name).With(kStagingSuffix);
        if (!m_gate.Allow(DeviceWriteKind::CreateFile, name))
            return Stopped(m_gate.ErrorText());
        // Made new before it is written, so that an undo takes away only what is there; a name
        // taken meanwhile, by a link too, is never written through.
        const int made = ::open(QFile::encodeName(staged.host).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (made < 0)
            return Stopped(QStringLiteral("%1 cannot be written to the device (%2).")
                               .arg(name, FileErrorText(staged.device, errno)));
        ::close(made);
        QString error;
        m_staged.append(staged);
        if (!CopyFileDurably(QDir(m_package.sourceFolder).filePath(name), staged.host, error))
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
    const DeviceFile target = m_targets.value(name);
    const DeviceFile earlier = target.With(kEarlierSuffix);
    const DeviceFile staged = m_staged.first();
    const bool existed = QFileInfo::exists(target.host);
    int failure = 0;
    if (existed) {
        QFile::remove(earlier.host);
        failure = ::link(QFile::encodeName(target.host).constData(),
                         QFile::encodeName(earlier.host).constData()) == 0
                      ? 0
                      : errno;
    }
    const bool linked = existed && failure == 0;
    if (failure == 0)
        failure = RenameFile(staged.host, target.host);
    if (failure != 0) {
        // The second name made for the earlier file goes again; an undo tries once more.
        if (linked && !QFile::remove(earlier.host) && !IsGone(earlier.host))
            m_placed.append(earlier);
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
        QFile::remove(earlier.host);
    m_replaced.clear();
}

/// Takes away the temporary files, the files this install added and the folder it made, and
/// puts back the files it replaced. Gives the device paths of what is still there (or may be,
/// on a device that went away) where it should not be: a file it could not remove, a file
/// replaced that could not be put back with its earlier content beside it, and, when nothing
/// else is named, a folder it made and could not remove.
QStringList PackageRun::Undo()
{
    QStringList left;
    for (const DeviceFile& file : std::as_const(m_staged) + std::as_const(m_placed)) {
        if (!QFile::remove(file.host) && !IsGone(file.host))
            left.append(file.device);
    }
    for (const auto& [target, earlier] : std::as_const(m_replaced)) {
        if (RenameFile(earlier.host, target.host) != 0)
            left << target.device << earlier.device;
    }
    m_staged.clear();
    m_placed.clear();
    m_replaced.clear();
    QString folderLeft;
    for (const QString& folder : std::as_const(m_madeFolders)) {
        if (!QDir().rmdir(folder) && folderLeft.isEmpty() && !IsGone(folder))
            folderLeft = folder;
    }
    if (!folderLeft.isEmpty() && left.isEmpty())
        left.append(DevicePathOfHost(m_device.FileSystemRoot(), folderLeft).value_or(folderLeft));
    return left;
}

bool PackageRun::Remove()
{
    if (!Prepare())
        return false;
    if (m_library.uninstallInit(&m_calls, AsHostText(m_folderDevice)) != kSetupContinue)
        return Fail(QStringLiteral("The removal of %1 was stopped; it is still on the device.")
                        .arg(m_package.name));
    bool removed = RemoveLeftovers();
    if (!removed)
        Fail(m_stopReason);
    for (const QString& name : m_package.files) {
        const QString target = QDir(m_folderHost).filePath(name);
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
