#pragma once

// The handheld program's start and end: the resource library, the switches, the single
// instance on its device, the install check, the database in the install folder, the
// configuration and pulldown lists in the device's registry, the main window and the
// end-of-sync notification, in that order, and their undoing at the end.

#include "core/widgets/progress_window.h"
#include "data_access/data_source_manager.h"
#include "platform/device/device.h"
#include "platform/resource_library.h"
#include "shell/app/program_objects.h"
#include "shell/base/command_table.h"
#include "shell/commands/app_data_source.h"
#include "shell/commands/post_export_prompt.h"
#include "shell/frame/frame_application.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class InstanceChannel;
class ResourceModule;

class HandheldApp : public QObject, public FrameApplication, public AppDataSource {
    Q_OBJECT

public:
    HandheldApp();
    ~HandheldApp() override;
    HandheldApp(const HandheldApp&) = delete;
    HandheldApp& operator=(const HandheldApp&) = delete;

    /// Everything before the main loop. Gives the exit code when the process ends now (a switch
    /// start, a second instance, a refused start), nothing when the main loop is to run.
    std::optional<int> Start(const QStringList& arguments);

    /// The configuration, the pulldown lists, the document and the main window over the opened
    /// device database; false when the window could not be made. `device` keeps the program's
    /// settings in its user hive.
    bool CreateMainWindow(const Device& device);
    CMainFrame* Frame() const { return m_objects.MainFrame(); }
    CHourloomDoc* Document() const { return m_objects.Document(); }

    // What the window and the commands use of the application.
    CVOSrcMgr& GetDataSrcMgr() override { return m_srcMgr; }
    PulldownInfoCache* GetPulldownCache() override { return m_objects.PulldownCache(); }
    TerminologyMap* GetTerminologyMap() override { return m_objects.Terms(); }
    CCommandInfoMap& GetCommandInfoMap() override { return m_objects.CommandInfoMap(); }
    CHourloomDoc* GetActiveDocument() override;
    CTRecord* GetWorkingTimeRecord() const override { return m_objects.WorkingTimeRecord(); }
    CTRecord* GetTimePickerRecord() const override { return m_objects.TimePickerRecord(); }
    CTRecord* GetDurationEntryRecord() const override { return m_objects.DurationEntryRecord(); }
    CERecord* GetWorkingExpenseRecord() const override { return m_objects.WorkingExpenseRecord(); }
    const CommandTable& Commands() const override { return m_commands; }
    void SaveStateOnExit(QWidget* mainWindow) override;
    /// The device keeps one set of tables and one database.
    bool UseUserTables(const QString&) override { return false; }
    bool HasHtmlViewer() const override { return m_htmlViewer; }
    bool EditDataSource(int& changed) override
    {
        changed = 0;
        return false;
    }

private:
    /// Shows `text` in a plain box without owner, captioned `caption` (the product name when
    /// empty), with the exclamation icon.
    static void ShowMessage(const QString& text, const QString& caption = {});
    void OnClosed();

    ResourceLibrary m_resources;
    const ResourceModule* m_previousModule = nullptr;
    std::optional<Device> m_device;
    QString m_modulePath;
    std::unique_ptr<InstanceChannel> m_instance;
    CVOSrcMgr m_srcMgr;
    CommandTable m_commands;
    ProgressFactory m_previousProgress;
    PostExportPrompt m_previousPostExportPrompt;
    ProgramObjects m_objects;
    std::optional<quint32> m_syncEndNotification;
    /// Whether the device has the HTML viewer library, as it was when the window was made.
    bool m_htmlViewer = false;
};
