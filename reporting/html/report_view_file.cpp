#include "reporting/html/report_view_file.h"

#include "core/document/html_report_buffer.h"
#include "core/values/resource_strings.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kGroupAndOtherBits = 0077;
constexpr mode_t kPermissionBits = 07777;

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

/// The temporary folder: the one the environment variable "TEMP" names, else the system's.
QString TemporaryBase()
{
    QString base = qEnvironmentVariable(GetResString(ids::IDS_TEMP).toLocal8Bit().constData());
    return base.isEmpty() ? QDir::tempPath() : base;
}

/// The user's own folder below `base`, whether it exists or not.
QString PrivateFolderBelow(const QString& base)
{
    // One folder per user, so users sharing a temporary folder never meet.
    return QDir(base).filePath(GetResString(ids::IDS_HOURLOOM_23387) + QLatin1Char('-') +
                               QString::number(::geteuid()));
}

/// Makes `path` a regular file that only the user can read and write, creating it empty when
/// missing; a link is never followed. False with the system's reason in `error`.
bool MakeOwnerOnlyFile(const QString& path, QString& error)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    kPrivateFileMode);
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        error = SystemReason(errno);
        return false;
    }
    struct stat info {};
    int failure = 0;
    if (::fstat(fd, &info) != 0) {
        failure = errno;
    } else if (!S_ISREG(info.st_mode)) {
        failure = EINVAL;
    } else if ((info.st_mode & kPermissionBits) != kPrivateFileMode &&
               ::fchmod(fd, kPrivateFileMode) != 0) {
        failure = errno;
    }
    ::close(fd);
    if (failure != 0) {
        error = SystemReason(failure);
        return false;
    }
    return true;
}

/// Whether `entry` of the private folder is the view file or what a write of it left: the file
/// name, alone or followed by a dot and the temporary file's own part.
bool IsViewFileEntry(const char* entry, const QByteArray& fileName)
{
    const size_t length = static_cast<size_t>(fileName.size());
    return std::strncmp(entry, fileName.constData(), length) == 0 &&
           (entry[length] == '\0' || entry[length] == '.');
}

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
    const QString folder = PrivateFolderBelow(base);
    return MakePrivateFolder(folder) ? folder : QString();
}

bool GetReportViewFilePath(QString& path)
{
    path.clear();
    const QString folder = PrepareReportViewFolder(TemporaryBase());
    if (folder.isEmpty()) {
        return false;
    }
    // The stored join "%s\%s" with the platform's separator.
    const QString join =
        QString(GetResString(ids::IDS_FMT_21021)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = FormatText(join, {folder, GetResString(ids::IDS_HOURLOOM_TMP_HTML_RPT_VIEW)});
    return true;
}

bool WriteReportViewFile(const CHTMLReportBuffer& buffer, QString& path, QString& error)
{
    error.clear();
    if (!GetReportViewFilePath(path)) {
        error = SystemReason(EACCES);
        return false;
    }
    // The new file that replaces the old one takes the old one's mode: the old one is made the
    // user's alone first (or made so, empty), so no reader ever finds the report open to others.
    return MakeOwnerOnlyFile(path, error) && buffer.SaveToFile(path, error) &&
           MakeOwnerOnlyFile(path, error);
}

bool RemoveReportViewFile()
{
    const QString folder = PrivateFolderBelow(TemporaryBase());
    const QByteArray folderName = QFile::encodeName(folder);
    // Only the user's own folder is looked into, never through a link; the files are removed
    // relative to what was opened.
    const int fd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    const QByteArray fileName =
        QFile::encodeName(GetResString(ids::IDS_HOURLOOM_TMP_HTML_RPT_VIEW));
    bool removed = true;
    // The listing takes its own descriptor, so `fd` stays for the removals.
    const int listed = ::dup(fd);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing && listed >= 0) {
        ::close(listed);
    }
    if (listing) {
        while (const dirent* entry = ::readdir(listing)) {
            struct stat file {};
            if (!IsViewFileEntry(entry->d_name, fileName) ||
                ::fstatat(fd, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(file.st_mode)) {
                continue;
            }
            if (::unlinkat(fd, entry->d_name, 0) != 0 && errno != ENOENT) {
                removed = false;
            }
        }
        ::closedir(listing);
    } else {
        removed = ::unlinkat(fd, fileName.constData(), 0) == 0 || errno == ENOENT;
    }
    ::close(fd);
    // The folder goes with its last file; one that still holds something stays.
    ::rmdir(folderName.constData());
    return removed;
}
