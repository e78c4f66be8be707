#pragma once

// The sync manager runs once per user session. The running manager holds a lock (ProcessLock)
// and listens on a local socket, both in the user's private runtime folder (mode 0700, so no other
// user reaches them); a later start finds the lock taken and hands its request over instead:
//
//   "show\n"     bring the manager's window up
//   "syncnow\n"  synchronise now
//   "quit\n"     end the manager (after a synchronisation that is running)
//
// The manager answers each request with "ok\n" ("show" once its window is up). A request is one
// line of at most a few bytes; anything else closes the connection unanswered, and every exchange
// ends within a timeout. The channel listens and answers on a thread of its own, so a request is
// taken at once even while the manager's thread is busy with a synchronisation; the request then
// reaches the manager's thread (the signal `requested`) when it next takes its events.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ProcessLock;
class QThread;

enum class ManagerRequest { Show, SyncNow, Quit };

class ManagerChannel : public QObject {
    Q_OBJECT

public:
    explicit ManagerChannel(QObject* parent = nullptr);
    ~ManagerChannel() override;

    /// Takes the manager's lock and listens: true when this process is the manager now, false
    /// when another manager runs. Without a usable runtime folder this process is the manager
    /// without a channel (ErrorText says why). `waitMs` is how long to wait for the lock of a
    /// manager that is ending; one that was killed holds none.
    bool Listen(int waitMs = 0);
    /// Stops listening and frees the lock, so a manager started now goes ahead.
    void Close();
    /// Stops listening but keeps the lock: a start made now waits for this manager to end.
    /// Requests taken before are posted to this thread and arrive with its next events.
    void StopListening();
    const QString& ErrorText() const { return m_error; }

    /// Hands `request` to the running manager; true when it confirmed within `timeoutMs`.
    static bool Send(ManagerRequest request, int timeoutMs = 3000);
    /// Waits up to `timeoutMs` for the running manager to end; true when none runs.
    static bool WaitForEnd(int timeoutMs);

signals:
    void requested(ManagerRequest request);

private:
    class Listener;

    void StartServer();

    std::unique_ptr<ProcessLock> m_lock;
    std::unique_ptr<QThread> m_thread;
    Listener* m_listener = nullptr;
    QString m_error;
};
