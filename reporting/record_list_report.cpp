/*
 * Writes a list of time or expense records as HTML, one block per record, and hands the finished
 * page to the document's report buffer. The entry function at the end resolves the records, writes
 * the page start, lets the generator append its blocks to that same string and then adds the page
 * end. The generator prepares cell and heading templates once and fills them through a short-lived
 * Writer. Row shading lives in statics shared by all generators. The document's buffer is replaced
 * only after a complete run, so cancelling leaves the previous report in place.
 */
#include "reporting/record_list_report.h"

#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/html_report_buffer.h"
#include "core/document/report_definition.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/display_settings.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/progress_window.h"
#include "platform/text_format.h"
#include "reporting/report_page.h"
#include "reporting/report_records.h"
#include "resources/string_ids.h"

#include <array>
#include <memory>

namespace {

using namespace ids;

// Field ids of the terms the report shows.
constexpr int kTimeClient = 99;
constexpr int kTimeProject = 100;
constexpr int kTimeSubproject = 101;
constexpr int kTimeTask = 102;
constexpr int kTimeRate = 103;
constexpr int kTimeCurrency = 104;
constexpr int kTimeAmount = 105;
constexpr int kTimeBillable = 107;
constexpr int kTimeBilled = 108;
constexpr int kExpenseClient = 119;
constexpr int kExpenseProject = 120;
constexpr int kExpenseDescription = 121;
constexpr int kExpensePayment = 122;
constexpr int kExpenseCurrency = 123;
constexpr int kExpenseAmount = 124;
constexpr int kExpenseBillable = 126;
constexpr int kExpenseBilled = 127;
constexpr int kExpenseReceipt = 128;
constexpr int kExpenseReimbursable = 129;
constexpr int kExpenseReimbursed = 130;

// Longest piece of a user's own term that heads a narrow flag column: "Billable" becomes "Bill".
constexpr int kFlagLabelChars = 4;
/// More than the length of a record's block with its details and a note, so a report is written
/// into room made once; room never written costs no memory.
constexpr qsizetype kBlockCharsEstimate = 2400;

// Writer keeps two of these references as members, so the string behind one must stay in place
// while a Writer lives.
const QString& Text(int id)
{
    return GetResString(id);
}

QString Escaped(const QString& text)
{
    return CHTMLReportBuffer::EscapeText(text);
}

QString FlagValue(bool set)
{
    return Text(set ? IDS_FLAG_YES : IDS_FLAG_NO);
}

/// Effective hours with a point whatever the locale; 0.00 when unset.
QString HoursText(const CTRecord& record)
{
    const CTSpan& effective = record.Spans().Effective();
    const double hours = effective.IsSet() ? effective.DecimalHours() : 0.0;
    return QString::number(hours, 'f', 2);
}

// Can return null, which the caller has to check. The range runs to the record count in steps of
// 1, matching one StepIt per record.
std::unique_ptr<ProgressWindow> OpenListProgress(QWidget* owner, qsizetype count)
{
    const QString& title = Text(IDS_GENERATING);
    std::unique_ptr<ProgressWindow> progress = OpenProgressWnd(owner, title, true);
    if (progress) {
        progress->BeginModal(title, false);
        progress->SetRange(0, static_cast<int>(count), 1);
        progress->SetText(Text(IDS_LIST_REPORT_GENERATING), {});
    }
    return progress;
}

} // namespace

/// The cells and rows of the record blocks, with the cell starts of each width made once.
class CHTMLFullRecReportGen::Writer {
public:
    // Copies nothing, so one can be made for each record; it must not outlive the target string or
    // the generator.
    Writer(QString& text, const CHTMLFullRecReportGen& generator)
        : m_text(text)
        , m_valueStarts(generator.m_valueCellStarts)
        , m_labelStarts(generator.m_labelCellStarts)
        , m_valueEnd(Text(IDS_LIST_REPORT_VALUE_CELL_END))
        , m_labelEnd(Text(IDS_LIST_REPORT_LABEL_CELL_END))
    {
    }

