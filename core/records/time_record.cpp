/*
 * Holds the values of one time record, moves them to and from table columns and blob items, and
 * keeps clock times, spans and money in step. Setting a time, the duration or the break ends in
 * RecalcAmount, which brings the rate or the amount of a billable record up to date. Columns and
 * blob items each have an order of their own, and the write and read functions of a pair must
 * follow the same one. Reading assigns the fields directly: nothing is clamped, moved or
 * recomputed on the way in.
 */
#include "core/records/time_record.h"

#include "core/records/record_blob.h"
#include "core/records/record_fields.h"
#include "core/records/record_pool.h"
#include "core/values/date_time_value.h"
#include "core/values/time_of_day.h"
#include "core/values/value_texts.h"
#include "data_access/recordset.h"
#include "resources/string_ids.h"

#include <algorithm>
#include <array>

namespace {

// The time table's columns; a table's column order is this order.
RecordSchema<CTRecord::kSchemaSize> timeSchema({
    SchemaColumn(ids::IDS_FLD_START_HOUR, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_START_MINUTE, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_START_TIME_PM, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_END_HOUR, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_END_MINUTE, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_END_TIME_PM, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_CLIENT, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_PROJECT, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_SUBPROJECT, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_TASK, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_RATE, VOCOL_FLOAT, 1),
    SchemaColumn(ids::IDS_FLD_CURRENCY, VOCOL_VARCHAR, 255),
    SchemaColumn(ids::IDS_FLD_AMOUNT, VOCOL_FLOAT, 1),
    SchemaColumn(ids::IDS_FLD_BILLABLE, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_BILLED, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_EXPORTED, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_DURATION_HRS, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_DURATION_MINS, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_BREAK_HRS, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_BREAK_MINS, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_DATE_MONTH, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_DATE_DAY, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_DATE_YEAR, VOCOL_SMALLINT, 1),
    SchemaColumn(ids::IDS_FLD_NOTE, VOCOL_TEXT, 32000),
    SchemaColumn(ids::IDS_FLD_GUID, VOCOL_VARCHAR, 32, true),
});

// Field groups that the columns and the blob items hold in the same order.

/// A 12-hour time of day: hour, minute, PM flag.
template <class Writer, class Time>
void writeTime(Writer& out, const Time& time)
{
    out.Int(time.hour);
    out.Int(time.minute);
    out.Flag(time.pm);
}

// Takes the parts in the order in which writeTime puts them out. The hour is not checked, so the
// marker for an unset time survives a round trip.
template <class Reader, class Time>
void readTime(Reader& in, Time& time)
{
    time.hour = in.Int();
    time.minute = in.Int();
    time.pm = in.Flag();
}

/// Duration and break, hours then minutes each; the effective duration follows from them.
template <class Writer>
void writeSpans(Writer& out, const CTRecordSpans& spans)
{
    out.Int(spans.Duration().Hours());
    out.Int(spans.Duration().Minutes());
    out.Int(spans.Break().Hours());
    out.Int(spans.Break().Minutes());
}

template <class Reader>
void readSpans(Reader& in, CTRecordSpans& spans)
{
    // The hours are read in a statement of their own because C++ leaves the evaluation order of
    // call arguments open: with two reads inside one call, hours and minutes could change places.
    const int durationHours = in.Int();
    spans.SetDuration(durationHours, in.Int());
    const int breakHours = in.Int();
    spans.SetBreak(breakHours, in.Int());
}

/// Money value or 0 when it is not set.
float orZero(float value)
{
    // Keeps the unset marker of -1.0 out of the arithmetic: two hours at an unset rate would
    // otherwise come to -2 instead of 0.
    return value == CTRecord::kNoMoney ? 0.0f : value;
}

/// a / h, or 0 when h is exactly 0.
float perHour(float amount, float hours)
{
    // An amount of 90 over 1.5 hours gives 60. A span can be set and still be zero long, and the
    // test keeps that case from dividing by zero.
    return hours == 0.0f ? 0.0f : amount / hours;
}

// On the 12-hour clock both midnight and noon have hour 12, so hour 0 fails here, and so does the
// unset hour 50.
bool isValidTime(int hour, int minute)
{
    return hour >= 1 && hour <= 12 && minute >= 0 && minute <= 59;
}

/// Clamps a 12-hour time as the time setters take it.
void clampTime(int& hour, int& minute)
{
    // The hour does not go to the nearest bound: 0, 13 and the unset marker 50 all become 12. A
    // time that has passed through here therefore counts as set.
    if (hour < 1 || hour > 12) {
        hour = 12;
    }
    minute = std::clamp(minute, 0, 59);
}

} // namespace

