#pragma once

// The handheld program's main window: the shell's main frame laid out as the device's
// 240 x 320 screen.

#include "shell/frame/main_frame.h"

class InputPanel;

/// The main window on the device's screen: the title strip with the input panel's button, the
/// main and Quick Nav toolbars (the buttons the user chose of each) and the information bar at
/// the top, the context tree over the record list, and the menu bar at the bottom, whose six
/// buttons open the main menu's pop-ups upwards; every pop-up opens inside the screen. It has
/// no tray, docking panes, status bar, keyboard contexts, Reports menu or chart view.
class HandheldFrame : public CMainFrame {
    Q_OBJECT

public:
    using CMainFrame::CMainFrame;

    /// The device keeps its one menu bar while a report is shown.
    void InstallReportsMenu() override {}

protected:
    bool CreateScreen() override;
    void AddKeyboardContexts() override {}
    /// The buttons chosen for both bars, in the device's profile.
    void SaveBars() const override;
    /// The screen is too narrow for the tree beside the list: the tree lies over it.
    bool FirstStartSideBySide() const override { return false; }
    void showEvent(QShowEvent* event) override;

private:
    bool CreateToolBars();
    /// Reads the user's choice of buttons of both bars from the profile and applies it.
    void RestoreToolbarButtonSets();
    /// The title strip above the bars, the menu bar under the panes, and the fixed size.
    void LayOutScreen();

    InputPanel* m_inputPanel = nullptr;
    /// No pane sizes were saved: the first showing shares the height out.
    bool m_sharePanesAtShow = false;
};
