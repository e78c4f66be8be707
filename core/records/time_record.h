#pragma once

#include "core/records/column_record.h"
#include "core/records/record_note.h"
#include "core/values/record_date.h"
#include "core/values/record_times.h"
#include "core/values/time_span.h"

#include <QString>

#include <cstddef>

/// One time record: for whom (client, project, subproject, task), when (date, start and end on
/// the 12-hour clock), how long (duration, break, effective duration), what it is worth (rate,
/// amount, currency), its state flags and a note. One row of a time table, keyed by its
/// identifier.
///
/// Unset values are kept and stored as they are: hour 50 for a missing start or end, -1 parts
/// for a missing span or date, -1.0 for a missing rate or amount. The setters keep the times,
/// the spans and the money consistent; the plain fields are read and written directly.
class CTRecord : public CColumnRecord<CTRecord>, public RecordTimes {
public:
    static constexpr int kSchemaSize = 25;
    static constexpr float kNoMoney = kUnsetMoney;

    CTRecord();
    CTRecord(const CTRecord& other) = default;
    /// Copies every field, the identifier and the derivation flags included.
    CTRecord& operator=(const CTRecord& other);
    ~CTRecord() override;

    /// Every field to its unset value; the identifier stays.
    void Reset();

    const VORuntimeClass* GetRuntimeClass() const override;

    /// Records of this class come from one pool (RecordPool): a loaded table makes many.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size);
    // Storage (CColumnRecord): 25 columns; the blob has 24 items, the identifier not among them.

    // Times of day, duration and break

    /// Sets the start (hour outside 1..12 becomes 12, the minute is clamped to 0..59). With a
    /// duration the end follows it; without one the duration is taken from the two times.
    void SetStartTime(int hour, int minute, bool pm) override;
    /// The mirror of `SetStartTime`: with a duration the start follows the end.
    void SetEndTime(int hour, int minute, bool pm) override;
    bool GetStartTime(int& hour, int& minute, bool& pm) const override;
    bool GetEndTime(int& hour, int& minute, bool& pm) const override;
    /// Sets the duration and moves one end to match: the end, or the start when `moveStart` is
    /// set and both times are there, or the only end that is not set.
    void SetDuration(int hours, int minutes, bool moveStart);
    /// Sets the duration alone; the times stay.
    void SetDurationSpan(int hours, int minutes);
    /// Sets the break; a negative part clears it.
    void SetBreak(int hours, int minutes);
    void ClearStartTime();
    void ClearEndTime();
    /// Store one value and nothing else, for callers that then call a recomputing setter.
    void SetStartHour(int hour) { m_start.hour = hour; }
    void SetStartMinute(int minute) { m_start.minute = minute; }
    void SetStartPM(bool pm) { m_start.pm = pm; }
    void SetEndHour(int hour) { m_end.hour = hour; }
    void SetEndMinute(int minute) { m_end.minute = minute; }
    void SetEndPM(bool pm) { m_end.pm = pm; }

    int StartHour() const { return m_start.hour; }
    int StartMinute() const { return m_start.minute; }
    bool StartPM() const { return m_start.pm; }
    int EndHour() const { return m_end.hour; }
    int EndMinute() const { return m_end.minute; }
    bool EndPM() const { return m_end.pm; }
    const CTRecordSpans& Spans() const { return m_Spans; }

    // Money

    /// Clearing billable also clears billed, the amount, the rate and the derivation flags.
    void SetBillable(bool billable);
    /// Sets the amount and derives the rate from the effective hours; true when it did. A
    /// negative value clears the amount.
    bool SetAmount(float value);
    /// Sets the rate and derives the amount from the effective hours; true when it did. A
    /// negative value clears the rate.
    bool SetRate(float value);
    /// The value and true, or 0 and false when it is not set.
    bool GetAmount(float& value) const;
    bool GetRate(float& value) const;
    /// The value as a number in the user's locale, or the empty text when it is not set.
    QString GetAmountText() const;
    QString GetRateText() const;
    /// The amount was computed from rate and hours (never stored).
    bool IsAmountDerived() const { return m_bAmountDerived; }
    /// The rate was computed from amount and hours (never stored).
    bool IsRateDerived() const { return m_bRateDerived; }
    /// Forgets which of rate and amount was computed, as a dialog does before it shows them.
    void ClearDerivedFlags()
    {
        m_bAmountDerived = false;
        m_bRateDerived = false;
    }

    static const VORuntimeClass classCTRecord;

    CRecordDate m_Date;
    QString m_strClient;
    QString m_strProject;
    float m_fAmount = kNoMoney;
    float m_fRate = kNoMoney;

private:
    // Beside the client, the project and the amount: a summary over a large table reads these
    // of each record, and together they take fewer cache lines.
    CTRecordSpans m_Spans;

public:
    QString m_strSubproject;
    QString m_strTask;
    QString m_strCurrency;
    RecordNote m_strNote;

private:
    /// A time of day on the 12-hour clock; hour kUnsetHour when not set.
    struct ClockTime {
        int hour = kUnsetHour;
        int minute = 0;
        bool pm = false;

        bool IsSet() const { return hour != kUnsetHour; }
        /// The parts, and true when the time is set.
        bool Get(int& outHour, int& outMinute, bool& outPM) const;
    };

    friend class CColumnRecord<CTRecord>;
    static _VORECCOL* NamedSchema();
    void WriteColumns(RecordFieldWriter& out) const;
    /// Reads the columns in schema order; gives the identifier's text.
    template <class Reader>
    QString ReadColumns(Reader& in);
    void WriteItems(BlobFieldWriter& out) const;
    void ReadItems(BlobFieldReader& in);
    /// Every field but the identifier and the derivation flags.
    void CopyValues(const CTRecord& other);
    /// Sets an entered money value (rate or amount) and derives its partner from the effective
    /// hours when there are some; a negative value clears it and both derivation flags.
    bool EnterMoney(float value, float& entered, bool& enteredDerived, float& partner,
                    bool& partnerDerived, float (*derive)(float value, float hours));
    void UpdateDuration();
    void RecalcAmount();
    /// Sets one end (clamped) and, with a duration, moves the other by `follow`; without one
    /// the duration is taken from the two times.
    void SetTime(ClockTime& time, int hour, int minute, bool pm, void (CTRecord::*follow)());
    /// `from` moved by the duration, forward or back.
    ClockTime Shifted(const ClockTime& from, bool forward) const;
    /// Moves the end by the duration from the start, or the start back from the end.
    void MoveEndFromStart();
    void MoveStartFromEnd();

    ClockTime m_start;
    ClockTime m_end;

public:
    // The flags last, where they fill what the fields above leave to alignment: a loaded
    // table keeps a record per row.
    bool m_bBillable = false;
    bool m_bBilled = false;
    bool m_bExported = false;

private:
    bool m_bAmountDerived = false;
    bool m_bRateDerived = false;
};
