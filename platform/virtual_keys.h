#pragma once

// Windows virtual-key codes, the key numbers that stored keyboard tables hold, and their Qt keys.
// Character keys follow a US keyboard layout: a character and its shifted partner ('1' and '!',
// ';' and ':') are one key.

#include <QChar>
#include <Qt>

namespace virtual_keys {

inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12; ///< the Alt key
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kDelete = 0x2E;
inline constexpr int kNumpad0 = 0x60;
inline constexpr int kF1 = 0x70;
inline constexpr int kF24 = 0x87;

/// The Qt key of a virtual key; the keypad keys carry Qt::KeypadModifier. Qt::Key_unknown when
/// the code names no key this program knows.
QKeyCombination QtKeyFromVirtualKey(int virtualKey);

/// The virtual key of a Qt key as a key event reports it; of `modifiers` only
/// Qt::KeypadModifier counts (it tells the keypad's digits and operators from the others).
/// 0 when the key has no virtual key here.
int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

/// The virtual key that types `character` on a US layout, without the shift state; 0 when no
/// key types it.
int VirtualKeyFromCharacter(QChar character);

} // namespace virtual_keys