const VORuntimeClass CTRecord::classCTRecord = {"CTRecord", static_cast<int>(sizeof(CTRecord)),
                                                0xFFFF, nullptr, &CVORec::classCVORec};

CTRecord::CTRecord()
{
    Reset();
}

CTRecord& CTRecord::operator=(const CTRecord& other)
{
    if (this == &other) {
        return *this;
    }
    CVORec::operator=(other);
    CopyValues(other);
    // CopyValues leaves these flags out. Without them the copy would take a derived rate for an
    // entered one, and its next RecalcAmount would overwrite the entered amount.
    m_bAmountDerived = other.m_bAmountDerived;
    m_bRateDerived = other.m_bRateDerived;
    return *this;
}

// A field added to the class must be added here by hand; the defaulted copy constructor picks it
// up by itself, but assignment does not.
void CTRecord::CopyValues(const CTRecord& other)
{
    m_Date = other.m_Date;
    m_strClient = other.m_strClient;
    m_strProject = other.m_strProject;
    m_strSubproject = other.m_strSubproject;
    m_strTask = other.m_strTask;
    m_strCurrency = other.m_strCurrency;
    m_fAmount = other.m_fAmount;
    m_fRate = other.m_fRate;
    m_bBillable = other.m_bBillable;
    m_bBilled = other.m_bBilled;
    m_bExported = other.m_bExported;
    m_strNote = other.m_strNote;
    m_Spans = other.m_Spans;
    m_start = other.m_start;
    m_end = other.m_end;
}

CTRecord::~CTRecord() = default;

void CTRecord::Reset()
{
    m_Date.Reset();
    m_strClient.clear();
    m_strProject.clear();
    m_strSubproject.clear();
    m_strTask.clear();
    m_strCurrency.clear();
    // The marker is negative because 0 is a valid amount or rate that can be entered.
    m_fAmount = kNoMoney;
    m_fRate = kNoMoney;
    m_bBillable = false;
    m_bBilled = false;
    m_bExported = false;
    m_strNote.clear();
    m_bAmountDerived = false;
    m_bRateDerived = false;
    m_Spans = CTRecordSpans();
    ClearStartTime();
    ClearEndTime();
}

namespace {

// A function-local static is built on the first call, so the pool is ready whatever order the
// program's other static objects are initialized in.
RecordPool& timePool()
{
    // Never destroyed: records may outlive every other static object.
    static RecordPool& pool = *new RecordPool(sizeof(CTRecord), alignof(CTRecord));
    return pool;
}

} // namespace

// Passes the requested size on instead of assuming sizeof(CTRecord), since a derived class
// inherits this operator and may be larger.
void* CTRecord::operator new(std::size_t size)
{
    return timePool().Allocate(size);
}

// The destructor is virtual, so the size given here is that of the object's real type and matches
// the one operator new received.
void CTRecord::operator delete(void* record, std::size_t size)
{
    timePool().Release(record, size);
}

const VORuntimeClass* CTRecord::GetRuntimeClass() const
{
    return &classCTRecord;
}

_VORECCOL* CTRecord::NamedSchema()
{
    return timeSchema.Named();
}

// The calls pass values without names or positions, so their order must be that of timeSchema. The
// date call stands for the three date columns, and the identifier comes last.
void CTRecord::WriteColumns(RecordFieldWriter& out) const
{
    writeTime(out, m_start);
    writeTime(out, m_end);
    out.Text(m_strClient);
    out.Text(m_strProject);
    out.Text(m_strSubproject);
    out.Text(m_strTask);
    out.Float(m_fRate);
    out.Text(m_strCurrency);
    out.Float(m_fAmount);
    out.Flag(m_bBillable);
    out.Flag(m_bBilled);
    out.Flag(m_bExported);
    writeSpans(out, m_Spans);
    WriteDateFields(out, m_Date);
    out.Text(m_strNote);
    out.Text(GetId());
}

