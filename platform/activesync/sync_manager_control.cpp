/*
 * Starts the registered sync manager once its path proves to be the program's own, either detached
 * or as a child that is waited for. The registration is read again at each run, so it has to be
 * made beforehand.
 */
#include "platform/activesync/sync_manager_control.h"

#include "platform/activesync/partnership.h"
#include "platform/program_folder.h"

#include <QFileInfo>
#include <QProcess>

namespace {

constexpr int kManagerEndWaitMs = 60000;

// Returns false in every case, so that a caller can fill the optional error and fail in one
// expression.
bool Refuse(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString OwnSyncManagerPath()
{
    QString folder;
    GetProgramFolder(folder);
    return folder + QStringLiteral("/hl-wcesmgr");
}

bool RegisterOwnSyncManager()
{
    PartnershipKeys keys;
    const QString own = OwnSyncManagerPath();
    return keys.SyncManagerPath() == own || keys.SetSyncManagerPath(own);
}

bool RunSyncManager(const QString& switchText, bool wait, QString* error)
{
    // An empty switch becomes an empty list, as a list holding "" would pass the manager one empty
    // argument.
    return RunSyncManager(switchText.isEmpty() ? QStringList() : QStringList{switchText}, wait,
                          error);
}

bool RunSyncManager(const QStringList& arguments, bool wait, QString* error)
{
    const auto registered = PartnershipKeys().SyncManagerPath();
    if (!registered)
        return Refuse(error, QStringLiteral("No sync manager is registered."));
    const QFileInfo manager(*registered);
    const QString own = QFileInfo(OwnSyncManagerPath()).canonicalFilePath();
    // Canonical paths make links to the same file match. They are empty for a file that does not
    // exist, so without the first test two missing files would compare equal.
    if (own.isEmpty() || manager.canonicalFilePath() != own || !manager.isExecutable())
        return Refuse(error, QStringLiteral("The registered sync manager %1 is not Hourloom's "
                                            "own; it is not started.")
                                 .arg(*registered));
    if (!wait) {
        return QProcess::startDetached(own, arguments) ||
               Refuse(error, QStringLiteral("%1 did not start.").arg(own));
    }
    QProcess process;
    process.start(own, arguments);
    if (!process.waitForStarted())
        return Refuse(error,
                      QStringLiteral("%1 did not start: %2").arg(own, process.errorString()));
    // Returning here destroys the QProcess, which kills a manager still running after the 60000
    // ms.
    if (!process.waitForFinished(kManagerEndWaitMs))
        return Refuse(error, QStringLiteral("%1 did not end within a minute.").arg(own));
    return true;
}
