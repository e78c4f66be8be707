#pragma once

// Command, menu and dialog ids that the desktop and the handheld builds give different
// meanings. Code that uses one of them includes this header and gets its own build's names.

#ifdef HOURLOOM_HANDHELD
#include "resources/ids_handheld.h"
#else
#include "resources/ids_desktop.h"
#endif

namespace ids {

// Commands with the same id and meaning in both builds.
inline constexpr int ID_RECORD_DUPLICATE = 101;
inline constexpr int ID_RECORD_DELETE = 102;
inline constexpr int ID_RECORD_PROPERTIES = 103;
inline constexpr int ID_FIND = 114;
inline constexpr int ID_ABOUT = 40002;
inline constexpr int ID_NEW_RECORD = 40003;
inline constexpr int ID_IMPORT_RAW_DATA = 40008;
inline constexpr int ID_PULLDOWN_CONTENT = 40009;
inline constexpr int ID_MODE_TIME = 40011;
inline constexpr int ID_MODE_EXPENSE = 40012;
inline constexpr int ID_RECORD_LIST_COLUMNS = 40052;
inline constexpr int ID_MARK_BILLED = 40055;
inline constexpr int ID_MARK_REIMBURSED = 40058;
inline constexpr int ID_OPTIONS = 40066;
inline constexpr int ID_REPORT_SAVE = 40067;
inline constexpr int ID_EXPAND_COLLAPSE = 40068;
inline constexpr int ID_IMPORT_PULLDOWNS = 40069;
inline constexpr int ID_EXPORT_PULLDOWNS = 40070;
inline constexpr int ID_TERMINOLOGY = 40100;
inline constexpr int ID_TIMER_STOP = 40111;
inline constexpr int ID_TIMER_START = 40112;
inline constexpr int ID_TIMER_PAUSE = 40113;
inline constexpr int ID_CONTEXT_TREE_LAYOUT = 40122;
inline constexpr int ID_NEW_TREE_CONTEXT_RECORD = 40132;
inline constexpr int ID_PULLDOWN_AUTO_SAVE = 40146;
inline constexpr int ID_VIEW_TOOLBAR = 59392;

} // namespace ids
