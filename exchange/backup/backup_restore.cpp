/*
 * Carries the Backup and Restore commands from the first prompt to the closing message. Each
 * command opens its own manager through the host, asks for a path and leaves the file work to the
 * backup engine; Restore first verifies the file, then asks for consent, and only then replaces
 * data. While a command runs, a CommandRun keeps a shared count above zero, and actions given to
 * AfterBackupCommand wait until it drops back. BackupFileDialogs supplies the host's data source
 * and file prompts, with separate paths for the handheld.
 */
#include "exchange/backup/backup_restore.h"

#include "core/records/data_source_mixin.h"
#include "core/values/build_variant.h"
#include "core/values/clock.h"
#include "core/values/locale_format.h"
#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/device_file_dialog.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "core/widgets/save_target.h"
#include "data_access/data_source_manager.h"
#include "exchange/backup/backup_engine.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

const QString& BackupSection()
{
    return GetResString(ids::IDS_BACKUP);
}

/// A filter of the file dialogs' form "Description$pattern$...$$" in Qt's form.
QString QtFileFilter(const QString& filter)
{
    // "Backup$*.bak$$" splits into "Backup", "*.bak" and two empty parts, giving "Backup (*.bak)";
    // the empty description ends the loop. A description that already contains its pattern is
    // taken unchanged.
    const QStringList parts = filter.split(u'$');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        filters << (parts[i].contains(parts[i + 1])
                        ? parts[i]
                        : parts[i] + QStringLiteral(" (") + parts[i + 1] + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString RestoreInvalidText(const QString& path, const QString& reason)
{
    // The reason has a template of its own, so without a reason the message gets an empty text in
    // its place and not a half-filled phrase.
    const QString shownReason =
        reason.isEmpty() ? QString()
                         : FormatText(GetResString(ids::IDS_RESTORE_INVALID_REASON), {reason});
    return FormatText(GetResString(ids::IDS_RESTORE_INVALID), {ShownFilePath(path), shownReason});
}

QString RestoreFailedText(const QString& path, const QString& reason)
{
    const QString shownReason =
        reason.isEmpty() ? QString()
                         : FormatText(GetResString(ids::IDS_RESTORE_FAILED_REASON), {reason});
    return FormatText(GetResString(ids::IDS_RESTORE_FAILED), {ShownFilePath(path), shownReason});
}

/// The two questions before anything is replaced; true when both were answered Yes. The first
/// says that all current data will be erased, so No is its default: Enter never erases.
bool ConfirmRestore(QWidget* owner, const QString& path, const BackupReadResult& verified)
{
    static LocaleFormatCache format;
    const SystemTime& created = verified.created;
    const QString date = format.Get().FormatDate(created.wMonth, created.wDay, created.wYear);
    // The date is the creation time stored in the file, and the number shown is `records`, which
    // leaves out pulldown items and dependency trees; `count` is the one used for checking the
    // load.
    const QString question = FormatText(GetResString(ids::IDS_RESTORE_CONFIRM),
                                        {ShownFilePath(path), date, verified.records});
    if (AppMessageBox(owner, question, GetResString(ids::IDS_RESTORE_CONFIRM_CAPTION),
                      MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES) {
        return false;
    }
    return AppMessageBox(owner, GetResString(ids::IDS_RESTORE_REPLACE),
                         GetResString(ids::IDS_RESTORE_REPLACE_CAPTION),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

/// The commands' own manager; null, and the command does nothing, without an active document
/// or when the database cannot be opened.
std::unique_ptr<CVOSrcMgr> OpenCommandDataSource(BackupCommandHost& host)
{
    return host.HasActiveDocument() ? host.OpenDataSource() : nullptr;
}

/// Backup and Restore running, counted, with what waits for them to end.
struct RunningCommands {
    // A count and not a flag, because a command's dialogs run the event loop and another command
    // can start before the first has ended.
    int depth = 0;
    std::vector<std::function<void()>> waiting;
};

// Nothing locks this state, so it must be used from one thread only.
RunningCommands& Running()
{
    static RunningCommands running;
    return running;
}

/// Marks a Backup or Restore as running for its lifetime. When the last ends, what waited runs
/// from the event loop, after the command's handler has returned.
class CommandRun {
public:
    CommandRun() { ++Running().depth; }
    ~CommandRun()
    {
        RunningCommands& running = Running();
        // With two commands running, the first to end lowers the depth from 2 to 1 and leaves the
        // queue to the other.
        if (--running.depth > 0 || running.waiting.empty()) {
            return;
        }
        // The queue is emptied before the timer is set, so actions that arrive later form a batch
        // of their own and none runs twice.
        auto waiting = std::exchange(running.waiting, {});
        QTimer::singleShot(0, [waiting = std::move(waiting)] {
            for (const std::function<void()>& action : waiting) {
                // Passed through AfterBackupCommand again because a new command may have started
                // before the timer fired, or during an earlier action of this batch; the action
                // then goes back into the queue.
                AfterBackupCommand(action);
            }
        });
    }
    // A copy would lower the depth twice for one increase.
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;
};

// Decides both whether the profile entry with the last backup folder is used and whether the
// dialogs remember a folder.
bool KeepsBackupFolder()
{
    return GetBuildVariant() != BuildVariant::Handheld;
}

} // namespace

// Runs `action` at once, inside this call, when no command is running, and otherwise queues it in
// order of arrival. Callers must cope with both, and whatever the action captures must still exist
// when it runs later. An empty function must not be passed, since calling one throws.
void AfterBackupCommand(std::function<void()> action)
{
    if (Running().depth > 0) {
        Running().waiting.push_back(std::move(action));
        return;
    }
    action();
}

// No seconds go into the name, so two backups within one minute are offered the same one.
// PromptSaveName adds the extension.
QString DefaultBackupName(const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    return FormatText(GetResString(ids::IDS_BACKUP_DEFAULT_NAME),
                      {date.year(), date.month(), date.day(), time.hour(), time.minute()});
}

std::optional<QString> BackupFolderOf(const QString& path)
{
    // Either separator counts, whichever comes last: "C:\data\x.bak" gives "C:\data". A bare
    // "x.bak" yields -1 and "/x.bak" yields 0, and both end without a folder.
    const qsizetype last = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (last <= 0) {
        return std::nullopt;
    }
    return path.left(last);
}

void OnBackup(BackupCommandHost& host)
{
    // Declared before the manager so that it is destroyed after it: the command's manager is gone
    // by the time the waiting actions are scheduled. Keep this order.
    const CommandRun run;
    const std::unique_ptr<CVOSrcMgr> manager = OpenCommandDataSource(host);
    if (!manager) {
        return;
    }
    const QString& folderEntry = GetResString(ids::IDS_BACKUP_LAST_FOLDER);
    const QString folder =
        KeepsBackupFolder() ? ProfileString(BackupSection(), folderEntry, QString()) : QString();
    const std::optional<QString> path =
        host.PromptSaveName(DefaultBackupName(CurrentClock().Now()), folder);
    if (!path) {
        return;
    }
    // Stored before the backup is written, so the folder is remembered even when writing fails.
    if (const std::optional<QString> chosenFolder = BackupFolderOf(*path);
        chosenFolder && KeepsBackupFolder()) {
        WriteProfileString(BackupSection(), folderEntry, *chosenFolder);
    }
    // WriteBackup reports only 1 or 0, which is why the failure message names the file but no
    // cause.
    if (WriteBackup(*manager, *path, host.Owner())) {
        AppMessageBox(host.Owner(),
                      FormatText(GetResString(ids::IDS_BACKUP_DONE), {ShownFilePath(*path)}),
                      GetResString(ids::IDS_BACKUP_DONE_CAPTION), MB_OK | MB_ICONINFORMATION);
    } else {
        AppMessageBox(host.Owner(),
                      FormatText(GetResString(ids::IDS_BACKUP_FAILED), {ShownFilePath(*path)}),
                      GetResString(ids::IDS_BACKUP_ERROR_CAPTION), MB_OK | MB_ICONSTOP);
    }
}

void OnRestore(BackupCommandHost& host)
{
    // As in OnBackup, this must outlive the manager declared below it.
    const CommandRun run;
    const std::unique_ptr<CVOSrcMgr> manager = OpenCommandDataSource(host);
    if (!manager) {
        return;
    }
    const std::optional<QString> path = host.PromptOpenName();
    if (!path) {
        return;
    }
    QWidget* owner = host.Owner();
    BackupReadResult verified;
    // With verifyOnly set the whole file is checked before the user is asked anything, and a file
    // that fails never reaches the questions. The pass also fills in the date and counts used
    // below.
    if (!ReadBackup(*manager, *path, true, verified, owner)) {
        AppMessageBox(owner, RestoreInvalidText(*path, verified.error),
                      GetResString(ids::IDS_RESTORE_ERROR_CAPTION), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!ConfirmRestore(owner, *path, verified)) {
        return;
    }
    // Emptying the tables and loading the file are one transaction: on any failure the
    // database keeps what it held, and the views have nothing new to show until it succeeded.
    QString error;
    // The file is read a second time here. Passing the verified count makes the restore fail if
    // the second pass loads a different number of entries; it has to be `count`, because `records`
    // omits two of the kinds that are loaded.
    if (RestoreBackup(*manager, *path, verified.count, error, owner)) {
        AppMessageBox(owner,
                      FormatText(GetResString(ids::IDS_RESTORE_DONE), {ShownFilePath(*path)}),
                      GetResString(ids::IDS_RESTORE_DONE_CAPTION), MB_OK | MB_ICONINFORMATION);
    } else {
        AppMessageBox(owner, RestoreFailedText(*path, error),
                      GetResString(ids::IDS_RESTORE_ERROR_CAPTION), MB_OK | MB_ICONSTOP);
    }
    // Reached after success and failure alike, once the message box has returned; a refused file
    // or a declined question leaves earlier.
    host.RefreshAll();
}

std::unique_ptr<CVOSrcMgr> OpenBackupDataSource()
{
    auto manager = std::make_unique<CVOSrcMgr>(GetResString(ids::IDS_BACKUP_MASTER_MODULE),
                                               GetResString(ids::IDS_BACKUP_MASTER_CAPTION));
    SetProgramDataSourceNames(*manager);
    // The handheld's database is the one in its install folder, which the program's own manager
    // names.
    if (const CVOSrcMgr* program = GetAppDataSrcMgr()) {
        // Without a program manager the module path is left as the new manager has it.
        manager->SetModulePath(program->GetModulePath());
    }
    // A backup or restore works on the database the program has open, never on a new one.
    manager->SetCreateMissingStored(false);
    auto disposition = CVOSrcMgr::eActionUndetermined;
    auto source = CVOSrcMgr::eActionUndetermined;
    // Success alone is not enough: the disposition must also say that the database already
    // existed. On refusal the unique_ptr destroys the manager, and the commands end without a
    // message.
    if (manager->InitDataSrc(disposition, source) != 1 ||
        disposition != CVOSrcMgr::eActionExisting) {
        return nullptr;
    }
    return manager;
}

std::unique_ptr<CVOSrcMgr> BackupFileDialogs::OpenDataSource()
{
    return OpenBackupDataSource();
}

std::optional<QString> BackupFileDialogs::PromptSaveName(const QString& name, const QString& folder)
{
    const QString extension = GetResString(ids::IDS_BACKUP_EXTENSION);
    // The handheld's dialog opens in its own folder, the documents folder, and remembers none.
    const QString startFolder = !folder.isEmpty()     ? folder
                                : KeepsBackupFolder() ? SaveStartFolder(file_purpose::kBackup)
                                                      : DocumentsFolder();
    // The extension resource is joined with a dot here and in the filter, so it must not contain
    // one: folder "/home/u", name "B" and extension "bak" give "/home/u/B.bak".
    const QString start = QDir(startFolder).filePath(name) + u'.' + extension;
    const QString filter = QtFileFilter(GetResString(ids::IDS_BACKUP_FILE_TYPE) + u'$' +
                                        QStringLiteral("*.") + extension + QStringLiteral("$$"));
    // The explicit return type lets both dialogs fit one callback. A cancelled QFileDialog yields
    // an empty string here, not an absent one.
    const auto askName = [&](const QString& proposed) -> std::optional<QString> {
        if (GetBuildVariant() == BuildVariant::Handheld)
            return AskDeviceSaveFile(Owner(), proposed, filter, extension, startFolder);
        return QFileDialog::getSaveFileName(Owner(), QString(), proposed, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    // The question about replacing a file comes from the second callback, which is why the desktop
    // dialog has its own confirmation switched off; otherwise the user could be asked twice.
    const std::optional<QString> path = ChooseSaveTarget(
        start, extension,
        {askName, [this](const QString& existing) { return AskReplaceFile(Owner(), existing); }});
    if (path && KeepsBackupFolder()) {
        RememberFileFolder(file_purpose::kBackup, *path);
    }
    return path;
}

std::optional<QString> BackupFileDialogs::PromptOpenName()
{
    const QString filter = QtFileFilter(GetResString(ids::IDS_BACKUP_OPEN_FILTER));
    // The handheld's dialog takes the filters as a list, so the ";;" put in by QtFileFilter is
    // split again. This path returns without remembering a folder.
    if (GetBuildVariant() == BuildVariant::Handheld)
        return AskDeviceOpenFile(Owner(), filter.split(QStringLiteral(";;")));
    const QString path = QFileDialog::getOpenFileName(
        Owner(), QString(), OpenStartFolder(file_purpose::kBackup), filter);
    RememberFileFolder(file_purpose::kBackup, path);
    // A cancelled dialog gives an empty path; turning it into nullopt lets OnRestore end quietly
    // and not try to read a file without a name.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}
