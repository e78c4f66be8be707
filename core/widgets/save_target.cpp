/*
 * Works out the path a save goes to and asks before an existing file is replaced. The dialogs come
 * in as callbacks, so the choosing loop holds no widget code of its own.
 */
#include "core/widgets/save_target.h"

#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QFileInfo>

QString SaveNameWithExtension(const QString& name, const QString& extension)
{
    // Only a point after the last slash of either kind counts: in "a.b/report" the slash is at 3,
    // the search from 4 finds none, and "csv" gives "a.b/report.csv". Without a slash, -1 + 1
    // starts the search at 0.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (extension.isEmpty() || name.isEmpty() || name.indexOf(u'.', slash + 1) >= 0 ||
        slash + 1 == name.size())
        return name;
    return name + u'.' + extension;
}

QString InDocumentsFolder(const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir::cleanPath(QDir(DocumentsFolder()).filePath(name));
}

std::optional<QString> ChooseSaveTarget(const QString& proposed, const QString& extension,
                                        const SaveTargetQuestions& questions)
{
    QString shown = proposed;
    for (;;) {
        const std::optional<QString> chosen = questions.askName(shown);
        if (!chosen || chosen->isEmpty())
            return std::nullopt;
        const QString path = SaveNameWithExtension(*chosen, extension);
        // The test uses the completed path: a typed "report" would otherwise miss an existing
        // "report.csv" and replace it unasked.
        if (!QFileInfo::exists(path) || questions.mayReplace(path))
            return path;
        shown = path;
    }
}

bool AskReplaceFile(QWidget* owner, const QString& path)
{
    return AppMessageBox(owner,
                         FormatText(GetResString(ids::IDS_EXPORT_REPLACE_FILE_QUESTION),
                                    {ShownFilePath(path)}),
                         std::nullopt, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}
