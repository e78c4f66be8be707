/*
 * Translates between Windows virtual-key codes and Qt keys by range arithmetic and small constant
 * tables. Contiguous runs (digits, letters, function keys, keypad digits) are computed, and the
 * other keys are looked up, with the first matching entry winning. From Qt, the keypad is tried
 * first, then function and named keys, and the remaining printable ASCII keys go through
 * VirtualKeyFromCharacter. The lookups toward virtual keys share 0 as their "no key" result, which
 * lets one fall through to the next.
 */
#include "platform/virtual_keys.h"

#include <array>

namespace virtual_keys {

namespace {

struct NamedKey {
    int virtualKey;
    Qt::Key qtKey;
};

/// Keys that type no character, in both directions.
constexpr std::array<NamedKey, 18> kNamedKeys = {{
    {kBack, Qt::Key_Backspace},
    {kTab, Qt::Key_Tab},
    {kReturn, Qt::Key_Return},
    {kShift, Qt::Key_Shift},
    {kControl, Qt::Key_Control},
    {kMenu, Qt::Key_Alt},
    {kEscape, Qt::Key_Escape},
    {kSpace, Qt::Key_Space},
    {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},
    {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},
    {0x2D, Qt::Key_Insert},
    {kDelete, Qt::Key_Delete},
}};

/// Qt's other names of those keys: Shift+Tab arrives as Backtab, the keypad's Enter as Enter.
constexpr std::array<NamedKey, 2> kQtAliases = {{
    {kTab, Qt::Key_Backtab},
    {kReturn, Qt::Key_Enter},
}};

/// The keypad's operators and decimal key. Some layouts put a comma on the decimal key.
constexpr std::array<NamedKey, 6> kKeypadOperators = {{
    {0x6A, Qt::Key_Asterisk},
    {0x6B, Qt::Key_Plus},
    {0x6D, Qt::Key_Minus},
    {0x6E, Qt::Key_Period},
    {0x6E, Qt::Key_Comma},
    {0x6F, Qt::Key_Slash},
}};

/// Punctuation keys of a US layout with their plain and shifted characters.
struct PunctuationKey {
    int virtualKey;
    char16_t plain;
    char16_t shifted;
};
// No character occurs twice here or among the shifted digits, so a character leads to one key
// whichever table is searched first.
constexpr std::array<PunctuationKey, 11> kPunctuationKeys = {{
    {0xBA, u';', u':'},
    {0xBB, u'=', u'+'},
    {0xBC, u',', u'<'},
    {0xBD, u'-', u'_'},
    {0xBE, u'.', u'>'},
    {0xBF, u'/', u'?'},
    {0xC0, u'`', u'~'},
    {0xDB, u'[', u'{'},
    {0xDC, u'\\', u'|'},
    {0xDD, u']', u'}'},
    {0xDE, u'\'', u'"'},
}};

/// The shifted characters of the digit keys 0 to 9.
constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";

constexpr int kNumpad9 = kNumpad0 + 9;

int VirtualKeyOfNamedKey(int qtKey)
{
    // The main table comes before the aliases, which are searched in this direction only: Backtab
    // gives kTab, but kTab gives back Key_Tab.
    for (const NamedKey& named : kNamedKeys) {
        if (named.qtKey == qtKey) {
            return named.virtualKey;
        }
    }
    for (const NamedKey& alias : kQtAliases) {
        if (alias.qtKey == qtKey) {
            return alias.virtualKey;
        }
    }
    return 0;
}

int VirtualKeyOfKeypadKey(int qtKey)
{
    // Qt uses the same key values for both sets of digits, so this is right only for keys that
    // carry Qt::KeypadModifier: Key_5 becomes 0x65 here.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return kNumpad0 + (qtKey - Qt::Key_0);
    }
    for (const NamedKey& key : kKeypadOperators) {
        if (key.qtKey == qtKey) {
            return key.virtualKey;
        }
    }
    return 0;
}

} // namespace

QKeyCombination QtKeyFromVirtualKey(int virtualKey)
{
    // For digits and capital letters the virtual key, the ASCII code and the Qt key are the same
    // number.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
        return QKeyCombination(static_cast<Qt::Key>(virtualKey));
    }
    // Both sides number F1 to F24 consecutively, so the offset carries over: 0x7B is 11 past kF1
    // and gives Key_F12.
    if (virtualKey >= kF1 && virtualKey <= kF24) {
        return QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + (virtualKey - kF1)));
    }
    if (virtualKey >= kNumpad0 && virtualKey <= kNumpad9) {
        return QKeyCombination(Qt::KeypadModifier,
                               static_cast<Qt::Key>(Qt::Key_0 + (virtualKey - kNumpad0)));
    }
    // 0x6E is listed twice and its first entry wins, so a decimal key reported as a comma comes
    // back as Key_Period after a round trip.
    for (const NamedKey& key : kKeypadOperators) {
        if (key.virtualKey == virtualKey) {
            return QKeyCombination(Qt::KeypadModifier, key.qtKey);
        }
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.virtualKey == virtualKey) {
            return QKeyCombination(named.qtKey);
        }
    }
    for (const PunctuationKey& key : kPunctuationKeys) {
        if (key.virtualKey == virtualKey) {
            // Qt numbers the keys of printable ASCII characters by the character.
            return QKeyCombination(static_cast<Qt::Key>(key.plain));
        }
    }
    return QKeyCombination(Qt::Key_unknown);
}

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        // A result of 0 is no failure yet: the keypad's Enter and its arrow keys are found among
        // the named keys further down. The modifier is what makes "+" 0x6B here rather than 0xBB.
        if (const int keypad = VirtualKeyOfKeypadKey(qtKey)) {
            return keypad;
        }
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F1 + (kF24 - kF1)) {
        return kF1 + (qtKey - Qt::Key_F1);
    }
    if (const int named = VirtualKeyOfNamedKey(qtKey)) {
        return named;
    }
    // Space is excluded because the named keys have already handled it. Qt keys in this range
    // equal their ASCII character, so the cast loses nothing.
    if (qtKey > Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) {
        return VirtualKeyFromCharacter(QChar(static_cast<char16_t>(qtKey)));
    }
    return 0;
}

int VirtualKeyFromCharacter(QChar character)
{
    const char16_t c = character.unicode();
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) {
        return c;
    }
    if (c >= u'a' && c <= u'z') {
        return c - u'a' + u'A';
    }
    // The index is the digit: "@" is at 2 and gives the key '2'. Stopping at 10 keeps the array's
    // terminating null out of the search, so a null character gives 0.
    for (int digit = 0; digit < 10; ++digit) {
        if (kShiftedDigits[digit] == c) {
            return '0' + digit;
        }
    }
    // Either character of a key matches, so ";" and ":" both give 0xBA and the caller cannot tell
    // from the result whether Shift was needed.
    for (const PunctuationKey& key : kPunctuationKeys) {
        if (key.plain == c || key.shifted == c) {
            return key.virtualKey;
        }
    }
    // Control characters that correspond to a key; others, such as a line feed, and characters
    // outside ASCII give 0.
    switch (c) {
    case u' ':
        return kSpace;
    case u'\b':
        return kBack;
    case u'\t':
        return kTab;
    case u'\r':
        return kReturn;
    case u'\x1b':
        return kEscape;
    default:
        return 0;
    }
}

} // namespace virtual_keys
