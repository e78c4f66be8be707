#include "shell/app/application.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_query.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_dialog.h"
#include "core/records/data_source_mixin.h"
#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_window.h"
#include "core/widgets/message_box.h"
#include "core/widgets/registry_app_profile.h"
#include "day_control/com/registry_class_root.h"
#include "platform/instance_channel.h"
#include "platform/text_format.h"
#include "reporting/printing/list_ctrl_print.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/commands/frame_commands.h"
#include "shell/frame/main_frame.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>

namespace {

/// Without the resource library there are no texts to show, so the reason is said in plain
/// words, on the terminal and in a box.
void ReportMissingResources(const QString& reason)
{
    const QString text =
        QStringLiteral("Hourloom cannot start: its resource library could not be loaded.\n%1")
            .arg(reason);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox::critical(nullptr, QStringLiteral("Hourloom"), text);
}

RegistryProfile UserProfile()
{
    return RegistryProfile(RegistryStore(RegistryStore::DefaultUserFile()),
                           GetResString(ids::IDS_QUILLBROOK_HOURLOOMKQ));
}

} // namespace

CHourloomApp::CHourloomApp()
{
    SetAppObject(this);
}

CHourloomApp::~CHourloomApp()
{
    m_objects.Free();
    if (GetAppDataSrcMgr() == &m_srcMgr)
        SetAppDataSrcMgr(nullptr);
    if (m_classRoot && ClassesRoot() == m_classRoot.get())
        SetClassesRoot(nullptr);
    if (GetAppObject() == this)
        SetAppObject(nullptr);
    if (m_resources.Module() && GetResourceModule() == m_resources.Module())
        SetResourceModule(m_previousModule);
}

bool CHourloomApp::InitApplication()
{
    return LoadResourceLibraryAndPrototypes();
}

bool CHourloomApp::LoadResourceLibraryAndPrototypes()
{
    if (!m_resources.Load()) {
        ReportMissingResources(m_resources.ErrorString());
        return false;
    }
    m_previousModule = GetResourceModule();
    SetResourceModule(m_resources.Module());
    m_objects.CreateWorkingRecords();
    return true;
}

bool CHourloomApp::InitInstance()
{
    SetResourceModule(m_resources.Module());

    if (!AcquireInstance())
        return false;
    if (!m_instance->ErrorText().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(m_instance->ErrorText()));
    // The sync manager asks for a reload once a synchronisation changed the desktop's records.
    m_instance->SetAcceptedRequests({InstanceRequest::Activate, InstanceRequest::SyncRefresh});
    connect(m_instance.get(), &InstanceChannel::requested, this, [this](InstanceRequest request) {
        if (request == InstanceRequest::Activate)
            ActivateRunningInstance();
        else if (request == InstanceRequest::SyncRefresh && m_objects.MainFrame())
            m_objects.MainFrame()->ExecuteCommand(ids::ID_SYNC_REFRESH);
    });

    m_classRoot = std::make_unique<RegistryClassRoot>(ClassRegistryFile());
    SetClassesRoot(m_classRoot.get());

    CreateAppConfig();
    m_objects.CreatePulldownCache();
    // A start that ends before the window opens (the user quit at a data source question)
    // leaves the settings file as it found it.
    if (!OpenDataSource()) {
        m_objects.Config()->DiscardChanges();
        return false;
    }
    m_objects.Config()->StoreHeldFirstRun();
    if (!CreateMainFrame())
        return false;
    // Once the window has kept everything for the next start, a new start need not wait for
    // the rest of this process's ending.
    CMainFrame* frame = m_objects.MainFrame();
    connect(frame, &CMainFrame::closed, m_instance.get(), &InstanceChannel::Release);
    SetMainWindowSmallIcon();
    frame->RestoreFrameState();
    frame->show();
    frame->RefreshAll();
    OfferSyncSetupOnFirstRun();
    return true;
}

