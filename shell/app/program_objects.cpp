/*
 * Builds the objects a running program works with and publishes some of them through global
 * setters, so other code reaches them without holding this object. Start-up creates the
 * configuration and the pulldown cache before the main window, because window creation links an
 * existing cache to the document. Teardown withdraws the global pointers and frees users before
 * what they use.
 */
#include "shell/app/program_objects.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_query.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_dialog.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/app_window.h"
#include "core/widgets/registry_app_profile.h"
#include "shell/commands/frame_commands.h"
#include "shell/frame/main_frame.h"

ProgramObjects::ProgramObjects() = default;

ProgramObjects::~ProgramObjects()
{
    Free();
}

void ProgramObjects::CreateWorkingRecords()
{
    m_workingTime = std::make_unique<CTRecord>();
    m_timePicker = std::make_unique<CTRecord>();
    m_durationEntry = std::make_unique<CTRecord>();
    m_workingExpense = std::make_unique<CERecord>();
}

void ProgramObjects::CreateConfig(const RegistryProfile& profile, const QString& keyPath,
                                  bool archive, CHLMAppCfg::FirstRunStore firstRun)
{
    m_profile = std::make_unique<RegistryAppProfile>(profile);
    SetAppProfile(m_profile.get());
    m_config = std::make_unique<CHLMAppCfg>(profile, keyPath, nullptr, nullptr, firstRun);
    SetAppCfg(m_config.get());
    // Hands out the address of a field inside the configuration, so the setting is valid only
    // while that object lives; FreeConfig clears it first.
    SetFirstDayOfWeekSetting(&m_config->m_nFirstDayOfWeek);
    g_nRecordKind = m_config->m_bStartInTimeMode ? kRecordKindTime : kRecordKindExpense;
    if (archive && m_config->m_bStartInArchive)
        g_nRecordSet = kRecordSetArchive;
}

void ProgramObjects::FreeConfig()
{
    // Saving state on exit already frees the configuration, so the later call from Free ends here.
    if (!m_config)
        return;
    // Clears the globals only while they still refer to this configuration; one installed since by
    // other code stays.
    if (GetAppCfg() == m_config.get()) {
        SetAppCfg(nullptr);
        SetFirstDayOfWeekSetting(nullptr);
    }
    m_config.reset();
}

void ProgramObjects::CreatePulldownCache()
{
    m_pulldownCache = std::make_unique<PulldownInfoCache>();
    // The callback captures this object, and a Build result of 1 counts as success.
    InstallTermsLoader(*m_pulldownCache, m_terms, [this](const TerminologyMap& terms) {
        return m_commandMap.Build(&terms) == 1;
    });
}

void ProgramObjects::FreePulldownCache()
{
    m_pulldownCache.reset();
}

bool ProgramObjects::CreateMainFrame(FrameApplication& app, AppDataSource& dataSource,
                                     const FrameMaker& makeFrame)
{
    m_document = std::make_unique<CHourloomDoc>();
    m_mainFrame =
        makeFrame ? makeFrame(app, *m_document) : std::make_unique<CMainFrame>(app, *m_document);
    AddMainFrameCommands(*m_mainFrame, dataSource);
    if (!m_mainFrame->Create()) {
        m_mainFrame.reset();
        return false;
    }
    m_document->SetUpdateBroadcast(m_mainFrame.get());
    SetMainWnd(m_mainFrame.get());
    // Renames carried into stored records go through the document, so its cache and views
    // follow them.
    m_documentSaver = std::make_unique<DocumentRecordSaver>(*m_document);
    // Links the cache only if it was created earlier; one created after this point gets no saver
    // here.
    if (m_pulldownCache)
        m_pulldownCache->SetDocument(m_documentSaver.get());
    return true;
}

void ProgramObjects::Free()
{
    if (m_mainFrame)
        SetMainWnd(nullptr);
    m_mainFrame.reset();
    // The cache may hold a pointer to the saver, and the saver was built on the document, hence
    // cache, saver, document.
    FreePulldownCache();
    m_documentSaver.reset();
    m_document.reset();
    FreeConfig();
    if (m_profile && GetAppProfile() == m_profile.get())
        SetAppProfile(nullptr);
    m_profile.reset();
    m_workingExpense.reset();
    m_durationEntry.reset();
    m_timePicker.reset();
    m_workingTime.reset();
}
