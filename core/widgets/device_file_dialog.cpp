/*
 * Runs open and save dialogs that are confined to the documents folder and the folders directly
 * inside it. Both build a form from control records, find the controls by id, fill them and run
 * the form. A callback given to DeviceFileDialog decides whether "ok" may close it. The functions
 * in device_files hold the rules for names, folders and patterns, and the dialogs use them to list
 * files and to compose the resulting path.
 */
#include "core/widgets/device_file_dialog.h"

#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "resources/resource_module.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace device_files {

namespace {

bool LessIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// Both kinds of slash are refused, so a name joined to a folder stays directly inside that folder.
// The dot names are refused because they stand for the folder itself and its parent.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\');
}

} // namespace

QStringList FilterPatterns(const QString& nameFilter)
{
    // The last pair of parentheses counts: "All Documents (*.*) (*)" yields "*", and "Text (*.txt
    // *.csv)" yields two patterns. Empty parentheses also end up as "*".
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    const qsizetype close = nameFilter.lastIndexOf(u')');
    if (open < 0 || close < open)
        return {QStringLiteral("*")};
    const QStringList patterns =
        nameFilter.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
    return patterns.isEmpty() ? QStringList{QStringLiteral("*")} : patterns;
}

QStringList Subfolders(const QString& root)
{
    QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(folders.begin(), folders.end(), LessIgnoringCase);
    return folders;
}

QStringList MatchingFiles(const QString& root, const QString& folder, const QStringList& patterns)
{
    // The empty string in this list stands for `root` itself, so the loop treats the root and its
    // subfolders alike.
    const QStringList folders =
        folder.isEmpty() ? QStringList{QString()} + Subfolders(root) : QStringList{folder};
    QStringList files;
    for (const QString& inner : folders) {
        if (!inner.isEmpty() && !IsPlainName(inner))
            continue;
        const QDir dir(inner.isEmpty() ? root : QDir(root).filePath(inner));
        for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::NoSort))
            files.append(inner.isEmpty() ? name : inner + u'/' + name);
    }
    // The bare file name decides first, so "Work/a.csv" comes before "b.csv". Files of the same
    // name in different folders are then ordered by their relative paths.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int byName =
            QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : LessIgnoringCase(a, b);
    });
    return files;
}

std::optional<QString> SavePath(const QString& root, const QString& folder, const QString& name,
                                const QString& extension)
{
    QString file = name.trimmed();
    // The name is checked after trimming, so one made of blanks is refused. An empty folder is
    // allowed because it means `root`.
    if (!IsPlainName(file) || (!folder.isEmpty() && !IsPlainName(folder)))
        return std::nullopt;
    // With the extension "csv", "report" becomes "report.csv", while "report.txt" keeps the suffix
    // it was typed with.
    if (QFileInfo(file).suffix().isEmpty() && !extension.isEmpty())
        file += u'.' + extension;
    const QDir dir(folder.isEmpty() ? root : QDir(root).filePath(folder));
    return dir.filePath(file);
}

} // namespace device_files

using namespace device_files;

