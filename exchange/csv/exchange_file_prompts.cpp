/*
 * Asks the user for the file of an import or export and passes the answer back as a path and its
 * length. Both prompts go through CurrentPrompts, which yields the service set by
 * SetExchangeFilePrompts or else the dialogs defined here; these hand over to the device's own
 * dialogs on the handheld. Opening turns a '$' separated filter text into Qt name filters first.
 * Saving leaves the loop of asking for a name and confirming a replacement to ChooseSaveTarget,
 * which gets both questions as callbacks.
 */
#include "exchange/csv/exchange_file_prompts.h"

#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/device_file_dialog.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/save_target.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFileDialog>

#include <utility>

namespace {

/// The system's file dialogs.
class DialogFilePrompts final : public ExchangeFilePrompts {
public:
    std::optional<QString> AskOpenFileName(QWidget* owner, const QStringList& filters) override
    {
        if (GetBuildVariant() == BuildVariant::Handheld)
            return AskDeviceOpenFile(owner, filters);
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        dialog.setDirectory(OpenStartFolder(file_purpose::kExchange));
        return Run(dialog);
    }

    std::optional<QString> AskSaveFileName(QWidget* owner, const QString& proposed,
                                           const QString& filter, const QString& extension,
                                           const QString& folder) override
    {
        if (GetBuildVariant() == BuildVariant::Handheld)
            return AskDeviceSaveFile(owner, proposed, filter, extension, folder);
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The replace question belongs to the second callback of PromptSaveFileName; without this
        // option the user would be asked twice about one file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(extension);
        dialog.setDirectory(folder.isEmpty() ? SaveStartFolder(file_purpose::kExchange) : folder);
        // Comes after setDirectory so that a bare name is proposed in that folder.
        dialog.selectFile(proposed);
        return Run(dialog);
    }

private:
    static std::optional<QString> Run(QFileDialog& dialog)
    {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        // Reached only after an accepted choice, so a cancelled dialog leaves the remembered
        // folder alone.
        RememberFileFolder(file_purpose::kExchange, dialog.selectedFiles().constFirst());
        return dialog.selectedFiles().constFirst();
    }
};

// Not owned: whoever sets a service must put the previous one back before destroying its own, or
// the next prompt uses a dangling pointer.
ExchangeFilePrompts* g_prompts = nullptr;

ExchangeFilePrompts& CurrentPrompts()
{
    static DialogFilePrompts dialogs;
    return g_prompts != nullptr ? *g_prompts : dialogs;
}

} // namespace

ExchangeFilePrompts* SetExchangeFilePrompts(ExchangeFilePrompts* prompts)
{
    return std::exchange(g_prompts, prompts);
}

QStringList ParseOpenFilter(const QString& filter)
{
    // "All Documents (*.*)$*.*$$" splits into the description, "*.*" and two empty parts. The
    // first pair becomes "All Documents (*.*) (*)", and the empty description of the second ends
    // the list. A last part without a partner is ignored. Qt separates patterns by blanks, so
    // "*.csv;*.txt" becomes "*.csv *.txt".
    const QStringList parts = filter.split(u'$');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break;
        }
        // Qt matches "*" against every name; "*.*" would miss names without a point.
        QString pattern = parts[i + 1];
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        filters.append(parts[i] + QStringLiteral(" (") + pattern.replace(u';', u' ') +
                       QLatin1Char(')'));
    }
    return filters;
}

qsizetype PromptOpenFileName(QWidget* owner, QString& name, const std::optional<QString>& filter)
{
    name.clear();
    const QString& text = filter ? *filter : GetResString(ids::IDS_CSV_ALL_DOCUMENTS_FILTER);
    const std::optional<QString> chosen =
        CurrentPrompts().AskOpenFileName(owner, ParseOpenFilter(text));
    if (!chosen) {
        return 0;
    }
    name = *chosen;
    return name.size();
}

QString ProposedExportName(int desktopId, int deviceId)
{
    if (GetBuildVariant() != BuildVariant::Handheld) {
        return GetResString(desktopId);
    }
    const QString& devicePath = GetResString(deviceId);
    // Keeps what follows the last backslash. Without one, lastIndexOf gives -1 and mid(0) keeps
    // the whole text.
    return QDir(DocumentsFolder()).filePath(devicePath.mid(devicePath.lastIndexOf(u'\\') + 1));
}

// Unlike PromptOpenFileName, this does not empty `name` first, because it carries the proposal
// into ChooseSaveTarget.
qsizetype PromptSaveFileName(QWidget* owner, QString& name, const QString& typeName,
                             const QString& extension, const QString& folder)
{
    const QString description =
        FormatText(GetResString(ids::IDS_CSV_SAVE_FILTER_FORMAT), {typeName, extension});
    const std::optional<QString> chosen =
        ChooseSaveTarget(name, extension,
                         {[&](const QString& proposed) {
                              return CurrentPrompts().AskSaveFileName(owner, proposed, description,
                                                                      extension, folder);
                          },
                          [owner](const QString& path) { return AskReplaceFile(owner, path); }});
    if (!chosen) {
        return 0;
    }
    name = *chosen;
    return name.size();
}
