#pragma once

// The device's database, an SQLite file reached through the data-access library: opening it
// with a check that it is whole, and making a new one beside it that takes its place only once
// it is complete, so a device pulled or a program killed half-way never leaves a part of a
// database where the handheld program looks for one.

#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "platform/activesync/database_files.h"
#include "platform/activesync/device_write_gate.h"
#include "platform/activesync/table_list.h"
#include "platform/activesync/table_rows.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

enum class DeviceDatabaseState {
    Missing,    // no file
    Healthy,    // opened and whole
    Damaged,    // not an SQLite database, or one that is not whole
    Unwritable, // it, or the folder it is or would be in, cannot be written
};

/// The device database at a device path, opened on request.
class DeviceDatabase {
public:
    /// Nothing, with the reason in `result`, when the device refuses the path.
    static std::optional<DeviceDatabase> At(const Device& device, const QString& devicePath,
                                            DatabaseFilesResult& result);
    /// The same, refusing with "path not found" a database whose folder does not exist.
    static std::optional<DeviceDatabase> InFolder(const Device& device, const QString& devicePath,
                                                  DatabaseFilesResult& result);

    const QString& DevicePath() const { return m_devicePath; }
    const QString& HostPath() const { return m_hostPath; }

    /// Opens the file: Missing, Damaged when it cannot be opened as an SQLite database (with
    /// the reason), else Healthy with the connection open. Only IsWhole reads it through.
    DeviceDatabaseState Open(QString& reason);
    /// SQLite's check of the whole open database, every page of every table and index read;
    /// false with the reason when it is not whole. For before the database is written to.
    bool IsWhole(QString& reason);
    /// The open connection; check IsOpen() first.
    CVOConnection& Connection() { return *m_connection; }
    bool IsOpen() const { return m_connection && m_connection->IsOpen(); }
    void Close();

private:
    DeviceDatabase(QString devicePath, QString hostPath);

    QString m_devicePath;
    QString m_hostPath;
    std::unique_ptr<CVOLocator> m_locator;
    std::unique_ptr<CVOConnection> m_connection;
};

/// Makes a new device database in a file beside `devicePath` ("<file>.new") and, once it is
/// complete and on the disk, puts it in the place of the database there. Every step is a
/// device write through the gate. Until Place has succeeded, the new file and its companions
/// are removed again when the builder goes.
class DeviceDatabaseBuilder {
public:
    DeviceDatabaseBuilder(const Device& device, QString devicePath, DeviceWriteGate& gate);
    ~DeviceDatabaseBuilder();
    DeviceDatabaseBuilder(const DeviceDatabaseBuilder&) = delete;
    DeviceDatabaseBuilder& operator=(const DeviceDatabaseBuilder&) = delete;

    /// Makes the empty file, left by no earlier attempt, and begins the transaction of the new
    /// database, which is made in memory.
    bool Begin();
    /// Makes `table` without its key index, which Finish adds once the rows are in.
    bool AddTable(const SyncTable& table);
    /// A writer of the rows of `table`, which AddTable made; valid until Finish.
    TableWriter& Writer(const SyncTable& table);
    /// The new database's connection, for writers of its own; between Begin and Finish.
    CVOConnection& Connection() { return m_new->Connection(); }
    /// Makes the tables' key indexes, commits, and writes the database to its file whole, forced
    /// to the disk.
    bool Finish();
    /// Puts the new file in place. The old database's companions go first, and the old file is
    /// replaced in one rename, so the place never stands empty. With `asideDevicePath`, the old
    /// database is kept under that name instead of being dropped.
    bool Place(const std::optional<QString>& asideDevicePath = std::nullopt);
    /// The database file that Place replaced, still open (-1 when there was none): the disk
    /// gets its space back when the caller closes it, which it may do on another thread while
    /// it goes on. Otherwise the builder closes it.
    int TakeReplacedFile();

    /// The new database's identity (data_access/database_identity.h), made by Begin.
    const QString& Identity() const { return m_identity; }

    /// The remote-API error number and sentence of the last failure.
    quint32 Error() const { return m_error; }
    const QString& ErrorText() const { return m_errorText; }

private:
    bool Fail(quint32 error, const QString& text);
    bool FailFromGate();
    bool Discard();

    const Device& m_device;
    QString m_devicePath;
    QString m_newDevicePath;
    DeviceWriteGate& m_gate;
    std::optional<DeviceDatabase> m_new;
    QList<SyncTable> m_tables;
    std::vector<std::pair<QString, std::unique_ptr<TableWriter>>> m_writers;
    QString m_identity;
    bool m_placed = false;
    int m_replaced = -1;
    quint32 m_error = 0;
    QString m_errorText;
};

/// A transaction on an SQLite database that holds its write lock from its start, so no other
/// program can change a row between its reading and its writing, nor be half-way through a
/// commit of its own (its rows in the log, not yet shown to readers) while the bytes are
/// digested (database_content.h); rolled back unless committed.
class WriteLockTransaction {
public:
    explicit WriteLockTransaction(CVOConnection& connection);
    ~WriteLockTransaction();
    WriteLockTransaction(const WriteLockTransaction&) = delete;
    WriteLockTransaction& operator=(const WriteLockTransaction&) = delete;

    bool Begin(QString& error);
    bool Commit(QString& error);

private:
    CVOConnection& m_connection;
    bool m_active = false;
};
