#include "platform/activesync/device_database.h"

#include "data_access/database_identity.h"
#include "data_access/recordset.h"
#include "data_access/sqlite_handle.h"
#include "platform/activesync/durable_file.h"
#include "platform/activesync/remote_result.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString NewFileSuffix()
{
    return QStringLiteral(".new");
}

/// SQLite's own check of a whole database: every page of every table and index is read.
bool PassesQuickCheck(CVOConnection& connection, QString& reason)
{
    CVORecordset set(connection);
    if (!set.Open(QStringLiteral("PRAGMA quick_check"), adOpenForwardOnly, adLockReadOnly,
                  adCmdText)) {
        reason = set.GetLastErrorInfo();
        return false;
    }
    const QString verdict = set.IsEOF() ? QString() : set.GetFieldValue(0).toString();
    if (verdict == QLatin1StringView("ok"))
        return true;
    // SQLite names the database it checked before its findings, one to a line.
    reason = verdict.isEmpty()
                 ? set.GetLastErrorInfo()
                 : QString(verdict).remove(QStringLiteral("*** in database main ***")).simplified();
    return false;
}

/// Makes the empty database file `path`, the user's alone, already in the write-ahead-log mode
/// the data-access library opens it in, without a sync: nothing of a file that is not in its
/// place yet needs to survive a crash, and the library's own making of it would force the
/// file, its journal and the folder to the disk several times over.
bool CreateUnsynced(const QString& path, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        reason = QStringLiteral("cannot create database file %1: %2")
                     .arg(path,
                          file.exists() ? QStringLiteral("it already exists") : file.errorString());
        return false;
    }
    file.close();
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    bool made =
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL", nullptr, nullptr,
                     nullptr) == SQLITE_OK;
    if (!made)
        reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    made = sqlite3_close(db) == SQLITE_OK && made;
    return made;
}

