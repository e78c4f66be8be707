#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

/// Keeps the desktop program to one running instance per user session. The first start holds a
/// lock file and listens on a local socket in the user's private runtime folder; a later start
/// finds the lock taken, asks the first to come forward and ends. The socket accepts one fixed
/// request ("activate") from the same user only, and every exchange is bounded by a timeout.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    /// `name` names the lock and the socket; the program passes its instance name.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Outcome {
        First,        // this start is the one instance
        HandedOver,   // the running instance came forward in its place
        StillClosing, // the running instance neither answered nor ended in time
    };

    /// The whole road of a start: Acquire; else ask the running instance to come forward;
    /// when it does not answer (it is closing), wait up to `closingWaitMs` for it to end and
    /// then take its place.
    Outcome Start(int closingWaitMs);

    /// False when another instance of this user holds the lock. True for the first instance,
    /// which then listens for requests; also true, with the reason in ErrorText, when no lock
    /// or socket can be made: the program then runs without the single-instance check.
    bool Acquire();

    /// From a later start: asks the running instance to come forward. False when it cannot be
    /// reached or does not confirm within the timeout.
    bool RequestActivation(int timeoutMs = 3000) const;

    /// From a later start that the running instance did not answer, because it is closing:
    /// waits up to `timeoutMs` for it to free the lock, then takes it as Acquire does. False
    /// when the lock is still held.
    bool AcquireAfterWait(int timeoutMs);

    /// The instance has kept everything for its next start and is ending: it answers no more
    /// requests and frees the lock, so a start made while this process ends goes ahead.
    void Release();

    QString ErrorText() const { return m_error; }

    /// The private folder of the lock and socket; empty when there is no safe one.
    static QString RuntimeFolder();

signals:
    /// The running instance was asked to come forward.
    void activationRequested();

private:
    bool TakeLock(int waitMs);
    void OnNewConnection();
    void HandleRequest(QLocalSocket* socket);
    QString SocketPath() const;

    QString m_name;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
