/*
 * Sets up and removes the synchronisation of the program's database with a handheld through
 * ActiveSync. The set-up first asks through a wizard, then runs fixed steps in order: find the
 * handheld program, close it, register, stop the sync manager, copy the database over, switch on
 * table sync and restart the manager. Removal stops the manager, takes the databases out of the
 * partnership and restarts it. Both show a progress window, which is closed before the closing
 * message appears, and a wait cursor around the slow calls.
 */
#include "exchange/sync/device_sync_setup.h"

#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/progress_window.h"
#include "core/widgets/property_sheet.h"
#include "core/widgets/wizard_end_pages.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "data_access/record_base.h"
#include "exchange/sync/sync_manager_calls.h"
#include "platform/activesync/partnership.h"
#include "platform/activesync/remote_result.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QCursor>

#include <utility>

namespace {

/// How long the set-up waits for a handheld program that was asked to close.
constexpr int kHandheldCloseWaitMs = 15000;

/// The wait cursor while a remote or ActiveSync call runs.
class WaitCursor {
public:
    // Without a widget application there is no cursor to override. m_shown records whether one was
    // set, so that the destructor takes back only its own entry from Qt's cursor stack.
    WaitCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            m_shown = false;
    }
    ~WaitCursor()
    {
        if (m_shown)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and remove an override that belongs to someone
    // else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown = true;
};

const QString& Caption()
{
    return GetResString(ids::IDS_SYNC_WIZARD_CAPTION);
}

void Tell(QWidget* owner, const QString& text, unsigned icon)
{
    ShowCheckMessageBox(owner, text, GetResString(ids::IDS_SYNC_MESSAGE_CAPTION), MB_OK | icon,
                        nullptr);
}

/// The progress window of the set-up and the removal: no Cancel, modal over the main window.
class SetupProgress {
public:
    // The bar moves by one for each Step, so steps must equal the number of Step calls on the full
    // path: 8 for the set-up, 2 for the removal.
    SetupProgress(QWidget* owner, int steps)
        : m_window(OpenProgressWnd(owner, Caption(), false))
    {
        m_window->BeginModal(Caption(), false);
        m_window->SetRange(0, steps, 1);
    }
    ~SetupProgress() { Close(); }
    SetupProgress(const SetupProgress&) = delete;
    SetupProgress& operator=(const SetupProgress&) = delete;

