// Runs as a separate process in the single-instance tests. It takes the instance named by its
// argument and prints "first", then waits for a hand-over and prints "activated"; or, when the
// instance is taken, asks the running one to come forward and prints "handed-over" or
// "unreachable".

#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.Acquire()) {
        const bool handedOver = instance.RequestActivation();
        std::puts(handedOver ? "handed-over" : "unreachable");
        return handedOver ? 0 : 1;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [] {
        std::puts("activated");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    std::puts("first");
    std::fflush(stdout);
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
