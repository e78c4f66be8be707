#pragma once

// The handheld's own open and save dialogs. The device keeps the user's files in its documents
// folder ("My Documents") and the folders directly inside it, and its file dialogs show nothing
// else: a full-screen form with the file's name, its folder (one level deep), its type and, for
// the open dialog, the matching files of every folder at once.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace device_files {

/// The forms' control ids.
inline constexpr int kOpenDialogId = 60100;
inline constexpr int kSaveDialogId = 60101;
inline constexpr int kNameId = 1100;
inline constexpr int kFolderId = 1101;
inline constexpr int kTypeId = 1102;
inline constexpr int kLocationId = 1103;
inline constexpr int kFilesId = 1104;

/// The patterns of a name filter "description (*.a *.b)"; "*" for one without parentheses.
QStringList FilterPatterns(const QString& nameFilter);

/// The folders directly inside `root`, sorted without regard to letter case.
QStringList Subfolders(const QString& root);

/// The files matching `patterns` in `root` and the folders directly inside it, or in `folder`
/// alone when it is not empty, as paths relative to `root` ("a.csv", "Work/b.csv"), sorted by
/// name without regard to letter case.
QStringList MatchingFiles(const QString& root, const QString& folder, const QStringList& patterns);

/// Where a save of `name` into `folder` (empty: `root` itself) writes: the name with
/// `extension` added when it has none. Nothing for a blank name or one that would leave the
/// folder (a separator, "." or "..").
std::optional<QString> SavePath(const QString& root, const QString& folder, const QString& name,
                                const QString& extension);

/// True when `path` names a file in `root` or in a folder directly inside it: the only places
/// the device's dialogs offer.
bool IsDeviceFilePath(const QString& root, const QString& path);

} // namespace device_files

/// The device's open dialog over the documents folder, listing the files of the first of
/// `filters` (Qt name filters); the chosen file, or nothing when cancelled.
std::optional<QString> AskDeviceOpenFile(QWidget* owner, const QStringList& filters);

/// The device's save dialog, proposing the name of `proposed` and its folder when that lies
/// directly in the documents folder (else `folder` when it does, else the documents folder
/// itself); `filter` is the one type, `extension` added to a name typed without one. No
/// question before an existing file is replaced. The path, or nothing when cancelled.
std::optional<QString> AskDeviceSaveFile(QWidget* owner, const QString& proposed,
                                         const QString& filter, const QString& extension,
                                         const QString& folder);
