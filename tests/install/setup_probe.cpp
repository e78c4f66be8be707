// A second process for the setup tests. It prints "ready" once it holds what it was asked to
// hold, and keeps it until it is killed or, for "instance ... obey", asked to close:
//
//   setup_probe instance <device id> obey     the device's running handheld program, which
//                                             ends when asked to close
//   setup_probe instance <device id> ignore   one that stays, as with a question open
//   setup_probe lock <file> [ms]              a process with a write lock on the whole file,
//                                             ending on its own after `ms` when given (a sync
//                                             manager that lets the database go)

#include "platform/instance_channel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

void Ready()
{
    std::puts("ready");
    std::fflush(stdout);
}

int HoldInstance(const QString& deviceId, bool obey)
{
    const std::unique_ptr<InstanceChannel> channel = InstanceChannel::ForDevice(deviceId);
    channel->SetAcceptedRequests({InstanceRequest::Close});
    if (!channel->Acquire() || !channel->ErrorText().isEmpty())
        return 3;
    QObject::connect(channel.get(), &InstanceChannel::requested, [&](InstanceRequest request) {
        if (obey && request == InstanceRequest::Close) {
            channel->Release();
            QCoreApplication::quit();
        }
    });
    Ready();
    return QCoreApplication::exec();
}

int HoldLock(const QString& file, int releaseAfterMs)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0)
        return 3;
    Ready();
    if (releaseAfterMs >= 0)
        QTimer::singleShot(releaseAfterMs, &QCoreApplication::quit);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == u"instance")
        return HoldInstance(arguments[1], arguments[2] == u"obey");
    if ((arguments.size() == 2 || arguments.size() == 3) && arguments[0] == u"lock")
        return HoldLock(arguments[1], arguments.size() == 3 ? arguments[2].toInt() : -1);
    return 2;
}
