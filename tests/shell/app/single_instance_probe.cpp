// Runs as a separate process in the single-instance tests.
//   single_instance_probe <name> [<closing wait ms>]
//     Starts as the program does: prints "first" when it is the one instance, then waits for
//     a hand-over and prints "activated"; or prints "handed-over" when the running instance
//     came forward, or "still-closing" when it neither answered nor ended in time.
//   single_instance_probe <name> closing <busy ms>
//     Takes the instance and prints "first"; on a line on its standard input it closes as the
//     program does: busy for <busy ms> without answering requests (the window saving its
//     settings), then frees the instance, prints "released" and ends a moment later.

#include "shell/app/single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace {

void Say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

int RunClosing(QCoreApplication& app, SingleInstance& instance, int busyMs)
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
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (argc >= 4 && QByteArray(argv[2]) == "closing")
        return RunClosing(app, instance, QByteArray(argv[3]).toInt());
    const int closingWaitMs = argc >= 3 ? QByteArray(argv[2]).toInt() : 0;
    switch (instance.Start(closingWaitMs)) {
    case SingleInstance::Outcome::HandedOver:
        Say("handed-over");
        return 0;
    case SingleInstance::Outcome::StillClosing:
        Say("still-closing");
        return 1;
    case SingleInstance::Outcome::First:
        break;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [] {
        Say("activated");
        QCoreApplication::exit(0);
    });
    Say("first");
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
