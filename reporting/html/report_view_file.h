#pragma once

#include <QString>

/// Sets `path` to the file through which the report view shows the current report: the file
/// "hourloom.tmp.html.rpt.view.htm" in a private folder of the user below the temporary folder
/// (the folder the environment variable "TEMP" names, else the system's). The private folder
/// is created with mode 0700 when missing; one that is a link, belongs to another user or
/// cannot be made private is refused. False, with `path` empty, when there is no such folder.
bool GetReportViewFilePath(QString& path);

/// The private folder of `GetReportViewFilePath` below `base`, made ready as described there;
/// the empty text when it cannot be.
QString PrepareReportViewFolder(const QString& base);
