/*
 * Asks for the path to save a file to, through a prompt object that can be swapped at run time.
 * AskHtmlSaveFile builds the filter for a single extension and goes on to AskSaveFile, which asks
 * the current prompt, starting in the folder kept for the purpose. Only a chosen path updates that
 * folder; after a cancel it stays as it was.
 */
#include "reporting/html/html_save_prompt.h"

#include "core/values/build_variant.h"
#include "core/widgets/app_window.h"
#include "core/widgets/device_file_dialog.h"
#include "core/widgets/file_folders.h"

#include <QFileDialog>

#include <utility>

namespace {

/// The system's save-file dialog; on the handheld, the device's own, which offers only the
/// device's documents folder and the folders directly inside it.
class DialogSaveFilePrompt final : public SaveFilePrompt {
public:
    std::optional<QString> AskSaveFileName(QWidget* owner, const QString& filter,
                                           const QString& defaultExtension,
                                           const QString& folder) override
    {
        if (GetBuildVariant() == BuildVariant::Handheld)
            return AskDeviceSaveFile(owner, QString(), filter, defaultExtension, folder);
        QFileDialog dialog(owner);
        dialog.setDirectory(folder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(defaultExtension);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().constFirst();
    }
};

// Only the pointer is kept, so an installed prompt must stay alive until another one, or null,
// replaces it.
SaveFilePrompt* g_prompt = nullptr;

SaveFilePrompt& CurrentPrompt()
{
    static DialogSaveFilePrompt dialogPrompt;
    return g_prompt != nullptr ? *g_prompt : dialogPrompt;
}

} // namespace

SaveFilePrompt* SetSaveFilePrompt(SaveFilePrompt* prompt)
{
    return std::exchange(g_prompt, prompt);
}

bool AskHtmlSaveFile(QString& path, const QString& filterName, const QString& extension)
{
    // The name "Web page" with the extension "htm" gives "Web page (*.htm)".
    const QString filter = filterName + QStringLiteral(" (*.") + extension + QLatin1Char(')');
    return AskSaveFile(GetMainWnd(), path, filter, extension, file_purpose::kReports);
}

bool AskSaveFile(QWidget* owner, QString& path, const QString& filter, const QString& extension,
                 const QString& purpose)
{
    // Cleared before asking, so a path left over from an earlier call can't pass for a choice.
    path.clear();
    const std::optional<QString> chosen =
        CurrentPrompt().AskSaveFileName(owner, filter, extension, SaveStartFolder(purpose));
    // An empty path counts as a cancel, so success always comes with a path that has text.
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    path = *chosen;
    RememberFileFolder(purpose, path);
    return true;
}