bool CHourloomApp::AcquireInstance()
{
    m_instance = InstanceChannel::ForSession(QString::fromLatin1(kInstanceName));
    const InstanceChannel::Outcome outcome =
        m_instance->Start(InstanceRequest::Activate, kClosingWaitMs);
    if (outcome == InstanceChannel::Outcome::First && !m_instance->LockProblem().isEmpty()) {
        // The lock is said to be unwritable with the system's own reason, never taken for a
        // running instance.
        AppMessageBox(nullptr,
                      FormatText(GetResString(ids::IDS_INSTANCE_LOCK_NOT_WRITTEN),
                                 {QDir::toNativeSeparators(m_instance->LockPath()),
                                  m_instance->LockProblem()}),
                      std::nullopt, MB_OK | MB_ICONEXCLAMATION);
    }
    if (outcome != InstanceChannel::Outcome::StillClosing)
        return outcome == InstanceChannel::Outcome::First;
    // An instance that never ends is said, never passed over in silence.
    AppMessageBox(nullptr, GetResString(ids::IDS_HOURLOOM_STILL_CLOSING), std::nullopt,
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}

QString CHourloomApp::ClassRegistryFile()
{
    return QFileInfo(RegistryStore::DefaultUserFile())
        .dir()
        .filePath(QStringLiteral("HourloomKQ-classes.ini"));
}

void CHourloomApp::CreateAppConfig()
{
    // A first start's default configuration is written once the data source is open.
    m_objects.CreateConfig(
        UserProfile(), GetResString(ids::IDS_SOFTWARE_QUILLBROOK_HOURLOOMKQ_RUNTIMECFG821_21456),
        true, CHLMAppCfg::FirstRunStore::Held);
}

void CHourloomApp::SaveStateOnExit(QWidget* mainWindow)
{
    FreePulldownCache();
    CHLMAppCfg* config = m_objects.Config();
    if (!config)
        return;
    config->m_wndPlacement = WindowPlacement::FromGeometry(
        mainWindow->normalGeometry(), mainWindow->isMaximized(), mainWindow->isMinimized());
    config->m_bStartInTimeMode = g_nRecordKind == kRecordKindTime;
    m_objects.FreeConfig();
}

CHourloomDoc* CHourloomApp::GetActiveDocument()
{
    return GetMainFrame() ? GetMainFrame()->GetActiveDocument() : nullptr;
}

bool CHourloomApp::OpenDataSource()
{
    SetProgramDataSourceNames(m_srcMgr);
    SetAppDataSrcMgr(&m_srcMgr);
    auto disposition = CVOSrcMgr::eActionUndetermined;
    auto source = CVOSrcMgr::eActionUndetermined;
    // A stored database that has gone is not made again behind the user's back; one the user
    // has just chosen or confirmed is.
    m_srcMgr.SetCreateMissingStored(false);
    while (m_srcMgr.InitDataSrc(disposition, source) != 1) {
        // A failed default set-up has shown its own messages; only a stored description that
        // cannot be opened is worth editing.
        if (source != CVOSrcMgr::eActionExisting)
            return false;
        const SourceChoice choice = ChooseDataSourceAgain();
        if (choice == SourceChoice::Quit)
            return false;
        if (choice == SourceChoice::SetUp)
            break;
        m_srcMgr.SetCreateMissingStored(true);
    }
    return InitTablesOnce();
}

CHourloomApp::SourceChoice CHourloomApp::ChooseDataSourceAgain()
{
    if (m_srcMgr.IsDataSrcUnreadable())
        return ChooseInPlaceOfUnreadable();
    const auto tryStoredIf = [](bool chosen) {
        return chosen ? SourceChoice::TryStored : SourceChoice::Quit;
    };
    if (m_srcMgr.IsDataSrcMissing()) {
        // Yes creates it empty, No chooses another, Cancel (the default) quits.
        const int answer =
            AppMessageBox(nullptr,
                          FormatText(GetResString(ids::IDS_DATA_SOURCE_NO_LONGER_EXISTS),
                                     {m_srcMgr.GetShownDbName()}),
                          GetResString(ids::IDS_DATA_SOURCE_SETUP_23079),
                          MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3);
        if (answer == IDYES)
            return SourceChoice::TryStored;
        return tryStoredIf(answer == IDNO && m_srcMgr.SetNewDataSrc(1) == 1);
    }
    const int answer =
        AppMessageBox(nullptr, GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_OPEN),
                      GetResString(ids::IDS_DATA_SOURCE_SETUP_23079), MB_YESNO | MB_ICONQUESTION);
    return tryStoredIf(answer == IDYES && m_srcMgr.SetNewDataSrc(1) == 1);
}

