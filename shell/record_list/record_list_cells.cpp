/*
 * Turns a record and a column id into what a list cell shows: a text, an image index or the text
 * printed for it. Each call first finds the record's exact class and then switches on the column
 * ids of that kind; an id without a case gives empty text or no image. Text and image columns
 * complement each other, and PrintedText joins them by asking for the image first and using the
 * text when there is none. A timer with the record's identifier also affects the duration text and
 * the row's icon.
 */
#include "shell/record_list/record_list_cells.h"

#include "core/document/record_timers.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/time_span.h"
#include "core/values/value_texts.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"
#include "shell/record_list/record_list_columns.h"

namespace {

using namespace listcol;

// Comparing the class descriptor's address makes the static cast valid. A record of another class,
// even a derived one, gives null, which callers use as the test for the kind.
const CTRecord* asTimeRecord(const CVORec& record)
{
    return record.GetRuntimeClass() == &CTRecord::classCTRecord
               ? static_cast<const CTRecord*>(&record)
               : nullptr;
}

const CERecord* asExpenseRecord(const CVORec& record)
{
    return record.GetRuntimeClass() == &CERecord::classCERecord
               ? static_cast<const CERecord*>(&record)
               : nullptr;
}

int flagImage(bool flag)
{
    return flag ? listimage::kYes : listimage::kNo;
}

int noteImage(const QString& note)
{
    // An empty note gives the same image as a cleared flag, so it prints as an empty cell too.
    return note.isEmpty() ? listimage::kNo : listimage::kNote;
}

QString expenseText(const CERecord& record, int columnId)
{
    switch (columnId) {
    case kExpDate:
        return record.m_Date.Text();
    case kExpAmount:
        return record.GetAmountText();
    case kExpClient:
        return record.m_strClient;
    case kExpProject:
        return record.m_strProject;
    case kExpDescription:
        return record.m_strDescription;
    case kExpMiles:
        return record.m_strMiles;
    case kExpRate:
        return record.GetMileageRateText();
    case kExpPayment:
        return record.m_strPayment;
    case kExpCurrency:
        return record.m_strCurrency;
    // Flag and note columns end here with an empty text, since expenseImage supplies their
    // content.
    default:
        return {};
    }
}

int timeImage(const CTRecord& record, int columnId)
{
    switch (columnId) {
    case kTimeBillable:
        return flagImage(record.m_bBillable);
    case kTimeBilled:
        return flagImage(record.m_bBilled);
    case kTimeNotes:
        return noteImage(record.m_strNote);
    case kTimeExported:
        return flagImage(record.m_bExported);
    // kNone marks a column that has no image, and PrintedText relies on it to fall back to the
    // cell's text. A new image column therefore needs a case here.
    default:
        return listimage::kNone;
    }
}

int expenseImage(const CERecord& record, int columnId)
{
    switch (columnId) {
    case kExpDistance:
        return flagImage(record.m_bMileage);
    case kExpBillable:
        return flagImage(record.m_bBillable);
    case kExpBilled:
        return flagImage(record.m_bBilled);
    case kExpReimbursable:
        return flagImage(record.m_bReimbursable);
    case kExpReimbursed:
        return flagImage(record.m_bReimbursed);
    case kExpReceipt:
        return flagImage(record.m_bReceipt);
    case kExpNotes:
        return noteImage(record.m_strNote);
    case kExpExported:
        return flagImage(record.m_bExported);
    default:
        return listimage::kNone;
    }
}

} // namespace

QString FormatTimerText(int hours, int minutes, int seconds)
{
    return FormatText(GetResString(ids::IDS_02D_02D_02D), {hours, minutes, seconds});
}

RecordCellFormatter::RecordCellFormatter(const GlobalTimerManager& timers, int timeDisplayFormat)
    : m_timers(timers)
    , m_nTimeDisplayFormat(timeDisplayFormat)
{
}

