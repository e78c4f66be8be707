#pragma once

// The description of a device install package: "cedeviceinstall.ini", beside the package's
// files. A small INI file of its own (one section; ";" starts a comment line):
//
//   [Package]
//   Name=Hourloom                          what the package is called in messages
//   SetupLibrary=ZBHLMKQSetupDLL           the setup library's name; it is loaded only from the
//                                          application manager's own program folder
//   InstallFolder=\Program Files\Hourloom  the device folder the files go to
//   Source=handheld/package                the folder of the files, relative to the ini's
//                                          folder (optional: the ini's folder itself)
//   Files=Hourloom.exe                     the files, by name, separated by commas
//
// Everything is checked when the file is read: an entry missing, empty or not of its form, a
// line that is no section, entry or comment, or a file that is not there makes the whole
// package refused, with the line or the entry named.

#include <QString>
#include <QStringList>

#include <optional>

inline constexpr char kPackageIniName[] = "cedeviceinstall.ini";
inline constexpr qint64 kMaxPackageIniSize = 64 * 1024;

struct CePackage {
    QString name;
    QString setupLibrary;
    QString installFolder;
    /// The absolute host folder that holds the files.
    QString sourceFolder;
    /// Plain file names, each present in the source folder.
    QStringList files;
};

/// Reads the package described by the ini file at `iniPath`; nothing, with a sentence in
/// `error`, when it is missing, damaged or incomplete or names a file that is not there.
std::optional<CePackage> ReadCePackage(const QString& iniPath, QString& error);

/// Whether `name` may name a setup library: 1 to 64 letters, digits, "_", "-" or "." that do
/// not start with "." (so never a path).
bool IsSetupLibraryName(const QString& name);
