#pragma once

// The prompt for the file a report is saved to. The program asks through a replaceable prompt,
// so the saving runs in tests without a window.

#include <QString>

#include <optional>

class QWidget;

class SaveFilePrompt {
public:
    virtual ~SaveFilePrompt() = default;
    /// The path the user chose, or nothing when the user cancelled. `filter` is one filter in
    /// the form "description (*.ext)"; `defaultExtension` is added to a name typed without one;
    /// the dialog starts in `folder`.
    virtual std::optional<QString> AskSaveFileName(QWidget* owner, const QString& filter,
                                                   const QString& defaultExtension,
                                                   const QString& folder) = 0;
};

/// Makes `prompt` the one the program asks through; null brings back the system's save-file
/// dialog. Returns the one it replaces; the caller keeps ownership.
SaveFilePrompt* SetSaveFilePrompt(SaveFilePrompt* prompt);

/// Asks, owned by `owner`, for the file to save to with the filters of `filter` (separated by
/// ";;") and `extension` as default extension, starting in the folder of `purpose` (see
/// core/widgets/file_folders.h), which then keeps the chosen file's folder. True with the chosen
/// path; false with an empty path when the user cancels.
bool AskSaveFile(QWidget* owner, QString& path, const QString& filter, const QString& extension,
                 const QString& purpose);

/// Asks, owned by the main window, for the file to save a report to, with the one filter
/// "`filterName` (*.`extension`)" and `extension` as default extension. True with the chosen
/// path; false with an empty path when the user cancels.
bool AskHtmlSaveFile(QString& path, const QString& filterName, const QString& extension);
