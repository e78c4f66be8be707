#pragma once

// Control ids of the main window's own bars and panes.

namespace frame_ids {

inline constexpr int ID_MAIN_TOOLBAR = 104;
inline constexpr int ID_QUICKNAV_TOOLBAR = 105;
inline constexpr int ID_REPORT_TOOLBAR = 106;
inline constexpr int ID_APP_STATUS_BAR = 107;
inline constexpr int ID_RECORD_PREVIEW_PANE = 108;
inline constexpr int ID_CALENDAR_PANE = 109;
inline constexpr int ID_DAY_VIEW_PANE = 110;
inline constexpr int ID_STATUS_BAR = 0xE801;

} // namespace frame_ids
