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

bool ManagerChannel::Listen()
{
    m_lock = std::make_unique<QLockFile>(LockPath());
    m_lock->setStaleLockTime(kAbandonedLockMs);
    if (!m_lock->tryLock(0)) {
        const bool heldElsewhere = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (heldElsewhere)
            return false;
        m_error =
            QStringLiteral("The manager's lock cannot be made in %1.").arg(PrivateRuntimeFolder());
        return true;
    }
    // The lock is this process's, so a socket left beside it is a dead manager's.
    QLocalServer::removeServer(SocketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(SocketPath())) {
        m_error = m_server->errorString();
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, &ManagerChannel::Accept);
    return true;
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
    QLockFile lock(LockPath());
    lock.setStaleLockTime(kAbandonedLockMs);
    if (!lock.tryLock(timeoutMs))
        return false;
    lock.unlock();
    return true;
}