    /// The cell widths, in the order of the cell starts.
    enum Width { W5, W10, W17, W18 };
    // The constructor of the generator fills both start lists in this order, and Width indexes
    // them: W17 is 2 and picks "17.5". Change the enum and this array together.
    static constexpr std::array<const char16_t*, 4> kWidths = {u"5", u"10", u"17.5", u"18"};

    // Opens the first row as well. Callers go from the last cell straight to TableEnd and use
    // RowEnd and RowStart only between two rows of one table.
    void TableStart(bool shaded)
    {
        Line(Text(IDS_LIST_REPORT_TABLE_START));
        RowStart(shaded);
    }
    void RowStart(bool shaded)
    {
        Line(Text(shaded ? IDS_LIST_REPORT_ROW_START_SHADED : IDS_LIST_REPORT_ROW_START));
    }
    void RowEnd() { Line(Text(IDS_LIST_REPORT_ROW_END)); }
    void TableEnd() { Line(Text(IDS_LIST_REPORT_TABLE_END)); }
    /// A value cell; the text is escaped here.
    void Value(Width width, const QString& value)
    {
        m_text += m_valueStarts[width];
        m_text += Escaped(value);
        Line(m_valueEnd);
    }
    // Fills a column that has nothing to show, so the cells after it line up with the row above.
    void Blank(Width width) { Value(width, QStringLiteral(" ")); }
    void Label(Width width, const QString& label)
    {
        m_text += m_labelStarts[width];
        m_text += Escaped(label);
        Line(m_labelEnd);
    }
    // An empty note adds nothing. Otherwise the note gets a table of its own in the record's
    // shade, with cell starts taken from the resources instead of the width lists.
    void Note(const QString& note, bool shaded)
    {
        if (note.isEmpty())
            return;
        TableStart(shaded);
        m_text += Text(IDS_LIST_REPORT_NOTE_LABEL_CELL);
        m_text += QLatin1Char(' ');
        Line(m_labelEnd);
        m_text += Text(IDS_LIST_REPORT_NOTE_CELL);
        m_text += Escaped(note);
        Line(m_valueEnd);
        TableEnd();
    }

private:
    // Only the last piece of a cell goes through here, so the start, text and end of a cell share
    // one line of the source.
    void Line(const QString& piece)
    {
        m_text += piece;
        m_text += QLatin1Char('\n');
    }

    QString& m_text;
    const QStringList& m_valueStarts;
    const QStringList& m_labelStarts;
    const QString& m_valueEnd;
    const QString& m_labelEnd;
};

// A null map is allowed and makes the headings and labels use the resource strings. The map is not
// owned and must outlive the generator.
CHTMLFullRecReportGen::CHTMLFullRecReportGen(const TerminologyMap* terms)
    : m_terms(terms)
{
    for (const char16_t* width : Writer::kWidths) {
        m_valueCellStarts.append(FormatText(Text(IDS_LIST_REPORT_VALUE_CELL), {width}));
        m_labelCellStarts.append(FormatText(Text(IDS_LIST_REPORT_LABEL_CELL), {width}));
    }
    // The term pieces, 2 + 2 + 2, stand for the six arguments of GetTimeHeading in the same order.
    // Adding or moving a column means changing both.
    m_timeHeading =
        Text(IDS_LIST_REPORT_HEADING_START) + Text(IDS_LIST_REPORT_HEADING_ROW) +
        Text(IDS_LIST_REPORT_HEADING_DATE) + Text(IDS_LIST_REPORT_TERM_5).repeated(2) +
        Text(IDS_LIST_REPORT_HEADING_HOURS) + Text(IDS_LIST_REPORT_TERM_17_OUTER).repeated(2) +
        Text(IDS_LIST_REPORT_TERM_17_INNER).repeated(2) + Text(IDS_LIST_REPORT_TABLE_END);
    // Here the pieces are 5 + 1 + 2 + 1, for the nine arguments of GetExpenseHeading.
    m_expenseHeading = Text(IDS_LIST_REPORT_HEADING_START) + Text(IDS_LIST_REPORT_HEADING_ROW) +
                       Text(IDS_LIST_REPORT_HEADING_DATE) +
                       Text(IDS_LIST_REPORT_TERM_5).repeated(5) + Text(IDS_LIST_REPORT_TERM_10) +
                       Text(IDS_LIST_REPORT_TERM_18_OUTER).repeated(2) +
                       Text(IDS_LIST_REPORT_TERM_18_INNER) + Text(IDS_LIST_REPORT_TABLE_END);
}

