/*
 * Turns a time or expense record into lines of card items and keeps track of which record the card
 * shows. The line builders only read the record, resolve labels through the terminology map and
 * return data, so they can run without any painter. RecordPreviewState takes a change notice in
 * OnUpdate and passes an identifier to ShowRecord, which stores it together with one of two kind
 * flags. Drawing then goes through RecordToDraw, which compares those flags with the global record
 * kind and looks the record up again.
 */
#include "shell/panes/record_preview.h"

#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/date_time_value.h"
#include "core/values/record_date.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

namespace {

/// Field ids of the terms of each card; 0 for a label that has none.
struct LabelFields {
    int client;
    int project;
    int subproject;
    int task;
    int rate;
    int currency;
    int amount;
    int description;
    int payment;
    int billable;
    int billed;
    int reimbursable;
    int reimbursed;
    int receipt;
};
// The values are positional and must follow the member order of LabelFields. The two zeros after
// 105 fall on description and payment, which the time card does not show.
constexpr LabelFields kTimeFields{99, 100, 101, 102, 103, 104, 105, 0, 0, 107, 108, 0, 0, 0};
// These ids do not rise with the members: receipt comes last but has 128, after 129 and 130 for
// the reimbursement flags. Rate is 0 because the mileage rate takes its label straight from the
// resources.
constexpr LabelFields kExpenseFields{119, 120, 0,   0,   0,   123, 124,
                                     121, 122, 126, 127, 129, 130, 128};

/// The term assigned to `field`, else the default string `stringId`.
QString label(const TerminologyMap* terms, int field, int stringId)
{
    QString term;
    // The term counts only when the lookup reports success; field 0, a null map and a failed
    // lookup all end at the resource string.
    if (field != 0 && terms && terms->LookupAssignedTerm(term, field))
        return term;
    return GetResString(stringId);
}

PreviewItem value(const QString& labelText, const QString& valueText)
{
    return {PreviewItem::Kind::LabelValue, labelText, valueText, false};
}

PreviewItem flag(const QString& labelText, bool set)
{
    return {PreviewItem::Kind::Flag, labelText, QString(), set};
}

/// The icon and the date, which open the first line of both cards.
PreviewLine dateLine(const CRecordDate& date)
{
    // The icon item carries no text, and the painter picks the image for it. The date label has no
    // field id, so it bypasses the user's terms.
    return {{PreviewItem::Kind::Icon, QString(), QString(), false},
            value(GetResString(ids::IDS_DATE), PreviewDateText(date))};
}

QString durationText(const CTSpan& duration)
{
    // A duration that was not set shows dashes, which keeps it apart from a real duration of zero.
    if (!duration.IsSet())
        return QStringLiteral("--:--");
    // The same duration goes in twice, as hours with minutes and as decimal hours in the locale's
    // number form. The order has to match the placeholders of the resource string.
    return FormatText(
        GetResString(ids::IDS_HRS_MINS),
        {duration.Hours(), duration.Minutes(), FormatLocaleNumber(duration.DecimalHours())});
}

} // namespace

QString PreviewDateText(const CRecordDate& date)
{
    CDateTimeValue day;
    // The arguments go month, day, year. The weekday is computed from them, not parsed from the
    // date's text.
    if (!day.SetDate(date.Month(), date.Day(), date.Year()))
        return date.Text();
    return date.Text() + GetResString(ids::IDS_SPACE_OPEN_PAREN_21220) + day.GetDayName() +
           GetResString(ids::IDS_CLOSE_PAREN_21280);
}

QList<PreviewLine> TimeCardLines(const CTRecord& record, const TerminologyMap* terms)
{
    const LabelFields& f = kTimeFields;
    PreviewLine first = dateLine(record.m_Date);
    first << flag(label(terms, f.billable, ids::IDS_BILLABLE_25133), record.m_bBillable)
          << flag(label(terms, f.billed, ids::IDS_BILLED_25193), record.m_bBilled);
    // Items are drawn from left to right, so in a narrow pane the last ones of a line lose their
    // room first. The order here decides what stays readable.
    return {
        first,
        {value(GetResString(ids::IDS_DURATION), durationText(record.Spans().Duration())),
         value(GetResString(ids::IDS_START_TIME),
               FormatRecordTimeText(record, RecordTimes::StartTime)),
         value(GetResString(ids::IDS_END_TIME),
               FormatRecordTimeText(record, RecordTimes::EndTime))},
        {value(label(terms, f.client, ids::IDS_CLIENT), record.m_strClient),
         value(label(terms, f.project, ids::IDS_PROJECT), record.m_strProject)},
        {value(label(terms, f.subproject, ids::IDS_SUBPROJECT), record.m_strSubproject),
         value(label(terms, f.task, ids::IDS_TASK), record.m_strTask),
         value(label(terms, f.amount, ids::IDS_AMOUNT), record.GetAmountText()),
         value(label(terms, f.rate, ids::IDS_RATE), record.GetRateText()),
         value(label(terms, f.currency, ids::IDS_CURRENCY), record.m_strCurrency)},
    };
}

