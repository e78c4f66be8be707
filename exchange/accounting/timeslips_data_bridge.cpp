/*
 * Builds the Timeslips file text in two steps. A `TimeslipsLineOf` overload copies a time or
 * expense record into a `TimeslipsLine`, and `FormatTimeslipsLine` appends that as one line of
 * text. `TimeslipsFileText` chooses the overload by the record's dynamic type and gathers the
 * lines in list order. Values that a kind of record lacks keep their defaults, so the number of
 * columns stays the same.
 */
#include "exchange/accounting/timeslips_data_bridge.h"

#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "exchange/accounting/accounting_text.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

bool TimeslipsDataBridge::FormatTimeslipsLine(QString& line, const TimeslipsLine& values) const
{
    // The array order is the column order of the file; moving an entry shifts the columns for the
    // importing program.
    const QString fields[] = {
        values.kind,
        values.project,
        values.client,
        values.task,
        values.note,
        values.date,
        FormatText(GetResString(ids::IDS_02D_02D_21172), {values.hours, values.minutes}),
        values.startTime,
        values.amount,
        GetResString(values.billable ? ids::IDS_TS_BILLABLE : ids::IDS_TS_DO_NOT_BILL),
        values.rate,
        values.rateKind,
    };
    // `line` is added to and never cleared, which lets `TimeslipsFileText` pass its whole growing
    // text.
    for (const QString& field : fields)
        line += AccountingField(field) + u'\t';
    line += AccountingLineEnd();
    return true;
}

TimeslipsLine TimeslipsLineOf(const CTRecord& record)
{
    TimeslipsLine line;
    line.kind = GetResString(ids::IDS_TS_KIND_TIME);
    line.project = record.m_strProject;
    line.client = record.m_strClient;
    line.task = record.m_strTask;
    line.note = record.m_strNote;
    line.date = record.m_Date.Text();
    const CTSpan& effective = record.Spans().Effective();
    // An unset span leaves hours and minutes at 0, so the duration column is still filled.
    if (effective.IsSet()) {
        line.hours = effective.Hours();
        line.minutes = effective.Minutes();
    }
    // These three only satisfy the call; its result tells whether a start time exists, and the
    // text is formatted from the record itself.
    int hour = 0;
    int minute = 0;
    bool pm = false;
    if (record.GetStartTime(hour, minute, pm))
        line.startTime = FormatRecordTimeText(record, RecordTimes::StartTime);
    line.billable = record.m_bBillable;
    // A time record carries a rate and leaves `amount` empty; an expense does the reverse.
    line.rate = record.GetRateText();
    line.rateKind = GetResString(ids::IDS_TS_HOURLY);
    return line;
}

TimeslipsLine TimeslipsLineOf(const CERecord& record)
{
    TimeslipsLine line;
    line.kind = GetResString(ids::IDS_TS_KIND_EXPENSE);
    line.project = record.m_strProject;
    line.client = record.m_strClient;
    // Expenses put their description in the task column.
    line.task = record.m_strDescription;
    line.note = record.m_strNote;
    line.date = record.m_Date.Text();
    line.amount = record.GetAmountText();
    line.billable = record.m_bBillable;
    return line;
}

QString TimeslipsFileText(const TimeslipsDataBridge& writer, const QList<const CVORec*>& records)
{
    QString text;
    for (const CVORec* record : records) {
        // A record of another class, or a null pointer, fails both casts and adds no line.
        if (const auto* time = dynamic_cast<const CTRecord*>(record))
            writer.FormatTimeslipsLine(text, TimeslipsLineOf(*time));
        else if (const auto* expense = dynamic_cast<const CERecord*>(record))
            writer.FormatTimeslipsLine(text, TimeslipsLineOf(*expense));
    }
    return text;
}
