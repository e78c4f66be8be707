#pragma once

// The handheld's "Button Options" (dialog 274): the hidden buttons of a toolbar on the left,
// with a separator offered first, the shown ones on the right, moved between the two with ">"
// and "<" and ordered with "Up" and "Down". It edits a copy of the set: OK hands the copy back,
// cancel leaves the set as it was.

#include "shell/frame/toolbar_button_set.h"

#include <QIcon>
#include <QString>

#include <functional>

class QWidget;

using ButtonImageLookup = std::function<QIcon(int image)>;
using ButtonTextLookup = std::function<QString(int commandId)>;

/// Runs the dialog over `set`; 1 with `set` replaced by the edited copy after OK, 0 otherwise
/// (also when the template is missing).
int RunButtonOptionsDialog(ToolbarButtonSet& set, const ButtonImageLookup& images,
                           const ButtonTextLookup& texts, QWidget* parent);
