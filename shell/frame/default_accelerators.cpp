/*
 * Builds the initial key tables of the main and the report context as plain lists of flags, key
 * and command. Two small helpers separate entries given by character from entries given by
 * virtual-key code. The same key may run different commands in the two tables: F5 is ID_REFRESH in
 * one and ID_REPORT_RELOAD in the other.
 */
#include "shell/frame/default_accelerators.h"

#include "resources/command_ids.h"

namespace {

constexpr int kVirtKey = AcceleratorResource::VirtKey;
constexpr int kShift = AcceleratorResource::Shift;
constexpr int kCtrl = AcceleratorResource::Control;

// Windows virtual-key codes of the function keys and Delete.
constexpr int kVkF2 = 113;
constexpr int kVkF3 = 114;
constexpr int kVkF4 = 115;
constexpr int kVkF5 = 116;
constexpr int kVkDelete = 46;

// Without kVirtKey the number is read as a character. The flag matters because the ranges overlap:
// 's' is 115, the same number as kVkF4.
AcceleratorResource Ctrl(char character, int command)
{
    return {kCtrl, character, command};
}

AcceleratorResource Key(int virtualKey, int command)
{
    return {kVirtKey, virtualKey, command};
}

} // namespace

QList<AcceleratorResource> DefaultMainAccelerators()
{
    using namespace ids;
    // Ctrl+K and Ctrl+Shift+K share the character 'k' and differ only in the Shift flag, as do the
    // two entries for 'u'.
    return {
        Ctrl('n', ID_NEW_RECORD),
        Ctrl('t', ID_NEW_RECORD_FROM_TEMPLATE),
        Ctrl('p', ID_PRINT),
        Ctrl('s', ID_REPORT_SAVE),
        Ctrl('f', ID_FIND),
        Key(kVkF2, ID_TIMER_STOP),
        Key(kVkF3, ID_TIMER_START),
        Key(kVkF4, ID_TIMER_PAUSE),
        Ctrl('c', ID_RECORD_DUPLICATE),
        Key(kVkDelete, ID_RECORD_DELETE),
        {kCtrl | kShift, 'k', ID_CHECK_ALL},
        {kCtrl | kShift, 'u', ID_UNCHECK_ALL},
        Ctrl('k', ID_CHECK_SELECTED),
        Ctrl('u', ID_UNCHECK_SELECTED),
        Key(kVkF5, ID_REFRESH),
        Ctrl('r', ID_QUICKNAV_RESET),
    };
}

QList<AcceleratorResource> DefaultReportsAccelerators()
{
    using namespace ids;
    return {
        Ctrl('p', ID_PRINT),
        Ctrl('s', ID_REPORT_SAVE),
        Key(kVkF5, ID_REPORT_RELOAD),
        Ctrl('e', ID_REPORT_EDIT_MODE),
        Ctrl('b', ID_REPORT_BOLD),
        Ctrl('i', ID_REPORT_ITALIC),
        Ctrl('u', ID_REPORT_UNDERLINE),
        Ctrl('m', ID_REPORT_INSERT_IMAGE),
        Ctrl('x', ID_REPORT_CUT),
        Ctrl('c', ID_REPORT_COPY),
        Ctrl('v', ID_REPORT_PASTE),
        Key(kVkDelete, ID_REPORT_DELETE),
    };
}
