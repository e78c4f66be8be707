// A program that restores a backup and is killed half way: the test of an interrupted
// restore starts it on its database and checks afterwards that nothing changed.
//
// Arguments: the registry file naming the database, the backup file, the number of records
// the backup holds, and after how many loaded blocks the process kills itself.

#include "core/values/resource_strings.h"
#include "data_access/data_source_manager.h"
#include "exchange/backup/backup_engine.h"
#include "platform/resource_library.h"
#include "tests/support/silent_progress.h"

#include <QApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

/// A progress window that shows nothing and kills the process after a number of steps.
class KillingProgress : public SilentProgress {
public:
    explicit KillingProgress(int stepsBeforeKill)
        : SilentProgress(QString(), true)
        , m_stepsLeft(stepsBeforeKill)
    {
    }
    int StepIt() override
    {
        if (--m_stepsLeft == 0) {
            std::raise(SIGKILL);
        }
        return SilentProgress::StepIt();
    }

private:
    int m_stepsLeft;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 5) {
        std::fputs("usage: backup_restore_child registry backup count blocks\n", stderr);
        return 2;
    }
    ResourceLibrary resources;
    if (!resources.Load()) {
        return 3;
    }
    SetResourceModule(resources.Module());

    CVOSrcMgr manager(QStringLiteral("hourloom"), QStringLiteral("Hourloom Data Source"));
    manager.SetProfileFile(args[1]);
    manager.SetCreateMissingStored(false);
    auto disposition = CVOSrcMgr::eActionUndetermined;
    auto source = CVOSrcMgr::eActionUndetermined;
    if (manager.InitDataSrc(disposition, source) != 1) {
        return 4;
    }
    // The verifying read opens the first window; only the loading read's window kills.
    int windows = 0;
    const int blocks = args[4].toInt();
    SetProgressFactory([&windows, blocks](QWidget*, const QString&, bool) {
        return std::make_unique<KillingProgress>(++windows == 1 ? -1 : blocks);
    });
    BackupReadResult verified;
    if (!ReadBackup(manager, args[2], true, verified) || verified.count != args[3].toLongLong()) {
        return 5;
    }
    QString error;
    RestoreBackup(manager, args[2], verified.count, error);
    // Reaching this line means the kill did not happen.
    return 6;
}
