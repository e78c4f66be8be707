/*
 * Hands out folders below the run's temporary root and reads or writes whole files. The root is a
 * borrowed pointer that main sets before the tests and clears after them; without it root() is
 * empty.
 */
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

namespace testenv {

namespace detail {
QTemporaryDir*& rootDir()
{
    static QTemporaryDir* dir = nullptr;
    return dir;
}
} // namespace detail

QString root()
{
    return detail::rootDir() ? detail::rootDir()->path() : QString();
}

QString scratchDir(const QString& purpose)
{
    // One counter serves every purpose: asking for "a" and then "b" first gives scratch/a-1 and
    // scratch/b-2.
    static std::atomic<int> counter{0};
    const QString path =
        QDir(root()).filePath(QStringLiteral("scratch/%1-%2").arg(purpose).arg(++counter));
    QDir().mkpath(path);
    return path;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace testenv
