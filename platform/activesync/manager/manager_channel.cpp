#include "platform/activesync/manager/manager_channel.h"

#include "platform/private_files.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <array>

namespace {

constexpr int kAnswerTimeoutMs = 3000;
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
    // This process holds the lock, so a socket left beside it is a dead manager's.
    const QString path = SocketPath();
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server.get(), &QLocalServer::newConnection, this, &ManagerChannel::Accept);
    if (server->listen(path))
        m_server = server.release();
    else
        m_error = server->errorString();
}

void ManagerChannel::Close()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_lock.reset();
}

void ManagerChannel::Accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
        QTimer::singleShot(kAnswerTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            Answer(socket);
    }
}

void ManagerChannel::Answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestRequest)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kLongestRequest);
    for (const RequestText& text : kRequests) {
        if (line == text.line) {
            socket->write(kConfirmation);
            socket->flush();
            socket->disconnectFromServer();
            emit requested(text.request);
            return;
        }
    }
    socket->abort();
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
