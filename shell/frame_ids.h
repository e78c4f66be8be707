#pragma once

// Ids of the main window's own bars, panes, icons and menus.

namespace frame_ids {

inline constexpr int IDI_MAINFRAME_SMALL = 101;
inline constexpr int IDI_TRAY = 241;
inline constexpr int IDR_TRAY_MENU = 136;

inline constexpr int ID_MAIN_TOOLBAR = 104;
inline constexpr int ID_QUICKNAV_TOOLBAR = 105;
inline constexpr int ID_REPORT_TOOLBAR = 106;
inline constexpr int ID_APP_STATUS_BAR = 107;
inline constexpr int ID_RECORD_PREVIEW_PANE = 108;
inline constexpr int ID_CALENDAR_PANE = 109;
inline constexpr int ID_DAY_VIEW_PANE = 110;
inline constexpr int ID_STATUS_BAR = 0xE801;

inline constexpr int IDR_MAIN_TOOLBAR = 128;
inline constexpr int IDR_QUICKNAV_TOOLBAR = 163;
inline constexpr int IDR_REPORT_TOOLBAR = 164;

/// The tray menu's default item: restore while hidden, hide while shown.
inline constexpr int kTrayMenuDefaultPosition = 3;

} // namespace frame_ids
