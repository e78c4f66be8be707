#pragma once

#include <QString>

class CHTMLReportBuffer;

/// Sets `path` to the file through which the report view shows the current report: the file
/// "hourloom.tmp.html.rpt.view.htm" in a private folder of the user below the temporary folder
/// (the folder the environment variable "TEMP" names, else the system's). The private folder
/// is created with mode 0700 when missing; one that is a link, belongs to another user or
/// cannot be made private is refused. False, with `path` empty, when there is no such folder.
bool GetReportViewFilePath(QString& path);

/// The private folder of `GetReportViewFilePath` below `base`, made ready as described there;
/// the empty text when it cannot be.
QString PrepareReportViewFolder(const QString& base);

/// Writes `buffer` as the report view's file and sets `path` to it. The file is readable and
/// writable by the user alone (mode 0600) from its first byte, also when an earlier one was
/// not. False, with the reason in `error`, when there is no private folder or the file could
/// not be written whole.
bool WriteReportViewFile(const CHTMLReportBuffer& buffer, QString& path, QString& error);

/// Removes the report view's file of this user and what an interrupted write of it left beside
/// it, then the private folder when nothing else is in it: when the program ends, and at its
/// start for a file that an earlier run could not remove. True when no such file is left.
bool RemoveReportViewFile();
