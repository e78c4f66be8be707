#include "platform/activesync/manager/manager_channel.h"

#include "platform/private_files.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <array>

namespace {

constexpr int kAnswerTimeoutMs = 3000;
/// How long a "show" waits for the manager's window before it is confirmed anyway.
constexpr int kShowConfirmMs = 2000;
constexpr char kConfirmedProperty[] = "confirmed";
constexpr qsizetype kLongestRequest = 16;

struct RequestText {
    ManagerRequest request;
    const char* line;
};
constexpr std::array<RequestText, 3> kRequests{{{ManagerRequest::Show, "show\n"},
                                                {ManagerRequest::SyncNow, "syncnow\n"},
                                                {ManagerRequest::Quit, "quit\n"}}};
constexpr char kConfirmation[] = "ok\n";

QString LockPath()
{
    return PrivateRuntimeFolder() + QStringLiteral("/wcesmgr.lock");
}

QString SocketPath()
{
    return PrivateRuntimeFolder() + QStringLiteral("/wcesmgr.socket");
}

const char* LineOf(ManagerRequest request)
{
    for (const RequestText& text : kRequests) {
        if (text.request == request)
            return text.line;
    }
    return "";
}

} // namespace

/// The listening end of the channel. It lives on the channel's thread: it confirms each request
/// there and posts it to the channel's own thread.
class ManagerChannel::Listener : public QObject {
public:
    explicit Listener(ManagerChannel& channel)
        : m_channel(&channel)
    {
    }

    /// Listens on `path`; false, with the reason in `error`, when it cannot.
    bool Listen(const QString& path, QString& error)
    {
        // This process holds the lock, so a socket left beside it is a dead manager's.
        QLocalServer::removeServer(path);
        auto server = std::make_unique<QLocalServer>(this);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server.get(), &QLocalServer::newConnection, this, &Listener::Accept);
        if (!server->listen(path)) {
            error = server->errorString();
            return false;
        }
        m_server = server.release();
        return true;
    }

    /// Stops listening; connections not yet answered are dropped unanswered.
    void Stop()
    {
        delete m_server;
        m_server = nullptr;
    }

private:
    void Accept()
    {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
            QTimer::singleShot(kAnswerTimeoutMs, socket, [socket] { socket->abort(); });
            if (socket->bytesAvailable() > 0)
                Answer(socket);
        }
    }

    void Answer(QLocalSocket* socket)
    {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kLongestRequest)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(kLongestRequest);
        for (const RequestText& text : kRequests) {
            if (line == text.line) {
                Take(socket, text.request);
                return;
            }
        }
        socket->abort();
    }

    /// Posts `request` to the channel's thread and confirms it. Posted before the confirmation
    /// goes out, a request confirmed is never lost, even to a channel that stops listening
    /// right after. "show" is confirmed once the manager's thread has brought its window up
    /// and gone back to its events, so a program that shows something next shows it on top;
    /// a manager too busy to do so within kShowConfirmMs confirms it all the same.
    void Take(QLocalSocket* socket, ManagerRequest request)
    {
        ManagerChannel* channel = m_channel;
        if (request != ManagerRequest::Show) {
            QMetaObject::invokeMethod(
                channel, [channel, request] { emit channel->requested(request); },
                Qt::QueuedConnection);
            Confirm(socket);
            return;
        }
        const QPointer<Listener> listener(this);
        const QPointer<QLocalSocket> waiting(socket);
        const auto confirmLater = [listener, waiting] {
            if (listener)
                QMetaObject::invokeMethod(
                    listener.get(), [waiting] { Confirm(waiting.get()); }, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(
            channel,
            [channel, confirmLater] {
                emit channel->requested(ManagerRequest::Show);
                QTimer::singleShot(0, channel, confirmLater);
            },
            Qt::QueuedConnection);
        QTimer::singleShot(kShowConfirmMs, socket, [socket] { Confirm(socket); });
    }

    /// Answers the request on `socket` once; nothing when it is gone.
    static void Confirm(QLocalSocket* socket)
    {
        if (!socket || socket->property(kConfirmedProperty).toBool())
            return;
        socket->setProperty(kConfirmedProperty, true);
        socket->write(kConfirmation);
        socket->flush();
        socket->disconnectFromServer();
    }

    ManagerChannel* m_channel;
    QLocalServer* m_server = nullptr;
};

ManagerChannel::ManagerChannel(QObject* parent)
    : QObject(parent)
{
}

ManagerChannel::~ManagerChannel()
{
    Close();
}

bool ManagerChannel::Listen(int waitMs)
{
    LockOutcome outcome = LockOutcome::Taken;
    m_lock = TakeProcessLock(LockPath(), waitMs, outcome);
    if (outcome == LockOutcome::HeldElsewhere)
        return false;
    if (outcome == LockOutcome::Unavailable)
        m_error = QStringLiteral("The manager's lock cannot be made in %1; it runs without "
                                 "keeping to one manager.")
                      .arg(PrivateRuntimeFolder());
    else
        StartServer();
    return true;
}

void ManagerChannel::StartServer()
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("manager channel"));
    m_listener = new Listener(*this);
    m_listener->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread->start();
    bool listening = false;
    QString error;
    QMetaObject::invokeMethod(
        m_listener,
        [this, &listening, &error, path = SocketPath()] {
            listening = m_listener->Listen(path, error);
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        m_error = error;
        StopListening();
    }
}

void ManagerChannel::StopListening()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(
        m_listener, [listener = m_listener] { listener->Stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_listener = nullptr;
}

void ManagerChannel::Close()
{
    StopListening();
    m_lock.reset();
}

bool ManagerChannel::Send(ManagerRequest request, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(LineOf(request));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(kLongestRequest) == kConfirmation;
}

bool ManagerChannel::WaitForEnd(int timeoutMs)
{
    LockOutcome outcome = LockOutcome::Taken;
    return TakeProcessLock(LockPath(), timeoutMs, outcome) != nullptr;
}
