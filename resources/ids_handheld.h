#pragma once

// The handheld build's meanings of ids that the desktop build uses otherwise.

namespace ids {

// Commands
inline constexpr int ID_QUICKNAV_CLIENT = 32804;
inline constexpr int ID_QUICKNAV_SUBPROJECT = 32806;
inline constexpr int ID_QUICKNAV_TASK = 32807;
inline constexpr int ID_QUICKNAV_DESCRIPTION = 32808;
inline constexpr int ID_CUSTOMIZE_TOOLBAR = 32817;
inline constexpr int ID_REPORT_SUMMARY_NEW = 32818;
inline constexpr int ID_REPORT_LIST_NEW = 32821;
inline constexpr int ID_VIEW_SMALL_ICONS = 32825;
inline constexpr int ID_QUICKNAV_BILLABLE = 32832;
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
inline constexpr int ID_REPORT_SUMMARY_EDIT = 32881;
inline constexpr int ID_REPORT_LIST_EDIT = 32884;
inline constexpr int ID_IMPORT_RAW_DATA_R7 = 32892;

// Menus
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_NEW_RECORD = 131;
inline constexpr int IDR_EDIT_FIELD_ACTIONS = 134;

// Dialogs
inline constexpr int IDD_REPORT_DEFINITION_PAGE = 271;
inline constexpr int IDD_DEPENDENCIES = 277;
inline constexpr int IDD_TIME_RECORD_PAGE = 280;
inline constexpr int IDD_EXPENSE_RECORD_PAGE = 283;

} // namespace ids