CHTMLFullRecReportGen::~CHTMLFullRecReportGen() = default;

// The flag outlives each report, so alternation carries on from one run to the next: after three
// records it is true and the next time report begins with a shaded block.
bool& CHTMLFullRecReportGen::TimeRowShaded()
{
    static bool shaded = false;
    return shaded;
}

bool& CHTMLFullRecReportGen::ExpenseRowShaded()
{
    static bool shaded = false;
    return shaded;
}

// The fallback serves only when there is no map at all; with one, its answer is used as it comes.
QString CHTMLFullRecReportGen::Term(int fieldId, int fallbackId) const
{
    return m_terms ? m_terms->GetTermText(fieldId) : Text(fallbackId);
}

// Unlike Term, this also falls back when the map has no assigned term for the field. The short
// resource label is used uncut.
QString CHTMLFullRecReportGen::FlagLabel(int fieldId, int shortLabelId) const
{
    QString term;
    if (m_terms && m_terms->LookupAssignedTerm(term, fieldId))
        return term.left(kFlagLabelChars);
    return Text(shortLabelId);
}

// Terms are looked up on each call, not in the constructor, so a heading shows the terms as they
// are when the run starts. They are escaped because they go into markup.
QString CHTMLFullRecReportGen::GetTimeHeading() const
{
    return FormatText(
        m_timeHeading,
        {Escaped(FlagLabel(kTimeBillable, IDS_LIST_REPORT_BILLABLE_FLAG)),
         Escaped(FlagLabel(kTimeBilled, IDS_LIST_REPORT_BILLED_FLAG)),
         Escaped(Term(kTimeClient, IDS_CLIENT)), Escaped(Term(kTimeProject, IDS_PROJECT)),
         Escaped(Term(kTimeSubproject, IDS_SUBPROJECT)), Escaped(Term(kTimeTask, IDS_TASK))});
}

QString CHTMLFullRecReportGen::GetExpenseHeading() const
{
    // The five flags come in the order in which WriteExpenseRecord writes their values; a change
    // in one place alone would put values under the wrong headings.
    return FormatText(m_expenseHeading,
                      {Escaped(FlagLabel(kExpenseBillable, IDS_LIST_REPORT_BILLABLE_FLAG)),
                       Escaped(FlagLabel(kExpenseBilled, IDS_LIST_REPORT_BILLED_FLAG)),
                       Escaped(FlagLabel(kExpenseReimbursable, IDS_LIST_REPORT_REIMBURSABLE_FLAG)),
                       Escaped(FlagLabel(kExpenseReimbursed, IDS_LIST_REPORT_REIMBURSED_FLAG)),
                       Escaped(FlagLabel(kExpenseReceipt, IDS_LIST_REPORT_RECEIPT_FLAG)),
                       Escaped(Term(kExpenseAmount, IDS_AMOUNT)),
                       Escaped(Term(kExpenseClient, IDS_CLIENT)),
                       Escaped(Term(kExpenseProject, IDS_PROJECT)),
                       Escaped(Term(kExpenseDescription, IDS_DESCRIPTION))});
}

