#pragma once

// Where the file dialogs start: each purpose (layouts, charts, reports, exchange files, backups,
// PDF files, ...) keeps the folder its last dialog chose, in the profile, so one purpose's folder
// never moves another's. A purpose starts in the user's documents folder, or where its caller
// says (the layouts: the layouts that come with the program). Files are never written into the
// program's own folders: a save that would start there starts in the documents folder.

#include <QString>

/// The purposes' names, as the profile keeps them.
namespace file_purpose {
inline const QString kLayouts = QStringLiteral("Layouts");
inline const QString kCharts = QStringLiteral("Charts");
inline const QString kReports = QStringLiteral("Reports");
inline const QString kExchange = QStringLiteral("Exchange");
inline const QString kBackup = QStringLiteral("Backup");
inline const QString kPdf = QStringLiteral("Pdf");
inline const QString kImages = QStringLiteral("Images");
inline const QString kChartTemplates = QStringLiteral("ChartTemplates");
} // namespace file_purpose

/// The user's documents folder (the home folder when the desktop names none that exists), or
/// the one the program set.
QString DocumentsFolder();

/// Makes `folder` the documents folder (the handheld's: the device's "My Documents"); an empty
/// text brings back the user's. `shownAs` is the name the user knows it by when that is not its
/// path (the device's "\My Documents"); empty when it is.
void SetDocumentsFolder(const QString& folder, const QString& shownAs = {});

/// `path` as the user knows it, for messages: a path inside a documents folder that has a name
/// of its own is that name followed by the rest of the path in backslashes, as the device writes
/// paths; any other path is given as it is.
QString ShownFilePath(const QString& path);

/// The folder "layouts" beside the program, which holds the layouts that come with it.
QString ProgramLayoutsFolder();

/// The user's own layouts folder, in the user's data folder: where a layout that came with the
/// program is saved once the user has edited it.
QString UserLayoutsFolder();

/// True when `path` is the program's folder or lies inside it.
bool IsInProgramFolder(const QString& path);

/// The folder an open dialog of `purpose` starts in: the one remembered for it while it still
/// exists, else `fallback` when it exists, else the documents folder.
QString OpenStartFolder(const QString& purpose, const QString& fallback = {});

/// The folder a save dialog of `purpose` starts in: as `OpenStartFolder`, but never one of the
/// program's own folders.
QString SaveStartFolder(const QString& purpose, const QString& fallback = {});

/// Keeps the folder of `chosenFile` as the purpose's folder (nothing for an empty path).
void RememberFileFolder(const QString& purpose, const QString& chosenFile);
