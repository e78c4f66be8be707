#pragma once

// The desktop build's meanings of ids that the handheld build uses otherwise, and the ids that
// only the desktop build has.

namespace ids {

// Commands
/// Accepted and ignored: no menu item or key of this build sends them.
inline constexpr int ID_NO_EFFECT = 104;
inline constexpr int ID_TOGGLE_ALT_DRAWING = 115;
inline constexpr int ID_SYNC_REFRESH = 1045;
inline constexpr int ID_TOGGLE_RECORD_PREVIEW = 32793;
inline constexpr int ID_TOGGLE_CONTEXT_TREE = 32804;
inline constexpr int ID_SPLIT_HORIZONTAL = 32806;
inline constexpr int ID_SPLIT_VERTICAL = 32807;
inline constexpr int ID_TOGGLE_INFO_BAR = 32808;
inline constexpr int ID_REBUILD_VIEW = 32810;
inline constexpr int ID_EXPORT_RAW_DATA = 32817;
inline constexpr int ID_EXPORT_QUICKEN = 32818;
inline constexpr int ID_EXPORT_QUICKBOOKS_TIMER = 32819;
inline constexpr int ID_EXPORT_QUICKBOOKS_TRANSACTIONS = 32821;
inline constexpr int ID_EXPORT_TIMESLIPS = 32825;
inline constexpr int ID_TOGGLE_QUICKNAV_BAR = 32832;
inline constexpr int ID_QUICKNAV_TODAY = 32834;
inline constexpr int ID_QUICKNAV_WEEK = 32835;
inline constexpr int ID_QUICKNAV_TWO_WEEKS = 32836;
inline constexpr int ID_QUICKNAV_ALL = 32837;
inline constexpr int ID_QUICKNAV_FIND_DAY = 32838;
inline constexpr int ID_QUICKNAV_MONTH = 32839;
inline constexpr int ID_QUICKNAV_PICK_CLIENT = 32840;
inline constexpr int ID_QUICKNAV_PICK_PROJECT = 32841;
inline constexpr int ID_QUICKNAV_PICK_SUBPROJECT = 32842;
inline constexpr int ID_QUICKNAV_PICK_TASK = 32843;
inline constexpr int ID_QUICKNAV_PICK_DESCRIPTION = 32844;
inline constexpr int ID_QUICKNAV_PICK_PAYMENT = 32845;
inline constexpr int ID_QUICKNAV_RESET = 32846;
inline constexpr int ID_CHECK_ALL = 32847;
inline constexpr int ID_UNCHECK_ALL = 32848;
inline constexpr int ID_REPORT_CLOSE = 32851;
inline constexpr int ID_REPORT_ZOOM_LARGEST = 32854;
inline constexpr int ID_REPORT_ZOOM_LARGE = 32855;
inline constexpr int ID_REPORT_ZOOM_MEDIUM = 32856;
inline constexpr int ID_REPORT_ZOOM_SMALLER = 32857;
inline constexpr int ID_REPORT_ZOOM_SMALLEST = 32858;
inline constexpr int ID_PRINT = 32859;
inline constexpr int ID_PRINT_PREVIEW = 32860;
inline constexpr int ID_PAGE_SETUP = 32861;
inline constexpr int ID_REPORT_EDIT_MODE = 32864;
inline constexpr int ID_REPORT_BOLD = 32865;
inline constexpr int ID_REPORT_SUMMARY_NEW = 32866;
inline constexpr int ID_REPORT_RELOAD = 32868;
inline constexpr int ID_CUSTOMIZE_TOOLBAR = 32869;
inline constexpr int ID_REPORT_LIST_NEW = 32873;
inline constexpr int ID_VIEW_LARGE_ICONS = 32874;
inline constexpr int ID_VIEW_SMALL_ICONS = 32876;
inline constexpr int ID_VIEW_DETAILS = 32877;
inline constexpr int ID_NEW_SUBSEQUENT_RECORD = 32879;
inline constexpr int ID_NEW_SUBSEQUENT_RECORD_WITH_TIME = 32880;
inline constexpr int ID_BACKUP = 32881;
inline constexpr int ID_RESTORE = 32882;
inline constexpr int ID_SWITCH_USER = 32884;
inline constexpr int ID_SYNC_SETUP = 32885;
inline constexpr int ID_MARK_BILLABLE = 32886;
inline constexpr int ID_MARK_REIMBURSABLE = 32887;
inline constexpr int ID_MARK_RECEIPT = 32888;
inline constexpr int ID_MARK_EXPORTED = 32889;
inline constexpr int ID_MARK_NOT_EXPORTED = 32890;
inline constexpr int ID_QUICKNAV_BILLABLE = 32898;
inline constexpr int ID_QUICKNAV_BILLED = 32899;
inline constexpr int ID_QUICKNAV_REIMBURSABLE = 32900;
inline constexpr int ID_QUICKNAV_REIMBURSED = 32901;
inline constexpr int ID_QUICKNAV_RECEIPT = 32902;
inline constexpr int ID_QUICKNAV_EXPORTED = 32903;
inline constexpr int ID_QUICKNAV_FORWARD = 32904;
inline constexpr int ID_QUICKNAV_BACK = 32905;
inline constexpr int ID_REPORT_SUMMARY_SAVED = 32907;
inline constexpr int ID_REPORT_LIST_SAVED = 32908;
inline constexpr int ID_REPORT_ITALIC = 32909;
inline constexpr int ID_REPORT_UNDERLINE = 32910;
inline constexpr int ID_REPORT_STRIKETHROUGH = 32911;
inline constexpr int ID_REPORT_DELETE = 32912;
inline constexpr int ID_REPORT_FONT = 32913;
inline constexpr int ID_REPORT_CUT = 32914;
inline constexpr int ID_REPORT_COPY = 32915;
inline constexpr int ID_REPORT_PASTE = 32916;
inline constexpr int ID_REPORT_INDENT = 32917;
inline constexpr int ID_REPORT_OUTDENT = 32918;
inline constexpr int ID_REPORT_INSERT_IMAGE = 32919;
inline constexpr int ID_REPORT_ADVANCED_NEW = 32927;
inline constexpr int ID_REPORT_ADVANCED_SAVED = 32929;
inline constexpr int ID_REPORT_SUMMARY_EDIT = 32931;
inline constexpr int ID_REPORT_LIST_EDIT = 32932;
inline constexpr int ID_REPORT_ADVANCED_EDIT = 32933;
inline constexpr int ID_PULLDOWN_DEPENDENCIES = 32934;
inline constexpr int ID_REPORT_CHART_NEW = 32935;
inline constexpr int ID_REPORT_CHART_EDIT = 32936;
inline constexpr int ID_REPORT_CHART_SAVED = 32937;
inline constexpr int ID_REPORT_LAYOUT_NEW = 32938;
inline constexpr int ID_REPORT_LAYOUT_EDIT = 32939;
inline constexpr int ID_TOGGLE_USE_DEPENDENCIES = 32940;
inline constexpr int ID_IMPORT_RAW_DATA_R7 = 32941;
inline constexpr int ID_TOGGLE_CALENDAR = 32943;
inline constexpr int ID_TOGGLE_DAY_VIEW = 32944;
inline constexpr int ID_RECORD_TEMPLATES = 40001;
inline constexpr int ID_TOGGLE_ALWAYS_SHOW_TEMPLATES = 40004;
inline constexpr int ID_REFRESH = 40005;
inline constexpr int ID_TRAY_RESTORE = 40006;
inline constexpr int ID_NO_EFFECT_40007 = 40007;
inline constexpr int ID_TRAY_HIDE = 40014;
inline constexpr int ID_SYNC_NOW = 40019;
inline constexpr int ID_REGIONAL_SETTINGS = 40020;
inline constexpr int ID_NEW_RECORD_FROM_TEMPLATE = 40021;
inline constexpr int ID_SYNC_REMOVE = 40022;
inline constexpr int ID_KEYBOARD_CUSTOMIZE = 40023;
inline constexpr int ID_CHECK_SELECTED = 40025;
inline constexpr int ID_UNCHECK_SELECTED = 40026;
inline constexpr int ID_COPY_RECORDS_CSV = 40077;
inline constexpr int ID_COPY_RECORDS_TEXT = 40079;
inline constexpr int ID_LIST_FONT = 40081;
inline constexpr int ID_IMPORT_QUICKBOOKS_TIMER_LISTS = 40089;
inline constexpr int ID_IMPORT_QUICKBOOKS_LISTS = 40091;
inline constexpr int ID_IMPORT_TIMESLIPS_CLIENTS = 40094;
inline constexpr int ID_IMPORT_TIMESLIPS_PROJECTS = 40095;
inline constexpr int ID_IMPORT_TIMESLIPS_DESCRIPTIONS = 40096;
inline constexpr int ID_IMPORT_TIMESLIPS_TASKS = 40097;
inline constexpr int ID_HELP_CONTENTS = 40102;
inline constexpr int ID_HELP_INDEX = 40109;
inline constexpr int ID_EDIT_DATA_SOURCE = 40119;
inline constexpr int ID_MODE_TIME_ARCHIVE = 40134;
inline constexpr int ID_MODE_EXPENSE_ARCHIVE = 40135;
inline constexpr int ID_MOVE_RECORDS = 40144;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Menus and toolbars
inline constexpr int IDR_RECORD_LIST_POPUP = 104;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_MAIN_TOOLBAR = 128;
inline constexpr int IDR_NEW_RECORD_DROPDOWN = 129;
inline constexpr int IDR_MARK_DROPDOWN = 131;
inline constexpr int IDR_COPY_DROPDOWN = 132;
inline constexpr int IDR_REPORTS = 134;
inline constexpr int IDR_CONTEXT_TREE_POPUP = 135;
inline constexpr int IDR_TRAY_MENU = 136;
inline constexpr int IDR_QUICKNAV_TOOLBAR = 163;
inline constexpr int IDR_REPORT_TOOLBAR = 164;

// Image lists of the record list: 16 x 16 cells, record icons in 32 x 32 cells, and the
// column header's sort marks
inline constexpr int IDB_RECORD_LIST_IMAGES = 124;
inline constexpr int IDB_SORT_ASCENDING = 168;
inline constexpr int IDB_SORT_DESCENDING = 169;
inline constexpr int IDB_RECORD_ICONS = 275;

// The information bar's and the record preview's 16 x 16 icons, red masked out
inline constexpr int IDB_STATUS_ICONS = 271;

// The time record dialog's stopwatch buttons, 24 x 18 each: stop, stop pressed, start, start
// running or pressed, pause, pause active or pressed
inline constexpr int IDB_STOPWATCH_STOP = 205;
inline constexpr int IDB_STOPWATCH_STOP_PRESSED = 201;
inline constexpr int IDB_STOPWATCH_START = 203;
inline constexpr int IDB_STOPWATCH_START_ACTIVE = 204;
inline constexpr int IDB_STOPWATCH_PAUSE = 206;
inline constexpr int IDB_STOPWATCH_PAUSE_ACTIVE = 202;

// The pulldown picker's 16 x 16 images: a pulldown value, an entry of a caller's list
inline constexpr int IDB_PICKER_IMAGES = 285;

// The report wizard's pictures: the header's at the right of a page's header, the watermark at
// the left of its first and last page
inline constexpr int IDB_WIZARD_HEADER = 181;
inline constexpr int IDB_WIZARD_WATERMARK = 182;

// The dependency editor's 16 x 16 images, green masked out: a value in the tree, a value of
// the list beside it, a selected value, (blank), the root, (blank), the selected root
inline constexpr int IDB_DEPENDENCY_IMAGES = 272;

// Toolbar image strips: normal, hot and disabled images of the three toolbars
inline constexpr int IDB_MAIN_TOOLBAR = 172;
inline constexpr int IDB_QUICKNAV_TOOLBAR = 173;
inline constexpr int IDB_REPORT_TOOLBAR = 174;
inline constexpr int IDB_MAIN_TOOLBAR_HOT = 175;
inline constexpr int IDB_QUICKNAV_TOOLBAR_HOT = 176;
inline constexpr int IDB_REPORT_TOOLBAR_HOT = 177;
inline constexpr int IDB_MAIN_TOOLBAR_DISABLED = 178;
inline constexpr int IDB_QUICKNAV_TOOLBAR_DISABLED = 179;
inline constexpr int IDB_REPORT_TOOLBAR_DISABLED = 180;

// Icons
inline constexpr int IDI_MAIN_WINDOW = 101;
inline constexpr int IDI_FRAME = 128;
inline constexpr int IDI_TRAY = 241;
inline constexpr int IDI_TRAY_TIMER_RUNNING = 242;
inline constexpr int IDI_TRAY_TIMER_PAUSED = 244;

// Dialogs
inline constexpr int IDD_REPORT_DATA_PAGE = 271;
inline constexpr int IDD_WIZARD_INTRO = 277;
inline constexpr int IDD_PULLDOWN_DEPENDENCIES = 280;
inline constexpr int IDD_KEYBOARD_CUSTOMIZE = 283;

} // namespace ids