CHourloomApp::SourceChoice CHourloomApp::ChooseInPlaceOfUnreadable()
{
    // The stored entries cannot be read again with a different result: whatever the user
    // chooses is set up at once, and stored in their place. Cancel (the default) quits.
    const QString question = FormatText(GetResString(ids::IDS_DATA_SOURCE_UNREADABLE_CHOICE),
                                        {QDir::toNativeSeparators(m_srcMgr.GetDefaultDbFile())});
    for (;;) {
        const int answer =
            AppMessageBox(nullptr, question, GetResString(ids::IDS_DATA_SOURCE_SETUP_23079),
                          MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3);
        if (answer == IDYES && m_srcMgr.SetUpDefaultDataSrc() == 1)
            return SourceChoice::SetUp;
        if (answer == IDNO) {
            int chosen = 0;
            if (m_srcMgr.SetUpChosenDataSrc(chosen) == 1)
                return SourceChoice::SetUp;
            // Cancel in the data source dialogs ends the start as Cancel here does.
            if (!chosen)
                return SourceChoice::Quit;
        }
        if (answer != IDYES && answer != IDNO)
            return SourceChoice::Quit;
    }
}

bool CHourloomApp::InitTablesOnce()
{
    m_tableSuffix = GetResString(ids::IDS_HOURLOOM_23387);
    table_names::SetTableNameSuffix(m_tableSuffix);
    return ApplyDataSourceTables(m_tableSuffix);
}

bool CHourloomApp::ApplyDataSourceTables(const QString& suffix)
{
    using namespace table_names;
    const auto create = [&](int kind, CVORec&& prototype) {
        return m_srcMgr.InitDataSrcTable(TableNameForKind(kind, suffix), prototype) == 1;
    };
    return create(kTime, CTRecord()) && create(kTimeArchive, CTRecord()) &&
           create(kExpense, CERecord()) && create(kExpenseArchive, CERecord()) &&
           create(kPulldownItems, CPRecord()) && create(kDependencies, CDRecord());
}

bool CHourloomApp::UseUserTables(const QString& user)
{
    if (!table_names::IsValidTableNameSuffix(user) || !ApplyDataSourceTables(user))
        return false;
    m_tableSuffix = user;
    table_names::SetTableNameSuffix(user);
    return true;
}

bool CHourloomApp::EditDataSource(int& changed)
{
    // A cancelled choice is no change: the tables are left alone. The user working now keeps
    // working in the chosen data source, under the same table names.
    if (m_srcMgr.EditDataSrc(changed) == 1 && changed)
        return ApplyDataSourceTables(m_tableSuffix);
    changed = 0;
    return false;
}

QString CHourloomApp::TableNameForKind(int kind, const QString& suffix)
{
    return table_names::TableNameForKind(kind, suffix);
}

QString CHourloomApp::MakeTableName(int kind) const
{
    return table_names::TableNameForKind(kind, m_tableSuffix);
}

QString CHourloomApp::GetTableName(const CVORec& record, bool archive)
{
    return table_names::GetTableName(record, archive);
}

QString CHourloomApp::GetTableNameByKind(int kind, bool archive)
{
    return table_names::GetTableNameByKind(kind, archive);
}

QString CHourloomApp::GetCurrentTableName(const CVORec& record)
{
    return table_names::GetCurrentTableName(record);
}

bool CHourloomApp::CreateMainFrame()
{
    InstallListPrinting();
    return m_objects.CreateMainFrame(*this, *this);
}

void CHourloomApp::SetMainWindowSmallIcon()
{
    const QImage small = m_resources.Module()->LoadIcon(ids::IDI_MAIN_WINDOW, 16);
    const QImage large = m_resources.Module()->LoadIcon(ids::IDI_MAIN_WINDOW, 32);
    QIcon icon;
    if (!small.isNull())
        icon.addPixmap(QPixmap::fromImage(small));
    if (!large.isNull())
        icon.addPixmap(QPixmap::fromImage(large));
    if (!icon.isNull()) {
        GetMainFrame()->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    }
}

void CHourloomApp::OfferSyncSetupOnFirstRun()
{
    // The offer counts as made only when something can carry it out, so it is made at the
    // first start that has the wizard.
    CHLMAppCfg* config = m_objects.Config();
    CMainFrame* frame = GetMainFrame();
    if (config->m_bSyncSetupOffered || !frame || !frame->IsCommandEnabled(ids::ID_SYNC_SETUP))
        return;
    config->m_bSyncSetupOffered = true;
    frame->PostCommand(ids::ID_SYNC_SETUP);
}

void CHourloomApp::ActivateRunningInstance()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->BringToFront();
}

#include "moc_application.cpp"
