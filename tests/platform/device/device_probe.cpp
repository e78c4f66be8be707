// A device program for the tests. It prints, one per line, "module=<its device path>",
// "root=<its device>", "cwd=<its working folder>" and "arg=<argument>" for each argument;
// appends "<device path>|<argument>|..." as one line to probe.log in the device's file system;
// and ends with exit code 7.

#include "platform/device/device_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const auto device = ReadDeviceProgramEnvironment();
    QByteArray report;
    report += "module=" + (device ? device->modulePath.toUtf8() : QByteArray()) + '\n';
    report += "root=" + (device ? device->deviceRoot.toUtf8() : QByteArray()) + '\n';
    report += "cwd=" + QDir::currentPath().toUtf8() + '\n';
    for (const QString& argument : arguments)
        report += "arg=" + argument.toUtf8() + '\n';
    std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
    if (device) {
        QFile log(device->deviceRoot + QStringLiteral("/fs/probe.log"));
        if (log.open(QIODevice::Append))
            log.write((QStringList{device->modulePath} + arguments).join(u'|').toUtf8() + '\n');
    }
    return 7;
}
