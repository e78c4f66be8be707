#pragma once

// The sync manager, hl-wcesmgr: one per user session (manager_channel.h). Its command line:
//
//   (none)     start and stay, without a window, until asked to quit
//   /show      start with the window up; a running manager brings its window up
//   /syncnow   synchronise now; a running manager is asked to, and this start ends at once;
//              with no manager running, this start synchronises and ends, or, when conflicts
//              were set aside, shows them in its window and ends once that is closed
//   /syncnow /show   the same with the window up, following the synchronisation to its
//              result; a running manager is asked for both. This start, when it is the
//              manager, ends once the window is closed (or a later start asks it to quit)
//   /quit      end the running manager, after a synchronisation it is running; waits for it
//
// A synchronisation goes through every database of the partnership and then runs the device's
// programs registered for its end (sync_all.h), and a running desktop program is asked to
// reload when its records changed; the device's versions of conflicting records go to files in
// the synchronisation folder, and the window comes up to say where (with no screen to show it
// on, the summary on the standard output is all there is). Each start as the manager registers the
// manager as the desktop's (sync_manager_control.h).
//
// Exit codes: 0 done; 1 the synchronisation, or the hand-over to the running manager, failed;
// 2 the command line is wrong.

#include "platform/activesync/manager/manager_channel.h"
#include "platform/activesync/sync_all.h"

#include <QObject>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <optional>

class ManagerWindow;

enum class ManagerMode { Stay, Show, SyncNow, SyncNowShown, Quit };

/// The mode of a command line (without the program's name); nothing when it is not one.
std::optional<ManagerMode> ParseManagerSwitches(const QStringList& arguments);

class SyncManager : public QObject {
    Q_OBJECT

public:
    explicit SyncManager(ManagerChannel& channel, QObject* parent = nullptr);
    ~SyncManager() override;

    /// Runs the command line in the running application; writes results to `out`.
    static int Run(const QStringList& arguments, QTextStream& out);

    /// Brings the window up, making it when needed.
    void ShowWindow();
    /// Synchronises; during a synchronisation (a request taken while it runs), marks one more to
    /// follow it and gives nothing. The summary is shown to the user.
    std::optional<SyncAllReport> Synchronise();
    /// Stops taking requests, serves those taken (one more synchronisation when any asked for
    /// one) and frees the manager's lock.
    void End();

    ManagerWindow* Window() const { return m_window.get(); }
    /// Whether conflicts bring the window up; on unless there is no screen.
    void SetShowsConflicts(bool shows) { m_showsConflicts = shows; }
    /// The text of the last synchronisation, with where conflicts were kept.
    const QString& LastSummary() const { return m_lastSummary; }
    /// The text of the synchronisation the last Synchronise() ran for its own caller (those it
    /// ran after it, for requests taken meanwhile, aside).
    const QString& OwnSummary() const { return m_ownSummary; }
    /// A later start asked this manager to quit.
    bool QuitRequested() const { return m_quitRequested; }

private:
    void Handle(ManagerRequest request);
    void Refresh();
    SyncAllReport SynchroniseOnce();

    ManagerChannel& m_channel;
    std::unique_ptr<ManagerWindow> m_window;
    QTimer m_refresh;
    /// Starts a synchronisation asked for from the event loop, so the requests taken before it
    /// starts are all served by it.
    QTimer m_syncStart;
    bool m_syncing = false;
    /// A synchronisation was asked for while one ran: one more follows it.
    bool m_syncPending = false;
    bool m_quitRequested = false;
    bool m_showsConflicts = true;
    QString m_lastSummary;
    QString m_ownSummary;
};
