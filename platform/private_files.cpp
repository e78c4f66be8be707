#include "platform/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>

bool MakePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !MakePrivateFolder(parent))
        return false;
    // Another process may make the same folder at the same moment.
    return mkdir(QFile::encodeName(absolute).constData(), S_IRWXU) == 0 || errno == EEXIST
               ? QFileInfo(absolute).isDir()
               : false;
}

bool MakeFilePrivate(const QString& path)
{
    return chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) == 0;
}

QString PrivateRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                           QStringLiteral("/hourloom");
    MakePrivateFolder(folder);
    return folder;
}
