/*
 * Checks for, removes, moves and copies an SQLite database on the device together with its
 * companion files. Removing, moving and copying first turn every device path of the set into a
 * host path, and touch the disk only when all of them map. The lists keep the file at index 0, so
 * the loops that count down reach it last. Moves and copies share TransferSet, which uses
 * RemoveDatabaseFiles to clear a target it may replace.
 */
#include "platform/activesync/database_files.h"

#include "platform/activesync/remote_result.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// Each suffix goes after the whole name, extension included: "a.db" gives "a.db-wal".
constexpr std::array<QStringView, 3> kCompanionSuffixes = {u"-journal", u"-wal", u"-shm"};

DatabaseFilesResult Failure(quint32 error, const QString& text)
{
    return DatabaseFilesResult{error, text};
}

/// The host paths of the set, in the order of DatabaseFileSet.
std::optional<QStringList> HostSet(const Device& device, const QString& devicePath,
                                   DatabaseFilesResult& result)
{
    QStringList hosts;
    for (const QString& path : DatabaseFileSet(devicePath)) {
        // The first path that does not map ends the work with its reason in `result`; the caller
        // gets no partial set.
        const auto host = HostPathOf(device, path, result);
        if (!host)
            return std::nullopt;
        hosts.append(*host);
    }
    return hosts;
}

// exists() follows a link and is false when its target is gone, so isSymLink() is needed for a
// dangling link to count as present too.
bool IsThere(const QString& host)
{
    const QFileInfo info(host);
    return info.exists() || info.isSymLink();
}

} // namespace

QStringList DatabaseFileSet(const QString& devicePath)
{
    QStringList set{devicePath};
    for (const QStringView suffix : kCompanionSuffixes)
        set.append(devicePath + suffix.toString());
    return set;
}

std::optional<QString> HostPathOf(const Device& device, const QString& devicePath,
                                  DatabaseFilesResult& result)
{
    DevicePathError error = DevicePathError::None;
    const auto mapped = device.MapPath(devicePath, error);
    if (!mapped) {
        result = Failure(rapi::kErrorBadPathName, DescribeDevicePathError(error));
        return std::nullopt;
    }
    return mapped->host;
}

bool DatabaseFileExists(const Device& device, const QString& devicePath)
{
    DatabaseFilesResult result;
    const auto host = HostPathOf(device, devicePath, result);
    // A path that does not map also gives false, and its reason is dropped.
    return host && QFileInfo(*host).isFile();
}

bool AnyDatabaseFileExists(const Device& device, const QString& devicePath)
{
    DatabaseFilesResult result;
    const auto hosts = HostSet(device, devicePath, result);
    return hosts && std::any_of(hosts->begin(), hosts->end(), IsThere);
}

DatabaseFilesResult RemoveDatabaseFiles(const Device& device, const QString& devicePath,
                                        bool mustExist)
{
    DatabaseFilesResult result;
    const auto hosts = HostSet(device, devicePath, result);
    if (!hosts)
        return result;
    const QFileInfo file(hosts->first());
    // Checked before the loop, so a folder of that name is refused while its companions are still
    // untouched.
    if (file.isDir())
        return Failure(rapi::kErrorAccessDenied, QStringLiteral("%1 is a folder.").arg(devicePath));
    if (mustExist && !IsThere(hosts->first()))
        return Failure(rapi::kErrorFileNotFound,
                       rapi::DescribeRemoteError(rapi::kErrorFileNotFound));
    // With four paths the order is 3 (-shm), 2 (-wal), 1 (-journal), then 0, the file. A companion
    // that cannot be removed ends the loop with the file still in place.
    for (qsizetype i = hosts->size() - 1; i >= 0; --i) {
        const QString& host = hosts->at(i);
        // Absent files are skipped, so without `mustExist` an empty set counts as success.
        if (IsThere(host) && !QFile::remove(host))
            return Failure(rapi::kErrorAccessDenied,
                           QStringLiteral("%1 cannot be removed.").arg(QFileInfo(host).fileName()));
    }
    return result;
}

namespace {

enum class Transfer { Move, Copy, CopyReplacing };

/// Moves or copies the set; the companions go first and the file last, so a database never
/// stands at the target without the content its companions hold.
DatabaseFilesResult TransferSet(const Device& device, const QString& fromDevicePath,
                                const QString& toDevicePath, Transfer transfer)
{
    DatabaseFilesResult result;
    const auto from = HostSet(device, fromDevicePath, result);
    // The target is mapped only after the source succeeds, so `result` keeps the source's reason.
    const auto to = from ? HostSet(device, toDevicePath, result) : std::nullopt;
    if (!from || !to)
        return result;
    // This must come before the target is cleared, or a missing source would cost the caller the
    // database already there.
    if (!QFileInfo(from->first()).isFile())
        return Failure(rapi::kErrorFileNotFound,
                       rapi::DescribeRemoteError(rapi::kErrorFileNotFound));
    // A lone companion at the target is enough to refuse, since it would end up beside a file it
    // does not belong to.
    if (transfer != Transfer::CopyReplacing && std::any_of(to->begin(), to->end(), IsThere)) {
        const quint32 error =
            transfer == Transfer::Move ? rapi::kErrorAlreadyExists : rapi::kErrorFileExists;
        return Failure(error, rapi::DescribeRemoteError(error));
    }
    // The whole target set goes, not just the names the source has: an old -wal without a
    // counterpart would otherwise stay beside the new file. QFile::copy also refuses to overwrite.
    if (transfer == Transfer::CopyReplacing) {
        result = RemoveDatabaseFiles(device, toDevicePath, false);
        if (!result)
            return result;
    }
    for (qsizetype i = from->size() - 1; i >= 0; --i) {
        const QString& source = from->at(i);
        if (!IsThere(source))
            continue;
        // Both lists have the same order, so index `i` pairs a source with the target of the same
        // suffix.
        const bool done = transfer == Transfer::Move ? QFile::rename(source, to->at(i))
                                                     : QFile::copy(source, to->at(i));
        if (!done)
            return Failure(rapi::kErrorAccessDenied,
                           QStringLiteral("%1 cannot be %2.")
                               .arg(QFileInfo(source).fileName(), transfer == Transfer::Move
                                                                      ? QStringLiteral("moved")
                                                                      : QStringLiteral("copied")));
    }
    return result;
}

} // namespace

DatabaseFilesResult MoveDatabaseFiles(const Device& device, const QString& fromDevicePath,
                                      const QString& toDevicePath)
{
    return TransferSet(device, fromDevicePath, toDevicePath, Transfer::Move);
}

DatabaseFilesResult CopyDatabaseFiles(const Device& device, const QString& fromDevicePath,
                                      const QString& toDevicePath, bool replace)
{
    return TransferSet(device, fromDevicePath, toDevicePath,
                       replace ? Transfer::CopyReplacing : Transfer::Copy);
}