    /// Shows the step's text, moves the bar and lets the window repaint.
    void Step(int textId)
    {
        m_window->SetText(GetResString(textId), {});
        m_window->StepIt();
        Pump();
    }
    void Pump() { m_window->PumpMessages(false); }
    // May be called repeatedly: the first call drops the window, and the destructor's later call
    // finds nothing to do. Step and Pump need the window and must not follow it.
    void Close()
    {
        if (m_window)
            m_window->DestroyWindow();
        m_window.reset();
    }

private:
    std::unique_ptr<ProgressWindow> m_window;
};

// Adds each column as a dot and its name, in schema order; a record without a schema adds nothing.
void AppendColumns(QString& list, CVORec&& record)
{
    const _VORECCOL* schema = record.GetSchema();
    for (int i = 0; schema && i < record.GetSchemaSize(); ++i)
        list += u'.' + QString::fromUtf8(schema[i].pszName);
}

/// Whether the partnership still registers the program's device database; nothing when the
/// partnership's databases cannot be read.
std::optional<bool> ProgramDatabaseRegistered()
{
    // No last device means there is no partnership that could register anything, which is a
    // definite no and not an unknown.
    const PartnershipKeys keys;
    if (!keys.LastDevice())
        return false;
    const auto databases = keys.SyncDatabases();
    if (!databases)
        return std::nullopt;
    const QString name = DeviceDatabaseFileName();
    for (const SyncDatabaseEntry& entry : *databases) {
        // The entry may hold more than the bare file name, such as a folder in front of it, so
        // containing the name is enough.
        if (entry.deviceDatabase.contains(name))
            return true;
    }
    return false;
}

// Each early return closes the progress window first and reports its own outcome, so the caller
// can tell how far the set-up came.
SyncSetupOutcome RunSetupSteps(QWidget* owner, const SyncDesktopDatabase& desktop,
                               const SyncTableName& tableName)
{
    // The program's own manager and filter are what ActiveSync's would be.
    RegisterOwnLinkComponents();
    SetupProgress progress(owner, 8);
    progress.Step(ids::IDS_SYNC_STEP_LOCATE);
    QString folder;
    QString error;
    bool located = false;
    {
        // The block ends the wait cursor before a failure message can open; the blocks below do
        // the same for their calls.
        const WaitCursor wait;
        located = GetRemoteInstallLocation(folder, &error);
    }
    if (!located) {
        progress.Close();
        Tell(owner, GetResString(ids::IDS_SYNC_LOCATE_FAILED) + QStringLiteral("\n\n") + error,
             MB_ICONEXCLAMATION);
        return SyncSetupOutcome::NotLocated;
    }
    progress.Step(ids::IDS_SYNC_STEP_SHUTDOWN);
    {
        const WaitCursor wait;
        // The program closes through its own Exit, saving its state; the copy must not begin
        // while it still holds the database.
        if (RunRemoteShutdown(folder))
            WaitForRemoteProgramEnd(kHandheldCloseWaitMs, [&progress] { progress.Pump(); });
    }
    progress.Step(ids::IDS_SYNC_STEP_REGISTER);
    {
        const WaitCursor wait;
        RunRemoteRegAdoSync(folder);
    }
    // The old database is not deleted ahead of the copy: the copy takes its place in one step
    // once it is whole, so a copy that fails leaves the device's data as it was.
    progress.Step(ids::IDS_SYNC_STEP_CLEAN_UP);
    const QString deviceDatabase = DeviceDatabasePath(folder);
    progress.Step(ids::IDS_SYNC_STEP_TABLE_LIST);
    const QString tableList = BuildSyncTableList(tableName);
    progress.Step(ids::IDS_SYNC_STEP_STOP_MANAGER);
    {
        const WaitCursor wait;
        // The manager is stopped and the partnership's databases are removed before the copy is
        // requested; the manager starts again only after table sync is on.
        QuitSyncManager();
        RemovePartnerSyncDatabases();
    }
    progress.Step(ids::IDS_SYNC_STEP_REQUEST);
    // Declared outside the block below because the failure message reads the result code and error
    // text from it after the copy.
    AdoFiltrBridge bridge;
    bool copied = false;
    {
        const WaitCursor wait;
        copied = bridge.DesktopToDevice(desktop, tableList, 1, 1, deviceDatabase);
    }
    if (!copied) {
        progress.Close();
        Tell(owner, ComposeCopyFailureMessage(bridge, desktop.shownName, deviceDatabase),
             MB_ICONINFORMATION);
        return SyncSetupOutcome::CopyFailed;
    }
    // Table sync is switched on only when the copy is in place. If that fails the new database is
    // already on the device, which is why the outcome is Incomplete and not CopyFailed.
    if (!SetPartnerTableSync(true)) {
        progress.Close();
        Tell(owner, GetResString(ids::IDS_SYNC_TABLE_SYNC_NOT_ENABLED), MB_ICONEXCLAMATION);
        return SyncSetupOutcome::Incomplete;
    }
    progress.Step(ids::IDS_SYNC_STEP_RESTART_MANAGER);
    {
        // The message that follows must not open under the manager's window.
        const WaitCursor wait;
        // Waiting for the window makes sense only if the launch worked. The progress window is
        // pumped meanwhile so that it keeps repainting.
        if (LaunchSyncManager(true))
            WaitForSyncManagerWindow([&progress] { progress.Pump(); });
    }
    progress.Close();
    Tell(owner, GetResString(ids::IDS_SYNC_SETUP_SUCCEEDED), MB_ICONINFORMATION);
    return SyncSetupOutcome::Succeeded;
}

} // namespace

SyncDesktopDatabase SyncDesktopOf(const CVOSrcMgr& manager)
{
    // A manager without a connection is accepted and gives a locator with an empty provider.
    const CVOConnection* connection = manager.GetConnection();
    return {manager.GetShownDbName(),
            CVOLocator(connection ? connection->GetProvider() : QString(), manager.GetDbType()),
            manager.GetProfileKey()};
}

// Lists the four tables one after another, each as name, columns and two closing dots: a table T
// with columns A and B becomes "T.A.B..". The columns come from the schemas of freshly made
// records, so a column added to a record type enters the list by itself.
QString BuildSyncTableList(const SyncTableName& tableName)
{
    using namespace table_names;
    QString list;
    const auto add = [&](int kind, CVORec&& record) {
        list += tableName(kind);
        AppendColumns(list, std::move(record));
        list += QStringLiteral("..");
    };
    add(kTime, CTRecord());
    add(kExpense, CERecord());
    add(kPulldownItems, CPRecord());
    add(kDependencies, CDRecord());
    return list;
}

// Ends in the same file name that ProgramDatabaseRegistered looks for, so the copy and the later
// check agree on the database.
QString DeviceDatabasePath(const QString& deviceFolder)
{
    return deviceFolder + u'\\' + DeviceDatabaseFileName();
}

