#include "platform/confined_path.h"

#include <QDir>
#include <QFileInfo>

bool IsInsideFolder(const QString& folder, const QString& path)
{
    return path == folder || path.startsWith(folder + u'/');
}

bool LinkLeavesFolder(const QString& canonicalFolder, const QString& path)
{
    const QFileInfo info(path);
    // A link to nothing has no canonical path: where it would lead once its target is made
    // cannot be told, so it leaves.
    return info.isSymLink() && !IsInsideFolder(canonicalFolder, info.canonicalFilePath());
}

bool PathLeavesFolder(const QString& folder, const QString& path)
{
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!IsInsideFolder(root, target))
        return true;
    // The folder is resolved only when a link is met: mostly there is none.
    QString canonicalRoot;
    QString entry = root;
    for (const QString& name : target.sliced(root.size()).split(u'/', Qt::SkipEmptyParts)) {
        entry += u'/' + name;
        if (!QFileInfo(entry).isSymLink())
            continue;
        if (canonicalRoot.isEmpty())
            canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (canonicalRoot.isEmpty() || LinkLeavesFolder(canonicalRoot, entry))
            return true;
    }
    return false;
}
