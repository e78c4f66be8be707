/*
 * Picks the folder a file dialog opens in and words paths for messages. A start folder is looked
 * up in the profile by purpose, then taken from the caller's fallback, then from the documents
 * folder; saving adds a test on that result. RememberFileFolder writes the entry the next lookup
 * reads. The set documents folder and its shown name are shared by the whole process and change
 * together.
 */
#include "core/widgets/file_folders.h"

#include "core/widgets/app_profile.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kSection = QStringLiteral("FileFolders");

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString ProgramFolder()
{
    QString folder;
    GetProgramFolder(folder);
    return folder;
}

/// The documents folder the program set; empty for the user's own.
QString& SetFolder()
{
    static QString folder;
    return folder;
}

/// The name the set documents folder is shown by; empty when it is shown by its path.
QString& ShownFolderName()
{
    static QString name;
    return name;
}

} // namespace

void SetDocumentsFolder(const QString& folder, const QString& shownAs)
{
    SetFolder() = folder;
    // A name is kept only with a folder, so going back to the user's folder also ends the renaming
    // of paths.
    ShownFolderName() = folder.isEmpty() ? QString() : shownAs;
}

QString ShownFilePath(const QString& path)
{
    const QString& folder = SetFolder();
    const QString& shownAs = ShownFolderName();
    if (shownAs.isEmpty() || folder.isEmpty())
        return path;
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(folder);
    if (clean == base)
        return shownAs;
    // The added slash keeps siblings out: with base "/data/Docs", "/data/Docs2/a.txt" comes back
    // as given, while "/data/Docs/x/a.txt" goes on and ends as the shown name plus "\x\a.txt".
    if (!clean.startsWith(base + QLatin1Char('/')))
        return path;
    QString rest = clean.mid(base.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return shownAs + rest;
}

QString DocumentsFolder()
{
    if (!SetFolder().isEmpty())
        return SetFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return IsFolder(documents) ? documents : QDir::homePath();
}

QString ProgramLayoutsFolder()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("layouts"));
}

QString UserLayoutsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("layouts"));
}

bool IsInProgramFolder(const QString& path)
{
    const QString program = QDir::cleanPath(QFileInfo(ProgramFolder()).absoluteFilePath());
    const QString candidate = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return !program.isEmpty() &&
           (candidate == program || candidate.startsWith(program + QLatin1Char('/')));
}

QString OpenStartFolder(const QString& purpose, const QString& fallback)
{
    const AppProfile* profile = GetAppProfile();
    // Without a profile or an entry this is empty, which IsFolder rejects, so the fallback is
    // tried next.
    const QString remembered =
        profile ? profile->GetProfileString(kSection, purpose, {}) : QString();
    if (IsFolder(remembered))
        return remembered;
    return IsFolder(fallback) ? fallback : DocumentsFolder();
}

QString SaveStartFolder(const QString& purpose, const QString& fallback)
{
    const QString folder = OpenStartFolder(purpose, fallback);
    // Tested last, so it catches a remembered folder as well as a fallback.
    return IsInProgramFolder(folder) ? DocumentsFolder() : folder;
}

void RememberFileFolder(const QString& purpose, const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    if (AppProfile* profile = GetAppProfile())
        profile->WriteProfileString(kSection, purpose, QFileInfo(chosenFile).absolutePath());
}
