#pragma once

// The handheld build's meanings of ids that the desktop build uses otherwise, and the ids that
// only the handheld build has. A name the desktop build also has names the same command here,
// so the window and command wiring reads the same in both builds.

namespace ids {

// Commands
/// Accepted and ignored: no menu item or key of this build sends it.
inline constexpr int ID_NO_EFFECT = 1044;
inline constexpr int ID_SYNC_REFRESH = 1045;
inline constexpr int ID_TOGGLE_CONTEXT_TREE = 32771;
inline constexpr int ID_SPLIT_HORIZONTAL = 32772;
inline constexpr int ID_SPLIT_VERTICAL = 32773;
inline constexpr int ID_TOGGLE_INFO_BAR = 32774;
inline constexpr int ID_RECORD_TEMPLATES = 32777;
/// Refresh of the record list's and the context tree's action menus.
inline constexpr int ID_REFRESH = 32778;
inline constexpr int ID_TOGGLE_ALWAYS_SHOW_TEMPLATES = 32779;
/// Refresh of the main menu's View pop-up and of the main toolbar.
inline constexpr int ID_REFRESH_ALL = 32780;
inline constexpr int ID_REGIONAL_SETTINGS = 32781;
inline constexpr int ID_NEW_RECORD_FROM_TEMPLATE = 32782;
inline constexpr int ID_QUICKNAV_TODAY = 32798;
inline constexpr int ID_QUICKNAV_WEEK = 32799;
inline constexpr int ID_QUICKNAV_TWO_WEEKS = 32800;
inline constexpr int ID_QUICKNAV_MONTH = 32801;
inline constexpr int ID_QUICKNAV_ALL = 32802;
inline constexpr int ID_QUICKNAV_FIND_DAY = 32803;
inline constexpr int ID_QUICKNAV_PICK_CLIENT = 32804;
inline constexpr int ID_QUICKNAV_PICK_PROJECT = 32805;
inline constexpr int ID_QUICKNAV_PICK_SUBPROJECT = 32806;
inline constexpr int ID_QUICKNAV_PICK_TASK = 32807;
inline constexpr int ID_QUICKNAV_PICK_DESCRIPTION = 32808;
inline constexpr int ID_QUICKNAV_PICK_PAYMENT = 32809;
inline constexpr int ID_QUICKNAV_RESET = 32810;
inline constexpr int ID_TOGGLE_QUICKNAV_BAR = 32812;
inline constexpr int ID_CHECK_ALL = 32813;
inline constexpr int ID_UNCHECK_ALL = 32814;
inline constexpr int ID_REPORT_CLOSE = 32815;
inline constexpr int ID_REPORT_LIST_SAVED = 32816;
inline constexpr int ID_CUSTOMIZE_TOOLBAR = 32817;
inline constexpr int ID_REPORT_SUMMARY_NEW = 32818;
inline constexpr int ID_REPORT_LIST_NEW = 32821;
inline constexpr int ID_VIEW_LARGE_ICONS = 32823;
inline constexpr int ID_VIEW_SMALL_ICONS = 32825;
inline constexpr int ID_VIEW_DETAILS = 32826;
inline constexpr int ID_NEW_SUBSEQUENT_RECORD = 32827;
inline constexpr int ID_NEW_SUBSEQUENT_RECORD_WITH_TIME = 32828;
inline constexpr int ID_LIST_FONT = 32829;
inline constexpr int ID_BACKUP = 32830;
inline constexpr int ID_RESTORE = 32831;
inline constexpr int ID_QUICKNAV_BILLABLE = 32832;
inline constexpr int ID_QUICKNAV_BILLED = 32833;
inline constexpr int ID_QUICKNAV_REIMBURSABLE = 32834;
inline constexpr int ID_QUICKNAV_REIMBURSED = 32835;
inline constexpr int ID_QUICKNAV_RECEIPT = 32836;
inline constexpr int ID_QUICKNAV_EXPORTED = 32837;
inline constexpr int ID_MARK_BILLABLE = 32838;
inline constexpr int ID_MARK_REIMBURSABLE = 32839;
inline constexpr int ID_MARK_RECEIPT = 32840;
inline constexpr int ID_MARK_EXPORTED = 32841;
inline constexpr int ID_MARK_NOT_EXPORTED = 32842;
inline constexpr int ID_QUICKNAV_BACK = 32844;
inline constexpr int ID_QUICKNAV_FORWARD = 32845;
inline constexpr int ID_REPORT_SUMMARY_SAVED = 32846;
/// The customisation of the QuickNav bar's buttons.
inline constexpr int ID_CUSTOMIZE_QUICKNAV_BAR = 32879;
inline constexpr int ID_REPORT_SUMMARY_EDIT = 32881;
inline constexpr int ID_REPORT_LIST_EDIT = 32884;
inline constexpr int ID_PULLDOWN_DEPENDENCIES = 32886;
inline constexpr int ID_MAKE_FIT = 32890;
inline constexpr int ID_TOGGLE_USE_DEPENDENCIES = 32891;
inline constexpr int ID_IMPORT_RAW_DATA_R7 = 32892;
inline constexpr int ID_EXPORT_RAW_DATA = 40006;
inline constexpr int ID_APP_EXIT = 57665;

// The tap-and-hold edit menu of edit fields (menu 134)
inline constexpr int ID_EDIT_FIELD_CUT = 32874;
inline constexpr int ID_EDIT_FIELD_COPY = 32875;
inline constexpr int ID_EDIT_FIELD_CLEAR = 32876;
inline constexpr int ID_EDIT_FIELD_SELECT_ALL = 32877;
inline constexpr int ID_EDIT_FIELD_PASTE = 32878;

// The menu bar's six buttons (menu bar 128), each opening one pop-up of the main menu
inline constexpr int ID_MENU_BAR_NEW = 166;
inline constexpr int ID_MENU_BAR_EDIT = 168;
inline constexpr int ID_MENU_BAR_VIEW = 170;
inline constexpr int ID_MENU_BAR_QUICKNAV = 32847;
inline constexpr int ID_MENU_BAR_MODE = 172;
inline constexpr int ID_MENU_BAR_TOOLS = 32791;

// Menus, the menu bar and accelerators
inline constexpr int IDR_RECORD_LIST_POPUP = 104;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_MENU_BAR = 128;
inline constexpr int IDR_NEW_RECORD = 131;
inline constexpr int IDR_MARK_DROPDOWN = 133;
inline constexpr int IDR_EDIT_FIELD_ACTIONS = 134;
inline constexpr int IDR_CONTEXT_TREE_POPUP = 135;
inline constexpr int IDR_ACCELERATORS = 266;

// Toolbars: the main toolbar, the QuickNav bar and the report bar (10 x 10 buttons), and the
// three 16 x 15 toolbars
inline constexpr int IDR_MAIN_TOOLBAR = 128;
inline constexpr int IDR_QUICKNAV_TOOLBAR = 151;
inline constexpr int IDR_REPORT_TOOLBAR = 152;
inline constexpr int IDR_TOOLS_TOOLBAR = 129;
inline constexpr int IDR_MODE_TOOLBAR = 148;
inline constexpr int IDR_VIEW_TOOLBAR = 149;

// Bitmaps: the toolbars' button strips in 16 colours and in 24 bits
inline constexpr int IDB_MAIN_TOOLBAR_16 = 128;
inline constexpr int IDB_MAIN_TOOLBAR = 139;
inline constexpr int IDB_QUICKNAV_TOOLBAR_16 = 151;
inline constexpr int IDB_QUICKNAV_TOOLBAR = 141;
inline constexpr int IDB_REPORT_TOOLBAR_16 = 152;
inline constexpr int IDB_REPORT_TOOLBAR = 142;
inline constexpr int IDB_TOOLS_TOOLBAR = 129;
inline constexpr int IDB_MODE_TOOLBAR = 148;
inline constexpr int IDB_VIEW_TOOLBAR = 149;

// Icons
inline constexpr int IDI_MAIN_WINDOW = 101;
inline constexpr int IDI_FRAME = 128;

// Dialogs
inline constexpr int IDD_REPORT_DEFINITION_PAGE = 271;
inline constexpr int IDD_DEPENDENCIES = 277;
inline constexpr int IDD_TIME_RECORD_PAGE = 280;
inline constexpr int IDD_EXPENSE_RECORD_PAGE = 283;

} // namespace ids
