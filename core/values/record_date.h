#pragma once

#include <QString>

/// The date of a time or expense record with its display text in the user's locale. Unset
/// parts are -1 and the text is empty; there is no calendar check (February 30 is kept).
///
/// The text is made when the date is set and kept with it. Records of one date share that
/// text: it is formatted once per date and locale and kept for the program's life, so a date
/// holds only where it is.
class CRecordDate {
public:
    /// Flags of `FormatText`.
    enum TextFlag {
        ShortYear = 1,    ///< the year modulo 100
        MonthDayYear = 2, ///< "mm/dd/yyyy" whatever the locale
    };

    void Reset();
    /// All three parts 1 or more: stores them and makes the text; otherwise resets.
    void Set(int month, int day, int year);
    bool IsSet() const { return m_nMonth >= 1 && m_nDay >= 1 && m_nYear >= 1; }

    int Month() const { return m_nMonth; }
    int Day() const { return m_nDay; }
    int Year() const { return m_nYear; }
    const QString& Text() const { return *m_text; }

    /// The date for exports and reports: by `MonthDayYear` in that fixed form, by `ShortYear`
    /// alone in the locale's form with a two-digit year, otherwise the display text.
    QString FormatText(int flags) const;

private:
    /// The empty text of a date that is not set.
    static const QString& NoText();

    const QString* m_text = &NoText();
    int m_nMonth = -1;
    int m_nDay = -1;
    int m_nYear = -1;
};
