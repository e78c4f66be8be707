/*
 * Keeps the handheld program's menus, menu bar, shortcut keys, toolbars, bitmaps and icons as
 * tables, and turns bitmap and icon ids into pictures. The tables are function-local statics,
 * built on the first call and handed out by const reference, so pointers found in them stay valid
 * while the program runs. Numbers tie them together: command ids link menus, keys and toolbar
 * buttons, and ToolbarOfBitmap links a bitmap to the toolbar whose buttons it shows. LoadBitmap
 * takes the listed size, then has drawn_images paint a strip, a stopwatch button or plain cells.
 * LoadIcon checks id and size before it draws.
 */
#include "resources/handheld_resources.h"

#include "resources/command_ids.h"
#include "resources/drawn_images.h"
#include "resources/find_by_id.h"
#include "resources/menu_items.h"

#include <algorithm>

namespace handheld_resources {

namespace {

using menu_items::cmd;
using menu_items::popup;
using menu_items::sep;

// Labels are not unique, so the number is what identifies a command: Billable is 32838 under Mark
// but 32832 under Status, and View holds two Customize... items, 32817 and 32879. The six
// top-level popups match the six entries in MenuBars() in number.
QList<MenuItemResource> mainMenu()
{
    return {
        popup("New", {cmd(40003, "Record"), cmd(32782, "Template Record"), sep(),
                      cmd(32827, "Subseq Record"), cmd(32828, "Subseq Record w/Time"), sep(),
                      cmd(40132, "Tree Context Record")}),
        popup("Edit", {cmd(114, "Find..."), sep(), cmd(40111, "Stop Timer"),
                       cmd(40112, "Start Timer"), cmd(40113, "Pause Timer"), sep(),
                       popup("Mark", {cmd(32838, "Billable"), cmd(40055, "Billed"), sep(),
                                      cmd(32839, "Reimbursable"), cmd(40058, "Reimbursed"), sep(),
                                      cmd(32840, "w/Receipt"), sep(), cmd(32841, "Exported"),
                                      cmd(32842, "Not Exported")}),
                       sep(), cmd(101, "Copy"), cmd(103, "Properties"), sep(), cmd(102, "Delete"),
                       sep(), cmd(32813, "Check All"), cmd(32814, "UnCheck All")}),
        popup("View", {cmd(59392, "Toolbar"), cmd(32817, "Customize..."), sep(),
                       cmd(32812, "Quick Nav Bar"), cmd(32879, "Customize..."), sep(),
                       cmd(32774, "Info Bar"), sep(), cmd(32771, "Context Tree"), sep(),
                       cmd(32772, "Split Horizontal"), cmd(32773, "Split Vertical"), sep(),
                       popup("Record List", {cmd(32825, "Small Icons"), cmd(32826, "Details")}),
                       sep(), cmd(40068, "Expand/Collapse"), sep(), cmd(32780, "Refresh")}),
        popup("QNav",
              {popup("Date", {cmd(32798, "Today"), cmd(32799, "Week"), cmd(32800, "2 Weeks"),
                              cmd(32801, "Month"), cmd(32802, "All"), cmd(32803, "Day Select"),
                              sep(), cmd(32844, "Back"), cmd(32845, "Forward")}),
               sep(),
               popup("Content",
                     {cmd(32804, "Client"), cmd(32805, "Project"), sep(), cmd(32806, "Subproject"),
                      cmd(32807, "Task"), sep(), cmd(32808, "Description"), cmd(32809, "Payment")}),
               popup("Status", {cmd(32832, "Billable"), cmd(32833, "Billed"), sep(),
                                cmd(32834, "Reimbursable"), cmd(32835, "Reimbursed"), sep(),
                                cmd(32836, "Receipt"), sep(), cmd(32837, "Exported")}),
               sep(), cmd(32810, "Reset")}),
        popup("Mode", {cmd(40011, "Time"), sep(), cmd(40012, "Expense")}),
        popup("Tools",
              {popup("Reports", {popup("Summaries", {cmd(32818, "New"), cmd(32881, "Edit"),
                                                     cmd(32846, "Saved\t(Generate)")}),
                                 popup("Lists", {cmd(32821, "New"), cmd(32884, "Edit"),
                                                 cmd(32816, "Saved\t(Generate)")}),
                                 sep(), cmd(32890, "Make Fit"), sep(), cmd(40067, "Save"),
                                 cmd(32815, "Close")}),
               sep(),
               popup("Options",
                     {popup("Application", {cmd(40066, "General"), cmd(32781, "Locale"),
                                            cmd(32829, "Font"), cmd(40100, "Terminology")}),
                      popup("Views",
                            {cmd(40122, "Context Tree Layout"), cmd(40052, "Record List Columns")}),
                      popup("Pulldowns",
                            {cmd(40146, "Auto-Save"), sep(), cmd(40009, "Content"), sep(),
                             cmd(32886, "Dependencies"), cmd(32891, "Use Dependencies")}),
                      popup("Templates",
                            {cmd(32777, "Content"), cmd(32779, "Always Show Templates")})}),
               sep(),
               popup("Import",
                     {popup("Data Migration", {cmd(32892, "Raw Data (CSV) - version R7")}), sep(),
                      cmd(40008, "Raw Data (CSV)"), cmd(40069, "Pulldowns/Terms (CSV)")}),
               popup("Export", {cmd(40006, "Raw Data (CSV)"), cmd(40070, "Pulldowns/Terms (CSV)")}),
               sep(), cmd(32830, "Backup"), cmd(32831, "Restore"), sep(), cmd(40002, "About")}),
    };
}

} // namespace

// The main menu has six top-level popups, the other menus one each. A command can appear here
// under a different label than in mainMenu(): 40052 is Customize... in menu 104 but Record List
// Columns there. When an id changes, its other uses in the menus, keys and toolbars must change
// with it. Refresh is 32778 in these menus and 32780 in the main one, so the two are separate
// commands.
const QList<MenuResource>& Menus()
{
    static const QList<MenuResource> menus = {
        {104,
         {popup("Action",
                {cmd(32823, "Large Icons"), cmd(32825, "Small Icons"), cmd(32826, "Details"), sep(),
                 cmd(32813, "Check All"), cmd(32814, "UnCheck All"), sep(),
                 cmd(40111, "Stop Timer"), cmd(40112, "Start Timer"), cmd(40113, "Pause Timer"),
                 sep(), cmd(40052, "Customize..."), sep(), cmd(32778, "Refresh")})}},
        {ids::IDR_MAINFRAME, mainMenu()},
        {ids::IDR_NEW_RECORD,
         {popup("New Record",
                {cmd(40003, "New Record"), cmd(32782, "New Template Record"), sep(),
                 cmd(32827, "New Subseq Record"), cmd(32828, "New Subseq Record w/Time"), sep(),
                 cmd(40132, "New Tree Context Record", true)})}},
        {133,
         {popup("Mark", {cmd(32838, "Mark Billable"), cmd(40055, "Mark Billed"), sep(),
                         cmd(32839, "Mark Reimbursable", true), cmd(40058, "Mark Reimbursed", true),
                         sep(), cmd(32840, "Mark w/Receipt"), sep(), cmd(32841, "Mark Exported"),
                         cmd(32842, "Mark Not Exported")})}},
        {ids::IDR_EDIT_FIELD_ACTIONS,
         {popup("Action", {cmd(32874, "Cut"), cmd(32875, "Copy"), cmd(32878, "Paste"),
                           cmd(32876, "Clear"), sep(), cmd(32877, "Select All")})}},
        {135,
         {popup("Action", {cmd(40068, "Expand/Collapse"), sep(), cmd(32771, "Visible"), sep(),
                           cmd(40122, "Customize..."), sep(), cmd(32778, "Refresh")})}},
    };
    return menus;
}

// One bar with six entries, whose last numbers run from 0 to 5 without a gap. A popup added to or
// removed from mainMenu() leaves the two counts unequal unless this list changes too.
const QList<MenuBarResource>& MenuBars()
{
    static const QList<MenuBarResource> bars = {
        {128,
         128,
         {{166, 167, 0},
          {168, 169, 1},
          {170, 171, 2},
          {32847, 32849, 3},
          {172, 173, 4},
          {32791, 32872, 5}}},
    };
    return bars;
}

// Keys refer to commands by number alone, so a key can exist without a menu item: 104, 40007,
// 40088 and 40072 are in this table but in none of the menus from Menus().
const QList<AcceleratorTableResource>& AcceleratorTables()
{
    using A = AcceleratorResource;
    // Letters must be capitals when combined with VirtKey. Windows virtual-key codes for A to Z
    // equal the uppercase ASCII codes, whereas 'a' (0x61) would mean 1 on the numeric keypad.
    constexpr int ctrl = A::VirtKey | A::Control;
    // Delete is listed without Control, so it acts on its own. It still needs VirtKey, because as
    // a character code 0x2e is a full stop.
    static const QList<AcceleratorTableResource> tables = {
        {266,
         {{ctrl, 'A', 40112},
          {ctrl, 'B', 40055},
          {ctrl, 'C', 101},
          {ctrl, 'E', 40012},
          {ctrl, 'F', 114},
          {ctrl, 'L', 104},
          {ctrl, 'M', 40007},
          {ctrl, 'N', 40003},
          {ctrl, 'O', 40111},
          {ctrl, 'P', 40113},
          {ctrl, 'Q', 40088},
          {ctrl, 'R', 40058},
          {ctrl, 'T', 40011},
          {ctrl, 'W', 40072},
          {A::VirtKey, 0x2e /* Delete */, 102}}},
    };
    return tables;
}

// A zero in a command list is a separator. The order of the other commands is also the order of
// the pictures in the strip, so moving a button here moves its picture with it.
const QList<ToolbarResource>& Toolbars()
{
    // Adding or removing a button means changing the width of its strips in Bitmaps(). Toolbar 128
    // has 23 buttons 10 pixels wide, which gives the 230 of bitmaps 128 and 139; toolbar 129 has 8
    // buttons of 16, which gives 128.
    static const QList<ToolbarResource> toolbars = {
        {128, 10, 10, {40003, 101,   102,   103,   40055, 0,     114,   0,     40068, 32780, 0,
                       40111, 40112, 40113, 0,     40011, 40012, 0,     32774, 32812, 32771, 0,
                       32772, 32773, 0,     32825, 32826, 0,     32813, 32814, 0,     40067}},
        {151, 10, 10, {32798, 32799, 32800, 32801, 32802, 32803, 0,     32844, 32845,
                       0,     32804, 32805, 0,     32806, 32807, 0,     32808, 32809,
                       0,     32832, 32833, 32834, 32835, 32836, 32837, 0,     32810}},
        {152, 10, 10, {40067, 0, 32815}},
        {129, 16, 15, {114, 0, 40067, 40068, 32778, 0, 40111, 40112, 40113, 0, 40002}},
        {148, 16, 15, {40011, 40012}},
        {149, 16, 15, {32774, 180, 32797, 32771, 0, 32772, 32773, 0, 32776, 32775, 32777}},
    };
    return toolbars;
}

// Rows hold id, width, height and bits per pixel. Ids must be unique, because findById returns the
// first match and a second row with the same id would never be reached.
const QList<BitmapInfo>& Bitmaps()
{
    // Some strips come in pairs of equal size, such as 128 and 139: the 4-bit one is drawn with
    // hard edges, the 24-bit one antialiased. Rows 201 to 206 have to stay 24 x 18, since
    // StopwatchButton draws at its own fixed size and does not read these numbers.
    static const QList<BitmapInfo> bitmaps = {
        {128, 230, 10, 4},  {139, 230, 10, 24}, {151, 210, 10, 4},  {141, 210, 10, 24},
        {152, 20, 10, 4},   {142, 20, 10, 24},  {129, 128, 15, 4},  {148, 32, 15, 4},
        {149, 144, 15, 4},  {107, 128, 16, 4},  {112, 192, 16, 4},  {122, 23, 30, 8},
        {124, 192, 16, 24}, {130, 224, 16, 24}, {131, 160, 16, 4},  {132, 256, 32, 4},
        {133, 32, 16, 8},   {136, 320, 32, 24}, {181, 99, 20, 8},   {190, 28, 28, 8},
        {201, 24, 18, 8},   {202, 24, 18, 8},   {203, 24, 18, 8},   {204, 24, 18, 8},
        {205, 24, 18, 8},   {206, 24, 18, 8},   {271, 112, 16, 24}, {1007, 32, 16, 24},
    };
    return bitmaps;
}

// Bitmap and toolbar ids are separate number ranges that partly coincide. Bitmaps 139, 141 and 142
// are second strips for toolbars 128, 151 and 152; the other strips carry their toolbar's own id.
// A new strip has to be added here, or LoadBitmap will draw it as plain cells.
int ToolbarOfBitmap(int bitmapId)
{
    switch (bitmapId) {
    case 128:
    case 139:
        return 128;
    case 151:
    case 141:
        return 151;
    case 152:
    case 142:
        return 152;
    case 129:
    case 148:
    case 149:
        return bitmapId;
    // Zero can stand for no toolbar because no entry in Toolbars() has that id, so the lookup in
    // LoadBitmap then yields null.
    default:
        return 0;
    }
}

// The flag in each row decides whether LoadIcon will draw size 16; here 101 and 128 have it set.
const QList<IconInfo>& Icons()
{
    static const QList<IconInfo> icons = {
        {101, true, 16},  {128, true, 16},   {124, false, 16},  {207, false, 16},
        {208, false, 16}, {156, false, 256}, {164, false, 256},
    };
    return icons;
}

// The branches run from the most specific to the most general, and an id missing from Bitmaps()
// gives a null image.
QImage LoadBitmap(int id)
{
    const BitmapInfo* info = findById(Bitmaps(), id);
    if (!info) {
        return {};
    }
    // For bitmap 139 this finds toolbar 128 but passes the size and depth of 139, so the same
    // buttons are drawn with smooth edges.
    if (const ToolbarResource* toolbar = findById(Toolbars(), ToolbarOfBitmap(id))) {
        return drawn_images::ToolbarStrip(*toolbar, *info);
    }
    // This has to come before Cells, which accepts any listed bitmap and would turn 205 into a
    // single cell with a dot.
    if (QImage button = drawn_images::StopwatchButton(id); !button.isNull()) {
        return button;
    }
    // What remains is split into cells as wide as the bitmap is high: 132, at 256 x 32, becomes
    // eight.
    return drawn_images::Cells(*info);
}

// Unlike a bitmap, an icon is drawn at the size the caller asks for, once that size is accepted.
QImage LoadIcon(int id, int size)
{
    const auto& icons = Icons();
    const auto it =
        std::find_if(icons.begin(), icons.end(), [id](const IconInfo& i) { return i.id == id; });
    // Size 32 is accepted for every listed icon, 16 just for those with hasSmall, and other sizes
    // are refused: 101 can be had at 16 and 32, 124 at 32 but not at 16. The end check comes first
    // because the iterator is read after it.
    if (it == icons.end() || !(size == 32 || (size == 16 && it->hasSmall))) {
        return {};
    }
    return drawn_images::Icon(id, size);
}

} // namespace handheld_resources