namespace {

using K = DialogControlKind;

/// A form of the program's common full-screen form, with the "cancel" button in its corner
/// and the labelled controls below it, one row of 14 dialog units each.
DialogTemplateResource DeviceForm(int id, int captionId,
                                  const QList<std::pair<int, DialogControlResource>>& rows,
                                  const QList<DialogControlResource>& below = {})
{
    DialogTemplateResource form{
        id, GetResString(captionId), QStringLiteral("Arial"), 8, 0x80C808C0, 7, 20, 159, 163, {}};
    form.controls.append({2, K::Button, QStringLiteral("cancel"), 127, 2, 30, 9});
    // Rows start at 13, 27, 41 and so on. A label sits 2 units below the top of its control to
    // line up with the text in it.
    int y = 13;
    for (const auto& [labelId, control] : rows) {
        form.controls.append({-1, K::Label, GetResString(labelId), 4, y + 2, 32, 9});
        // The position and size in the caller's record are replaced by those of the row; controls
        // in `below` keep their own.
        DialogControlResource placed = control;
        placed.x = 36;
        placed.y = y;
        placed.width = 119;
        placed.height = 12;
        form.controls.append(placed);
        y += 14;
    }
    form.controls.append(below);
    return form;
}

DialogTemplateResource OpenForm()
{
    // The file list carries fixed coordinates: the second row ends at 27 + 12 = 39, and the list
    // starts at 42. Another row in this form means moving the list down.
    return DeviceForm(kOpenDialogId, ids::IDS_DEVICE_OPEN_CAPTION,
                      {{ids::IDS_DEVICE_FILE_FOLDER_LABEL, {kFolderId, K::ListCombo, QString()}},
                       {ids::IDS_DEVICE_FILE_TYPE_LABEL, {kTypeId, K::ListCombo, QString()}}},
                      {{kFilesId, K::ListView, QString(), 4, 42, 151, 117}});
}

DialogTemplateResource SaveForm()
{
    return DeviceForm(
        kSaveDialogId, ids::IDS_DEVICE_SAVE_CAPTION,
        {{ids::IDS_DEVICE_FILE_NAME_LABEL, {kNameId, K::Edit, QString()}},
         {ids::IDS_DEVICE_FILE_FOLDER_LABEL, {kFolderId, K::ListCombo, QString()}},
         {ids::IDS_DEVICE_FILE_TYPE_LABEL, {kTypeId, K::ListCombo, QString()}},
         {ids::IDS_DEVICE_FILE_LOCATION_LABEL, {kLocationId, K::ListCombo, QString()}}});
}

/// A device file dialog: its "ok" takes effect only when `ready` agrees.
class DeviceFileDialog : public TemplateDialog {
public:
    DeviceFileDialog(const DialogTemplateResource& form, QWidget* owner,
                     std::function<bool()> ready)
        : TemplateDialog(form, owner)
        , m_ready(std::move(ready))
    {
    }

    // "ok" and the activation of a file both come through this override. When the callback
    // refuses, the dialog just stays open.
    void accept() override
    {
        if (m_ready())
            TemplateDialog::accept();
    }

private:
    std::function<bool()> m_ready;
};

/// The type as the device names it: a name filter whose description names its patterns
/// already ("All Documents (*.*) (*)") without the patterns added to it.
QString TypeDescription(const QString& nameFilter)
{
    // "All Documents (*.*) (*)" is cut to "All Documents (*.*)", which still ends in a parenthesis
    // and is used. "Text (*.txt)" would be cut to "Text", so the whole filter is shown instead.
    const qsizetype open = nameFilter.lastIndexOf(QStringLiteral(" ("));
    const QString description = open > 0 ? nameFilter.left(open) : QString();
    return description.endsWith(u')') ? description : nameFilter;
}

/// The folder of `path` when it lies directly in `root`: "" for `root` itself, the folder's
/// name for one directly inside it, nothing otherwise.
std::optional<QString> FolderInRoot(const QString& root, const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString relative = QDir(root).relativeFilePath(QDir::cleanPath(path));
    if (relative == QStringLiteral("."))
        return QString();
    // A leading ".." lies outside `root`, a slash means more than one level down, and an absolute
    // result means there is no relative way, as between two drives.
    if (relative.startsWith(QStringLiteral("..")) || relative.contains(u'/') ||
        QDir::isAbsolutePath(relative))
        return std::nullopt;
    return relative;
}

} // namespace

bool device_files::IsDeviceFilePath(const QString& root, const QString& path)
{
    // The path is cleaned first, so "Work/../a.csv" is judged as "a.csv". The test works on the
    // path's text, and the file need not exist.
    const QFileInfo file(QDir::cleanPath(path));
    return QDir::isAbsolutePath(path) && IsPlainName(file.fileName()) &&
           FolderInRoot(root, file.path()).has_value();
}