void CHTMLFullRecReportGen::WriteTimeRecord(QString& text, const CTRecord& record)
{
    // A reference to the shared flag, so the flip at the end reaches the next record.
    bool& shaded = TimeRowShaded();
    Writer out(text, *this);
    out.TableStart(shaded);
    // The widths add up to 100: 10 + 5 + 5 + 10 + 4 * 17.5. The billing table below uses the same
    // sequence, which keeps its columns under these.
    out.Value(Writer::W10, record.m_Date.Text());
    out.Value(Writer::W5, FlagValue(record.m_bBillable));
    out.Value(Writer::W5, FlagValue(record.m_bBilled));
    out.Value(Writer::W10, HoursText(record));
    out.Value(Writer::W17, record.m_strClient);
    out.Value(Writer::W17, record.m_strProject);
    out.Value(Writer::W17, record.m_strSubproject);
    out.Value(Writer::W17, record.m_strTask);
    out.TableEnd();
    // Rate, currency and amount appear only for billable time.
    if (record.m_bBillable) {
        out.TableStart(shaded);
        out.Blank(Writer::W10);
        out.Blank(Writer::W5);
        out.Label(Writer::W5, Term(kTimeRate, IDS_RATE));
        out.Value(Writer::W10, record.GetRateText());
        out.Label(Writer::W17, Term(kTimeCurrency, IDS_CURRENCY));
        out.Value(Writer::W17, record.m_strCurrency);
        out.Label(Writer::W17, Term(kTimeAmount, IDS_AMOUNT));
        out.Value(Writer::W17, record.GetAmountText());
        out.TableEnd();
    }
    out.Note(record.m_strNote, shaded);
    // Flipped once per record, after the note, so all tables of a block share one shade.
    shaded = !shaded;
}

void CHTMLFullRecReportGen::WriteExpenseRecord(QString& text, const CERecord& record)
{
    bool& shaded = ExpenseRowShaded();
    Writer out(text, *this);
    out.TableStart(shaded);
    out.Value(Writer::W10, record.m_Date.Text());
    // Same order as the flag headings, with the receipt last.
    for (const bool flag : {record.m_bBillable, record.m_bBilled, record.m_bReimbursable,
                            record.m_bReimbursed, record.m_bReceipt}) {
        out.Value(Writer::W5, FlagValue(flag));
    }
    out.Value(Writer::W10, record.GetAmountText());
    out.Value(Writer::W18, record.m_strClient);
    out.Value(Writer::W18, record.m_strProject);
    out.Value(Writer::W18, record.m_strDescription);
    out.TableEnd();
    out.TableStart(shaded);
    // The mileage row and the payment row share one table. Each row adds up to 99, as the main row
    // does: 10 + 5 * 5 + 10 + 3 * 18.
    if (record.m_bMileage) {
        out.Blank(Writer::W10);
        out.Blank(Writer::W5);
        out.Label(Writer::W5, Text(CurrentDisplaySettings().IsMetric() ? IDS_KM : IDS_MILES_25891));
        out.Value(Writer::W5, record.m_strMiles);
        out.Label(Writer::W5, Text(IDS_RATE));
        out.Value(Writer::W5, record.GetMileageRateText());
        out.Label(Writer::W10, Text(IDS_LIST_REPORT_START_LABEL));
        out.Value(Writer::W18, record.m_strStartMileage);
        out.Label(Writer::W18, Text(IDS_LIST_REPORT_END_LABEL));
        out.Value(Writer::W18, record.m_strEndMileage);
        // The row opened by TableStart has been used up by the mileage, so the payment cells need
        // a new one.
        out.RowEnd();
        out.RowStart(shaded);
    }
    out.Blank(Writer::W10);
    // Skips the five flag columns, which puts the payment label under the amount.
    for (int i = 0; i < 5; ++i)
        out.Blank(Writer::W5);
    out.Label(Writer::W10, Term(kExpensePayment, IDS_PAYMENT));
    out.Value(Writer::W18, record.m_strPayment);
    out.Label(Writer::W18, Term(kExpenseCurrency, IDS_CURRENCY));
    out.Value(Writer::W18, record.m_strCurrency);
    out.TableEnd();
    out.Note(record.m_strNote, shaded);
    shaded = !shaded;
}

// Replaces what the string held, whereas GenerateRecords appends to it, as the full page needs.
int CHTMLFullRecReportGen::Generate(QString& text, const SortableRecCol& records, bool expense,
                                    std::optional<QWidget*> progressOwner)
{
    text.clear();
    return GenerateRecords(text, records, expense, progressOwner);
}

