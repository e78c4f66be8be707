/*
 * Checks the mapping between Windows virtual key codes and Qt keys in both directions, and from
 * typed characters to keys. Where a key has one partner on each side, a single table drives both
 * directions. Shifted characters and second names go one way, since several of them share a
 * virtual key. A result of 0 or Qt::Key_unknown means that there is no partner.
 */
#include "platform/virtual_keys.h"

#include <gtest/gtest.h>

using namespace virtual_keys;

namespace {

// One pair that must convert both ways without loss.
struct KeyCase {
    int virtualKey;
    Qt::Key qtKey;
    // Tells apart keys that share a Qt key: '0' and 0x60 are both Qt::Key_0, and 0x60 carries the
    // keypad modifier.
    bool keypad;
};

// One key of every kind: letters and digits share their codes, the rest are looked up.
const KeyCase kKeys[] = {
    {'A', Qt::Key_A, false},           {'Z', Qt::Key_Z, false},
    {'0', Qt::Key_0, false},           {'9', Qt::Key_9, false},
    {0x70, Qt::Key_F1, false},         {0x74, Qt::Key_F5, false},
    {0x87, Qt::Key_F24, false},        {0x2D, Qt::Key_Insert, false},
    {0x2E, Qt::Key_Delete, false},     {0x24, Qt::Key_Home, false},
    {0x23, Qt::Key_End, false},        {0x21, Qt::Key_PageUp, false},
    {0x22, Qt::Key_PageDown, false},   {0x25, Qt::Key_Left, false},
    {0x26, Qt::Key_Up, false},         {0x27, Qt::Key_Right, false},
    {0x28, Qt::Key_Down, false},       {0x0D, Qt::Key_Return, false},
    {0x1B, Qt::Key_Escape, false},     {0x09, Qt::Key_Tab, false},
    {0x20, Qt::Key_Space, false},      {0x08, Qt::Key_Backspace, false},
    {0x10, Qt::Key_Shift, false},      {0x11, Qt::Key_Control, false},
    {0x12, Qt::Key_Alt, false},        {0x60, Qt::Key_0, true},
    {0x67, Qt::Key_7, true},           {0x6A, Qt::Key_Asterisk, true},
    {0x6B, Qt::Key_Plus, true},        {0x6D, Qt::Key_Minus, true},
    {0x6E, Qt::Key_Period, true},      {0x6F, Qt::Key_Slash, true},
    {0xBA, Qt::Key_Semicolon, false},  {0xBB, Qt::Key_Equal, false},
    {0xBC, Qt::Key_Comma, false},      {0xBD, Qt::Key_Minus, false},
    {0xBE, Qt::Key_Period, false},     {0xBF, Qt::Key_Slash, false},
    {0xC0, Qt::Key_QuoteLeft, false},  {0xDB, Qt::Key_BracketLeft, false},
    {0xDC, Qt::Key_Backslash, false},  {0xDD, Qt::Key_BracketRight, false},
    {0xDE, Qt::Key_Apostrophe, false},
};

// Builds the modifier for both directions, so the expected combination and the reverse lookup
// cannot disagree.
Qt::KeyboardModifiers KeypadIf(bool keypad)
{
    return keypad ? Qt::KeypadModifier : Qt::NoModifier;
}

} // namespace

TEST(VirtualKeys, EachVirtualKeyMapsToItsQtKeyAndBack)
{
    for (const KeyCase& c : kKeys) {
        // Shows the code in decimal when a check fails, so 0x70 appears as 112.
        SCOPED_TRACE(c.virtualKey);
        const QKeyCombination expected(KeypadIf(c.keypad), c.qtKey);
        // For 0x67 this expects Key_7 with the keypad modifier; the next line feeds that pair back
        // and expects 0x67 again.
        EXPECT_EQ(QtKeyFromVirtualKey(c.virtualKey), expected);
        EXPECT_EQ(VirtualKeyFromQtKey(c.qtKey, KeypadIf(c.keypad)), c.virtualKey);
    }
}

TEST(VirtualKeys, QtKeysOfShiftedCharactersAndOtherNamesGiveTheKeyThatTypesThem)
{
    // These pairs do not return to the same Qt key: '1' gives Key_1 and not Key_Exclam, and 0x0D
    // gives Key_Return although Key_Enter leads to it.
    const struct {
        Qt::Key qtKey;
        Qt::KeyboardModifiers modifiers;
        int virtualKey;
    } cases[] = {
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {Qt::Key_ParenLeft, Qt::ShiftModifier, '9'},
        {Qt::Key_ParenRight, Qt::ShiftModifier, '0'},
        {Qt::Key_Colon, Qt::ShiftModifier, 0xBA},
        {Qt::Key_Question, Qt::ShiftModifier, 0xBF},
        {Qt::Key_BraceLeft, Qt::ShiftModifier, 0xDB},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, 0xC0},
        {Qt::Key_QuoteDbl, Qt::ShiftModifier, 0xDE},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0x09},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        // The keypad without Num Lock reports the navigation keys.
        {Qt::Key_Home, Qt::KeypadModifier, 0x24},
        {Qt::Key_Comma, Qt::KeypadModifier, 0x6E},
        // Only the keypad modifier tells the keypad's digits from the top row's.
        {Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier, '7'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qtKey);
        EXPECT_EQ(VirtualKeyFromQtKey(c.qtKey, c.modifiers), c.virtualKey);
    }
}

TEST(VirtualKeys, UnknownKeysMapToNothing)
{
    EXPECT_EQ(QtKeyFromVirtualKey(0), QKeyCombination(Qt::Key_unknown));
    EXPECT_EQ(QtKeyFromVirtualKey(0x07), QKeyCombination(Qt::Key_unknown));
    // 0x6C is a gap between the keypad codes 0x6B and 0x6D, so that range cannot be mapped by a
    // plain offset.
    EXPECT_EQ(QtKeyFromVirtualKey(0x6C), QKeyCombination(Qt::Key_unknown));
    // A code beyond one byte must be answered too, without reading past a table.
    EXPECT_EQ(QtKeyFromVirtualKey(0xFFFF), QKeyCombination(Qt::Key_unknown));
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Udiaeresis, Qt::NoModifier), 0);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Meta, Qt::NoModifier), 0);
    // F24 is 0x87 and the last function key with a code; counting on from F1 would wrongly give
    // 0x88.
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F25, Qt::NoModifier), 0);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_unknown, Qt::NoModifier), 0);
}

TEST(VirtualKeys, CharactersGiveTheKeyThatTypesThemOnAUsLayout)
{
    // Both cases of a letter, and both characters on one key, give the same code: '5' and '%' are
    // '5'. Characters outside the layout, NUL and DEL give 0.
    const struct {
        char16_t character;
        int virtualKey;
    } cases[] = {
        {u'n', 'N'},   {u'N', 'N'},  {u'z', 'Z'},    {u'5', '5'},   {u'%', '5'},
        {u'@', '2'},   {u';', 0xBA}, {u':', 0xBA},   {u'=', 0xBB},  {u'+', 0xBB},
        {u'-', 0xBD},  {u'_', 0xBD}, {u'\'', 0xDE},  {u'"', 0xDE},  {u'|', 0xDC},
        {u'\\', 0xDC}, {u' ', 0x20}, {u'\t', 0x09},  {u'\r', 0x0D}, {u'\x1b', 0x1B},
        {u'\b', 0x08}, {u'\xe9', 0}, {u'\x20ac', 0}, {u'\0', 0},    {u'\x7f', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        EXPECT_EQ(VirtualKeyFromCharacter(QChar(c.character)), c.virtualKey);
    }
}