// Mirrors WriteColumns for each kind of reader. The body is visible in this source file alone, so
// a further reader type needs its own instantiation line below. The derivation flags are not
// columns and stay as they were.
template <class Reader>
QString CTRecord::ReadColumns(Reader& in)
{
    readTime(in, m_start);
    readTime(in, m_end);
    m_strClient = in.SharedText();
    m_strProject = in.SharedText();
    m_strSubproject = in.SharedText();
    m_strTask = in.SharedText();
    m_fRate = in.Float();
    m_strCurrency = in.SharedText();
    m_fAmount = in.Float();
    m_bBillable = in.Flag();
    m_bBilled = in.Flag();
    m_bExported = in.Flag();
    readSpans(in, m_Spans);
    ReadDateFields(in, m_Date);
    m_strNote = in.Note();
    return in.IdText();
}

// The three column readers a load uses.
template QString CTRecord::ReadColumns(RecordFieldReader& in);
template QString CTRecord::ReadColumns(RowArrayFieldReader& in);
template QString CTRecord::ReadColumns(RowFieldReader& in);

// This is not the column order: spans and date come before the texts, and the rate stands between
// project and subproject. A change here needs the same change in ReadItems, and blobs written
// earlier would then be read wrongly.
void CTRecord::WriteItems(BlobFieldWriter& out) const
{
    writeTime(out, m_start);
    writeTime(out, m_end);
    writeSpans(out, m_Spans);
    WriteDateFields(out, m_Date);
    out.Text(m_strClient);
    out.Text(m_strProject);
    out.Float(m_fRate);
    out.Text(m_strSubproject);
    out.Text(m_strTask);
    out.Text(m_strCurrency);
    out.Float(m_fAmount);
    out.Flag(m_bBillable);
    out.Flag(m_bBilled);
    out.Flag(m_bExported);
    out.Text(m_strNote);
}

// Must take the items in exactly the order of WriteItems; one read too few or out of place would
// put later values into the wrong fields.
void CTRecord::ReadItems(BlobFieldReader& in)
{
    readTime(in, m_start);
    readTime(in, m_end);
    readSpans(in, m_Spans);
    ReadDateFields(in, m_Date);
    m_strClient = in.Text();
    m_strProject = in.Text();
    m_fRate = in.Float();
    m_strSubproject = in.Text();
    m_strTask = in.Text();
    m_strCurrency = in.Text();
    m_fAmount = in.Float();
    m_bBillable = in.Flag();
    m_bBilled = in.Flag();
    m_bExported = in.Flag();
    m_strNote = in.Text();
}

// Times of day, duration and break

bool CTRecord::ClockTime::Get(int& outHour, int& outMinute, bool& outPM) const
{
    // The parts are handed out even when the time is unset, so a caller that ignores the result
    // may see hour 50.
    outHour = hour;
    outMinute = minute;
    outPM = pm;
    return IsSet();
}

bool CTRecord::GetStartTime(int& hour, int& minute, bool& pm) const
{
    return m_start.Get(hour, minute, pm);
}

bool CTRecord::GetEndTime(int& hour, int& minute, bool& pm) const
{
    return m_end.Get(hour, minute, pm);
}

void CTRecord::ClearStartTime()
{
    m_start = ClockTime();
}

void CTRecord::ClearEndTime()
{
    m_end = ClockTime();
}

