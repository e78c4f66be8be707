// Runs as a separate process in the instance channel's tests. <scope> is "session:<name>" or
// "device:<id>".
//   instance_channel_probe <scope> [<closing wait ms> [<request line>]]
//     Starts as the programs do, handing "activate" (or the request given) to a running
//     instance: prints "first" when it is the one instance, then answers every request and
//     prints each one's line, ending after "exit 57665" or "close"; or prints "handed-over" when
//     the running instance acknowledged, or "still-closing" when it neither answered nor ended
//     in time.
//   instance_channel_probe <scope> closing <busy ms>
//     Takes the instance and prints "first"; on a line on its standard input it closes as the
//     program does: busy for <busy ms> without answering requests (the window saving its
//     settings), then frees the instance, prints "released" and ends a moment later.

#include "platform/instance_channel.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace {

void Say(const QByteArray& line)
{
    std::puts(line.constData());
    std::fflush(stdout);
}

std::unique_ptr<InstanceChannel> MakeChannel(const QString& scope)
{
    if (scope.startsWith(QStringLiteral("device:")))
        return InstanceChannel::ForDevice(scope.mid(7));
    return InstanceChannel::ForSession(scope.mid(scope.indexOf(u':') + 1));
}

int RunClosing(QCoreApplication& app, InstanceChannel& instance, int busyMs)
{
    if (!instance.Acquire())
        return 1;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        input.setEnabled(false);
        QThread::msleep(static_cast<unsigned long>(busyMs));
        instance.Release();
        Say("released");
        QTimer::singleShot(500, &app, [] { QCoreApplication::exit(0); });
    });
    Say("first");
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::unique_ptr<InstanceChannel> instance = MakeChannel(QString::fromLocal8Bit(argv[1]));
    if (argc >= 4 && QByteArray(argv[2]) == "closing")
        return RunClosing(app, *instance, QByteArray(argv[3]).toInt());
    const int closingWaitMs = argc >= 3 ? QByteArray(argv[2]).toInt() : 0;
    const std::optional<InstanceRequest> request =
        argc >= 4 ? ParseInstanceRequest(argv[3]) : InstanceRequest::Activate;
    if (!request)
        return 2;
    instance->SetAcceptedRequests({InstanceRequest::Activate, InstanceRequest::SyncRefresh,
                                   InstanceRequest::Exit, InstanceRequest::Close});
    switch (instance->Start(*request, closingWaitMs)) {
    case InstanceChannel::Outcome::HandedOver:
        Say("handed-over");
        return 0;
    case InstanceChannel::Outcome::StillClosing:
        Say("still-closing");
        return 1;
    case InstanceChannel::Outcome::First:
        break;
    }
    QObject::connect(
        instance.get(), &InstanceChannel::requested, &app, [&instance](InstanceRequest received) {
            Say(InstanceRequestLine(received));
            if (received == InstanceRequest::Exit || received == InstanceRequest::Close) {
                instance->Release();
                QCoreApplication::exit(0);
            }
        });
    Say("first");
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
