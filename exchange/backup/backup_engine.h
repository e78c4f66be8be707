#pragma once

// Copies every record table into one backup file and reads such a file back: first to verify
// it without touching the database, then to insert its records. Restoring empties the tables
// and loads the file in one transaction, so a failure at any point leaves the database as it
// was.

#include "core/values/system_time.h"

#include <QString>

#include <span>

class CVORec;
class CVOSrcMgr;
class QWidget;

namespace backup_file {
class BackupFileReader;
class BackupFileWriter;
enum class TextForm;
} // namespace backup_file

/// One table of a backup: its table kind and archive flag, in file order.
struct BackupTable {
    int kind;
    bool archive;
};

/// The tables of the program's backups in file order. The desktop's six: time, time archive,
/// expense, expense archive, pulldown items, dependencies; the handheld, which keeps no
/// archive, has the four others.
std::span<const BackupTable> BackupTables();

/// How the program's backups write identifiers and texts: UTF-16LE on the handheld.
backup_file::TextForm BackupTextForm();

/// Writes a complete backup of the manager's database to `path`: 1, or 0 when a table cannot
/// be read or the file cannot be written. The file is replaced only by a complete new one.
/// `owner` owns the progress window.
int WriteBackup(CVOSrcMgr& manager, const QString& path, QWidget* owner = nullptr);

/// Writes the block of the table of `record`'s class and `archive`, loading every row into
/// `record` in turn; 0 when a row cannot be read or a write fails.
int WriteBackupTable(backup_file::BackupFileWriter& file, CVOSrcMgr& manager, CVORec& record,
                     bool archive);

/// What a read of a backup file found.
struct BackupReadResult {
    SystemTime created;
    /// Entries deserialised from all blocks.
    qint64 count = 0;
    /// Of them, the time and expense records (active and archived), which the user counts as
    /// records; pulldown items and dependency trees are not.
    qint64 records = 0;
    /// The first fault's text; empty on success.
    QString error;
};

/// Reads and checks the file at `path`: the digest, the header and every entry of every block,
/// each record deserialised, and nothing behind the last block. Each program reads its own
/// layout only: a file of the other's is refused by these checks. Without `verifyOnly` each record
/// is also inserted into its table. 1, or 0 with the first fault's text.
int ReadBackup(CVOSrcMgr& manager, const QString& path, bool verifyOnly, BackupReadResult& result,
               QWidget* owner = nullptr);

/// Reads the block at the reader's position into `record`, once per entry, adding 1 to `count`
/// per record; inserts each into the table of `record` and `archive` unless `verifyOnly`.
int ReadBackupTable(CVOSrcMgr& manager, backup_file::BackupFileReader& file, CVORec& record,
                    bool archive, bool verifyOnly, qint64& count, QString& error);

/// Replaces the contents of the six tables by the file's records in one transaction on the
/// manager's connection: every table emptied, the file loaded, and the number of records
/// loaded compared with `verifiedCount`. 1 when committed; 0 with the fault's text (the
/// database's own when a deletion failed), the database then as it was.
int RestoreBackup(CVOSrcMgr& manager, const QString& path, qint64 verifiedCount, QString& error,
                  QWidget* owner = nullptr);