// Uses the full duration, not the effective one, so a break never moves a clock time. Callers come
// here only once a duration has been given. With 1:45, a start of 11:30 PM goes to 12:15 AM by the
// minutes and to 1:15 AM by the hour.
CTRecord::ClockTime CTRecord::Shifted(const ClockTime& from, bool forward) const
{
    // Minutes first (carrying into the hours), then the hours, wrapping past midnight.
    CDateTimeValue time;
    time.SetTwelveHourTime(from.hour, from.minute, from.pm);
    if (forward) {
        time.AddMinutes(m_Spans.Duration().Minutes());
        time.AddHours(m_Spans.Duration().Hours());
    } else {
        time.SubtractMinutes(m_Spans.Duration().Minutes());
        time.SubtractHours(m_Spans.Duration().Hours());
    }
    // Only the clock reading is kept, so a shift past midnight changes the PM flag but leaves no
    // trace of the different day.
    return {time.Hour(), time.Minute(), time.IsPM()};
}

void CTRecord::MoveEndFromStart()
{
    m_end = Shifted(m_start, true);
}

// The way back for the same example: an end of 1:15 AM less 1:45 passes 12:30 AM and gives a start
// of 11:30 PM.
void CTRecord::MoveStartFromEnd()
{
    m_start = Shifted(m_end, false);
}

void CTRecord::SetTime(ClockTime& time, int hour, int minute, bool pm, void (CTRecord::*follow)())
{
    clampTime(hour, minute);
    // Must be stored before `follow` or UpdateDuration runs, because both read the new value from
    // the member that `time` refers to.
    time = {hour, minute, pm};
    // An existing duration wins over the other end: with 2:00 set, a start of 9:00 AM turns an end
    // of 5:00 PM into 11:00 AM. The duration follows the two times only while it is unset.
    if (m_Spans.Duration().IsSet()) {
        (this->*follow)();
    } else {
        UpdateDuration();
    }
    RecalcAmount();
}

void CTRecord::SetStartTime(int hour, int minute, bool pm)
{
    SetTime(m_start, hour, minute, pm, &CTRecord::MoveEndFromStart);
}

void CTRecord::SetEndTime(int hour, int minute, bool pm)
{
    SetTime(m_end, hour, minute, pm, &CTRecord::MoveStartFromEnd);
}

// Derives the duration from the two ends: 9:00 AM to 5:30 PM gives 8 and 30. With either end
// missing the parts stay at -1, which leaves the duration unset.
void CTRecord::UpdateDuration()
{
    int hours = -1;
    int minutes = -1;
    if (m_start.IsSet() && m_end.IsSet()) {
        // A difference below one minute is a record across midnight when it starts at noon or
        // later and ends before noon, and no duration otherwise.
        float decimalHours = 0;
        if (!GetTimeDifference(TimeToSystemTime(m_start.hour, m_start.minute, m_start.pm),
                               TimeToSystemTime(m_end.hour, m_end.minute, m_end.pm), hours, minutes,
                               decimalHours)) {
            // Puts both parts back to the unset marker, whatever the failed call left in them.
            hours = minutes = -1;
        }
    }
    m_Spans.SetDuration(hours, minutes);
}

void CTRecord::SetDuration(int hours, int minutes, bool moveStart)
{
    const bool hasStart = m_start.IsSet();
    const bool hasEnd = m_end.IsSet();
    m_Spans.SetDuration(hours, minutes);
    // A negative part leaves the duration unset and the times as they are.
    if (hours >= 0 && minutes >= 0 && (hasStart || hasEnd)) {
        // For 9:00 AM to 11:00 AM and a new duration of 3:00, the end goes to 12:00 PM, or with
        // `moveStart` the start goes to 8:00 AM. With only one end set, that end stays fixed and
        // `moveStart` has no effect.
        const bool startMoves = hasEnd && (!hasStart || moveStart);
        const bool fixedValid = startMoves ? isValidTime(m_end.hour, m_end.minute)
                                           : isValidTime(m_start.hour, m_start.minute);
        // The single-part setters and the readers store unchecked values, so the fixed end can be
        // set and still hold, say, hour 0. No other end can be worked out from that, so both times
        // are cleared while the duration stays.
        if (!fixedValid) {
            ClearStartTime();
            ClearEndTime();
        } else if (startMoves) {
            MoveStartFromEnd();
        } else {
            MoveEndFromStart();
        }
    }
    RecalcAmount();
}

void CTRecord::SetDurationSpan(int hours, int minutes)
{
    m_Spans.SetDuration(hours, minutes);
    RecalcAmount();
}

