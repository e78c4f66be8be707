#include "handheld/handheld_app.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/records/data_source_mixin.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "data_access/data_source_manager.h"
#include "exchange/backup/backup_restore.h"
#include "exchange/csv/post_export_dialog.h"
#include "handheld/handheld_frame.h"
#include "handheld/handheld_startup.h"
#include "handheld/pump_messages.h"
#include "platform/device/device_components.h"
#include "platform/device/device_process.h"
#include "platform/device/install_location.h"
#include "platform/instance_channel.h"
#include "platform/registry_profile.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/commands/exchange_commands.h"
#include "shell/commands/post_export_prompt.h"
#include "shell/frame/main_frame.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>

#include <cstdio>

namespace {

/// Says when the program reloads after a synchronisation; off unless turned on
/// (QT_LOGGING_RULES="hourloom.handheld.sync.info=true").
Q_LOGGING_CATEGORY(lcHandheldSync, "hourloom.handheld.sync", QtWarningMsg)

/// How long a start waits for a running program that is closing.
constexpr int kClosingWaitMs = 15000;

} // namespace

HandheldApp::HandheldApp()
    : m_previousProgress(SetProgressFactory(&OpenPumpOnlyProgress))
    , m_previousPostExportPrompt(SetPostExportPrompt(&RunPostExportDialog))
{
    SetAppObject(this);
    // The CSV imports and exports answer the main window's commands, under the handheld's ids;
    // the dialog after an export asks what happens to the exported records.
    AddExchangeCommands(m_commands, [this] { return Frame(); });
}

HandheldApp::~HandheldApp()
{
    // The device no longer starts the program after a synchronisation once it has ended.
    if (m_device && m_syncEndNotification)
        ClearSyncEndNotification(*m_device, *m_syncEndNotification);
    m_objects.Free();
    if (GetAppDataSrcMgr() == &m_srcMgr)
        SetAppDataSrcMgr(nullptr);
    if (GetAppObject() == this)
        SetAppObject(nullptr);
    SetDocumentsFolder({});
    SetProgressFactory(std::move(m_previousProgress));
    SetPostExportPrompt(std::move(m_previousPostExportPrompt));
    if (m_resources.Module() && GetResourceModule() == m_resources.Module())
        SetResourceModule(m_previousModule);
}

void HandheldApp::ShowMessage(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Warning,
                    caption.isEmpty() ? GetResString(ids::IDS_HOURLOOM_25662) : caption, text,
                    QMessageBox::Ok);
    box.exec();
}

