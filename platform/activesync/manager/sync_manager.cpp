#include "platform/activesync/manager/sync_manager.h"

#include "platform/activesync/manager/manager_status.h"
#include "platform/activesync/manager/manager_window.h"
#include "platform/activesync/sync_conflicts.h"
#include "platform/activesync/sync_manager_control.h"
#include "platform/clock.h"
#include "platform/instance_channel.h"
#include "platform/private_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>

namespace {

/// How long "/quit" waits for the running manager, which first ends a synchronisation.
constexpr int kQuitWaitMs = 60000;
/// How often an open window looks at the device and the keys again.
constexpr int kRefreshMs = 2000;
/// How long a start waits for a manager that holds the lock but did not answer: it is ending,
/// after the synchronisations it has taken requests for.
constexpr int kEndingWaitMs = 60000;

/// Hands `mode` to the running manager; false when none answered.
bool HandOver(ManagerMode mode)
{
    switch (mode) {
    case ManagerMode::Stay:
        return true;
    case ManagerMode::Show:
    case ManagerMode::SyncNow:
        return ManagerChannel::Send(mode == ManagerMode::Show ? ManagerRequest::Show
                                                              : ManagerRequest::SyncNow);
    case ManagerMode::SyncNowShown:
        // The window first, so that it follows the run from its start.
        return ManagerChannel::Send(ManagerRequest::Show) &&
               ManagerChannel::Send(ManagerRequest::SyncNow);
    case ManagerMode::Quit:
        return ManagerChannel::Send(ManagerRequest::Quit) &&
               ManagerChannel::WaitForEnd(kQuitWaitMs);
    }
    return false;
}

/// Whether windows reach a user: not on the platforms that draw nowhere.
bool HasScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1StringView("offscreen") && platform != QLatin1StringView("minimal");
}

/// Asks the desktop program, when it runs, to show the records a synchronisation changed.
void AskDesktopToReload()
{
    InstanceChannel::ForSession(QString::fromLatin1(kDesktopInstanceName))
        ->Send(InstanceRequest::SyncRefresh);
}

} // namespace

std::optional<ManagerMode> ParseManagerSwitches(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return ManagerMode::Stay;
    const QStringList shownSync{QStringLiteral("/syncnow"), QStringLiteral("/show")};
    if (arguments == shownSync || arguments == QStringList{shownSync[1], shownSync[0]})
        return ManagerMode::SyncNowShown;
    if (arguments.size() > 1)
        return std::nullopt;
    const QString& argument = arguments.first();
    if (argument == QLatin1StringView("/show"))
        return ManagerMode::Show;
    if (argument == QLatin1StringView("/syncnow"))
        return ManagerMode::SyncNow;
    if (argument == QLatin1StringView("/quit"))
        return ManagerMode::Quit;
    return std::nullopt;
}

SyncManager::SyncManager(ManagerChannel& channel, QObject* parent)
    : QObject(parent)
    , m_channel(channel)
{
    connect(&m_channel, &ManagerChannel::requested, this, &SyncManager::Handle);
    m_refresh.setInterval(kRefreshMs);
    m_syncStart.setSingleShot(true);
    m_syncStart.setInterval(0);
    connect(&m_syncStart, &QTimer::timeout, this, [this] { Synchronise(); });
    connect(&m_refresh, &QTimer::timeout, this, &SyncManager::Refresh);
}

SyncManager::~SyncManager() = default;

int SyncManager::Run(const QStringList& arguments, QTextStream& out)
{
    const auto mode = ParseManagerSwitches(arguments);
    if (!mode) {
        out << "Usage: hl-wcesmgr [/show | /syncnow [/show] | /quit]\n";
        return 2;
    }
    ManagerChannel channel;
    if (!channel.Listen()) {
        if (HandOver(*mode))
            return 0;
        // No manager answered: the one that holds the lock is ending; a killed one holds none.
        if (!channel.Listen(kEndingWaitMs)) {
            out << "The running sync manager did not answer.\n";
            return 1;
        }
    }
    if (*mode == ManagerMode::Quit)
        return 0;
    if (!channel.ErrorText().isEmpty())
        out << channel.ErrorText() << '\n';
    RegisterOwnSyncManager();
    SyncManager manager(channel);
    manager.SetShowsConflicts(HasScreen());
    if (*mode == ManagerMode::SyncNow || *mode == ManagerMode::SyncNowShown) {
        if (*mode == ManagerMode::SyncNowShown)
            manager.ShowWindow();
        const auto report = manager.Synchronise();
        out << manager.OwnSummary() << '\n';
        out.flush();
        // The window shows the conflicts or was asked for: this start stays until it is closed,
        // or until a later start asks it to quit.
        if (manager.Window() && manager.Window()->isVisible() && !manager.QuitRequested()) {
            QObject::connect(manager.Window(), &ManagerWindow::hidden, qApp,
                             &QCoreApplication::quit);
            QCoreApplication::exec();
        }
        manager.End();
        return report && report->Succeeded() ? 0 : 1;
    }
    if (*mode == ManagerMode::Show)
        manager.ShowWindow();
    const int code = QCoreApplication::exec();
    manager.End();
    return code;
}