std::optional<QString> AskDeviceOpenFile(QWidget* owner, const QStringList& filters)
{
    const QString root = DocumentsFolder();
    QComboBox* folders = nullptr;
    QComboBox* types = nullptr;
    QTreeWidget* files = nullptr;
    // The callback captures the pointer by reference, because the list exists only once the dialog
    // is built. It must be set before the dialog runs.
    DeviceFileDialog dialog(OpenForm(), owner,
                            [&files] { return files->currentItem() != nullptr; });
    folders = FindCtl<QComboBox>(dialog.Client(), kFolderId);
    types = FindCtl<QComboBox>(dialog.Client(), kTypeId);
    files = FindCtl<QTreeWidget>(dialog.Client(), kFilesId);
    folders->addItem(GetResString(ids::IDS_DEVICE_ALL_FOLDERS));
    folders->addItems(Subfolders(root));
    // The description is what the user sees; the full filter goes into the item's data, from which
    // the listing takes its patterns.
    for (const QString& filter : filters.isEmpty() ? QStringList{QStringLiteral("*")} : filters)
        types->addItem(TypeDescription(filter), filter);
    // Entry 0 of the folder box stands for all folders and is passed on as an empty name. The
    // displayed text of that entry is not used as a folder.
    const auto list = [&] {
        files->clear();
        const QString folder = folders->currentIndex() > 0 ? folders->currentText() : QString();
        for (const QString& file :
             MatchingFiles(root, folder, FilterPatterns(types->currentData().toString()))) {
            auto* item = new QTreeWidgetItem(files, {file});
            // The row shows the path relative to the documents folder, while the full path kept
            // here is what the dialog returns.
            item->setData(0, Qt::UserRole, QDir(root).filePath(file));
        }
    };
    // The signals are connected after the boxes are filled and the first listing is made, so that
    // filling them does not trigger extra listings.
    list();
    QObject::connect(folders, &QComboBox::currentIndexChanged, &dialog, list);
    QObject::connect(types, &QComboBox::currentIndexChanged, &dialog, list);
    // A tap on a file opens it.
    QObject::connect(files, &QTreeWidget::itemActivated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted || !files->currentItem())
        return std::nullopt;
    return files->currentItem()->data(0, Qt::UserRole).toString();
}

std::optional<QString> AskDeviceSaveFile(QWidget* owner, const QString& proposed,
                                         const QString& filter, const QString& extension,
                                         const QString& folder)
{
    const QString root = DocumentsFolder();
    QLineEdit* name = nullptr;
    QComboBox* folders = nullptr;
    // This lambda serves both as the test for "ok" and as the source of the result, so the
    // returned path follows the same rules that let the dialog close.
    const auto path = [&] {
        const QString inner = folders->currentIndex() > 0 ? folders->currentText() : QString();
        return SavePath(root, inner, name->text(), extension);
    };
    DeviceFileDialog dialog(SaveForm(), owner, [&path] { return path().has_value(); });
    name = FindCtl<QLineEdit>(dialog.Client(), kNameId);
    folders = FindCtl<QComboBox>(dialog.Client(), kFolderId);
    FindCtl<QComboBox>(dialog.Client(), kTypeId)->addItem(filter);
    FindCtl<QComboBox>(dialog.Client(), kLocationId)
        ->addItem(GetResString(ids::IDS_DEVICE_MAIN_MEMORY));
    folders->addItem(GetResString(ids::IDS_DEVICE_NO_FOLDER));
    folders->addItems(Subfolders(root));
    const QFileInfo proposal(proposed);
    name->setText(proposal.completeBaseName());
    const std::optional<QString> start =
        proposed.contains(u'/') ? FolderInRoot(root, proposal.path()) : FolderInRoot(root, folder);
    // Entry 0, the documents folder itself, stays selected when there is no usable start folder.
    // findText gives -1 for a folder missing from the list, which is raised to 0.
    if (start && !start->isEmpty())
        folders->setCurrentIndex(std::max(0, folders->findText(*start)));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return path();
}
