#pragma once

// What the main window uses of the application object.

#include "core/document/app_object.h"

class CommandTable;
class QWidget;

/// The application as the main window sees it: the shared services, the application's own
/// commands (last on the window's command route), and the saving of its state when the window
/// closes.
class FrameApplication : public HourloomAppObject {
public:
    virtual const CommandTable& Commands() const = 0;
    /// While the main window closes: frees the pulldown cache, then takes the window's
    /// placement and the record kind into the configuration and stores it.
    virtual void SaveStateOnExit(QWidget* mainWindow) = 0;
    /// Whether the device's HTML viewer library is there for the report view to show reports
    /// with. The desktop's view needs none.
    virtual bool HasHtmlViewer() const { return true; }
};