/// Puts an empty database in memory in place of the main database of `connection`, which then
/// grows without bounds as its rows are written: nothing of it touches the disk until it is
/// complete. False, with SQLite's reason, when it cannot do so (no memory).
bool MoveIntoMemory(CVOConnection& connection, QString& reason)
{
    sqlite3* db = SQLiteHandleOf(connection);
    if (!db) {
        reason = QStringLiteral("not an SQLite database");
        return false;
    }
    // On failure SQLite frees the buffer itself.
    auto* empty = static_cast<unsigned char*>(sqlite3_malloc64(1));
    sqlite3_int64 limit = std::numeric_limits<sqlite3_int64>::max();
    if (!empty ||
        sqlite3_deserialize(db, "main", empty, 0, 1,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
            SQLITE_OK ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_SIZE_LIMIT, &limit) != SQLITE_OK) {
        reason = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

} // namespace

// ---- DeviceDatabase ---------------------------------------------------------------------------

DeviceDatabase::DeviceDatabase(QString devicePath, QString hostPath)
    : m_devicePath(std::move(devicePath))
    , m_hostPath(std::move(hostPath))
{
}

std::optional<DeviceDatabase> DeviceDatabase::At(const Device& device, const QString& devicePath,
                                                 DatabaseFilesResult& result)
{
    for (const QString& path : DatabaseFileSet(devicePath)) {
        if (!HostPathOf(device, path, result))
            return std::nullopt;
    }
    const auto host = HostPathOf(device, devicePath, result);
    if (!host)
        return std::nullopt;
    return DeviceDatabase(devicePath, *host);
}

std::optional<DeviceDatabase> DeviceDatabase::InFolder(const Device& device,
                                                       const QString& devicePath,
                                                       DatabaseFilesResult& result)
{
    auto database = At(device, devicePath, result);
    if (database && !QFileInfo(QFileInfo(database->HostPath()).path()).isDir()) {
        result = DatabaseFilesResult{
            rapi::kErrorPathNotFound,
            QStringLiteral("The folder of %1 does not exist on the device.").arg(devicePath)};
        return std::nullopt;
    }
    return database;
}

DeviceDatabaseState DeviceDatabase::Open(QString& reason)
{
    Close();
    const QFileInfo file(m_hostPath);
    // A database that cannot be written (a read-only device, no right to its folder) is not
    // damaged: it is left as it is until it can be written again.
    if (!QFileInfo(file.path()).isWritable() || (file.exists() && !file.isWritable())) {
        reason = QStringLiteral("%1 cannot be written: the device or its folder is read-only.")
                     .arg(m_devicePath);
        return DeviceDatabaseState::Unwritable;
    }
    if (!file.exists())
        return DeviceDatabaseState::Missing;
    if (!file.isFile()) {
        reason = QStringLiteral("%1 is not a file.").arg(m_devicePath);
        return DeviceDatabaseState::Damaged;
    }
    m_locator =
        std::make_unique<CVOLocator>(CVOLocator::AccessLocatorText(m_hostPath), eADODbAccess2000);
    m_connection = std::make_unique<CVOConnection>(*m_locator);
    if (!m_connection->Connect()) {
        reason = m_connection->GetLastErrorInfo();
        Close();
        return DeviceDatabaseState::Damaged;
    }
    return DeviceDatabaseState::Healthy;
}

bool DeviceDatabase::IsWhole(QString& reason)
{
    return IsOpen() && PassesQuickCheck(*m_connection, reason);
}

void DeviceDatabase::Close()
{
    m_connection.reset();
    m_locator.reset();
}

// ---- DeviceDatabaseBuilder --------------------------------------------------------------------

DeviceDatabaseBuilder::DeviceDatabaseBuilder(const Device& device, QString devicePath,
                                             DeviceWriteGate& gate)
    : m_device(device)
    , m_devicePath(std::move(devicePath))
    , m_newDevicePath(m_devicePath + NewFileSuffix())
    , m_gate(gate)
{
}

DeviceDatabaseBuilder::~DeviceDatabaseBuilder()
{
    if (!m_placed)
        Discard();
    if (m_replaced >= 0)
        ::close(m_replaced);
}

int DeviceDatabaseBuilder::TakeReplacedFile()
{
    return std::exchange(m_replaced, -1);
}

bool DeviceDatabaseBuilder::Fail(quint32 error, const QString& text)
{
    m_error = error;
    m_errorText = text;
    return false;
}

bool DeviceDatabaseBuilder::FailFromGate()
{
    return Fail(m_gate.Error(), m_gate.ErrorText());
}

bool DeviceDatabaseBuilder::Discard()
{
    m_writers.clear();
    m_new.reset();
    return static_cast<bool>(RemoveDatabaseFiles(m_device, m_newDevicePath, false));
}

bool DeviceDatabaseBuilder::Begin()
{
    if (!m_gate.Allow(DeviceWriteKind::CreateFile, m_newDevicePath))
        return FailFromGate();
    // A file left by an attempt that was stopped is no part of anything.
    if (!Discard())
        return Fail(rapi::kErrorAccessDenied,
                    QStringLiteral("%1, left by an earlier attempt, cannot be removed.")
                        .arg(m_newDevicePath));
    DatabaseFilesResult mapped;
    m_new = DeviceDatabase::At(m_device, m_newDevicePath, mapped);
    if (!m_new)
        return Fail(mapped.error, mapped.text);
    QString reason;
    if (!CreateUnsynced(m_new->HostPath(), reason))
        return Fail(DeviceStatementError(reason), reason);
    if (m_new->Open(reason) != DeviceDatabaseState::Healthy)
        return Fail(rapi::kErrorAccessDenied, reason);
    // Nothing of a file that is not in place yet needs to survive a crash: the new database is
    // made in memory, without a journal, and goes to its file whole when complete, in one write
    // forced to the disk (Finish), which reaches the disk sooner than a commit's page writes.
    // A cache that holds the whole new database copies each page once, at the commit, and the
    // key indexes are sorted in memory.
    CVOConnection& connection = m_new->Connection();
    if (!MoveIntoMemory(connection, reason))
        return Fail(rapi::kErrorAccessDenied, reason);
    for (const char* setting : {"PRAGMA synchronous=OFF", "PRAGMA journal_mode=OFF",
                                "PRAGMA cache_size=-32768", "PRAGMA temp_store=MEMORY"}) {
        if (!connection.Execute(QString::fromLatin1(setting)))
            return Fail(rapi::kErrorAccessDenied, connection.GetLastErrorInfo());
    }
    if (!m_gate.Allow(DeviceWriteKind::Begin, m_newDevicePath))
        return FailFromGate();
    if (!m_new->Connection().BeginTrans())
        return Fail(rapi::kErrorAccessDenied, m_new->Connection().GetLastErrorInfo());
    // A database made anew is a new database, whatever it is made from.
    const std::optional<QString> identity = MakeDatabaseIdentity(connection, reason);
    if (!identity)
        return Fail(DeviceStatementError(reason), reason);
    m_identity = *identity;
    return true;
}

bool DeviceDatabaseBuilder::AddTable(const SyncTable& table)
{
    // An index filled row by row grows in random order; made after the rows, it is sorted once.
    QString error;
    if (!CreateDeviceTable(m_new->Connection(), table, m_gate, error, false))
        return Fail(m_gate.Error() ? m_gate.Error() : DeviceStatementError(error), error);
    m_tables.append(table);
    m_writers.emplace_back(table.name,
                           std::make_unique<TableWriter>(m_new->Connection(), table, &m_gate));
    return true;
}

TableWriter& DeviceDatabaseBuilder::Writer(const SyncTable& table)
{
    for (auto& [name, writer] : m_writers) {
        if (name == table.name)
            return *writer;
    }
    Q_UNREACHABLE();
}

bool DeviceDatabaseBuilder::Finish()
{
    m_writers.clear();
    CVOConnection& connection = m_new->Connection();
    for (const SyncTable& table : std::as_const(m_tables)) {
        QString error;
        if (!CreateDeviceKeyIndex(connection, table, m_gate, error))
            return Fail(m_gate.Error() ? m_gate.Error() : DeviceStatementError(error), error);
    }
    if (!m_gate.Allow(DeviceWriteKind::Commit, m_newDevicePath))
        return FailFromGate();
    if (!connection.CommitTrans())
        return Fail(DeviceStatementError(connection.GetLastErrorInfo()),
                    connection.GetLastErrorInfo());
    // The committed database is whole in memory; the file holds nothing of it yet.
    sqlite3_int64 size = 0;
    const unsigned char* image =
        sqlite3_serialize(SQLiteHandleOf(connection), "main", &size, SQLITE_SERIALIZE_NOCOPY);
    const int written = image ? OverwriteFileDurably(m_new->HostPath(), image, size) : ENOMEM;
    if (written == ENOSPC || written == EDQUOT)
        return Fail(rapi::kErrorDiskFull, QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)));
    if (written != 0)
        return Fail(
            rapi::kErrorAccessDenied,
            QStringLiteral("%1 cannot be written to the device's disk.").arg(m_newDevicePath));
    // The connection let go of the file itself when its database moved into memory, and its
    // log with it; anything still beside the file would be lost in the move.
    m_new->Close();
    const QStringList set = DatabaseFileSet(m_newDevicePath);
    for (qsizetype i = 1; i < set.size(); ++i) {
        DatabaseFilesResult mapped;
        const auto host = HostPathOf(m_device, set[i], mapped);
        if (!host || QFileInfo::exists(*host))
            return Fail(rapi::kErrorDiskFull,
                        QStringLiteral("The new database could not be completed on the device."));
    }
    return true;
}

