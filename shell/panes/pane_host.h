#pragma once

// What the docking panes need of the main window.

#include <QDateTime>
#include <QString>

class CHourloomDoc;
class UpdateBroadcast;

/// The main window as the calendar and day-view panes reach it.
class PaneHost {
public:
    virtual ~PaneHost() = default;
    /// The document of the active view; null until the window is built.
    virtual CHourloomDoc* GetActiveDocument() const = 0;
    /// The change broadcast to every view and pane.
    virtual UpdateBroadcast& PaneBroadcast() = 0;
    /// Opens a record for editing.
    virtual void EditRecord(const QString& guid) = 0;
    /// The current record kind's filter shows the days from `first` to `last`.
    virtual void SelectQuickNavRange(const QDateTime& first, const QDateTime& last) = 0;
};
