// A second process on a registry file, for the tests of sharing one file between processes.
//   registry_peer <file> read <key> <name>              prints the text value; 1 when unreadable
//   registry_peer <file> write <key> <name> <text>      writes a text value; 1 when refused
//   registry_peer <file> write-many <key> <prefix> <n>  writes numbers <prefix>0 .. <prefix>n-1

#include "platform/registry_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5) {
        return 2;
    }
    RegistryStore store(args[1]);
    const QString& command = args[2];
    const RegistryPath key = RegistryPath::Parse(args[3]);
    if (command == QStringLiteral("read")) {
        const auto text = store.ReadString(key, args[4]);
        if (!text) {
            return 1;
        }
        std::fputs(text->toUtf8().constData(), stdout);
        return 0;
    }
    if (command == QStringLiteral("write") && args.size() == 6) {
        return store.WriteString(key, args[4], args[5]) ? 0 : 1;
    }
    if (command == QStringLiteral("write-many") && args.size() == 6) {
        const int count = args[5].toInt();
        for (int i = 0; i < count; ++i) {
            if (!store.WriteDword(key, args[4] + QString::number(i), static_cast<quint32>(i))) {
                return 1;
            }
        }
        return 0;
    }
    return 2;
}
