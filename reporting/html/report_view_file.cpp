#include "reporting/html/report_view_file.h"

#include "core/values/resource_strings.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kGroupAndOtherBits = 0077;

/// True when `folder` is a directory of this user that only this user can reach (made so when
/// needed). The folder is opened without following a link, and every check is made on what
/// was opened.
bool MakePrivateFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), kPrivateMode) != 0 && errno != EEXIST) {
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    if (ok && (info.st_mode & kGroupAndOtherBits) != 0) {
        ok = ::fchmod(fd, kPrivateMode) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

QString PrepareReportViewFolder(const QString& base)
{
    if (base.isEmpty()) {
        return {};
    }
    // One folder per user, so users sharing a temporary folder never meet.
    const QString folder = QDir(base).filePath(GetResString(ids::IDS_HOURLOOM_23387) +
                                               QLatin1Char('-') + QString::number(::geteuid()));
    return MakePrivateFolder(folder) ? folder : QString();
}

bool GetReportViewFilePath(QString& path)
{
    path.clear();
    QString base = qEnvironmentVariable(GetResString(ids::IDS_TEMP).toLocal8Bit().constData());
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    const QString folder = PrepareReportViewFolder(base);
    if (folder.isEmpty()) {
        return false;
    }
    // The stored join "%s\%s" with the platform's separator.
    const QString join =
        QString(GetResString(ids::IDS_FMT_21021)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = FormatText(join, {folder, GetResString(ids::IDS_HOURLOOM_TMP_HTML_RPT_VIEW)});
    return true;
}
