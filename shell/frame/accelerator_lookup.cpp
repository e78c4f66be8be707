/*
 * Translates a key press into a command through two hash tables, one for virtual keys and one for
 * typed characters. Table entries and key presses are both reduced to lookup keys by the same two
 * helpers, so they can be compared as plain integers. A press is tried as a virtual key first, and
 * its typed text is consulted only when that finds nothing.
 */
#include "shell/frame/accelerator_lookup.h"

#include "platform/virtual_keys.h"

#include <optional>

namespace {

// Lies just above the 16 bits of a QChar, so a typed character with Alt cannot collide with one
// without: 'k' is 0x6B, Alt+'k' 0x1006B.
constexpr int kCharacterAltBit = 0x10000;

/// The lookup key of a virtual key with its flags: the Qt key (keypad keys keep their keypad
/// modifier) with the Shift, Ctrl and Alt the flags ask for.
std::optional<int> KeyOfVirtualKey(int flags, int virtualKey)
{
    const QKeyCombination qtKey = virtual_keys::QtKeyFromVirtualKey(virtualKey);
    if (qtKey.key() == Qt::Key_unknown) {
        return std::nullopt;
    }
    Qt::KeyboardModifiers modifiers = qtKey.keyboardModifiers();
    // setFlag also clears a modifier that is not asked for, while the keypad modifier stays as it
    // came.
    modifiers.setFlag(Qt::ShiftModifier, flags & AcceleratorResource::Shift);
    modifiers.setFlag(Qt::ControlModifier, flags & AcceleratorResource::Control);
    modifiers.setFlag(Qt::AltModifier, flags & AcceleratorResource::Alt);
    return QKeyCombination(modifiers, qtKey.key()).toCombined();
}

int KeyOfCharacter(int character, bool alt)
{
    return character | (alt ? kCharacterAltBit : 0);
}

} // namespace

AcceleratorResource AcceleratorFromKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    AcceleratorResource accel;
    accel.flags = AcceleratorResource::VirtKey;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        accel.flags |= AcceleratorResource::Shift;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        accel.flags |= AcceleratorResource::Control;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        accel.flags |= AcceleratorResource::Alt;
    }
    accel.key = virtual_keys::VirtualKeyFromQtKey(qtKey, modifiers);
    return accel;
}

AcceleratorLookup::AcceleratorLookup(const QList<AcceleratorResource>& entries)
{
    for (const AcceleratorResource& entry : entries) {
        if (entry.flags & AcceleratorResource::VirtKey) {
            if (const std::optional<int> key = KeyOfVirtualKey(entry.flags, entry.key)) {
                // QHash::insert would replace an earlier command, so this check keeps the first
                // entry for a key.
                if (!m_commandsByKey.contains(*key)) {
                    m_commandsByKey.insert(*key, entry.commandId);
                }
            }
        } else if (entry.key != 0) {
            // Shift and Ctrl are left out of a character's key; only Alt distinguishes two entries
            // for one character.
            const int key = KeyOfCharacter(entry.key, entry.flags & AcceleratorResource::Alt);
            if (!m_commandsByCharacter.contains(key)) {
                m_commandsByCharacter.insert(key, entry.commandId);
            }
        }
    }
}

int AcceleratorLookup::Find(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) const
{
    const AcceleratorResource pressed = AcceleratorFromKey(qtKey, modifiers);
    if (pressed.key != 0) {
        if (const std::optional<int> key = KeyOfVirtualKey(pressed.flags, pressed.key)) {
            if (const auto found = m_commandsByKey.constFind(*key);
                found != m_commandsByKey.cend()) {
                return found.value();
            }
        }
    }
    // Empty text or text of several UTF-16 units cannot match a character entry.
    if (text.size() == 1) {
        const int key = KeyOfCharacter(text.front().unicode(), modifiers.testFlag(Qt::AltModifier));
        return m_commandsByCharacter.value(key, 0);
    }
    return 0;
}
