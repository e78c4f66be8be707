#include "shell/app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr char kActivateRequest[] = "activate\n";
constexpr char kAcknowledge[] = "ok\n";
constexpr int kRequestTimeoutMs = 3000;
constexpr qsizetype kMaxRequest = 64;

/// True when the peer of a connected local socket runs as this process's user.
bool PeerIsSameUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int descriptor = static_cast<int>(socket.socketDescriptor());
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

/// A lock and socket name that cannot reach outside the runtime folder.
QString SafeFileName(const QString& name)
{
    QString safe;
    for (const QChar c : name)
        safe += (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') ? c : u'_';
    return safe;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(SafeFileName(name))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::RuntimeFolder()
{
    // Qt's runtime folder is the user's own, checked by Qt for owner and permissions.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    // Our own folder below the shared temporary folder must be a real folder of this user that
    // nobody else can enter; anything else is refused.
    const QString folder = QDir::tempPath() + QStringLiteral("/hourloom-%1").arg(getuid());
    mkdir(QFile::encodeName(folder).constData(), 0700);
    struct stat info {};
    if (lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return {};
    return folder;
}

QString SingleInstance::SocketPath() const
{
    return RuntimeFolder() + u'/' + m_name + QStringLiteral(".socket");
}

SingleInstance::Outcome SingleInstance::Start(int closingWaitMs)
{
    if (Acquire())
        return Outcome::First;
    if (RequestActivation())
        return Outcome::HandedOver;
    return AcquireAfterWait(closingWaitMs) ? Outcome::First : Outcome::StillClosing;
}

bool SingleInstance::Acquire()
{
    return TakeLock(0);
}

bool SingleInstance::AcquireAfterWait(int timeoutMs)
{
    return TakeLock(timeoutMs);
}

void SingleInstance::Release()
{
    if (m_server) {
        // Requests waiting unanswered are refused at once, so their senders wait for the lock.
        m_server->close();
        std::exchange(m_server, nullptr)->deleteLater();
    }
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool SingleInstance::TakeLock(int waitMs)
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty()) {
        m_error = QStringLiteral("no private runtime folder for the instance lock");
        return true;
    }
    m_lock = std::make_unique<QLockFile>(folder + u'/' + m_name + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(waitMs)) {
        const bool heldElsewhere = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (heldElsewhere)
            return false;
        // Without a lock the program still starts, only without the single-instance check.
        m_error = QStringLiteral("cannot create the instance lock in %1").arg(folder);
        return true;
    }
    // The lock is ours, so a socket file left there belongs to an instance that has ended.
    QLocalServer::removeServer(SocketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(SocketPath())) {
        m_error = m_server->errorString();
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(*socket)) {
            socket->abort();
            continue;
        }
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { HandleRequest(socket); });
        if (socket->bytesAvailable() > 0)
            HandleRequest(socket);
    }
}

void SingleInstance::HandleRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine(kMaxRequest);
    if (request != kActivateRequest) {
        socket->abort();
        return;
    }
    socket->write(kAcknowledge);
    socket->flush();
    socket->disconnectFromServer();
    emit activationRequested();
}

bool SingleInstance::RequestActivation(int timeoutMs) const
{
    if (RuntimeFolder().isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivateRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine(kMaxRequest) == kAcknowledge;
}

#include "moc_single_instance.cpp"
