/*
 * Turns a list of record ids into one text and puts it on the clipboard, either as CSV lines or as
 * labelled blocks. Both copy commands reset the process-wide CSV settings, take the record kind
 * from g_nRecordKind, look up each id in turn and append to a single string that PlaceOnClipboard
 * hands over at the end. The CSV lines come from the shared layout functions, while the blocks are
 * put together here from Line and FlagLine. A failed lookup ends the CSV copy with what it has so
 * far, but abandons the block copy. Where the text lands depends on g_target, which
 * SetClipboardTarget swaps.
 */
#include "exchange/csv/record_clipboard.h"

#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "core/widgets/message_box.h"
#include "exchange/csv/csv_format_settings.h"
#include "exchange/csv/record_csv_layout.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QClipboard>
#include <QGuiApplication>

#include <utility>

namespace {

/// The system clipboard; it holds the text once it reads it back.
class SystemClipboard final : public ClipboardTarget {
public:
    bool PutText(const QString& text) override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) {
            return false;
        }
        // setText returns no result, so reading the text back and comparing it is how a refused
        // write is noticed.
        clipboard->setText(text);
        return clipboard->text() == text;
    }
};

// Null means the system clipboard. The pointer is not owned and nothing here deletes it, so an
// installed target must outlive its use.
ClipboardTarget* g_target = nullptr;

ClipboardTarget& CurrentTarget()
{
    static SystemClipboard system;
    return g_target != nullptr ? *g_target : system;
}

// Shared last step of both copy commands; the user sees a message only when the target reports
// failure.
void PlaceOnClipboard(QWidget* owner, const QString& text)
{
    if (!CurrentTarget().PutText(text)) {
        AppMessageBox(owner, FormatText(GetResString(ids::IDS_CSV_CLIPBOARD_COPY_FAILED), {-1}),
                      GetResString(ids::IDS_CSV_CLIPBOARD_ERROR), MB_ICONEXCLAMATION);
    }
}

/// "label: value" and CR LF.
QString Line(const QString& label, const QString& value)
{
    return FormatText(GetResString(ids::IDS_CSV_CLIP_LABEL_FORMAT), {label, value}) +
           GetResString(ids::IDS_CSV_CRLF);
}

/// "label: yes" for each flag, separated by ", ", and CR LF.
QString FlagLine(std::initializer_list<std::pair<QString, bool>> flags)
{
    QStringList parts;
    for (const auto& [label, flag] : flags) {
        parts.append(
            FormatText(GetResString(ids::IDS_CSV_CLIP_LABEL_FORMAT), {label, CsvFlagText(flag)}));
    }
    return parts.join(GetResString(ids::IDS_CSV_CLIP_FLAG_SEPARATOR)) +
           GetResString(ids::IDS_CSV_CRLF);
}

// Keeps the line in the block of an expense that is not a distance expense, but shows "not
// applicable" in place of the stored value.
QString DistanceText(const CERecord& record, const QString& value)
{
    return record.m_bMileage ? value : GetResString(ids::IDS_CSV_NOT_APPLICABLE);
}

} // namespace

ClipboardTarget* SetClipboardTarget(ClipboardTarget* target)
{
    // The returned pointer is null if the system clipboard was in use, so passing it back to this
    // function restores the earlier state in either case.
    return std::exchange(g_target, target);
}

QString FormatTimeRecordText(const CTRecord& r)
{
    const QString& crlf = GetResString(ids::IDS_CSV_CRLF);
    // The time line packs start, end, duration and break into one pattern and does not go through
    // Line, so its CR LF is added by hand. Currency and amount are joined without a space: "EUR"
    // and "12.50" give "EUR12.50". The last crlf makes the empty line that separates this block
    // from the next one.
    return Line(GetResString(ids::IDS_DATE), r.m_Date.Text()) +
           FormatText(GetResString(ids::IDS_CSV_CLIP_TIME_LINE),
                      {FormatRecordTimeText(r, RecordTimes::StartTime),
                       FormatRecordTimeText(r, RecordTimes::EndTime),
                       r.Spans().Duration().DecimalText(), r.Spans().Break().DecimalText()}) +
           crlf + Line(CsvFieldTerm(99, ids::IDS_CLIENT), r.m_strClient) +
           Line(CsvFieldTerm(100, ids::IDS_PROJECT), r.m_strProject) +
           Line(CsvFieldTerm(101, ids::IDS_SUBPROJECT), r.m_strSubproject) +
           Line(CsvFieldTerm(102, ids::IDS_TASK), r.m_strTask) +
           Line(CsvFieldTerm(103, ids::IDS_RATE), r.GetRateText()) +
           Line(CsvFieldTerm(105, ids::IDS_AMOUNT), r.m_strCurrency + r.GetAmountText()) +
           FlagLine({{CsvFieldTerm(107, ids::IDS_BILLABLE_25194), r.m_bBillable},
                     {CsvFieldTerm(108, ids::IDS_BILLED_25195), r.m_bBilled}}) +
           Line(CsvFieldTerm(106, ids::IDS_NOTES), r.m_strNote) + crlf;
}

