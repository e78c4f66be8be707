#pragma once

// The open-file and save-file prompts of every import and export. The program asks through a
// replaceable service, so imports and exports run in tests without a window.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

class ExchangeFilePrompts {
public:
    virtual ~ExchangeFilePrompts() = default;
    /// The chosen file, or nothing when the user cancelled. `filters` are Qt name filters
    /// ("description (patterns)"); the first is shown.
    virtual std::optional<QString> AskOpenFileName(QWidget* owner, const QStringList& filters) = 0;
    /// The chosen file, or nothing when the user cancelled. `proposed` is the name shown,
    /// `filter` the one name filter, `extension` added to a name typed without one. The dialog
    /// itself asks nothing about an existing file: PromptSaveFileName does.
    virtual std::optional<QString> AskSaveFileName(QWidget* owner, const QString& proposed,
                                                   const QString& filter, const QString& extension,
                                                   const QString& folder) = 0;
};

/// Makes `prompts` the ones the program asks through; null brings back the system's dialogs.
/// Returns the ones it replaces; the caller keeps ownership.
ExchangeFilePrompts* SetExchangeFilePrompts(ExchangeFilePrompts* prompts);

/// The Qt name filters of a filter text in which '$' separates description and pattern pairs
/// and "$$" ends the list ("All Documents (*.*)$*.*$$"). A pattern "*.*" matches every file.
QStringList ParseOpenFilter(const QString& filter);

/// Asks for a file to import. `name` is emptied first; no filter gives the string table's
/// "All Documents (*.*)" filter. The length of the chosen name, 0 when the user cancelled.
qsizetype PromptOpenFileName(QWidget* owner, QString& name,
                             const std::optional<QString>& filter = std::nullopt);

/// The name an export proposes: the desktop's text `desktopId`; on the handheld the name of
/// the device path `deviceId` in the documents folder (the device's "My Documents").
QString ProposedExportName(int desktopId, int deviceId);

/// Asks for a file to export to, proposing `name`, with the one filter "`typeName`
/// (*.`extension`)" and `extension` as default extension. A file that is already there is
/// replaced only after the user agreed; No shows the dialog again. The length of the chosen
/// name (left in `name`), 0 when the user cancelled.
qsizetype PromptSaveFileName(QWidget* owner, QString& name, const QString& typeName,
                             const QString& extension, const QString& folder = {});