void CTRecord::SetBreak(int hours, int minutes)
{
    // One negative part is enough to clear both, so 1 and -1 does not leave a break of one hour.
    if (hours >= 0 && minutes >= 0) {
        m_Spans.SetBreak(hours, minutes);
    } else {
        m_Spans.SetBreak(-1, -1);
    }
    // A cleared break lengthens the effective duration, so derived money follows it too.
    RecalcAmount();
}

// Money

void CTRecord::SetBillable(bool billable)
{
    // Switching billable on computes nothing by itself; the money is brought up to date by the
    // next setter that calls RecalcAmount.
    m_bBillable = billable;
    if (!billable) {
        m_bBilled = false;
        m_fAmount = kNoMoney;
        m_fRate = kNoMoney;
        m_bAmountDerived = false;
        m_bRateDerived = false;
    }
}

// `entered` and `partner` are the rate and the amount in either order, and the members are changed
// through the references. Unlike RecalcAmount, this does not ask whether the record is billable.
bool CTRecord::EnterMoney(float value, float& entered, bool& enteredDerived, float& partner,
                          bool& partnerDerived, float (*derive)(float value, float hours))
{
    // The partner keeps its value here. With both flags cleared it counts as entered from now on.
    if (value < 0) {
        entered = kNoMoney;
        m_bAmountDerived = false;
        m_bRateDerived = false;
        return false;
    }
    entered = value;
    enteredDerived = false;
    const CTSpan& effective = m_Spans.Effective();
    // Without hours nothing can be derived, so the partner's present value stays and is no longer
    // marked as computed.
    if (!effective.IsSet()) {
        partnerDerived = false;
        return false;
    }
    // With 1:30 effective, a rate of 60 gives an amount of 90, and an amount of 90 gives a rate of
    // 60.
    partner = derive(value, effective.DecimalHours());
    partnerDerived = true;
    return true;
}

bool CTRecord::SetAmount(float value)
{
    return EnterMoney(value, m_fAmount, m_bAmountDerived, m_fRate, m_bRateDerived, perHour);
}

bool CTRecord::SetRate(float value)
{
    return EnterMoney(value, m_fRate, m_bRateDerived, m_fAmount, m_bAmountDerived,
                      [](float rate, float hours) { return hours * rate; });
}

// Recomputes the derived one of rate and amount and leaves the entered one alone. An entered rate
// of 50 turns 2 hours into 100 and 3 hours into 150; an entered amount of 120 gives a rate of 60
// for 2 hours and 40 for 3.
void CTRecord::RecalcAmount()
{
    if (!m_bBillable) {
        return;
    }
    const CTSpan& effective = m_Spans.Effective();
    if (!effective.IsSet()) {
        // Only the derived value is cleared, and its flag stays set, so it is computed again from
        // the entered one as soon as there are hours.
        if (m_bAmountDerived) {
            m_fAmount = kNoMoney;
        } else if (m_bRateDerived) {
            m_fRate = kNoMoney;
        }
        return;
    }
    const float hours = effective.DecimalHours();
    const float amount = orZero(m_fAmount);
    const float rate = orZero(m_fRate);
    if (m_bAmountDerived) {
        m_fAmount = hours * rate;
    } else if (m_bRateDerived) {
        m_fRate = perHour(amount, hours);
    } else if (m_fRate != kNoMoney) {
        // Neither value is marked as derived, as in a new record filled by a load. The rate then
        // takes precedence, and an amount that is also present is replaced by hours times rate.
        m_fAmount = hours * rate;
        m_bAmountDerived = true;
    } else if (m_fAmount != kNoMoney) {
        m_fRate = perHour(amount, hours);
        m_bRateDerived = true;
    }
}

bool CTRecord::GetAmount(float& value) const
{
    return MoneyValue(m_fAmount, value);
}

bool CTRecord::GetRate(float& value) const
{
    return MoneyValue(m_fRate, value);
}

QString CTRecord::GetAmountText() const
{
    return MoneyText(m_fAmount);
}

QString CTRecord::GetRateText() const
{
    return MoneyText(m_fRate);
}