std::optional<int> HandheldApp::Start(const QStringList& arguments)
{
    // Without its resource library the program has no texts to say anything with.
    if (!m_resources.Load()) {
        std::fprintf(stderr, "%s\n", qPrintable(m_resources.ErrorString()));
        return 1;
    }
    m_previousModule = GetResourceModule();
    SetResourceModule(m_resources.Module());

    const std::optional<DeviceProgramEnvironment> environment = ReadDeviceProgramEnvironment();
    const HandheldSwitch which = FindHandheldSwitch(arguments.mid(1));
    DeviceError deviceError = DeviceError::None;
    if (environment)
        m_device = Device::Open(environment->deviceRoot, deviceError);
    if (!m_device) {
        // A switch start says nothing; a normal start cannot check where it was installed.
        if (which == HandheldSwitch::None)
            ShowMessage(GetResString(ids::IDS_UNABLE_TO_OBTAIN_CRITICAL_APPLICATION) +
                        QStringLiteral("\n\n") +
                        (environment ? DescribeDeviceError(deviceError, environment->deviceRoot)
                                     : QStringLiteral("The program was not started on a device.")));
        return 0;
    }
    m_modulePath = environment->modulePath;
    m_instance = InstanceChannel::ForDevice(m_device->Id());

    // A switch start never shows a window and never opens the database. Its exit code says
    // whether the request was carried out: a "-shutdown" whose program is still running ends
    // with 1.
    if (which != HandheldSwitch::None) {
        const bool done = HandleSwitch(which, *m_device, *m_instance);
        return which == HandheldSwitch::Shutdown && !done ? 1 : 0;
    }

    m_instance->SetAcceptedRequests({InstanceRequest::Activate, InstanceRequest::SyncRefresh,
                                     InstanceRequest::Exit, InstanceRequest::Close});
    switch (m_instance->Start(InstanceRequest::Activate, kClosingWaitMs)) {
    case InstanceChannel::Outcome::First:
        break;
    case InstanceChannel::Outcome::HandedOver:
    case InstanceChannel::Outcome::StillClosing:
        return 0;
    }
    if (!m_instance->ErrorText().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(m_instance->ErrorText()));

    const InstallCheck install = CheckInstallLocation(ReadInstallLocation(*m_device), m_modulePath);
    if (!install.installFolder) {
        ShowMessage(install.message);
        return 0;
    }
    QString message;
    // One connection held through the rest of the start, while the window loads its records.
    std::unique_ptr<VOKeptConnection> kept;
    if (!OpenDeviceDataSource(m_srcMgr, *m_device, *install.installFolder, message, &kept)) {
        if (!message.isEmpty())
            ShowMessage(message, GetResString(ids::IDS_DATA_SOURCE_SETUP_23079));
        return 0;
    }
    if (!CreateMainWindow(*m_device))
        return 1;

    CMainFrame* frame = Frame();
    connect(frame, &CMainFrame::closed, this, &HandheldApp::OnClosed);
    connect(m_instance.get(), &InstanceChannel::requested, this, [frame](InstanceRequest request) {
        switch (request) {
        case InstanceRequest::Activate:
            frame->BringToFront();
            break;
        case InstanceRequest::SyncRefresh:
            frame->ExecuteCommand(ids::ID_SYNC_REFRESH);
            qCInfo(lcHandheldSync) << "reloaded after a synchronisation";
            break;
        // A request to end the program that arrives while a backup or restore pumps events
        // waits for it: the file is completed and the database left whole.
        case InstanceRequest::Exit:
            AfterBackupCommand([frame] {
                frame->BringToFront();
                frame->ExecuteCommand(ids::ID_APP_EXIT);
            });
            break;
        case InstanceRequest::Close:
            AfterBackupCommand([frame] { frame->close(); });
            break;
        }
    });
    frame->show();
    frame->RefreshAll();
    // Registered only once the window shows: a failure leaves the program running without it.
    m_syncEndNotification = RegisterSyncEndNotification(*m_device, m_modulePath);
    return std::nullopt;
}

bool HandheldApp::CreateMainWindow(const Device& device)
{
    // Exchange files and backups go to the device's documents folder, as its file dialogs
    // propose.
    DevicePathError pathError = DevicePathError::None;
    if (const std::optional<DevicePath> documents =
            device.MapPath(GetResString(ids::IDS_MY_DOCUMENTS_FOLDER), pathError);
        documents && QDir().mkpath(documents->host)) {
        SetDocumentsFolder(documents->host, documents->device);
    }
    m_objects.CreateWorkingRecords();
    // The device keeps no archive.
    m_objects.CreateConfig(
        RegistryProfile(device.Hive(DeviceHive::CurrentUser),
                        GetResString(ids::IDS_QUILLBROOK_HOURLOOMKQ)),
        GetResString(ids::IDS_SOFTWARE_QUILLBROOK_HOURLOOMKQ_RUNTIMECFG821_21456), false);
    g_nRecordSet = kRecordSetActive;
    m_objects.CreatePulldownCache();
    SetAppDataSrcMgr(&m_srcMgr);
    m_htmlViewer = IsComponentPresent(device, DeviceComponent::HtmlView);
    const auto makeFrame = [](FrameApplication& app, CHourloomDoc& document) {
        return std::unique_ptr<CMainFrame>(std::make_unique<HandheldFrame>(app, document));
    };
    if (!m_objects.CreateMainFrame(*this, *this, makeFrame))
        return false;
    Frame()->RestoreFrameState();
    return true;
}

CHourloomDoc* HandheldApp::GetActiveDocument()
{
    return Frame() ? Frame()->GetActiveDocument() : nullptr;
}

void HandheldApp::SaveStateOnExit(QWidget*)
{
    // The device keeps no window placement: its window fills the screen.
    m_objects.FreePulldownCache();
    if (CHLMAppCfg* config = m_objects.Config())
        config->m_bStartInTimeMode = g_nRecordKind == kRecordKindTime;
    m_objects.FreeConfig();
}

void HandheldApp::OnClosed()
{
    if (m_syncEndNotification) {
        ClearSyncEndNotification(*m_device, *m_syncEndNotification);
        m_syncEndNotification.reset();
    }
    // A start made while this process ends goes ahead.
    m_instance->Release();
    QCoreApplication::quit();
}

#include "moc_handheld_app.cpp"