QString ComposeCopyFailureMessage(const AdoFiltrBridge& bridge, const QString& desktopDatabase,
                                  const QString& deviceDatabase)
{
    const qint32 result = bridge.LastResult;
    // The result goes in twice, unsigned and signed, so that the text can show both forms: -1
    // arrives as 4294967295 and as -1.
    QString text =
        FormatText(GetResString(ids::IDS_SYNC_SETUP_FAILED),
                   {static_cast<quint32>(result), result, desktopDatabase, deviceDatabase});
    if (!bridge.ErrorText.isEmpty())
        text += bridge.ErrorText + QStringLiteral("\n\n");
    // A result of 0 carries no error, so no system description is looked up for it; the bridge's
    // own text may still be there.
    if (result != 0) {
        const QString system = rapi::DescribeRemoteResult(result);
        if (!system.isEmpty())
            text += system + u'\n';
    }
    // Access denied gets an extra hint to close the program on the handheld, which may still hold
    // the database.
    if (result == rapi::kAccessDeniedResult)
        text += GetResString(ids::IDS_SYNC_CLOSE_HANDHELD) + QStringLiteral("\n\n");
    return text;
}

// The pages only show texts and take the user's consent; the set-up work starts after the wizard
// has closed.
std::unique_ptr<PropertySheet> BuildSyncSetupWizard(QWidget* owner)
{
    auto sheet = std::make_unique<PropertySheet>(owner, Caption(), PropertySheet::Style::Wizard);
    sheet->AddPage(Caption(), [](QWidget* parent) {
        auto* page = new CIntroPage(parent);
        page->m_strHeading = GetResString(ids::IDS_SYNC_WIZARD_INTRO_HEADING);
        page->m_strBody = GetResString(ids::IDS_SYNC_WIZARD_INTRO_BODY_1) +
                          GetResString(ids::IDS_SYNC_WIZARD_INTRO_BODY_2) +
                          GetResString(ids::IDS_SYNC_WIZARD_INTRO_BODY_3);
        return page;
    });
    sheet->AddPage(Caption(), [](QWidget* parent) {
        auto* page = new CCompletion(parent);
        page->m_strHeading = GetResString(ids::IDS_SYNC_WIZARD_COMPLETION_HEADING);
        page->m_strBody = GetResString(ids::IDS_SYNC_WIZARD_COMPLETION_BODY);
        return page;
    });
    SetProgramWizardBitmaps(*sheet);
    return sheet;
}

bool RunSyncSetupWizard(QWidget* owner)
{
    // The temporary sheet lives until the end of this expression, so it outlasts its modal loop.
    return BuildSyncSetupWizard(owner)->DoModal() == PropertySheet::Ok;
}

// Holds the one replaceable wizard. While it is empty, SetupDeviceSync shows the built-in one.
SyncSetupWizard& InstalledWizard()
{
    static SyncSetupWizard wizard;
    return wizard;
}

// Returns the wizard that was installed before, so a caller can put it back afterwards.
SyncSetupWizard SetSyncSetupWizard(SyncSetupWizard wizard)
{
    return std::exchange(InstalledWizard(), std::move(wizard));
}

SyncSetupOutcome SetupDeviceSync(QWidget* owner, const SyncDesktopDatabase& desktop,
                                 const SyncTableName& tableName)
{
    // The question comes before any step runs, so cancelling leaves the desktop, the manager and
    // the device as they were.
    const SyncSetupWizard& wizard = InstalledWizard();
    if (!(wizard ? wizard(owner) : RunSyncSetupWizard(owner)))
        return SyncSetupOutcome::Cancelled;
    return RunSetupSteps(owner, desktop, tableName);
}

bool RemoveDeviceSync(QWidget* owner)
{
    SetupProgress progress(owner, 2);
    progress.Step(ids::IDS_SYNC_STEP_STOP_MANAGER);
    // Starts as true so that a removal with nothing to switch off does not count as failed.
    bool disabled = true;
    {
        const WaitCursor wait;
        QuitSyncManager();
        int left = 0;
        const bool listed = RemovePartnerSyncDatabases(&left);
        QString partnership;
        // Table sync stays on while other databases remain in the partnership. It is switched off
        // when none is left or when they could not be listed, and only if there is a partner
        // device.
        if ((!listed || left <= 0) && GetLastPartnerDevice(partnership))
            disabled = SetPartnerTableSync(false);
    }
    progress.Step(ids::IDS_SYNC_STEP_RESTART_MANAGER);
    {
        // The message that follows must not open under the manager's window.
        const WaitCursor wait;
        if (LaunchSyncManager(true))
            WaitForSyncManagerWindow([&progress] { progress.Pump(); });
    }
    progress.Close();
    // The partnership is read again after the restart instead of trusting the earlier calls. The
    // comparison with false matters: an unreadable list gives no value, which is not equal to
    // false and so counts as not removed, whereas a plain negation would report success.
    const bool removed = ProgramDatabaseRegistered() == false && disabled;
    Tell(owner,
         GetResString(removed ? ids::IDS_SYNC_REMOVAL_SUCCEEDED : ids::IDS_SYNC_REMOVAL_FAILED),
         removed ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
    return removed;
}
