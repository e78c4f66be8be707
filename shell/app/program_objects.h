#pragma once

// What each program's application object makes at start-up and frees at the end, in the same
// way on the desktop and on the handheld: the working records, the profile and the
// configuration, the pulldown cache with its terms and the command information map, and the
// document with the main window.

#include "core/config/app_config.h"
#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/terminology_map.h"

#include <QString>

#include <functional>
#include <memory>

class AppDataSource;
class CERecord;
class CHourloomDoc;
class CMainFrame;
class CTRecord;
class DocumentRecordSaver;
class FrameApplication;
class PulldownInfoCache;
class RegistryAppProfile;
class RegistryProfile;

class ProgramObjects {
public:
    ProgramObjects();
    /// Free().
    ~ProgramObjects();
    ProgramObjects(const ProgramObjects&) = delete;
    ProgramObjects& operator=(const ProgramObjects&) = delete;

    /// The working time record, the time picker's and the duration entry's scratch records and
    /// the working expense record.
    void CreateWorkingRecords();
    /// Makes `profile` the program's profile and opens the configuration at `keyPath` in it.
    /// The record kind starts as the configuration says; the archive set only where the
    /// program has one (`archive`) and the configuration asks for it. `firstRun` says when a
    /// configuration not yet stored is written.
    void CreateConfig(const RegistryProfile& profile, const QString& keyPath, bool archive,
                      CHLMAppCfg::FirstRunStore firstRun = CHLMAppCfg::FirstRunStore::AtOnce);
    /// Uninstalls the configuration and frees it, which stores it.
    void FreeConfig();
    /// An empty pulldown cache whose terms also rebuild the command information map.
    void CreatePulldownCache();
    void FreePulldownCache();
    /// Makes the program's main window over its document.
    using FrameMaker = std::function<std::unique_ptr<CMainFrame>(FrameApplication&, CHourloomDoc&)>;
    /// The document and the main window (the desktop's, or what `makeFrame` makes) with the
    /// program's commands over `dataSource`; false, with neither, when the window could not be
    /// built.
    bool CreateMainFrame(FrameApplication& app, AppDataSource& dataSource,
                         const FrameMaker& makeFrame = {});
    /// Frees the window, the pulldown cache, the document, the configuration, the profile and
    /// the working records, uninstalling each where it was installed; again does nothing.
    void Free();

    CHLMAppCfg* Config() const { return m_config.get(); }
    PulldownInfoCache* PulldownCache() const { return m_pulldownCache.get(); }
    /// Null without a pulldown cache.
    TerminologyMap* Terms() { return m_pulldownCache ? &m_terms : nullptr; }
    CCommandInfoMap& CommandInfoMap() { return m_commandMap; }
    CHourloomDoc* Document() const { return m_document.get(); }
    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    CTRecord* WorkingTimeRecord() const { return m_workingTime.get(); }
    CTRecord* TimePickerRecord() const { return m_timePicker.get(); }
    CTRecord* DurationEntryRecord() const { return m_durationEntry.get(); }
    CERecord* WorkingExpenseRecord() const { return m_workingExpense.get(); }

private:
    std::unique_ptr<CTRecord> m_workingTime;
    std::unique_ptr<CTRecord> m_timePicker;
    std::unique_ptr<CTRecord> m_durationEntry;
    std::unique_ptr<CERecord> m_workingExpense;
    std::unique_ptr<RegistryAppProfile> m_profile;
    std::unique_ptr<CHLMAppCfg> m_config;
    std::unique_ptr<PulldownInfoCache> m_pulldownCache;
    TerminologyMap m_terms;
    CCommandInfoMap m_commandMap;
    std::unique_ptr<CHourloomDoc> m_document;
    std::unique_ptr<DocumentRecordSaver> m_documentSaver;
    std::unique_ptr<CMainFrame> m_mainFrame;
};
