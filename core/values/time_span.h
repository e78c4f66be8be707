#pragma once

#include <QString>

/// A span of whole hours and minutes (a duration, a break) with its clock text "hh:mm" and
/// its decimal-hours text in the user's locale. An unset span has -1 hours and minutes, 0 as
/// decimal hours and "--:--" as both texts.
///
/// A span keeps only its two numbers: every loaded time record holds three spans, so the
/// decimal hours and the texts are derived when asked for, the texts from a table shared by
/// all spans (one text per distinct span and locale).
class CTSpan {
public:
    CTSpan();

    void Reset();
    bool IsSet() const { return m_nHours != -1 && m_nMinutes != -1; }
    /// Sets the span; a negative part unsets it, minutes of 60 or more carry into the hours.
    void Set(int hours, int minutes);
    /// The integer rules of `Set`.
    void Normalize();
    /// This span minus `other`; unset when the result would be negative or either is unset.
    CTSpan Subtract(const CTSpan& other) const;

    /// True when either span is unset or both have the same hours and minutes: sorting lets the
    /// next key decide then.
    bool IsEqualForSort(const CTSpan& other) const;
    /// True when this span has fewer minutes in all than `other`.
    bool IsShorter(const CTSpan& other) const;

    int Hours() const { return m_nHours; }
    int Minutes() const { return m_nMinutes; }
    float DecimalHours() const;
    QString ClockText() const;
    QString DecimalText() const;

private:
    int m_nHours = -1;
    int m_nMinutes = -1;
};

/// The duration, break and effective duration of a time record. The effective duration is
/// unset without a duration, the duration without a break, and duration minus break otherwise
/// (unset when the break is longer).
class CTRecordSpans {
public:
    void SetDuration(int hours, int minutes);
    void SetBreak(int hours, int minutes);
    void UpdateEffective();

    const CTSpan& Duration() const { return m_Duration; }
    const CTSpan& Break() const { return m_Break; }
    const CTSpan& Effective() const { return m_Effective; }

private:
    CTSpan m_Duration;
    CTSpan m_Break;
    CTSpan m_Effective;
};
