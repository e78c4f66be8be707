/*
 * Turns the type bits and text of a message into what a message box shows. The two kinds of box
 * decode the low bits differently: one compares the whole number, the other tests single bits, and
 * both end in a set number that the button, Escape and layout functions take. No function keeps
 * state, so they can be called in any order.
 */
#include "core/widgets/message_box_rules.h"

unsigned WithDefaultIcon(unsigned type)
{
    // MB_ICONEXCLAMATION (0x30) needs no mention here: it shares its bits with MB_ICONSTOP and
    // MB_ICONQUESTION, so it already counts as an icon.
    const unsigned anyIcon = MB_ICONSTOP | MB_ICONQUESTION | MB_ICONINFORMATION | MB_USERICON;
    return (type & anyIcon) ? type : type | MB_ICONINFORMATION;
}

MessageIcon IconOfType(unsigned type)
{
    if (type & MB_USERICON) {
        return MessageIcon::User;
    }
    // Bits that match no single icon, such as 0x50, fall through to None.
    switch (type & (MB_ICONMASK & ~MB_USERICON)) {
    case MB_ICONSTOP:
        return MessageIcon::Stop;
    case MB_ICONQUESTION:
        return MessageIcon::Question;
    case MB_ICONEXCLAMATION:
        return MessageIcon::Exclamation;
    case MB_ICONINFORMATION:
        return MessageIcon::Information;
    default:
        return MessageIcon::None;
    }
}

int CountLineFeeds(QStringView text)
{
    return text.isEmpty() ? 0 : static_cast<int>(text.mid(1).count(u'\n'));
}

bool NeedsCheckMessageBox(QStringView text)
{
    return CountLineFeeds(text) > kMaxSystemBoxLineFeeds;
}

QList<int> ButtonsOfSet(int buttonSet)
{
    switch (buttonSet) {
    case kButtonsOkCancel:
        return {IDOK, IDCANCEL};
    case kButtonsAbortRetryIgnore:
        return {IDABORT, IDRETRY, IDIGNORE};
    case kButtonsYesNoCancel:
        return {IDYES, IDNO, IDCANCEL};
    case kButtonsYesNo:
        return {IDYES, IDNO};
    case kButtonsRetryCancel:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int EscapeButtonOfSet(int buttonSet)
{
    const QList<int> buttons = ButtonsOfSet(buttonSet);
    if (buttons.contains(IDCANCEL)) {
        return IDCANCEL;
    }
    return buttons == QList<int>{IDOK} ? IDOK : 0;
}

int SystemBoxButtonSet(unsigned type)
{
    const unsigned set = type & MB_TYPEMASK;
    return set <= kButtonsRetryCancel ? static_cast<int>(set) : kButtonsOk;
}

int SystemBoxDefaultButton(unsigned type)
{
    const QList<int> buttons = ButtonsOfSet(SystemBoxButtonSet(type));
    // The shift turns the bits into an index: 0x200 gives 2, which Yes/No with its two buttons
    // does not have, so Yes is chosen.
    const auto index = static_cast<qsizetype>((type & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons.at(index) : buttons.first();
}

int CheckBoxButtonSet(unsigned type)
{
    // The order of the tests matters: 5 contains bit 4 and would otherwise end as Yes/No. Values
    // past the known sets still find one: 6 gives Yes/No and 7 Retry/Cancel.
    if ((type & 5) == 5) {
        return kButtonsRetryCancel;
    }
    if (type & 4) {
        return kButtonsYesNo;
    }
    if ((type & 3) == 3) {
        return kButtonsYesNoCancel;
    }
    if (type & 2) {
        return kButtonsAbortRetryIgnore;
    }
    if (type & 1) {
        return kButtonsOkCancel;
    }
    return kButtonsOk;
}

CheckBoxLayout CheckBoxButtonLayout(int buttonSet)
{
    switch (buttonSet) {
    case kButtonsOkCancel:
        return {{IDCANCEL, IDOK, 0}, IDCANCEL};
    case kButtonsAbortRetryIgnore:
        return {{IDIGNORE, IDRETRY, IDABORT}, IDABORT};
    case kButtonsYesNoCancel:
        return {{IDCANCEL, IDNO, IDYES}, IDCANCEL};
    case kButtonsYesNo:
        return {{IDNO, IDYES, 0}, IDNO};
    case kButtonsRetryCancel:
        return {{IDCANCEL, IDRETRY, 0}, IDCANCEL};
    default:
        return {{IDOK, 0, 0}, IDOK};
    }
}

int CheckBoxSlotX(int right, int buttonWidth, int slot)
{
    // With right 400 and width 80, slot 0 starts at 300 and slot 1 at 215.
    return right - (slot + 1) * buttonWidth - 20 - 5 * slot;
}

QString CheckMessageBoxText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch != u'\r') {
            out.append(ch);
        }
    }
    return out;
}
