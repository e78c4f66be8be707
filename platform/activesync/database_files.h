#pragma once

// A database on the device is more than its file: while it is in use, and after a program
// using it ended without closing it, SQLite keeps companion files beside it ("<file>-journal",
// "<file>-wal", "<file>-shm") that hold part of its content. They go with the file wherever it
// goes: copied with it, moved with it, removed with it, and counted when the database is
// checked for being in use. A companion left behind without its file would be taken for part
// of the next database made under that name, so removal takes the companions first.
//
// The files are named by device paths and reached through the device's path mapper, each file
// of the set on its own, so a companion that is a link leading out of the device refuses the
// whole set: SQLite itself would follow it.

#include "platform/device/device.h"

#include <QString>
#include <QStringList>

/// The device paths of the database file `devicePath` and of its companions, the file first.
QStringList DatabaseFileSet(const QString& devicePath);

/// The result of a step on a database's files: a remote-API error number (0 when done).
struct DatabaseFilesResult {
    quint32 error = 0;
    QString text;
    explicit operator bool() const { return error == 0; }
};

/// Whether the file `devicePath` exists (a file, not a folder). Its companions do not count.
bool DatabaseFileExists(const Device& device, const QString& devicePath);
/// Whether any file of the set is there: the file, or a companion left by a program that is
/// still using it or ended without closing it.
bool AnyDatabaseFileExists(const Device& device, const QString& devicePath);

/// Removes the companions, then the file. Fails with "file not found" when the file is not
/// there and `mustExist` is set; companions without their file are removed either way.
DatabaseFilesResult RemoveDatabaseFiles(const Device& device, const QString& devicePath,
                                        bool mustExist);
/// Moves the file and its companions to `toDevicePath`. Nothing is moved when a file of the
/// target's set exists already.
DatabaseFilesResult MoveDatabaseFiles(const Device& device, const QString& fromDevicePath,
                                      const QString& toDevicePath);
/// Copies the file and its companions to `toDevicePath`, replacing the target's set when
/// `replace` is set, else refusing when any file of it exists.
DatabaseFilesResult CopyDatabaseFiles(const Device& device, const QString& fromDevicePath,
                                      const QString& toDevicePath, bool replace);

/// The host path of the device path `devicePath`, or nothing with the reason in `result`.
std::optional<QString> HostPathOf(const Device& device, const QString& devicePath,
                                  DatabaseFilesResult& result);
