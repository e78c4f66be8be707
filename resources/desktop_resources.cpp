/*
 * Builds the menus, toolbar layouts, bitmaps and icons of the desktop program in code, as tables
 * keyed by resource id. Small functions assemble the pop-ups by value, and a few of them return
 * item lists that several menus share. Toolbars() also decides the toolbar images: kStrips ties
 * each strip bitmap to a toolbar and a look, Bitmaps() works out the strip's size from the
 * toolbar's buttons, and LoadBitmap() has the same buttons drawn. A new fixed bitmap therefore
 * needs both an entry in Bitmaps() and a case in LoadBitmap(), and the two must agree on its size.
 * The tables are built at their first use and stay unchanged afterwards, so references and
 * pointers into them remain valid.
 */
#include "resources/desktop_resources.h"

#include "resources/command_ids.h"
#include "resources/desktop_glyphs.h"
#include "resources/drawn_images.h"
#include "resources/find_by_id.h"
#include "resources/menu_items.h"

#include <algorithm>
#include <iterator>

namespace desktop_resources {

namespace {

using menu_items::cmd;
using menu_items::popup;
using menu_items::sep;
using namespace ids;

// The top-level pop-ups of the window menus are the categories of the keyboard customisation,
// so every command that has a key in a context sits in that context's menu: a saved key whose
// command is in no category is dropped at the next start. Item texts carry no key texts; the
// main window appends the current keys after a tab.

QList<MenuItemResource> newRecordItems()
{
    // Each call returns a fresh list, so the File menu and the New Record drop-down can both
    // append to it without changing each other's items.
    return {cmd(ID_NEW_RECORD, "&New Record"),
            cmd(ID_NEW_RECORD_FROM_TEMPLATE, "New Record from &Template..."),
            cmd(ID_NEW_TREE_CONTEXT_RECORD, "New Record from Context T&ree")};
}

// The Edit menu and the New Record drop-down both hold these items, so the mnemonics S and W must
// stay free in both pop-ups.
QList<MenuItemResource> subsequentRecordItems()
{
    return {cmd(ID_NEW_SUBSEQUENT_RECORD, "New &Subsequent Record"),
            cmd(ID_NEW_SUBSEQUENT_RECORD_WITH_TIME, "New Subsequent Record &with Time")};
}

// The mark items are renamed to the user's terms whenever their pop-up opens.
QList<MenuItemResource> markItems()
{
    // Used by the Mark pop-up of the Edit menu and by the toolbar's drop-down, so a command added
    // here appears in both. The mnemonics B, I, R, E, C, X and N are all different; a new item
    // needs another letter.
    return {cmd(ID_MARK_BILLABLE, "&Billable"),
            cmd(ID_MARK_BILLED, "B&illed"),
            sep(),
            cmd(ID_MARK_REIMBURSABLE, "&Reimbursable"),
            cmd(ID_MARK_REIMBURSED, "R&eimbursed"),
            cmd(ID_MARK_RECEIPT, "With Re&ceipt"),
            sep(),
            cmd(ID_MARK_EXPORTED, "E&xported"),
            cmd(ID_MARK_NOT_EXPORTED, "&Not Exported")};
}

// Shared by the Edit menu's clipboard pop-up and the toolbar's Copy drop-down. Both place the two
// items alone in a pop-up of their own, so their mnemonics C and T meet no others.
QList<MenuItemResource> copyItems()
{
    return {cmd(ID_COPY_RECORDS_CSV, "As &CSV"), cmd(ID_COPY_RECORDS_TEXT, "As &Text")};
}

// A mnemonic has to be unique only within its own pop-up: Import and Export both use R for records
// and P for pulldowns, while this menu's own level uses R for the context tree item and P for
// printing.
MenuItemResource fileMenu()
{
    QList<MenuItemResource> items = newRecordItems();
    // The chain of << appends to the local list in reading order, which is the order on screen. A
    // nested popup() counts as one item here, however many items it holds.
    items << sep() << cmd(ID_RECORD_TEMPLATES, "Record Te&mplates...") << sep()
          << popup("&Import", {cmd(ID_IMPORT_RAW_DATA, "&Records (CSV)..."),
                               cmd(ID_IMPORT_RAW_DATA_R7, "Records (CSV, &Older Layout)..."), sep(),
                               cmd(ID_IMPORT_PULLDOWNS, "&Pulldowns and Terms (CSV)..."), sep(),
                               cmd(ID_IMPORT_QUICKBOOKS_TIMER_LISTS, "QuickBooks &Timer Lists..."),
                               cmd(ID_IMPORT_QUICKBOOKS_LISTS, "QuickBooks &Lists..."), sep(),
                               cmd(ID_IMPORT_TIMESLIPS_CLIENTS, "Timeslips &Clients..."),
                               cmd(ID_IMPORT_TIMESLIPS_PROJECTS, "Timeslips Pro&jects..."),
                               cmd(ID_IMPORT_TIMESLIPS_DESCRIPTIONS, "Timeslips &Descriptions..."),
                               cmd(ID_IMPORT_TIMESLIPS_TASKS, "Timeslips T&asks...")})
          << popup("&Export",
                   {cmd(ID_EXPORT_RAW_DATA, "&Records (CSV)..."),
                    cmd(ID_EXPORT_PULLDOWNS, "&Pulldowns and Terms (CSV)..."), sep(),
                    cmd(ID_EXPORT_QUICKEN, "&Quicken (QIF)..."),
                    cmd(ID_EXPORT_TIMESLIPS, "&Timeslips..."), sep(),
                    cmd(ID_EXPORT_QUICKBOOKS_TIMER, "QuickBooks Ti&mer (IIF)..."),
                    cmd(ID_EXPORT_QUICKBOOKS_TRANSACTIONS, "QuickBooks Tr&ansactions (IIF)...")})
          << sep() << cmd(ID_BACKUP, "&Backup...") << cmd(ID_RESTORE, "Re&store...") << sep()
          << popup("Han&dheld", {cmd(ID_SYNC_SETUP, "&Set Up Synchronization..."),
                                 cmd(ID_SYNC_NOW, "Synchronize &Now"),
                                 cmd(ID_SYNC_REMOVE, "&Remove Synchronization")})
          << sep() << cmd(ID_PRINT, "&Print List") << cmd(ID_PAGE_SETUP, "Pa&ge Setup...") << sep()
          << cmd(ID_SWITCH_USER, "Switch &User...") << cmd(ID_EDIT_DATA_SOURCE, "Data Sour&ce...")
          << sep() << cmd(ID_TRAY_HIDE, "&Hide in Tray") << sep() << cmd(ID_APP_EXIT, "E&xit");
    return popup("&File", items);
}

// Sixteen mnemonics are taken at this level, among them the S and W that come with
// subsequentRecordItems(), so check a new item's letter against that function too.
MenuItemResource editMenu()
{
    QList<MenuItemResource> items = {cmd(ID_RECORD_PROPERTIES, "&Properties..."),
                                     cmd(ID_RECORD_DUPLICATE, "D&uplicate"),
                                     cmd(ID_RECORD_DELETE, "&Delete"), sep()};
    // Appending a whole list adds its items one by one at this level, so the two subsequent-record
    // items stand directly in the Edit menu. The mark items go through popup() instead and become
    // a submenu.
    items << subsequentRecordItems() << sep() << popup("&Mark", markItems())
          << cmd(ID_MOVE_RECORDS, "Mo&ve to Archive") << sep()
          << popup("Copy to Clip&board", copyItems()) << sep() << cmd(ID_CHECK_ALL, "Check &All")
          << cmd(ID_UNCHECK_ALL, "U&ncheck All") << cmd(ID_CHECK_SELECTED, "Chec&k Selected")
          << cmd(ID_UNCHECK_SELECTED, "Uncheck Se&lected") << sep()
          << cmd(ID_TIMER_START, "S&tart Timer") << cmd(ID_TIMER_PAUSE, "Pause Time&r")
          << cmd(ID_TIMER_STOP, "St&op Timer") << sep() << cmd(ID_FIND, "&Find...");
    return popup("&Edit", items);
}

// The record list's context menu repeats the three icon and detail views, the note preview and
// Rebuild View from here under the same command ids. The texts are written out in both places, so
// a changed wording has to be made twice.
MenuItemResource viewMenu()
{
    return popup("&View", {cmd(ID_VIEW_TOOLBAR, "&Toolbar"),
                           cmd(ID_TOGGLE_QUICKNAV_BAR, "&QuickNav Bar"),
                           cmd(ID_TOGGLE_INFO_BAR, "&Info Bar"),
                           cmd(ID_VIEW_STATUS_BAR, "&Status Bar"),
                           sep(),
                           cmd(ID_TOGGLE_RECORD_PREVIEW, "Record Pre&view"),
                           cmd(ID_TOGGLE_CALENDAR, "&Calendar"),
                           cmd(ID_TOGGLE_DAY_VIEW, "&Day View"),
                           sep(),
                           cmd(ID_TOGGLE_CONTEXT_TREE, "Context T&ree"),
                           cmd(ID_SPLIT_HORIZONTAL, "Split &Horizontally"),
                           cmd(ID_SPLIT_VERTICAL, "Split V&ertically"),
                           sep(),
                           cmd(ID_VIEW_LARGE_ICONS, "&Large Icons"),
                           cmd(ID_VIEW_SMALL_ICONS, "S&mall Icons"),
                           cmd(ID_VIEW_DETAILS, "Det&ails"),
                           cmd(ID_TOGGLE_ALT_DRAWING, "&Note Preview"),
                           sep(),
                           cmd(ID_EXPAND_COLLAPSE, "E&xpand/Collapse"),
                           sep(),
                           cmd(ID_REBUILD_VIEW, "Re&build View"),
                           cmd(ID_REFRESH, "Re&fresh")});
}

// Apart from ID_SWITCH_USER, which has its menu item under File, the QuickNav toolbar holds the
// same commands in the same order. The two lists are written separately, so a command added or
// moved in one must be added or moved in the other to keep them alike.
MenuItemResource quickNavMenu()
{
    // The content and status items are renamed to the user's terms whenever the pop-up opens.
    return popup(
        "&QuickNav",
        {cmd(ID_QUICKNAV_TODAY, "&Today"), cmd(ID_QUICKNAV_WEEK, "&Week"),
         cmd(ID_QUICKNAV_TWO_WEEKS, "Tw&o Weeks"), cmd(ID_QUICKNAV_MONTH, "&Month"),
         cmd(ID_QUICKNAV_ALL, "&All"), cmd(ID_QUICKNAV_FIND_DAY, "&Day Select..."), sep(),
         cmd(ID_QUICKNAV_BACK, "&Back"), cmd(ID_QUICKNAV_FORWARD, "&Forward"), sep(),
         popup("&Content",
               {cmd(ID_QUICKNAV_PICK_CLIENT, "Client"), cmd(ID_QUICKNAV_PICK_PROJECT, "Project"),
                cmd(ID_QUICKNAV_PICK_SUBPROJECT, "Subproject"), cmd(ID_QUICKNAV_PICK_TASK, "Task"),
                cmd(ID_QUICKNAV_PICK_DESCRIPTION, "Description"),
                cmd(ID_QUICKNAV_PICK_PAYMENT, "Payment")}),
         popup("&Status",
               {cmd(ID_QUICKNAV_BILLABLE, "Billable"), cmd(ID_QUICKNAV_BILLED, "Billed"),
                cmd(ID_QUICKNAV_REIMBURSABLE, "Reimbursable"),
                cmd(ID_QUICKNAV_REIMBURSED, "Reimbursed"), cmd(ID_QUICKNAV_RECEIPT, "Receipt"),
                cmd(ID_QUICKNAV_EXPORTED, "Exported")}),
         sep(), cmd(ID_QUICKNAV_RESET, "&Reset")});
}

// The four modes are also buttons of the main toolbar, in this order and under the same ids.
MenuItemResource modeMenu()
{
    return popup("&Mode", {cmd(ID_MODE_TIME, "&Time"), cmd(ID_MODE_EXPENSE, "&Expense"), sep(),
                           cmd(ID_MODE_TIME_ARCHIVE, "T&ime Archive"),
                           cmd(ID_MODE_EXPENSE_ARCHIVE, "E&xpense Archive")});
}

MenuItemResource reportsMenu()
{
    // The four report kinds repeat the mnemonics N, E and S, which is no clash because each kind
    // has its own pop-up. At the outer level S already belongs to Summary, so saving a report uses
    // V.
    return popup(
        "&Reports",
        {popup("&Summary",
               {cmd(ID_REPORT_SUMMARY_NEW, "&New..."), cmd(ID_REPORT_SUMMARY_EDIT, "&Edit..."),
                cmd(ID_REPORT_SUMMARY_SAVED, "&Saved...")}),
         popup("&List", {cmd(ID_REPORT_LIST_NEW, "&New..."), cmd(ID_REPORT_LIST_EDIT, "&Edit..."),
                         cmd(ID_REPORT_LIST_SAVED, "&Saved...")}),
         popup("&Advanced",
               {cmd(ID_REPORT_ADVANCED_NEW, "&New..."), cmd(ID_REPORT_ADVANCED_EDIT, "&Edit..."),
                cmd(ID_REPORT_ADVANCED_SAVED, "&Saved..."), sep(),
                cmd(ID_REPORT_LAYOUT_NEW, "New &Layout..."),
                cmd(ID_REPORT_LAYOUT_EDIT, "Edit La&yout...")}),
         popup("&Chart",
               {cmd(ID_REPORT_CHART_NEW, "&New..."), cmd(ID_REPORT_CHART_EDIT, "&Edit..."),
                cmd(ID_REPORT_CHART_SAVED, "&Saved...")}),
         sep(), cmd(ID_REPORT_SAVE, "Sa&ve Report..."), cmd(ID_REPORT_CLOSE, "Cl&ose Report")});
}

MenuItemResource toolsMenu()
{
    return popup("&Tools",
                 {cmd(ID_OPTIONS, "&Options..."), cmd(ID_TERMINOLOGY, "&Terminology..."),
                  cmd(ID_LIST_FONT, "List &Font..."), cmd(ID_KEYBOARD_CUSTOMIZE, "&Keyboard..."),
                  cmd(ID_CUSTOMIZE_TOOLBAR, "Customize Tool&bar..."), sep(),
                  cmd(ID_RECORD_LIST_COLUMNS, "Record List &Columns..."),
                  cmd(ID_CONTEXT_TREE_LAYOUT, "Context Tree &Layout..."), sep(),
                  popup("&Pulldowns", {cmd(ID_PULLDOWN_CONTENT, "&Contents..."),
                                       cmd(ID_PULLDOWN_DEPENDENCIES, "&Dependencies..."),
                                       cmd(ID_TOGGLE_USE_DEPENDENCIES, "&Use Dependencies"), sep(),
                                       cmd(ID_PULLDOWN_AUTO_SAVE, "&Auto-Save...")}),
                  cmd(ID_TOGGLE_ALWAYS_SHOW_TEMPLATES, "Always Show Te&mplates"), sep(),
                  cmd(ID_REGIONAL_SETTINGS, "&Regional Settings...")});
}

// Built anew for each caller, as both the main menu and the report view's menu end with it.
MenuItemResource helpMenu()
{
    return popup("&Help", {cmd(ID_HELP_CONTENTS, "&Contents"), cmd(ID_HELP_INDEX, "&Index"), sep(),
                           cmd(ID_ABOUT, "&About Hourloom...")});
}

// The order here is the order of the menu bar. The mnemonics F, E, V, Q, M, R, T and H are all
// different, which they must be for Alt plus a letter to open one particular menu.
QList<MenuItemResource> mainMenu()
{
    return {fileMenu(), editMenu(),    viewMenu(),  quickNavMenu(),
            modeMenu(), reportsMenu(), toolsMenu(), helpMenu()};
}

// The menu installed while an HTML report fills the main pane.
QList<MenuItemResource> reportViewMenu()
{
    // Shares ids such as ID_PRINT, ID_PAGE_SETUP and ID_REPORT_CLOSE with the main menu but gives
    // them texts of its own: ID_PRINT reads "Print List" there and "Print..." here. The commands
    // for editing the report's text have ids separate from those for records, so ID_REPORT_DELETE
    // is not ID_RECORD_DELETE.
    return {
        popup("&Report",
              {cmd(ID_REPORT_SAVE, "&Save As..."), sep(), cmd(ID_PRINT, "&Print..."),
               cmd(ID_PRINT_PREVIEW, "Print Pre&view"), cmd(ID_PAGE_SETUP, "Page Set&up..."), sep(),
               cmd(ID_REPORT_RELOAD, "&Reload"), sep(), cmd(ID_REPORT_CLOSE, "&Close Report")}),
        popup("&Edit", {cmd(ID_REPORT_EDIT_MODE, "&Edit Mode"), sep(), cmd(ID_REPORT_CUT, "Cu&t"),
                        cmd(ID_REPORT_COPY, "&Copy"), cmd(ID_REPORT_PASTE, "&Paste"),
                        cmd(ID_REPORT_DELETE, "&Delete"), sep(),
                        cmd(ID_REPORT_INSERT_IMAGE, "Insert &Image...")}),
        popup("F&ormat", {cmd(ID_REPORT_BOLD, "&Bold"), cmd(ID_REPORT_ITALIC, "&Italic"),
                          cmd(ID_REPORT_UNDERLINE, "&Underline"),
                          cmd(ID_REPORT_STRIKETHROUGH, "&Strikethrough"), sep(),
                          cmd(ID_REPORT_FONT, "&Font..."), sep(), cmd(ID_REPORT_INDENT, "I&ndent"),
                          cmd(ID_REPORT_OUTDENT, "&Outdent")}),
        popup("&View", {popup("&Text Size", {cmd(ID_REPORT_ZOOM_LARGEST, "L&argest"),
                                             cmd(ID_REPORT_ZOOM_LARGE, "&Large"),
                                             cmd(ID_REPORT_ZOOM_MEDIUM, "&Medium"),
                                             cmd(ID_REPORT_ZOOM_SMALLER, "&Smaller"),
                                             cmd(ID_REPORT_ZOOM_SMALLEST, "Smalles&t")})}),
        helpMenu(),
    };
}

// Drop-down menus of the main toolbar's New Record, Mark Billed and Copy to Clipboard buttons;
// each button shows the first pop-up of its menu.
QList<MenuItemResource> newRecordDropDown()
{
    // The outer braces make a menu with a single pop-up, the one the button shows. It holds six
    // entries: three new-record items, a separator and two subsequent-record items.
    return {popup("New Record", newRecordItems() << sep() << subsequentRecordItems())};
}

QList<MenuItemResource> markDropDown()
{
    return {popup("Mark", markItems())};
}

QList<MenuItemResource> copyDropDown()
{
    return {popup("Copy to Clipboard", copyItems())};
}

// The tray icon's menu: its first pop-up is shown. The item at position 3 (separators count)
// is the default item at start, when the window is shown; restoring and hiding then swap the
// default between the two.
QList<MenuItemResource> trayMenu()
{
    // Counting from 0, New Record is at 0, Synchronize at 1, the separator at 2, Hide at 3 and
    // Restore at 4. An item inserted before Hide would move another one to position 3 and make it
    // the default at start.
    return {popup(
        "Tray", {cmd(ID_NEW_RECORD, "&New Record..."), cmd(ID_SYNC_NOW, "&Synchronize Now"), sep(),
                 cmd(ID_TRAY_HIDE, "&Hide Hourloom"), cmd(ID_TRAY_RESTORE, "&Restore Hourloom"),
                 sep(), cmd(ID_ABOUT, "&About Hourloom...")})};
}

// The record list's context menu: its first pop-up is shown. Items keep the main menu's texts,
// with mnemonics moved where two would clash in this one pop-up.
QList<MenuItemResource> recordListPopup()
{
    // Three examples of moved mnemonics: Details takes D because A belongs to Check All, Uncheck
    // Selected takes E because L belongs to Large Icons, and Note Preview takes V because N
    // belongs to Uncheck All.
    return {popup(
        "Record List",
        {cmd(ID_VIEW_LARGE_ICONS, "&Large Icons"), cmd(ID_VIEW_SMALL_ICONS, "S&mall Icons"),
         cmd(ID_VIEW_DETAILS, "&Details"), sep(), cmd(ID_CHECK_ALL, "Check &All"),
         cmd(ID_UNCHECK_ALL, "U&ncheck All"), cmd(ID_CHECK_SELECTED, "Chec&k Selected"),
         cmd(ID_UNCHECK_SELECTED, "Uncheck S&elected"), sep(), cmd(ID_TIMER_STOP, "St&op Timer"),
         cmd(ID_TIMER_START, "S&tart Timer"), cmd(ID_TIMER_PAUSE, "Pause Time&r"), sep(),
         cmd(ID_TOGGLE_ALT_DRAWING, "Note Pre&view"), cmd(ID_PRINT, "&Print List"), sep(),
         cmd(ID_RECORD_LIST_COLUMNS, "Record List &Columns..."), sep(),
         cmd(ID_REBUILD_VIEW, "Re&build View")})};
}

// The context tree's menu: its first pop-up is shown.
QList<MenuItemResource> contextTreePopup()
{
    // The texts differ from the main menu's although the commands are the same:
    // ID_TOGGLE_CONTEXT_TREE reads "Visible" here. The item "Refresh" sends ID_REBUILD_VIEW,
    // whereas the View menu's "Refresh" sends ID_REFRESH, so go by the id and not the text.
    return {popup("Context Tree", {cmd(ID_EXPAND_COLLAPSE, "E&xpand/Collapse"), sep(),
                                   cmd(ID_TOGGLE_CONTEXT_TREE, "&Visible"), sep(),
                                   cmd(ID_CONTEXT_TREE_LAYOUT, "&Customize..."), sep(),
                                   cmd(ID_REBUILD_VIEW, "&Refresh")})};
}

} // namespace

// Pairs each menu id with its finished pop-ups. A menu function takes effect only through its row
// here or through another menu that includes it.
const QList<MenuResource>& Menus()
{
    // A function-local static is built once, on the first call, even if several threads make that
    // call together. Later calls return the same list.
    static const QList<MenuResource> menus = {
        {IDR_RECORD_LIST_POPUP, recordListPopup()},
        {IDR_MAINFRAME, mainMenu()},
        {IDR_NEW_RECORD_DROPDOWN, newRecordDropDown()},
        {IDR_MARK_DROPDOWN, markDropDown()},
        {IDR_COPY_DROPDOWN, copyDropDown()},
        {IDR_REPORTS, reportViewMenu()},
        {IDR_CONTEXT_TREE_POPUP, contextTreePopup()},
        {IDR_TRAY_MENU, trayMenu()},
    };
    return menus;
}

// There are no entries of this kind, so callers get an empty list that they can loop over or
// search like the others. It is static because the function returns a reference, which must
// outlive the call.
const QList<MenuBarResource>& MenuBars()
{
    static const QList<MenuBarResource> none;
    return none;
}

// Empty in the same way as MenuBars(): no key assignments are defined in these tables.
const QList<AcceleratorTableResource>& AcceleratorTables()
{
    static const QList<AcceleratorTableResource> none;
    return none;
}

// The position of a command decides which image cell its button gets, and separators use up no
// cell. In the main toolbar ID_MARK_BILLABLE is entry 6 counting from 0, but one separator comes
// before it, so its image is cell 5. ID_SWITCH_USER is the last QuickNav button, so taking it away
// leaves the cell numbers of the others as they are.
const QList<ToolbarResource>& Toolbars()
{
    // 0 is a separator; every other entry is a button with the next cell of the image strip.
    static const QList<ToolbarResource> toolbars = {
        {IDR_MAIN_TOOLBAR,
         16,
         16,
         {ID_NEW_RECORD,
          ID_NEW_RECORD_FROM_TEMPLATE,
          ID_RECORD_PROPERTIES,
          ID_RECORD_DUPLICATE,
          ID_RECORD_DELETE,
          0,
          ID_MARK_BILLABLE,
          ID_MARK_BILLED,
          ID_MOVE_RECORDS,
          0,
          ID_COPY_RECORDS_CSV,
          ID_EXPORT_RAW_DATA,
          0,
          ID_FIND,
          ID_REFRESH,
          0,
          ID_TIMER_START,
          ID_TIMER_PAUSE,
          ID_TIMER_STOP,
          0,
          ID_MODE_TIME,
          ID_MODE_EXPENSE,
          ID_MODE_TIME_ARCHIVE,
          ID_MODE_EXPENSE_ARCHIVE,
          0,
          ID_CHECK_ALL,
          ID_UNCHECK_ALL,
          0,
          ID_VIEW_LARGE_ICONS,
          ID_VIEW_SMALL_ICONS,
          ID_VIEW_DETAILS,
          0,
          ID_TOGGLE_CONTEXT_TREE,
          ID_SPLIT_HORIZONTAL,
          ID_SPLIT_VERTICAL,
          ID_TOGGLE_RECORD_PREVIEW,
          ID_TOGGLE_CALENDAR,
          ID_TOGGLE_DAY_VIEW,
          0,
          ID_REPORT_SUMMARY_NEW,
          ID_REPORT_LIST_NEW,
          ID_REPORT_CHART_NEW,
          0,
          ID_PRINT,
          ID_HELP_CONTENTS}},
        // The main window removes the switch-user button and the separator before it.
        {IDR_QUICKNAV_TOOLBAR,
         16,
         16,
         {ID_QUICKNAV_TODAY,
          ID_QUICKNAV_WEEK,
          ID_QUICKNAV_TWO_WEEKS,
          ID_QUICKNAV_MONTH,
          ID_QUICKNAV_ALL,
          ID_QUICKNAV_FIND_DAY,
          0,
          ID_QUICKNAV_BACK,
          ID_QUICKNAV_FORWARD,
          0,
          ID_QUICKNAV_PICK_CLIENT,
          ID_QUICKNAV_PICK_PROJECT,
          ID_QUICKNAV_PICK_SUBPROJECT,
          ID_QUICKNAV_PICK_TASK,
          ID_QUICKNAV_PICK_DESCRIPTION,
          ID_QUICKNAV_PICK_PAYMENT,
          0,
          ID_QUICKNAV_BILLABLE,
          ID_QUICKNAV_BILLED,
          ID_QUICKNAV_REIMBURSABLE,
          ID_QUICKNAV_REIMBURSED,
          ID_QUICKNAV_RECEIPT,
          ID_QUICKNAV_EXPORTED,
          0,
          ID_QUICKNAV_RESET,
          0,
          ID_SWITCH_USER}},
        {IDR_REPORT_TOOLBAR,
         16,
         16,
         {ID_REPORT_CLOSE,
          ID_REPORT_SAVE,
          ID_PRINT,
          ID_PRINT_PREVIEW,
          ID_PAGE_SETUP,
          0,
          ID_REPORT_RELOAD,
          0,
          ID_REPORT_ZOOM_LARGEST,
          ID_REPORT_ZOOM_LARGE,
          ID_REPORT_ZOOM_MEDIUM,
          ID_REPORT_ZOOM_SMALLER,
          ID_REPORT_ZOOM_SMALLEST,
          0,
          ID_REPORT_EDIT_MODE,
          0,
          ID_REPORT_BOLD,
          ID_REPORT_ITALIC,
          ID_REPORT_UNDERLINE,
          ID_REPORT_STRIKETHROUGH,
          0,
          ID_REPORT_FONT,
          0,
          ID_REPORT_CUT,
          ID_REPORT_COPY,
          ID_REPORT_PASTE,
          ID_REPORT_DELETE,
          0,
          ID_REPORT_INDENT,
          ID_REPORT_OUTDENT,
          0,
          ID_REPORT_INSERT_IMAGE}},
    };
    return toolbars;
}

namespace {

// One row of the table that links a toolbar strip's bitmap to what has to be drawn in it.
struct StripInfo {
    // The key that findStrip() looks for; it must be unique, since the search stops at the first
    // match.
    int bitmapId;
    // Must be the id of an entry in Toolbars(), because Bitmaps() and LoadBitmap() use the toolbar
    // they look up by it without a further test.
    int toolbarId;
    // The only difference between the three strips of one toolbar; their buttons and size are the
    // same.
    desktop_glyphs::Look look;
};

// Three toolbars in three looks give nine rows. A new toolbar with images needs three rows here,
// and no change in Bitmaps() or LoadBitmap(), which work from this table.
constexpr StripInfo kStrips[] = {
    {IDB_MAIN_TOOLBAR, IDR_MAIN_TOOLBAR, desktop_glyphs::Look::Normal},
    {IDB_QUICKNAV_TOOLBAR, IDR_QUICKNAV_TOOLBAR, desktop_glyphs::Look::Normal},
    {IDB_REPORT_TOOLBAR, IDR_REPORT_TOOLBAR, desktop_glyphs::Look::Normal},
    {IDB_MAIN_TOOLBAR_HOT, IDR_MAIN_TOOLBAR, desktop_glyphs::Look::Hot},
    {IDB_QUICKNAV_TOOLBAR_HOT, IDR_QUICKNAV_TOOLBAR, desktop_glyphs::Look::Hot},
    {IDB_REPORT_TOOLBAR_HOT, IDR_REPORT_TOOLBAR, desktop_glyphs::Look::Hot},
    {IDB_MAIN_TOOLBAR_DISABLED, IDR_MAIN_TOOLBAR, desktop_glyphs::Look::Disabled},
    {IDB_QUICKNAV_TOOLBAR_DISABLED, IDR_QUICKNAV_TOOLBAR, desktop_glyphs::Look::Disabled},
    {IDB_REPORT_TOOLBAR_DISABLED, IDR_REPORT_TOOLBAR, desktop_glyphs::Look::Disabled},
};

// Returns null for an id that is not a toolbar strip, which LoadBitmap() relies on to recognise
// unknown ids. The pointer refers to the constant table, so it stays valid and the caller does not
// own it.
const StripInfo* findStrip(int bitmapId)
{
    for (const StripInfo& strip : kStrips) {
        if (strip.bitmapId == bitmapId) {
            return &strip;
        }
    }
    return nullptr;
}

// Counts the entries that have an image cell. The main toolbar has 45 entries of which 10 are
// separators, which leaves 35 buttons.
int buttonCount(const ToolbarResource& toolbar)
{
    return static_cast<int>(toolbar.commands.size() - toolbar.commands.count(0));
}

} // namespace

// The same six ids must appear as cases in LoadBitmap(): an id listed only here would have a size
// in Bitmaps() but load as a null image.
constexpr int kStopwatchBitmaps[] = {IDB_STOPWATCH_STOP_PRESSED, IDB_STOPWATCH_PAUSE_ACTIVE,
                                     IDB_STOPWATCH_START,        IDB_STOPWATCH_START_ACTIVE,
                                     IDB_STOPWATCH_STOP,         IDB_STOPWATCH_PAUSE};

// Gives the size of each bitmap without drawing it. The sizes are worked out apart from the
// drawing, so they are right only while they match what LoadBitmap() returns for the same id.
const QList<BitmapInfo>& Bitmaps()
{
    using desktop_glyphs::kRecordImageCount;
    // The lambda is called on the spot, so the list can be filled by loops and still end up const.
    // It runs once, on the first call.
    static const QList<BitmapInfo> bitmaps = [] {
        // Strips are as wide as their image count times the cell size: twelve record images make
        // 192 x 16 pixels for the list and 384 x 32 for the icons, and fourteen status images make
        // 224 x 16.
        QList<BitmapInfo> list = {
            {IDB_RECORD_LIST_IMAGES, kRecordImageCount * 16, 16, 24},
            {IDB_RECORD_ICONS, kRecordImageCount * 32, 32, 24},
            {IDB_STATUS_ICONS, desktop_glyphs::kStatusImageCount * 16, 16, 24},
            {IDB_PICKER_IMAGES, desktop_glyphs::kPickerImageCount * 16, 16, 24},
            {IDB_DEPENDENCY_IMAGES, desktop_glyphs::kDependencyImageCount * 16, 16, 24},
            {IDB_WIZARD_WATERMARK, desktop_glyphs::kWizardWatermarkWidth,
             desktop_glyphs::kWizardWatermarkHeight, 24},
            {IDB_WIZARD_HEADER, desktop_glyphs::kWizardHeaderSize,
             desktop_glyphs::kWizardHeaderSize, 24},
            {IDB_SORT_ASCENDING, desktop_glyphs::kSortMarkWidth, desktop_glyphs::kSortMarkHeight,
             24},
            {IDB_SORT_DESCENDING, desktop_glyphs::kSortMarkWidth, desktop_glyphs::kSortMarkHeight,
             24},
        };
        for (const int id : kStopwatchBitmaps) {
            list.append({id, drawn_images::kStopwatchButtonWidth,
                         drawn_images::kStopwatchButtonHeight, 24});
        }
        for (const StripInfo& strip : kStrips) {
            // Toolbars() builds its table if nothing has asked for it yet, so no order of calls is
            // needed. The pointer may be kept because the list it points into is static.
            const ToolbarResource* toolbar = findById(Toolbars(), strip.toolbarId);
            // Separators are left out of the width: 35 buttons of 16 pixels make the main strip
            // 560 wide, 22 make the QuickNav strip 352 and 24 make the report strip 384. Strip()
            // draws cells of 16 x 16, so these sizes hold only while each toolbar's button size is
            // 16 x 16 too.
            list.append({strip.bitmapId, buttonCount(*toolbar) * toolbar->buttonWidth,
                         toolbar->buttonHeight, 24});
        }
        return list;
    }();
    return bitmaps;
}

// Draws the fixed images through the switch and looks up any other id as a toolbar strip. An id
// found in neither gives a null QImage, so callers can test the result with isNull().
QImage LoadBitmap(int id)
{
    switch (id) {
    case IDB_RECORD_LIST_IMAGES:
        return desktop_glyphs::RecordImages(16);
    case IDB_RECORD_ICONS:
        return desktop_glyphs::RecordImages(32);
    case IDB_STATUS_ICONS:
        return desktop_glyphs::StatusImages();
    case IDB_PICKER_IMAGES:
        return desktop_glyphs::PickerImages();
    case IDB_DEPENDENCY_IMAGES:
        return desktop_glyphs::DependencyImages();
    case IDB_WIZARD_WATERMARK:
        return desktop_glyphs::WizardWatermark();
    case IDB_WIZARD_HEADER:
        return desktop_glyphs::WizardHeader();
    case IDB_SORT_ASCENDING:
    case IDB_SORT_DESCENDING:
        // Both sort ids share this case; the comparison is true for the ascending one and so picks
        // the direction of the triangle.
        return desktop_glyphs::SortMark(id == IDB_SORT_ASCENDING);
    case IDB_STOPWATCH_STOP:
    case IDB_STOPWATCH_STOP_PRESSED:
    case IDB_STOPWATCH_START:
    case IDB_STOPWATCH_START_ACTIVE:
    case IDB_STOPWATCH_PAUSE:
    case IDB_STOPWATCH_PAUSE_ACTIVE:
        return drawn_images::StopwatchButton(id);
    // Not yet a failure: the toolbar strips have no cases of their own and are looked up after the
    // switch.
    default:
        break;
    }
    const StripInfo* strip = findStrip(id);
    if (!strip) {
        return {};
    }
    const ToolbarResource* toolbar = findById(Toolbars(), strip->toolbarId);
    // A copy, because the toolbar's own list is const and must keep its separators for the layout.
    // Removing the zeros leaves one command per cell in button order, the same number that
    // buttonCount() gives for the width in Bitmaps().
    QList<int> buttons = toolbar->commands;
    buttons.removeAll(0);
    return desktop_glyphs::Strip(buttons, strip->look);
}

// Accepts only the five ids listed below, in 16 or 32 pixels. Nothing is scaled to other sizes: a
// request for 24 pixels gives a null QImage, just as an unknown id does.
QImage LoadIcon(int id, int size)
{
    constexpr int icons[] = {IDI_MAIN_WINDOW, IDI_FRAME, IDI_TRAY, IDI_TRAY_TIMER_RUNNING,
                             IDI_TRAY_TIMER_PAUSED};
    // Both tests come before the drawing call, so Icon() is reached only with a listed id and one
    // of the two sizes. A new icon must be added to the array above, or it stays null here.
    if ((size != 16 && size != 32) ||
        std::find(std::begin(icons), std::end(icons), id) == std::end(icons)) {
        return {};
    }
    return drawn_images::Icon(id, size);
}

} // namespace desktop_resources
