#pragma once

// The desktop build's meanings of ids that the handheld build uses otherwise.

namespace ids {

// Commands
inline constexpr int ID_TOGGLE_CONTEXT_TREE = 32804;
inline constexpr int ID_SPLIT_HORIZONTAL = 32806;
inline constexpr int ID_SPLIT_VERTICAL = 32807;
inline constexpr int ID_TOGGLE_INFO_BAR = 32808;
inline constexpr int ID_EXPORT_RAW_DATA = 32817;
inline constexpr int ID_EXPORT_QUICKEN = 32818;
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
inline constexpr int ID_QUICKNAV_PICK_DESCRIPTION = 32844;
inline constexpr int ID_QUICKNAV_PICK_PAYMENT = 32845;
inline constexpr int ID_BACKUP = 32881;
inline constexpr int ID_SWITCH_USER = 32884;
inline constexpr int ID_IMPORT_RAW_DATA_R7 = 32941;
inline constexpr int ID_SETUP_DEVICE_SYNC = 32885;
inline constexpr int ID_RESTORE_FROM_TRAY = 40006;
inline constexpr int ID_HIDE_TO_TRAY = 40014;

// Menus
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_TOOLBAR_DROPDOWN = 131;
inline constexpr int IDR_REPORTS = 134;

// Dialogs
inline constexpr int IDD_REPORT_DATA_PAGE = 271;
inline constexpr int IDD_WIZARD_INTRO = 277;
inline constexpr int IDD_PULLDOWN_DEPENDENCIES = 280;
inline constexpr int IDD_KEYBOARD_CUSTOMIZE = 283;

} // namespace ids
