#include "platform/registry_file.h"

#include "platform/confined_path.h"
#include "platform/file_writing.h"
#include "platform/private_files.h"
#include "platform/registry_store.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

/// A file changed less than this long ago may change again without a new time stamp (file
/// times are coarse, on some file systems whole seconds).
constexpr qint64 kRacyWindowNs = 2'000'000'000;
/// How long a write waits for another process that holds the file's lock.
constexpr int kLockWaitMs = 10000;

qint64 Nanoseconds(const timespec& time)
{
    return static_cast<qint64>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

} // namespace

std::shared_ptr<RegistryFile> RegistryFile::ForPath(const QString& path, const QString& confinedTo)
{
    static std::mutex mutex;
    static QHash<QString, std::weak_ptr<RegistryFile>> files;
    const QString key = QFileInfo(path).absoluteFilePath();
    const std::lock_guard lock(mutex);
    std::shared_ptr<RegistryFile> file = files.value(key).lock();
    if (!file) {
        files.removeIf([](const auto& entry) { return entry.value().expired(); });
        file = std::make_shared<RegistryFile>(key);
        files.insert(key, file);
    }
    // A file once confined stays so for every store on it.
    if (!confinedTo.isEmpty())
        file->m_confinedTo = confinedTo;
    return file;
}

bool RegistryFile::LeavesFolder()
{
    if (m_confinedTo.isEmpty())
        return false;
    for (const QString& path : {m_path, LockPath()}) {
        if (PathLeavesFolder(m_confinedTo, path)) {
            m_problem =
                QStringLiteral("%1 is reached through a link that leads outside %2, or to nothing.")
                    .arg(path, m_confinedTo);
            return true;
        }
    }
    return false;
}

int RegistryFile::RemoveUnplacedWrites()
{
    m_problem.clear();
    if (LeavesFolder())
        return -1;
    // Mostly there are none, and then no writer is waited for.
    if (UnplacedReplacements(m_path).isEmpty())
        return 0;
    LockOutcome outcome = LockOutcome::Taken;
    const std::unique_ptr<ProcessLock> lock =
        TakeProcessLock(LockPath(), kLockWaitMs, outcome, &m_problem);
    return lock ? RemoveUnplacedReplacements(m_path) : -1;
}

RegistryFile::RegistryFile(QString path)
    : m_path(std::move(path))
    , m_encodedPath(QFile::encodeName(m_path))
{
}

std::optional<RegistryFile::Stamp> RegistryFile::ReadStamp(RegistryError& error) const
{
    struct stat info {};
    if (stat(m_encodedPath.constData(), &info) != 0) {
        if (errno == ENOENT)
            return Stamp{};
        error = RegistryError::AccessDenied;
        return std::nullopt;
    }
    return Stamp{true,
                 info.st_dev,
                 info.st_ino,
                 info.st_size,
                 Nanoseconds(info.st_mtim),
                 Nanoseconds(info.st_ctim)};
}

std::optional<QByteArray> RegistryFile::ReadBytes(RegistryError& error) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.exists() ? RegistryError::AccessDenied : RegistryError::None;
        return error == RegistryError::None ? std::optional<QByteArray>(QByteArray())
                                            : std::nullopt;
    }
    // Never more than the bounds allow, and one byte more to tell that there is more.
    const qint64 size = std::min(file.size(), IniDocument::Limits{}.maxBytes);
    QByteArray bytes = file.read(size + 1);
    if (file.error() != QFileDevice::NoError) {
        error = RegistryError::AccessDenied;
        return std::nullopt;
    }
    return bytes;
}

void RegistryFile::Forget()
{
    m_loaded = false;
    m_document.reset();
    m_bytes.clear();
    m_stamp = {};
    m_racy = false;
    m_pending.clear();
}

RegistryError RegistryFile::Refresh()
{
    m_problem.clear();
    RegistryError error = RegistryError::None;
    const auto stamp = ReadStamp(error);
    if (!stamp) {
        Forget();
        return error;
    }
    if (m_loaded && *stamp == m_stamp && !m_racy)
        return RegistryError::None;
    // Another file than the one last read is never read through a link out of the folder.
    if (LeavesFolder()) {
        Forget();
        return RegistryError::AccessDenied;
    }
    if (stamp->exists && stamp->size > IniDocument::Limits{}.maxBytes) {
        Forget();
        return RegistryError::TooLarge;
    }
    const auto bytes = ReadBytes(error);
    if (!bytes) {
        Forget();
        return error;
    }
    if (!m_loaded || *bytes != m_bytes) {
        IniDocument::ParseError parseError = IniDocument::ParseError::None;
        auto document = IniDocument::Parse(*bytes, IniDocument::Limits{}, parseError);
        if (!document) {
            Forget();
            return parseError == IniDocument::ParseError::TooLarge ? RegistryError::TooLarge
                                                                   : RegistryError::Corrupt;
        }
        m_document = std::move(*document);
        m_bytes = *bytes;
        m_loaded = true;
    }
    m_stamp = *stamp;
    m_racy = stamp->exists && stamp->modifiedNs >= NowNs() - kRacyWindowNs;
    return RegistryError::None;
}

