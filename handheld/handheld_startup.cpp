#include "handheld/handheld_startup.h"

#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "data_access/data_source_manager.h"
#include "platform/device/device_components.h"
#include "platform/device/device_notifications.h"
#include "platform/instance_channel.h"
#include "resources/string_ids.h"

namespace {

constexpr char16_t kShutdown[] = u"shutdown";
constexpr char16_t kSyncEnd[] = u"syncend";
constexpr char16_t kRegAdoSync[] = u"regadosync";

/// A device path with backslashes only, as the device writes it.
QString WithBackslashes(QString path)
{
    return path.replace(u'/', u'\\');
}

} // namespace

bool FindCommandSwitch(const QStringList& arguments, QStringView name)
{
    for (const QString& argument : arguments) {
        if (argument.size() > 1 && (argument.front() == u'-' || argument.front() == u'/') &&
            QStringView(argument).mid(1) == name)
            return true;
    }
    return false;
}

HandheldSwitch FindHandheldSwitch(const QStringList& arguments)
{
    if (FindCommandSwitch(arguments, kShutdown))
        return HandheldSwitch::Shutdown;
    if (FindCommandSwitch(arguments, kSyncEnd))
        return HandheldSwitch::SyncEnd;
    if (FindCommandSwitch(arguments, kRegAdoSync))
        return HandheldSwitch::RegAdoSync;
    return HandheldSwitch::None;
}

bool HandleSwitch(HandheldSwitch which, const Device& device, const InstanceChannel& channel)
{
    switch (which) {
    case HandheldSwitch::None:
        return false;
    case HandheldSwitch::Shutdown:
        // The running program closes through its own Exit command, which saves its state; the
        // desktop changes the device's data only once it has ended. It may ask first (timers
        // still running) and be told to stay: then it has not ended when the wait is over.
        if (!channel.IsHeldElsewhere())
            return true;
        if (!channel.Send(InstanceRequest::Activate) || !channel.Send(InstanceRequest::Exit))
            return !channel.IsHeldElsewhere();
        return channel.WaitForEnd(kShutdownWaitMs);
    case HandheldSwitch::SyncEnd:
        return channel.Send(InstanceRequest::SyncRefresh);
    case HandheldSwitch::RegAdoSync:
        return RegisterAdoSync(device);
    }
    return false;
}

bool RegisterAdoSync(const Device& device)
{
    QString error;
    return RegisterComponent(device, ComponentFileName(DeviceComponent::AdoSync), error);
}

InstallCheck CheckInstallLocation(const InstallLocation& location, const QString& modulePath)
{
    const QString& refused = GetResString(ids::IDS_UNABLE_TO_OBTAIN_CRITICAL_APPLICATION);
    if (!location.folder) {
        QString detail;
        if (const std::optional<InstallLocationStep> step = location.FailedStep())
            detail = (*step == InstallLocationStep::OpenKey ? QStringLiteral("RegOpenKeyEx")
                                                            : QStringLiteral("RegQueryValueEx")) +
                     QStringLiteral(": ") + location.Describe();
        return {std::nullopt,
                detail.isEmpty() ? refused : refused + QStringLiteral("\n\n") + detail};
    }
    if (modulePath.isEmpty())
        return {std::nullopt,
                refused + QStringLiteral("\n\nThe program was not started on a device.")};
    const QString path = WithBackslashes(modulePath);
    const qsizetype lastSeparator = path.lastIndexOf(u'\\');
    const QString programFolder = lastSeparator > 0 ? path.left(lastSeparator) : QString();
    const QString installFolder = *location.folder;
    if (lastSeparator > 0 &&
        WithBackslashes(installFolder).compare(programFolder, Qt::CaseInsensitive) == 0)
        return {installFolder, QString()};
    return {std::nullopt, refused + QStringLiteral("\n\n\"") + installFolder +
                              QStringLiteral("\"\n\"") + programFolder + u'"'};
}

bool OpenDeviceDataSource(CVOSrcMgr& manager, const Device& device, const QString& installFolder,
                          QString& message, std::unique_ptr<VOKeptConnection>* kept)
{
    message.clear();
    if (!MissingDatabaseProvider(device).isEmpty()) {
        message = GetResString(ids::IDS_A_PROBLEM_WITH_YOUR_DEVICE);
        return false;
    }
    DevicePathError pathError = DevicePathError::None;
    const std::optional<DevicePath> folder = device.MapPath(installFolder, pathError);
    if (!folder) {
        message = GetResString(ids::IDS_UNABLE_TO_OBTAIN_CRITICAL_APPLICATION) +
                  QStringLiteral("\n\n") + DescribeDevicePathError(pathError);
        return false;
    }
    const QString& moduleName = GetResString(ids::IDS_HOURLOOM_23387);
    manager.SetModulePath(folder->host);
    manager.SetModuleName(moduleName);
    manager.SetModuleDlgName(GetResString(ids::IDS_HOURLOOM_DATA_SOURCE));
    auto disposition = CVOSrcMgr::eActionUndetermined;
    auto source = CVOSrcMgr::eActionUndetermined;
    if (manager.InitDataSrc(disposition, source) != 1)
        return false;
    // From here the table checks below and the caller's next steps run on one connection
    // instead of each opening the database anew; without it they still work.
    if (kept)
        *kept = manager.KeepConnected();
    // Each of the four tables is made when missing, so a database that lost one still opens
    // with it empty rather than failing at the first use of that table.
    using namespace table_names;
    table_names::SetTableNameSuffix(moduleName);
    const auto create = [&](int kind, CVORec&& prototype) {
        return manager.InitDataSrcTable(TableNameForKind(kind, moduleName), prototype) == 1;
    };
    return create(kTime, CTRecord()) && create(kExpense, CERecord()) &&
           create(kPulldownItems, CPRecord()) && create(kDependencies, CDRecord());
}

std::optional<quint32> RegisterSyncEndNotification(const Device& device, const QString& modulePath)
{
    DeviceNotifications notifications(device);
    const QString arguments = QString::fromUtf16(kSyncEndCommandLine);
    // One save of the hive for both: the device never holds the cleared state alone, and a
    // registration that puts back what was there writes nothing.
    RegistryStore hive = device.Hive(DeviceHive::LocalMachine);
    RegistryBatch batch(hive);
    if (!notifications.ClearWithArguments(arguments))
        return std::nullopt;
    const std::optional<quint32> handle =
        notifications.SetEventNotification(NotificationEvent::SyncEnd, modulePath, arguments);
    if (!batch.Commit())
        return std::nullopt;
    return handle;
}

void ClearSyncEndNotification(const Device& device, quint32 handle)
{
    DeviceNotifications(device).Clear(handle);
}
