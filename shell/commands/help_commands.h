#pragma once

// The Help menu's Contents and Index: the manual is a folder of HTML pages installed beside
// the program, opened at its first page with the desktop's web browser. Both commands open the
// same page, which holds the table of contents and the index of topics.

#include <QString>

#include <functional>

class QUrl;
class QWidget;

/// Opens an address with the desktop's viewer; false when nothing could be started.
using HelpViewer = std::function<bool(const QUrl&)>;

/// Installs `viewer` (an empty one restores the desktop's) and returns the one it replaces.
HelpViewer SetHelpViewer(HelpViewer viewer);

/// The full path of the manual's first page: the program's folder, then "manual/index.html".
QString HelpFilePath();

/// Opens the page `path` with the viewer; when the file is missing or no viewer starts, says
/// that the help file at `path` is not installed. True when the viewer took the page.
bool OpenHelpFile(QWidget* owner, const QString& path);

/// Open the manual; when it is not installed or no viewer starts, the message names the full
/// path. 0 always.
int DoMainWndHelpContents(QWidget* owner);
int DoMainWndHelpIndex(QWidget* owner);
