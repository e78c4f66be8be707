/*
 * Lets one process hold a name by a lock file in the private runtime folder and gives later starts
 * a local socket to pass it a request. Start() ties the two together: it tries the lock, then
 * sends the request to the holder, then waits for the holder to end. The socket depends on the
 * lock: it is cleared and listened on only after the lock is taken, and closed before the lock is
 * let go.
 */
#include "platform/instance_channel.h"

#include "platform/private_files.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <array>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char kAcknowledge[] = "ok\n";
// Counts the line end too; the longest request, "exit 57665", takes 11 bytes with it. A longer
// line is read only in part and so matches no request.
constexpr qsizetype kMaxRequest = 64;

struct RequestLine {
    InstanceRequest request;
    const char* line;
};
constexpr std::array kRequestLines{
    RequestLine{InstanceRequest::Activate, "activate"},
    RequestLine{InstanceRequest::SyncRefresh, "post 1045"},
    RequestLine{InstanceRequest::Exit, "exit 57665"},
    RequestLine{InstanceRequest::Close, "close"},
};

/// True when the peer of a connected local socket runs as this process's user.
bool PeerIsSameUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int descriptor = static_cast<int>(socket.socketDescriptor());
    // Credentials that cannot be read count as another user's, so the connection is dropped.
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

/// A lock and socket name that cannot reach outside the runtime folder.
QString SafeFileName(const QString& name)
{
    QString safe;
    // "../x" becomes ".._x": dots may stay because no slash does.
    for (const QChar c : name)
        safe += (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') ? c : u'_';
    return safe;
}

} // namespace

QByteArray InstanceRequestLine(InstanceRequest request)
{
    for (const RequestLine& entry : kRequestLines) {
        if (entry.request == request)
            return entry.line;
    }
    return {};
}

// The match is exact after one line end is taken off: "close\n" is a request, "close\r\n" is not.
std::optional<InstanceRequest> ParseInstanceRequest(const QByteArray& line)
{
    const QByteArray bare = line.endsWith('\n') ? line.chopped(1) : line;
    for (const RequestLine& entry : kRequestLines) {
        if (bare == entry.line)
            return entry.request;
    }
    return std::nullopt;
}

std::unique_ptr<InstanceChannel> InstanceChannel::ForSession(const QString& name)
{
    const QString base = PrivateRuntimeFolder() + u'/' + SafeFileName(name);
    return std::unique_ptr<InstanceChannel>(
        new InstanceChannel(base + QStringLiteral(".lock"), base + QStringLiteral(".socket")));
}

std::unique_ptr<InstanceChannel> InstanceChannel::ForDevice(const QString& deviceId)
{
    const QString base =
        PrivateRuntimeFolder() + QStringLiteral("/device-") + SafeFileName(deviceId);
    return std::unique_ptr<InstanceChannel>(
        new InstanceChannel(base + QStringLiteral(".lock"), base + QStringLiteral(".socket")));
}

InstanceChannel::InstanceChannel(QString lockPath, QString socketPath)
    : m_lockPath(std::move(lockPath))
    , m_socketPath(std::move(socketPath))
{
}

InstanceChannel::~InstanceChannel() = default;

void InstanceChannel::SetAcceptedRequests(std::set<InstanceRequest> requests)
{
    m_accepted = std::move(requests);
}

// HandedOver means that the holder acknowledged the request. A holder that refuses it or no longer
// listens leads to the wait for its lock.
InstanceChannel::Outcome InstanceChannel::Start(InstanceRequest request, int closingWaitMs)
{
    if (Acquire())
        return Outcome::First;
    if (Send(request))
        return Outcome::HandedOver;
    return AcquireAfterWait(closingWaitMs) ? Outcome::First : Outcome::StillClosing;
}

bool InstanceChannel::Acquire()
{
    return TakeLock(0);
}

bool InstanceChannel::AcquireAfterWait(int timeoutMs)
{
    return TakeLock(timeoutMs);
}

bool InstanceChannel::IsHeldElsewhere() const
{
    return IsProcessLockHeld(m_lockPath);
}

// The lock serves only as a probe and is not kept, so another process may hold it by the time the
// caller acts on true.
bool InstanceChannel::WaitForEnd(int timeoutMs) const
{
    LockOutcome outcome = LockOutcome::Taken;
    TakeProcessLock(m_lockPath, timeoutMs, outcome);
    return outcome != LockOutcome::HeldElsewhere;
}

void InstanceChannel::Release()
{
    if (m_server) {
        // Requests waiting unanswered are refused at once, so their senders wait for the lock.
        m_server->close();
        // The member is null at once but the object lives until the event loop runs, so a slot
        // called from the server's own signals may release the channel.
        std::exchange(m_server, nullptr)->deleteLater();
    }
    // Last, because closing the server removes its socket file: with the lock already free, that
    // could be the next holder's.
    m_lock.reset();
}

// True means that this process may go on as the first, even without a lock or a listening socket;
// m_error then tells why.
bool InstanceChannel::TakeLock(int waitMs)
{
    LockOutcome outcome = LockOutcome::Taken;
    m_lock = TakeProcessLock(m_lockPath, waitMs, outcome, &m_lockProblem);
    if (outcome == LockOutcome::HeldElsewhere)
        return false;
    if (outcome == LockOutcome::Unavailable) {
        // Without a lock the program still starts, only without the single-instance check.
        m_error =
            QStringLiteral("cannot write the instance lock %1: %2").arg(m_lockPath, m_lockProblem);
        return true;
    }
    // The lock is ours, so a socket file left there belongs to an instance that has ended.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_error = m_server->errorString();
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::OnNewConnection);
    return true;
}

void InstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { HandleRequest(socket); });
        // Bytes that came before readyRead was connected may raise no further signal, and the
        // request would lie until the timeout.
        if (socket->bytesAvailable() > 0)
            HandleRequest(socket);
    }
}

void InstanceChannel::HandleRequest(QLocalSocket* socket)
{
    // A partial line waits for more bytes, up to 64 of them or until the timer set on connection
    // ends it.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest)
            socket->abort();
        return;
    }
    const std::optional<InstanceRequest> request =
        ParseInstanceRequest(socket->readLine(kMaxRequest));
    if (!request || !m_accepted.contains(*request)) {
        socket->abort();
        return;
    }
    socket->write(kAcknowledge);
    socket->flush();
    socket->disconnectFromServer();
    // Emitted after the answer is sent, since a receiver may end the program.
    emit requested(*request);
}

// Blocks the caller. Each wait gets the full `timeoutMs`, so the whole exchange can take several
// times as long.
bool InstanceChannel::Send(InstanceRequest request, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(InstanceRequestLine(request) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine(kMaxRequest) == kAcknowledge;
}

#include "moc_instance_channel.cpp"