void SyncManager::End()
{
    // Every request confirmed is served: no more are taken, those taken before arrive now, and
    // the synchronisation they ask for runs before the lock goes.
    m_channel.StopListening();
    QCoreApplication::processEvents();
    if (m_syncPending || m_syncStart.isActive()) {
        m_syncStart.stop();
        m_syncPending = false;
        Synchronise();
    }
    m_channel.Close();
}

void SyncManager::ShowWindow()
{
    if (!m_window) {
        m_window = std::make_unique<ManagerWindow>();
        connect(m_window.get(), &ManagerWindow::syncRequested, this, [this] { Synchronise(); });
        // Asked for during a synchronisation: the window follows its progress from here on,
        // knowing first whether anything is set up to synchronise.
        if (m_syncing) {
            m_window->ShowStatus(ReadManagerStatus());
            m_window->BeginSync();
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    Refresh();
    m_refresh.start();
}

void SyncManager::Refresh()
{
    if (m_window && m_window->isVisible() && !m_syncing)
        m_window->ShowStatus(ReadManagerStatus());
    else if (m_window && !m_window->isVisible())
        m_refresh.stop();
}

std::optional<SyncAllReport> SyncManager::Synchronise()
{
    if (m_syncing) {
        m_syncPending = true;
        return std::nullopt;
    }
    SyncAllReport report = SynchroniseOnce();
    m_ownSummary = m_lastSummary;
    // Requests taken during a run may come after the run read a side: one more run serves them
    // all.
    while (m_syncPending) {
        m_syncPending = false;
        SynchroniseOnce();
    }
    if (m_quitRequested)
        QCoreApplication::quit();
    return report;
}

SyncAllReport SyncManager::SynchroniseOnce()
{
    m_syncing = true;
    if (m_window)
        m_window->BeginSync();
    ConflictFileSink conflicts;
    SyncAllOptions options;
    options.conflicts = &conflicts;
    options.progress = [this](const QString& step) {
        if (m_window)
            m_window->ShowStep(step);
        // The window repaints and requests are taken; the user cannot act meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const SyncAllReport report = SynchroniseAll(options);
    if (report.DesktopChanged())
        AskDesktopToReload();
    m_lastSummary = report.Summary();
    if (!conflicts.Files().isEmpty()) {
        m_lastSummary += QStringLiteral("\nThe device's versions of the conflicting records were "
                                        "kept in:\n") +
                         conflicts.Files().join(u'\n');
        PartnershipKeys().RecordSyncResult(CurrentClock().Now().toUTC(), m_lastSummary);
    }
    // Requests that came with the last steps are taken before the run counts as ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_syncing = false;
    if (!conflicts.Files().isEmpty() && m_showsConflicts && !(m_window && m_window->isVisible()))
        ShowWindow();
    if (m_window) {
        m_window->ShowStatus(ReadManagerStatus());
        m_window->EndSync(m_lastSummary);
    }
    return report;
}

void SyncManager::Handle(ManagerRequest request)
{
    switch (request) {
    case ManagerRequest::Show:
        ShowWindow();
        return;
    case ManagerRequest::SyncNow:
        // During a run, one more run follows it. Otherwise one is started from the event loop,
        // and the requests taken before it starts are all served by it.
        if (m_syncing)
            m_syncPending = true;
        else
            m_syncStart.start();
        return;
    case ManagerRequest::Quit:
        // The manager ends once the event loop is left (End).
        m_quitRequested = true;
        if (!m_syncing)
            QCoreApplication::quit();
        return;
    }
}