bool DeviceDatabaseBuilder::Place(const std::optional<QString>& asideDevicePath)
{
    DatabaseFilesResult mapped;
    const auto target = DeviceDatabase::At(m_device, m_devicePath, mapped);
    if (!target)
        return Fail(mapped.error, mapped.text);
    if (!m_gate.Allow(DeviceWriteKind::ReplaceFile, m_devicePath))
        return FailFromGate();
    const QStringList set = DatabaseFileSet(m_devicePath);
    const QStringList aside = asideDevicePath ? DatabaseFileSet(*asideDevicePath) : QStringList();
    for (qsizetype i = set.size() - 1; i >= 0; --i) {
        const auto host = HostPathOf(m_device, set[i], mapped);
        if (!host || !QFileInfo::exists(*host))
            continue;
        const auto asideHost =
            asideDevicePath ? HostPathOf(m_device, aside[i], mapped) : std::optional<QString>();
        bool done = false;
        if (i == 0 && asideHost) {
            // The old file stays in its place under a second name until the new one replaces it.
            done = ::link(QFile::encodeName(*host).constData(),
                          QFile::encodeName(*asideHost).constData()) == 0;
        } else if (asideHost) {
            done = QFile::rename(*host, *asideHost);
        } else {
            done = i == 0 || QFile::remove(*host);
        }
        if (!done)
            return Fail(rapi::kErrorAccessDenied,
                        QStringLiteral("%1 cannot be set aside.").arg(set[i]));
    }
    // Held open, the replaced file keeps its space until it is closed, and the rename below
    // only drops its name: giving the space back can wait (TakeReplacedFile).
    const int replaced =
        !asideDevicePath
            ? ::open(QFile::encodeName(target->HostPath()).constData(), O_RDONLY | O_CLOEXEC)
            : -1;
    QString error;
    if (!ReplaceFile(m_new->HostPath(), target->HostPath(), error)) {
        if (replaced >= 0)
            ::close(replaced);
        return Fail(rapi::kErrorAccessDenied, error);
    }
    m_replaced = replaced;
    m_placed = true;
    SyncFolderToDisk(QFileInfo(target->HostPath()).path());
    return true;
}

// ---- WriteLockTransaction ---------------------------------------------------------------------

WriteLockTransaction::WriteLockTransaction(CVOConnection& connection)
    : m_connection(connection)
{
}

WriteLockTransaction::~WriteLockTransaction()
{
    if (m_active)
        m_connection.Execute(QStringLiteral("ROLLBACK"));
}

bool WriteLockTransaction::Begin(QString& error)
{
    if (!m_connection.Execute(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = m_connection.GetLastErrorInfo();
        return false;
    }
    m_active = true;
    return true;
}

bool WriteLockTransaction::Commit(QString& error)
{
    if (!m_connection.Execute(QStringLiteral("COMMIT"))) {
        error = m_connection.GetLastErrorInfo();
        return false;
    }
    m_active = false;
    return true;
}
