#pragma once

#include "core/document/app_object.h"
#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/terminology_map.h"
#include "data_access/data_source_manager.h"
#include "platform/instance_channel.h"
#include "platform/resource_library.h"
#include "shell/app/program_objects.h"
#include "shell/base/command_table.h"
#include "shell/commands/app_data_source.h"
#include "shell/frame/frame_application.h"

#include <QObject>
#include <QString>

#include <memory>

class CERecord;
class CHLMAppCfg;
class CHourloomDoc;
class DocumentRecordSaver;
class CMainFrame;
class CTRecord;
class CVORec;
class PulldownInfoCache;
class RegistryAppProfile;
class RegistryClassRoot;
class InstanceChannel;

/// The desktop program's application object: start-up and shut-down. It keeps the program to
/// one instance, loads the resource library, creates the working records, the configuration,
/// the pulldown cache and the data source with its tables, then the document and the main
/// window, and owns them until the program ends. It also maps record kinds to table names.
class CHourloomApp : public QObject, public FrameApplication, public AppDataSource {
    Q_OBJECT

public:
    /// The name that keeps the program to one instance; the handheld program and the device
    /// install hooks use the same name.
    static constexpr const char* kInstanceName = kDesktopInstanceName;

    CHourloomApp();
    ~CHourloomApp() override;
    CHourloomApp(const CHourloomApp&) = delete;
    CHourloomApp& operator=(const CHourloomApp&) = delete;

    /// Loads the resource library and creates the working records; false ends the program.
    bool InitApplication();
    /// The start-up road: false ends the program (a second start, a data source that could
    /// not be opened, a main window that could not be made).
    bool InitInstance();

    bool LoadResourceLibraryAndPrototypes();
    /// Opens the data source, asking to edit the configuration while the stored one fails,
    /// then makes sure every table exists.
    bool OpenDataSource();
    /// What the user chose after the stored data source failed to open.
    enum class SourceChoice { Quit, TryStored, SetUp };
    /// After the stored data source failed to open: asks the user what to do and, when asked
    /// to, lets them choose another: tried as stored next, or set up already.
    SourceChoice ChooseDataSourceAgain();
    /// After the stored description could not be read: the default database, another one (or
    /// a new one) or the end of the start. Asked again after a choice that could not be set up.
    SourceChoice ChooseInPlaceOfUnreadable();
    bool InitTablesOnce();
    bool ApplyDataSourceTables(const QString& suffix);
    bool UseUserTables(const QString& user) override;
    bool EditDataSource(int& changed) override;

    static QString TableNameForKind(int kind, const QString& suffix);
    QString MakeTableName(int kind) const;
    static QString GetTableName(const CVORec& record, bool archive);
    static QString GetTableNameByKind(int kind, bool archive);
    static QString GetCurrentTableName(const CVORec& record);

    /// Brings the running instance's main window forward: back from the tray when hidden
    /// there, restored when minimised, then raised and activated.
    void ActivateRunningInstance();

    CVOSrcMgr& GetDataSrcMgr() override { return m_srcMgr; }
    CMainFrame* GetMainFrame() const { return m_objects.MainFrame(); }
    CHourloomDoc* GetDocument() const { return m_objects.Document(); }
    CTRecord* GetWorkingTimeRecord() const override { return m_objects.WorkingTimeRecord(); }
    CTRecord* GetTimePickerRecord() const override { return m_objects.TimePickerRecord(); }
    CTRecord* GetDurationEntryRecord() const override { return m_objects.DurationEntryRecord(); }
    CERecord* GetWorkingExpenseRecord() const override { return m_objects.WorkingExpenseRecord(); }
    /// Frees the pulldown cache; the main window does so while closing.
    void FreePulldownCache() { m_objects.FreePulldownCache(); }
    void SaveStateOnExit(QWidget* mainWindow) override;

    PulldownInfoCache* GetPulldownCache() override { return m_objects.PulldownCache(); }
    TerminologyMap* GetTerminologyMap() override { return m_objects.Terms(); }
    CCommandInfoMap& GetCommandInfoMap() override { return m_objects.CommandInfoMap(); }
    CHourloomDoc* GetActiveDocument() override;

    /// The registry file of the component classes the program registers and creates.
    static QString ClassRegistryFile();

    /// The application's own commands, last on the main window's command route.
    CommandTable& Commands() { return m_commands; }
    const CommandTable& Commands() const override { return m_commands; }

private:
    /// Makes this start the one instance, waiting for one that is closing; false when another
    /// instance came forward in its place or never ended.
    bool AcquireInstance();
    void CreateAppConfig();
    bool CreateMainFrame();
    void SetMainWindowSmallIcon();
    void OfferSyncSetupOnFirstRun();

    CVOSrcMgr m_srcMgr;
    QString m_tableSuffix;
    ResourceLibrary m_resources;
    /// The texts in use before this object loaded its own (a test's), given back at the end.
    const ResourceModule* m_previousModule = nullptr;
    /// How long a start waits for an instance that is closing.
    static constexpr int kClosingWaitMs = 15000;
    std::unique_ptr<InstanceChannel> m_instance;
    std::unique_ptr<RegistryClassRoot> m_classRoot;
    CommandTable m_commands;
    ProgramObjects m_objects;
};