QString RecordCellFormatter::Text(const CVORec& record, int columnId) const
{
    // Expense records are finished here, so the switch below handles time columns only.
    if (const CERecord* expense = asExpenseRecord(record)) {
        return expenseText(*expense, columnId);
    }
    const CTRecord* time = asTimeRecord(record);
    if (!time) {
        return {};
    }
    const auto spanText = [this](const CTSpan& span) {
        // Format 0 gives decimal text and any other value clock text. The lambda keeps the three
        // span columns in the same format.
        return m_nTimeDisplayFormat == 0 ? span.DecimalText() : span.ClockText();
    };
    switch (columnId) {
    case kTimeDate:
        return time->m_Date.Text();
    case kTimeDuration:
        // A running or paused timer replaces the stored duration and ignores the display format.
        // The effective and break columns still show the record's own spans, so the three may not
        // add up while a timer is active.
        if (const GlobalTimerEntry* timer = ActiveTimer(record)) {
            return FormatTimerText(timer->m_nHours, timer->m_nMinutes, timer->m_nSeconds);
        }
        return spanText(time->Spans().Duration());
    case kTimeEffective:
        return spanText(time->Spans().Effective());
    case kTimeBreak:
        return spanText(time->Spans().Break());
    case kTimeClient:
        return time->m_strClient;
    case kTimeProject:
        return time->m_strProject;
    case kTimeStart:
        return FormatRecordTimeText(*time, RecordTimes::StartTime);
    case kTimeEnd:
        return FormatRecordTimeText(*time, RecordTimes::EndTime);
    case kTimeRate:
        return time->GetRateText();
    case kTimeSubproject:
        return time->m_strSubproject;
    case kTimeTask:
        return time->m_strTask;
    case kTimeCurrency:
        return time->m_strCurrency;
    case kTimeAmount:
        return time->GetAmountText();
    default:
        return {};
    }
}

int RecordCellFormatter::Image(const CVORec& record, int columnId) const
{
    if (const CTRecord* time = asTimeRecord(record)) {
        return timeImage(*time, columnId);
    }
    if (const CERecord* expense = asExpenseRecord(record)) {
        return expenseImage(*expense, columnId);
    }
    return listimage::kNone;
}

QString RecordCellFormatter::PrintedText(const CVORec& record, int columnId,
                                         const QString& mark) const
{
    // The image decides what is printed. With the mark "X" a billed record prints "X" in the
    // billed column and an unbilled one nothing, while the client column has no image and prints
    // its text.
    switch (Image(record, columnId)) {
    case listimage::kYes:
        return mark;
    case listimage::kNo:
        return {};
    case listimage::kNote:
        // A note prints in full where the list shows only an icon. The two kinds store it in
        // different types: the time note hands out its string through Text(), the expense note is
        // returned directly.
        if (const CTRecord* time = asTimeRecord(record)) {
            return time->m_strNote.Text();
        }
        if (const CERecord* expense = asExpenseRecord(record)) {
            return expense->m_strNote;
        }
        return {};
    default:
        return Text(record, columnId);
    }
}

int RecordCellFormatter::RecordImage(const CVORec& record) const
{
    // Expenses are settled before any timer lookup; only mileage changes their icon.
    if (const CERecord* expense = asExpenseRecord(record)) {
        return expense->m_bMileage ? listimage::kDistanceExpense : listimage::kExpense;
    }
    if (!asTimeRecord(record)) {
        return listimage::kNone;
    }
    const GlobalTimerEntry* timer = ActiveTimer(record);
    if (!timer) {
        return listimage::kTime;
    }
    // ActiveTimer returns an entry only when it is running or paused, so anything not running here
    // is paused.
    return timer->m_nState == kTimerRunning ? listimage::kTimerRunning : listimage::kTimerPaused;
}

bool RecordCellFormatter::IsRightAligned(int columnId)
{
    // The column ids of both kinds share this switch, so these must all have different values or
    // it does not compile. Columns not named here report false.
    switch (columnId) {
    case kTimeDuration:
    case kTimeEffective:
    case kTimeBreak:
    case kTimeRate:
    case kTimeAmount:
    case kExpAmount:
    case kExpMiles:
    case kExpRate:
        return true;
    default:
        return false;
    }
}

const GlobalTimerEntry* RecordCellFormatter::ActiveTimer(const CVORec& record) const
{
    const qsizetype index = m_timers.Find(record.GetId());
    // A negative index means that no timer carries this record's identifier.
    if (index < 0) {
        return nullptr;
    }
    const GlobalTimerEntry& entry = m_timers.at(index);
    // An entry in any other state counts as no timer, so the stored duration and the plain time
    // icon come back even while the entry still exists.
    const bool active = entry.m_nState == kTimerRunning || entry.m_nState == kTimerPaused;
    // The pointer leads to the manager's entry, so callers read it at once and do not keep it.
    return active ? &entry : nullptr;
}