int CHTMLFullRecReportGen::GenerateRecords(QString& text, const SortableRecCol& records,
                                           bool expense, std::optional<QWidget*> progressOwner)
{
    // Time records form one group; expense records two, those without a distance first, each
    // group under its own heading. A record of the other kind has no block.
    const VORuntimeClass* kind = expense ? &CERecord::classCERecord : &CTRecord::classCTRecord;
    SortableRecCol groups[2];
    for (const CVORec* record : records) {
        // The class pointers are compared for identity, and this check is what makes the casts to
        // the record type below valid.
        if (record->GetRuntimeClass() != kind)
            continue;
        // The test of expense comes first, so a time record is never read as an expense.
        const bool second = expense && static_cast<const CERecord*>(record)->m_bMileage;
        groups[second ? 1 : 0].append(record);
    }
    std::unique_ptr<ProgressWindow> progress;
    // No value means no progress window; a value holding a null pointer still opens one, without
    // an owner. The range counts just the records that will be written.
    if (progressOwner)
        progress = OpenListProgress(*progressOwner, groups[0].size() + groups[1].size());
    ProgressPump pump(progress.get());
    const QString heading = expense ? GetExpenseHeading() : GetTimeHeading();
    bool cancelled = false;
    for (const SortableRecCol& group : groups) {
        if (group.isEmpty() || cancelled)
            continue;
        // The groups are walked by reference, so the address tells which one this is. The
        // separating newline is left out when the first group is empty.
        if (&group == &groups[1] && !groups[0].isEmpty())
            text += QLatin1Char('\n');
        text += heading;
        text += QLatin1Char('\n');
        for (const CVORec* record : group) {
            if (progress) {
                progress->StepIt();
                pump.Pass();
                // Checked before the record is written, so the current one is dropped. The break
                // leaves only this group; the flag keeps the second from starting. Blocks already
                // written stay in the text, and the caller has to discard them.
                if (progress->IsCancelled()) {
                    cancelled = true;
                    break;
                }
            }
            if (expense)
                WriteExpenseRecord(text, static_cast<const CERecord&>(*record));
            else
                WriteTimeRecord(text, static_cast<const CTRecord&>(*record));
        }
    }
    if (progress)
        progress->DestroyWindow();
    // Zero means cancelled only; a list with no matching records returns 1 and adds no heading.
    return cancelled ? 0 : 1;
}

// Returns 1 when a page was stored, 0 when the records could not be resolved or the user
// cancelled.
int GenerateRecordListReport(QWidget* mainFrame, CHourloomDoc& document,
                             const ReportDefinition& definition,
                             const std::function<void()>& showReport)
{
    SortableRecCol records;
    if (!ResolveReportRecords(document, definition, records))
        return 0;
    HourloomAppObject* app = GetAppObject();
    CHTMLFullRecReportGen generator(app ? app->GetTerminologyMap() : nullptr);
    // The page of many records is large: the blocks are written straight after the page's
    // start into room made once, so the text is never copied whole.
    const ReportPageTexts texts{definition.Title, definition.Header, definition.Footer};
    CHTMLReportBuffer page;
    WriteReportPageStart(page, texts);
    QString text = page.Html();
    // Lets go of the buffer's hold on the page start before the string grows.
    page.Clear();
    // A thousand records reserve 2,400,000 characters beyond the page start. The figure is only an
    // estimate; the string still grows if it is exceeded.
    text.reserve(text.size() + records.size() * kBlockCharsEstimate);
    // The global record kind selects expenses, and any other value gives time records. Passing the
    // frame always asks for a progress window, even when the pointer is null.
    if (generator.GenerateRecords(text, records, g_nRecordKind == kRecordKindExpense, mainFrame) !=
        1) {
        // A cancelled run shows no page, as a cancelled summary does.
        AppMessageBox(mainFrame, Text(IDS_LIST_REPORT_CANCELED), std::nullopt,
                      MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    page.SetHtml(text);
    // QString data is shared until written to; dropping this reference first keeps the page end
    // from forcing a copy of the whole text.
    text.clear();
    WriteReportPageEnd(page, texts);
    // Stored before the callback runs, so a view opened by it finds the new page.
    document.GetReportBuffer().SetHtml(page.Html());
    if (showReport)
        showReport();
    return 1;
}
