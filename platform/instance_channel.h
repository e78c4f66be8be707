#pragma once

// Keeps a program to one running instance within its scope and lets a later start hand a
// request to the running one. The first start holds an advisory lock on a kept lock file
// (ProcessLock) and listens on a local socket, both in the user's private runtime folder
// (PrivateRuntimeFolder), never where another user or a device's data could reach:
//
//   scope         lock and socket
//   session       <runtime>/hourloom/<instance name>.lock, .socket   (the desktop program)
//   device <id>   <runtime>/hourloom/device-<id>.lock, .socket       (the handheld program)
//
// The socket answers only this user's processes and only a fixed set of requests, one line
// each, which the running instance chose to accept; it acknowledges each with "ok" before it
// acts on it. Anything else is dropped unanswered, and every exchange is bounded by a timeout.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <set>

class ProcessLock;
class QLocalServer;
class QLocalSocket;

/// The name that keeps the desktop program to one instance in the user's session; the sync
/// manager asks the running one to reload through it.
inline constexpr char kDesktopInstanceName[] =
    "ZB.Win.Hourloom.{06DA3573-B449-4E0B-83F5-7FD712E388E9}";

/// The requests a later start may hand to the running instance.
enum class InstanceRequest {
    Activate,    // come forward
    SyncRefresh, // post command 1045: a synchronisation ended, reload
    Exit,        // command 57665: close through the program's own Exit, saving its state
    Close,       // close the main window
};

/// The request's line on the socket, without its line end ("activate", "post 1045",
/// "exit 57665", "close").
QByteArray InstanceRequestLine(InstanceRequest request);
/// The request a line names (with or without its line end); nothing for any other line.
std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray& line);

class InstanceChannel : public QObject {
    Q_OBJECT

public:
    /// The channel of the user's session for the program instance `name`.
    static std::unique_ptr<InstanceChannel> ForSession(const QString& name);
    /// The channel of the device whose id is `deviceId` (letters, digits and "-").
    static std::unique_ptr<InstanceChannel> ForDevice(const QString& deviceId);
    ~InstanceChannel() override;

    /// The host path of the lock file and of the socket.
    const QString& LockPath() const { return m_lockPath; }
    const QString& SocketPath() const { return m_socketPath; }

    /// The requests the running instance answers; the others are dropped unanswered. Only
    /// Activate until changed.
    void SetAcceptedRequests(std::set<InstanceRequest> requests);

    enum class Outcome {
        First,        // this start is the one instance
        HandedOver,   // the running instance acknowledged the request in its place
        StillClosing, // the running instance neither answered nor ended in time
    };

    /// The whole road of a start: Acquire; else hand `request` to the running instance; when it
    /// does not answer (it is closing), wait up to `closingWaitMs` for it to end and then take
    /// its place.
    Outcome Start(InstanceRequest request, int closingWaitMs);

    /// False when another instance of this scope holds the lock. True for the first instance,
    /// which then listens for requests; also true, with the reason in ErrorText, when no lock
    /// or socket can be had: the program then runs without the single-instance check.
    bool Acquire();
    /// Waits up to `timeoutMs` for the running instance to free the lock, then takes it as
    /// Acquire does. False when the lock is still held.
    bool AcquireAfterWait(int timeoutMs);

    /// From a later start: hands `request` to the running instance. False when none can be
    /// reached or it does not acknowledge within `timeoutMs`.
    bool Send(InstanceRequest request, int timeoutMs = kRequestTimeoutMs) const;

    /// Whether a running process holds this scope's lock now. A lock left by a process that
    /// ended (killed, crashed) is not held.
    bool IsHeldElsewhere() const;
    /// Waits up to `timeoutMs` for the running instance to free the lock; true once it is free.
    /// Takes nothing.
    bool WaitForEnd(int timeoutMs) const;

    /// The instance has kept everything for its next start and is ending: it answers no more
    /// requests and frees the lock, so a start made while this process ends goes ahead.
    void Release();

    QString ErrorText() const { return m_error; }
    /// Why the lock file could not be opened or made, in the system's words; empty when it was
    /// (or when another instance holds it).
    QString LockProblem() const { return m_lockProblem; }

    static constexpr int kRequestTimeoutMs = 3000;

signals:
    /// A later start handed an accepted request, which has been acknowledged.
    void requested(InstanceRequest request);

private:
    InstanceChannel(QString lockPath, QString socketPath);
    bool TakeLock(int waitMs);
    void OnNewConnection();
    void HandleRequest(QLocalSocket* socket);

    QString m_lockPath;
    QString m_socketPath;
    QString m_error;
    QString m_lockProblem;
    std::set<InstanceRequest> m_accepted{InstanceRequest::Activate};
    std::unique_ptr<ProcessLock> m_lock;
    QLocalServer* m_server = nullptr;
};
