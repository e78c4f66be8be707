#pragma once

#include "core/records/record_id_lists.h"
#include "shell/base/command_table.h"

#include <QFont>
#include <QStringList>

class QObject;

/// The font of the panes: the configuration's list font, or Tahoma at 13 pixels without a
/// configuration.
QFont PaneListFont();

/// A view or pane that follows the document through the main window's change broadcast.
class UpdateReceiver {
public:
    virtual ~UpdateReceiver() = default;
    /// `sender` is the view that caused the change, or null; `ids` the records concerned, or
    /// null.
    virtual void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) = 0;
};

/// A view with commands of its own: they come first on the route while the view is active.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual const CommandTable& Commands() const = 0;
};

/// What the record list tells the main window for enabling the record commands.
class RecordListAccess {
public:
    virtual ~RecordListAccess() = default;
    /// Rows whose check box is set.
    virtual int CheckedRecordCount() const = 0;
};

/// What the context tree tells the main window: the texts of the selected node's path.
class ContextTreeAccess {
public:
    virtual ~ContextTreeAccess() = default;
    /// Empties `path`, then fills it with the item texts from the level below the root down to
    /// the selected item; false when nothing or only the root is selected.
    virtual bool GetSelectionPath(QStringList& path) const = 0;
};
