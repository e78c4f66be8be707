#pragma once

// Where an export's save dialog writes, and the question before it replaces a file. Two exports
// may propose the same name (the record CSV and the Quicken export both do), so a file that is
// already there is replaced only when the user says so; No shows the dialog again.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

/// The file a name chosen in a save dialog writes to: `extension` is added when the name's last
/// part has no point ("report" gives "report.csv", "hourloom.time.export" stays as it is).
QString SaveNameWithExtension(const QString& name, const QString& extension);

/// A file name typed into a box: a relative one is taken in the documents folder, never in the
/// program's working folder.
QString InDocumentsFolder(const QString& name);

/// What choosing a save target asks of the user.
struct SaveTargetQuestions {
    /// Shows the save dialog proposing a name; the chosen one, or nothing when cancelled.
    std::function<std::optional<QString>(const QString& proposed)> askName;
    /// Asks whether the existing file `path` may be replaced.
    std::function<bool(const QString& path)> mayReplace;
};

/// Shows the save dialog until its choice is a file that is not there or one the user agreed
/// to replace; a No proposes the refused name again. The path with its extension, or nothing
/// when the dialog was cancelled.
std::optional<QString> ChooseSaveTarget(const QString& proposed, const QString& extension,
                                        const SaveTargetQuestions& questions);

/// The question before `path`, which exists, is replaced: true for Yes. No is the default.
bool AskReplaceFile(QWidget* owner, const QString& path);