const IniDocument* RegistryFile::Current(RegistryError& error)
{
    // Inside a batch the content stays as this process left it until the commit, which takes
    // in what other processes wrote meanwhile.
    error = (InBatch() && m_loaded) ? RegistryError::None : Refresh();
    return error == RegistryError::None ? &*m_document : nullptr;
}

RegistryError RegistryFile::Apply(Change change)
{
    m_problem.clear();
    RegistryError error = RegistryError::None;
    if (!Current(error))
        return error;
    change(*m_document);
    m_pending.append(std::move(change));
    return InBatch() ? RegistryError::None : Write();
}

void RegistryFile::BeginBatch()
{
    ++m_batchDepth;
}

RegistryError RegistryFile::CommitBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return RegistryError::None;
    return Write();
}

RegistryError RegistryFile::Write()
{
    if (m_pending.isEmpty())
        return RegistryError::None;
    RegistryError error = RegistryError::None;
    m_problem.clear();
    const QString folder = QFileInfo(m_path).absolutePath();
    if (LeavesFolder()) {
        error = RegistryError::AccessDenied;
    } else if (!MakePrivateFolder(folder)) {
        error = RegistryError::AccessDenied;
        m_problem = FileErrorText(folder, errno != 0 ? errno : EACCES);
    } else {
        // Every writer of the file, in this process or another, takes its turn at an advisory
        // lock on "<file>.lock", a file made once and then kept.
        LockOutcome outcome = LockOutcome::Taken;
        QString lockProblem;
        const std::unique_ptr<ProcessLock> lock =
            TakeProcessLock(LockPath(), kLockWaitMs, outcome, &lockProblem);
        if (lock) {
            error = WriteLocked();
        } else {
            error = RegistryError::AccessDenied;
            m_problem = outcome == LockOutcome::HeldElsewhere
                            ? QStringLiteral("%1 is held by another program.").arg(m_path)
                            : QStringLiteral("%1.lock: %2").arg(m_path, lockProblem);
        }
    }
    if (error != RegistryError::None && m_problem.isEmpty())
        m_problem = QStringLiteral("%1 cannot be written.").arg(m_path);
    m_pending.clear();
    if (error != RegistryError::None)
        Forget();
    return error;
}

RegistryError RegistryFile::WriteLocked()
{
    RegistryError error = RegistryError::None;
    const auto stamp = ReadStamp(error);
    if (!stamp)
        return error;
    if (stamp->exists && stamp->size > IniDocument::Limits{}.maxBytes)
        return RegistryError::TooLarge;
    const auto onDisk = ReadBytes(error);
    if (!onDisk)
        return error;
    if (*onDisk != m_bytes) {
        // Another process wrote meanwhile: its content is kept and this one's changes are made
        // again on top of it.
        IniDocument::ParseError parseError = IniDocument::ParseError::None;
        auto document = IniDocument::Parse(*onDisk, IniDocument::Limits{}, parseError);
        if (!document)
            return parseError == IniDocument::ParseError::TooLarge ? RegistryError::TooLarge
                                                                   : RegistryError::Corrupt;
        for (const Change& change : std::as_const(m_pending))
            change(*document);
        m_document = std::move(*document);
    }
    if (stamp->exists && !QFileInfo(m_path).isWritable()) {
        m_problem = FileErrorText(m_path, EACCES);
        return RegistryError::AccessDenied;
    }
    const QByteArray content = m_document->Serialize();
    // A new file is the user's alone; an existing one keeps the mode it has. The rename is
    // not forced to the disk: after a crash the file is the old one or the new one, and either
    // is whole.
    if ((!stamp->exists || content != *onDisk) &&
        !ReplaceFileWhole(m_path, content, m_problem, S_IRUSR | S_IWUSR, FolderSync::No))
        return RegistryError::AccessDenied;
    const auto written = ReadStamp(error);
    if (!written)
        return error;
    m_bytes = content;
    m_stamp = *written;
    m_racy = true;
    m_loaded = true;
    return RegistryError::None;
}
