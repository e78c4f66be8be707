#pragma once

// The rules of the program's message boxes as plain functions: which buttons a type shows,
// which is the default, what Escape gives, which icon, and when a text is long enough for the
// program's own message dialog. The windows only apply them.

#include <QList>
#include <QString>
#include <QStringView>

#include <array>

// Type bits of a message, as every caller passes them.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_USERICON = 0x80;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFBUTTON4 = 0x300;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Button ids: what both kinds of message box return.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

/// Button sets of the long-text dialog, by number.
enum ButtonSet : int {
    kButtonsOk = 0,
    kButtonsOkCancel = 1,
    kButtonsAbortRetryIgnore = 2,
    kButtonsYesNoCancel = 3,
    kButtonsYesNo = 4,
    kButtonsRetryCancel = 5,
};

enum class MessageIcon { None, Stop, Question, Exclamation, Information, User };

/// More line feeds than this send a text to the long-text dialog.
inline constexpr int kMaxSystemBoxLineFeeds = 4;

/// The type with the information icon added when it names no icon of its own.
unsigned WithDefaultIcon(unsigned type);

/// The icon a type asks for.
MessageIcon IconOfType(unsigned type);

/// Line feeds in `text` from its second character on (a leading line feed is not counted).
int CountLineFeeds(QStringView text);

/// True when the text goes to the long-text dialog rather than the system message box.
bool NeedsCheckMessageBox(QStringView text);

/// The buttons of a set, left to right.
QList<int> ButtonsOfSet(int buttonSet);

/// The button that Escape and closing the window choose: Cancel where the set has one, OK when
/// OK is the only button, and none (0) for Yes/No and Abort/Retry/Ignore, which must be
/// answered with a button.
int EscapeButtonOfSet(int buttonSet);

// System message box (texts of up to four lines).

/// The button set of the type's low four bits; a value beyond the known sets shows OK.
int SystemBoxButtonSet(unsigned type);

/// The default button: the one the default-button bits name, the first when they name a button
/// the set does not have.
int SystemBoxDefaultButton(unsigned type);

// Long-text dialog.

/// The button set of a type, tested bit by bit; icon and default-button bits are not used.
int CheckBoxButtonSet(unsigned type);

/// Where the dialog's buttons sit: three slots counted from the right edge (index 0 is the
/// rightmost), 0 for an empty slot, and the set's fixed default button.
struct CheckBoxLayout {
    std::array<int, 3> slotsFromRight{};
    int defaultButton = IDOK;
};
CheckBoxLayout CheckBoxButtonLayout(int buttonSet);

/// The left edge of slot `slot` (0 is the rightmost) for buttons `buttonWidth` wide in a client
/// area whose right edge is `right`: 20 pixels from the edge and 5 between buttons.
int CheckBoxSlotX(int right, int buttonWidth, int slot);

/// The text as the dialog shows it: every line feed one line break, carriage returns dropped,
/// so "\r\n" and "\n" both give one break.
QString CheckMessageBoxText(QStringView text);