QList<PreviewLine> ExpenseCardLines(const CERecord& record, const TerminologyMap* terms,
                                    bool metric)
{
    const LabelFields& f = kExpenseFields;
    PreviewLine first = dateLine(record.m_Date);
    first << flag(label(terms, f.billable, ids::IDS_BILLABLE_25133), record.m_bBillable)
          << flag(label(terms, f.billed, ids::IDS_BILLED_25193), record.m_bBilled)
          << flag(label(terms, f.reimbursable, ids::IDS_REIMBURSABLE_25722), record.m_bReimbursable)
          << flag(label(terms, f.reimbursed, ids::IDS_REIMBURSED_25723), record.m_bReimbursed)
          << flag(label(terms, f.receipt, ids::IDS_RECEIPT_25724), record.m_bReceipt);
    PreviewLine second{value(label(terms, f.client, ids::IDS_CLIENT), record.m_strClient),
                       value(label(terms, f.project, ids::IDS_PROJECT), record.m_strProject)};
    // Distance and rate join the client line instead of forming one of their own, so the card has
    // four lines with or without mileage.
    if (record.m_bMileage) {
        second << value(GetResString(metric ? ids::IDS_KM : ids::IDS_MILES_25891),
                        record.m_strMiles)
               << value(GetResString(ids::IDS_RATE), record.GetMileageRateText());
    }
    return {
        first,
        second,
        {value(label(terms, f.payment, ids::IDS_PAYMENT), record.m_strPayment),
         value(label(terms, f.description, ids::IDS_DESCRIPTION), record.m_strDescription)},
        {value(label(terms, f.currency, ids::IDS_CURRENCY), record.m_strCurrency),
         value(label(terms, f.amount, ids::IDS_AMOUNT), record.GetAmountText())},
    };
}

RecordPreviewState::RecordPreviewState(DocumentLookup document)
    : m_document(std::move(document))
{
}

bool RecordPreviewState::OnUpdate(int hint, const VORecPtrCol* ids)
{
    // Without identifiers only the two hints that concern the whole document clear the card; any
    // other notice leaves it as it is.
    if (!ids) {
        if (hint != HINT_REFRESH_ALL && hint != HINT_RECORDS_UNLOADED)
            return false;
        ShowRecord(QString());
        return true;
    }
    switch (hint) {
    case HINT_RECORDS_ADDED:
    case HINT_RECORD_SELECTED:
        if (ids->isEmpty())
            return false;
        // Of several identifiers the last wins: for A, B, C the card shows C. The result is true
        // even if C is of the other kind and the card ends up empty, because the previous record
        // is gone from it.
        ShowRecord(ids->last());
        return true;
    case HINT_RECORDS_CHANGED:
    case HINT_RECORDS_REMOVED: {
        bool touched = false;
        for (const QString& id : *ids) {
            if (!IsShown(id))
                continue;
            // A changed record is resolved again, which also clears the card if the document no
            // longer has it. After a removal both kind flags are false, so the remaining
            // identifiers of the list cannot match.
            ShowRecord(hint == HINT_RECORDS_CHANGED ? id : QString());
            touched = true;
        }
        return touched;
    }
    default:
        return false;
    }
}

bool RecordPreviewState::IsShown(const QString& id) const
{
    // The global kind is read at each call, so switching kinds hides the record without a notice,
    // and switching back can show it again. Any value other than the time kind counts as expense.
    const bool hasCurrentKind =
        g_nRecordKind == kRecordKindTime ? m_hasTimeRecord : m_hasExpenseRecord;
    return hasCurrentKind && m_shownId == id;
}

void RecordPreviewState::ShowRecord(const QString& id)
{
    // Everything is cleared first, so each early return below leaves the state that means no
    // record. The identifier is read after this, so the argument must not be a reference to
    // m_shownId itself.
    m_hasTimeRecord = false;
    m_hasExpenseRecord = false;
    m_shownId.clear();
    const CHourloomDoc* document = id.isEmpty() ? nullptr : m_document();
    const CVORec* record = document ? document->FindRecord(id) : nullptr;
    if (!record)
        return;
    // The class descriptors are compared by address, so only these exact classes match, not
    // classes derived from them.
    const bool time = record->GetRuntimeClass() == &CTRecord::classCTRecord;
    const bool expense = record->GetRuntimeClass() == &CERecord::classCERecord;
    if (time && g_nRecordKind == kRecordKindTime)
        m_hasTimeRecord = true;
    else if (expense && g_nRecordKind != kRecordKindTime)
        m_hasExpenseRecord = true;
    else
        return;
    // Reached only with one kind flag set, so a stored identifier goes with exactly one flag.
    m_shownId = id;
}

const CVORec* RecordPreviewState::RecordToDraw() const
{
    if (m_shownId.isEmpty() || !IsShown(m_shownId))
        return nullptr;
    const CHourloomDoc* document = m_document();
    const CVORec* record = document ? document->FindRecord(m_shownId) : nullptr;
    if (!record)
        return nullptr;
    // The class is checked again because the identifier may by now lead to a different record.
    // Callers cast the result according to the same flags.
    const auto* expected = m_hasTimeRecord ? &CTRecord::classCTRecord : &CERecord::classCERecord;
    return record->GetRuntimeClass() == expected ? record : nullptr;
}
