/*
 * Turns a small INI text into a checked package description, or into one sentence saying why it
 * was refused. The text is parsed into a table of lower-case keys; then the required entries, the
 * library name, the install folder, the source folder and the files are checked in that order, and
 * the first failure ends the work. The source folder must be settled before the files, since each
 * file name is looked up in it. The helpers give a bare reason, which the reader wraps with the
 * path of the ini.
 */
#include "install/ce_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr char16_t kSection[] = u"Package";

bool Fail(QString& error, const QString& text)
{
    error = text;
    return false;
}

/// The entries of the [Package] section; nothing when a line is not understood.
std::optional<QHash<QString, QString>> ParseEntries(const QByteArray& bytes, QString& error)
{
    // Keys are stored in lower case, so every lookup must use lower case too. An entry given twice
    // keeps its last value.
    QHash<QString, QString> entries;
    QString section;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also drops the carriage return that CRLF line ends leave behind after the
        // split.
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Refuses a line without "=" (-1) and one with an empty key (0). Only the first "="
        // divides, so "Name=a=b" stores "a=b" under "name". The section is looked at afterwards,
        // so a malformed line in another section refuses the file as well.
        if (equals <= 0) {
            error =
                QStringLiteral("line %1 is neither a section, an entry nor a comment").arg(i + 1);
            return std::nullopt;
        }
        if (section.compare(QStringView(kSection), Qt::CaseInsensitive) == 0)
            entries.insert(line.left(equals).trimmed().toLower(), line.mid(equals + 1).trimmed());
    }
    return entries;
}

/// Whether `name` is one file name: not empty, no separator, not "." or "..".
bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

// An empty text splits into one empty part and a trailing comma adds one, so "" and "a.exe," both
// fail the name check. After a failure `files` may hold the names accepted so far; the caller has
// to drop it.
bool ReadFiles(const QString& text, const QString& sourceFolder, QStringList& files, QString& error)
{
    QSet<QString> seen;
    for (const QString& part : text.split(u',')) {
        const QString name = part.trimmed();
        if (!IsPlainFileName(name))
            return Fail(error, QStringLiteral("the entry Files names \"%1\", which is not a file "
                                              "name")
                                   .arg(name));
        // The device compares names without regard to case.
        if (seen.contains(name.toLower()))
            return Fail(error, QStringLiteral("the entry Files names %1 twice").arg(name));
        seen.insert(name.toLower());
        const QFileInfo file(QDir(sourceFolder).filePath(name));
        if (!file.isFile() || !file.isReadable())
            return Fail(error, QStringLiteral("the file %1 is missing or unreadable")
                                   .arg(file.absoluteFilePath()));
        files.append(name);
    }
    return true;
}

/// The source folder: the ini's folder, or a folder below it.
std::optional<QString> SourceFolder(const QString& iniFolder, const QString& source, QString& error)
{
    if (source.isEmpty())
        return iniFolder;
    const QStringList names = QString(source).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    // The leading backslash needs its own test: on a Unix host Qt does not take it for an absolute
    // path, and the split has already swallowed it. ".." is refused wherever it stands, even in
    // "a/../b".
    if (QDir::isAbsolutePath(source) || source.startsWith(u'\\') || names.contains(u"..")) {
        error = QStringLiteral("the entry Source must name a folder below the ini file's own");
        return std::nullopt;
    }
    return QDir::cleanPath(QDir(iniFolder).filePath(names.join(u'/')));
}

} // namespace

bool IsSetupLibraryName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,63}$"));
    return pattern.match(name).hasMatch();
}

std::optional<CePackage> ReadCePackage(const QString& iniPath, QString& error)
{
    const auto refuse = [&](const QString& reason) -> std::optional<CePackage> {
        error = QStringLiteral("The install file %1 cannot be used: %2.").arg(iniPath, reason);
        return std::nullopt;
    };
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("it cannot be read (%1)").arg(file.errorString()));
    // A file of exactly 65536 bytes still passes. The read below has the same bound, in case the
    // file grows after this test.
    if (file.size() > kMaxPackageIniSize)
        return refuse(QStringLiteral("it is larger than %1 bytes").arg(kMaxPackageIniSize));
    QString reason;
    const auto entries = ParseEntries(file.read(kMaxPackageIniSize), reason);
    if (!entries)
        return refuse(reason);

    CePackage package;
    for (const auto& [entry, target] :
         {std::pair{u"Name", &package.name}, std::pair{u"SetupLibrary", &package.setupLibrary},
          std::pair{u"InstallFolder", &package.installFolder}}) {
        *target = entries->value(QString::fromUtf16(entry).toLower());
        // A missing key yields an empty string from the table, so one test covers both cases.
        if (target->isEmpty())
            return refuse(QStringLiteral("the entry %1 of [Package] is missing or empty")
                              .arg(QString::fromUtf16(entry)));
    }
    if (!IsSetupLibraryName(package.setupLibrary))
        return refuse(QStringLiteral("the setup library \"%1\" is not a library name")
                          .arg(package.setupLibrary));
    if (!package.installFolder.startsWith(u'\\'))
        return refuse(QStringLiteral("the install folder must be a device path from the root"));
    const QString iniFolder = QFileInfo(iniPath).absolutePath();
    const auto source = SourceFolder(iniFolder, entries->value(QStringLiteral("source")), reason);
    if (!source)
        return refuse(reason);
    package.sourceFolder = *source;
    if (!ReadFiles(entries->value(QStringLiteral("files")), package.sourceFolder, package.files,
                   reason))
        return refuse(reason);
    return package;
}