QString FormatExpenseRecordText(const CERecord& r)
{
    // Miles, start, end and mileage rate all pass through DistanceText, so every expense block has
    // the same lines in the same order, whatever its kind.
    return Line(GetResString(ids::IDS_DATE), r.m_Date.Text()) +
           Line(CsvFieldTerm(119, ids::IDS_CLIENT), r.m_strClient) +
           Line(CsvFieldTerm(120, ids::IDS_PROJECT), r.m_strProject) +
           Line(CsvFieldTerm(121, ids::IDS_DESCRIPTION), r.m_strDescription) +
           Line(DistanceUnitText(), DistanceText(r, r.m_strMiles)) +
           Line(GetResString(ids::IDS_CSV_CLIP_START), DistanceText(r, r.m_strStartMileage)) +
           Line(GetResString(ids::IDS_CSV_CLIP_END), DistanceText(r, r.m_strEndMileage)) +
           Line(GetResString(ids::IDS_RATE), DistanceText(r, r.GetMileageRateText())) +
           Line(CsvFieldTerm(122, ids::IDS_PAYMENT), r.m_strPayment) +
           Line(CsvFieldTerm(124, ids::IDS_AMOUNT), r.m_strCurrency + r.GetAmountText()) +
           FlagLine({{CsvFieldTerm(126, ids::IDS_BILLABLE_25194), r.m_bBillable},
                     {CsvFieldTerm(127, ids::IDS_BILLED_25195), r.m_bBilled},
                     {CsvFieldTerm(129, ids::IDS_REIMBURSABLE_25196), r.m_bReimbursable},
                     {CsvFieldTerm(130, ids::IDS_REIMBURSED_25197), r.m_bReimbursed},
                     {CsvFieldTerm(128, ids::IDS_RECEIPT_25198), r.m_bReceipt}}) +
           Line(CsvFieldTerm(125, ids::IDS_NOTES), r.m_strNote) + GetResString(ids::IDS_CSV_CRLF);
}

void DoMainWndCopyRecordsCsv(QWidget* owner, const CHourloomDoc& document,
                             const UnivDataRefCol& ids)
{
    // This is a reference to the shared settings object, so the assignment below replaces the
    // settings for later users too, not just for this copy.
    CsvFormatSettings& settings = GetCsvFormatSettings();
    settings = CsvFormatSettings::Defaults(GetResString(ids::IDS_CSV_CRLF));
    const bool time = g_nRecordKind == kRecordKindTime;
    QString text = time ? BuildTimeCsvHeader(settings) : BuildExpenseCsvHeader(settings);
    for (const QString& id : ids) {
        const CVORec* record = document.FindRecord(id);
        const auto* timeRecord = dynamic_cast<const CTRecord*>(record);
        const auto* expenseRecord = dynamic_cast<const CERecord*>(record);
        // dynamic_cast turns a null pointer into null, so an id without a record and a record of
        // the other kind are caught by the same test. With ids A, B, C and B gone, the clipboard
        // gets the header and the row of A; C is not looked at. An empty list copies the header
        // alone.
        if (time ? timeRecord == nullptr : expenseRecord == nullptr) {
            break;
        }
        text += time ? BuildTimeCsvRow(*timeRecord, settings)
                     : BuildExpenseCsvRow(*expenseRecord, settings);
    }
    PlaceOnClipboard(owner, text);
}

void DoMainWndCopyRecordsText(QWidget* owner, const CHourloomDoc& document,
                              const UnivDataRefCol& ids)
{
    // The block formatters take no settings; this line matters only for the shared state it leaves
    // behind, which is the same as after the CSV copy.
    GetCsvFormatSettings() = CsvFormatSettings::Defaults(GetResString(ids::IDS_CSV_CRLF));
    const bool time = g_nRecordKind == kRecordKindTime;
    QString text;
    for (const QString& id : ids) {
        const CVORec* record = document.FindRecord(id);
        const auto* timeRecord = dynamic_cast<const CTRecord*>(record);
        const auto* expenseRecord = dynamic_cast<const CERecord*>(record);
        // Returning here skips PlaceOnClipboard, so the blocks already built are dropped. With ids
        // A, B, C and B gone, nothing is copied, not even A.
        if (time ? timeRecord == nullptr : expenseRecord == nullptr) {
            return;
        }
        text += time ? FormatTimeRecordText(*timeRecord) : FormatExpenseRecordText(*expenseRecord);
    }
    PlaceOnClipboard(owner, text);
}
