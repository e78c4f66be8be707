#pragma once

#include <QByteArray>
#include <QString>

/// The private folders a test run works in. The shared test main sets HOME and the XDG
/// folders to subfolders of one temporary root before the application object exists, so no
/// test ever reads or writes the real user's settings or data.
namespace testenv {

/// The temporary root of this test run; removed when the run ends.
QString root();

/// A new, empty folder under the root, unique for each call.
QString scratchDir(const QString& purpose);

/// The whole content of a file, or "<unreadable>" when it cannot be read.
QByteArray fileBytes(const QString& path);

/// Makes `path` a file holding `bytes` and nothing else; false when it could not be written.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace testenv
