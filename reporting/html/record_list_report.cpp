/*
 * Writes time or expense records as blocks of an HTML page and puts the page into the document's
 * report buffer. GenerateRecordListReport resolves the records, encodes the start of the page,
 * lets CHTMLFullRecReportGen append headings and record blocks to the same byte array, and adds
 * the end of the page. The generator prepares the unchanging markup in Pieces, and a short-lived
 * Writer mixes it with the escaped values of each record. Row shading alternates through static
 * flags that outlive the generator, so it carries on from one report to the next.
 */
#include "reporting/html/record_list_report.h"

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
#include "reporting/html/report_page.h"
#include "reporting/html/report_records.h"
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

// A term assigned to a flag is cut to this length for its narrow column: "Billable" becomes
// "Bill".
constexpr int kFlagLabelChars = 4;
/// More than the length of a record's block with its details and a note, so a report is written
/// into room made once; room never written costs no memory.
constexpr qsizetype kBlockBytesEstimate = 2400;

const QString& Text(int id)
{
    return GetResString(id);
}

QString Escaped(const QString& text)
{
    return CHTMLReportBuffer::EscapeText(text);
}

/// A piece of the page as the bytes of the report file.
QByteArray Encoded(const QString& text)
{
    return CHTMLReportBuffer::EncodeHtml(text);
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

// May return null; GenerateRecords then runs without steps and can't be cancelled.
std::unique_ptr<ProgressWindow> OpenListProgress(QWidget* owner, qsizetype count)
{
    const QString& title = Text(IDS_GENERATING);
    std::unique_ptr<ProgressWindow> progress = OpenProgressWnd(owner, title, true);
    if (progress) {
        progress->BeginModal(title, false);
        // One step for each record, matching the single StepIt that GenerateRecords makes before
        // it writes a block.
        progress->SetRange(0, static_cast<int>(count), 1);
        progress->SetText(Text(IDS_LIST_REPORT_GENERATING), {});
    }
    return progress;
}

} // namespace

/// The fixed pieces of the record blocks, each joined once per report with its line feed:
/// table and row starts, whole blank and flag cells, and the label cells with their terms.
struct CHTMLFullRecReportGen::Pieces {
    /// The cell widths, in the order of the arrays below.
    enum Width { W5, W10, W17, W18, kWidths };
    // Indexed by Width, so the texts must keep the enum's order; W17 stands for 17.5. kWidths is
    // the number of widths and not a width itself.
    static constexpr std::array<const char16_t*, kWidths> kWidthTexts = {u"5", u"10", u"17.5",
                                                                         u"18"};

    explicit Pieces(const CHTMLFullRecReportGen& generator);

    static QByteArray Line(const QString& piece) { return Encoded(piece) + '\n'; }
    // Reads valueStarts and valueEnd, so while Pieces is being built it may be called only after
    // both are filled; the same holds for LabelCell and its pieces.
    QByteArray ValueCell(Width width, const QString& value) const
    {
        return valueStarts[width] + Encoded(Escaped(value)) + valueEnd;
    }
    QByteArray LabelCell(Width width, const QString& label) const
    {
        return labelStarts[width] + Encoded(Escaped(label)) + labelEnd;
    }

    // Cell starts carry no line feed, because the text must follow directly; the line feed comes
    // with the cell's end.
    std::array<QByteArray, kWidths> valueStarts;
    std::array<QByteArray, kWidths> labelStarts;
    QByteArray valueEnd;
    QByteArray labelEnd;
    /// Plain and shaded: the table start with its first row start; a row start alone.
    std::array<QByteArray, 2> tableStarts;
    std::array<QByteArray, 2> rowStarts;
    QByteArray rowEnd;
    QByteArray tableEnd;
    std::array<QByteArray, kWidths> blanks;
    /// The 5% value cells of a clear and a set flag.
    std::array<QByteArray, 2> flags;
    /// Plain and shaded: the note table down to the start of the note's text; then its end.
    std::array<QByteArray, 2> noteStarts;
    QByteArray noteEnd;
    QByteArray rateLabel;
    QByteArray timeCurrencyLabel;
    QByteArray timeAmountLabel;
    QByteArray distanceLabel;
    QByteArray distanceRateLabel;
    QByteArray startLabel;
    QByteArray endLabel;
    QByteArray paymentLabel;
    QByteArray expenseCurrencyLabel;
};

// Builds the pieces in order of dependence: cell starts and ends first, then rows and tables, then
// the whole cells and note parts put together from them. Moving a step up would join pieces that
// are still empty, without any error.
CHTMLFullRecReportGen::Pieces::Pieces(const CHTMLFullRecReportGen& generator)
{
    for (int width = 0; width < kWidths; ++width) {
        valueStarts[width] =
            Encoded(FormatText(Text(IDS_LIST_REPORT_VALUE_CELL), {kWidthTexts[width]}));
        labelStarts[width] =
            Encoded(FormatText(Text(IDS_LIST_REPORT_LABEL_CELL), {kWidthTexts[width]}));
    }
    valueEnd = Line(Text(IDS_LIST_REPORT_VALUE_CELL_END));
    labelEnd = Line(Text(IDS_LIST_REPORT_LABEL_CELL_END));
    for (const bool shaded : {false, true}) {
        // The bool serves as the index: false is 0, plain, and true is 1, shaded. The row start
        // must exist before the table start below takes it in.
        rowStarts[shaded] =
            Line(Text(shaded ? IDS_LIST_REPORT_ROW_START_SHADED : IDS_LIST_REPORT_ROW_START));
        tableStarts[shaded] = Line(Text(IDS_LIST_REPORT_TABLE_START)) + rowStarts[shaded];
    }
    rowEnd = Line(Text(IDS_LIST_REPORT_ROW_END));
    tableEnd = Line(Text(IDS_LIST_REPORT_TABLE_END));
    for (int width = 0; width < kWidths; ++width) {
        blanks[width] = ValueCell(static_cast<Width>(width), QStringLiteral(" "));
    }
    for (const bool set : {false, true}) {
        flags[set] = ValueCell(W5, FlagValue(set));
    }
    for (const bool shaded : {false, true}) {
        noteStarts[shaded] = tableStarts[shaded] + Encoded(Text(IDS_LIST_REPORT_NOTE_LABEL_CELL)) +
                             ' ' + labelEnd + Encoded(Text(IDS_LIST_REPORT_NOTE_CELL));
    }
    // Closes in reverse what noteStarts opened: first the note's cell, then its table.
    noteEnd = valueEnd + tableEnd;
    rateLabel = LabelCell(W5, generator.Term(kTimeRate, IDS_RATE));
    timeCurrencyLabel = LabelCell(W17, generator.Term(kTimeCurrency, IDS_CURRENCY));
    timeAmountLabel = LabelCell(W17, generator.Term(kTimeAmount, IDS_AMOUNT));
    // The unit is read once, when the generator is made. A later change of the display settings
    // shows only in a new generator.
    distanceLabel =
        LabelCell(W5, Text(CurrentDisplaySettings().IsMetric() ? IDS_KM : IDS_MILES_25891));
    distanceRateLabel = LabelCell(W5, Text(IDS_RATE));
    startLabel = LabelCell(W10, Text(IDS_LIST_REPORT_START_LABEL));
    endLabel = LabelCell(W18, Text(IDS_LIST_REPORT_END_LABEL));
    paymentLabel = LabelCell(W10, generator.Term(kExpensePayment, IDS_PAYMENT));
    expenseCurrencyLabel = LabelCell(W18, generator.Term(kExpenseCurrency, IDS_CURRENCY));
}

/// Appends the pieces and cells of record blocks to the text.
class CHTMLFullRecReportGen::Writer {
public:
    using Width = Pieces::Width;

    // Keeps references to both arguments, so they must outlive the writer. The text may be
    // reallocated as it grows, since the reference is to the array object and not to its bytes.
    Writer(QByteArray& text, const Pieces& pieces)
        : m_text(text)
        , m_pieces(pieces)
    {
    }

    Writer& operator<<(const QByteArray& piece)
    {
        m_text += piece;
        return *this;
    }
    /// A value cell; the text is escaped here.
    void Value(Width width, const QString& value)
    {
        m_text += m_pieces.valueStarts[width];
        // Escapes and encodes straight into the text, without the temporary arrays that
        // Pieces::ValueCell makes; this runs for each value of each record.
        CHTMLReportBuffer::AppendEncoded(m_text, value, true);
        m_text += m_pieces.valueEnd;
    }
    void Flag(bool set) { m_text += m_pieces.flags[set]; }
    void Blank(Width width) { m_text += m_pieces.blanks[width]; }
    void Note(const QString& note, bool shaded)
    {
        // A record without a note gets no note table at all, rather than an empty one.
        if (note.isEmpty())
            return;
        m_text += m_pieces.noteStarts[shaded];
        CHTMLReportBuffer::AppendEncoded(m_text, note, true);
        m_text += m_pieces.noteEnd;
    }

private:
    QByteArray& m_text;
    const Pieces& m_pieces;
};

// Pieces calls back into Term on this half-built object, and Term reads m_terms. m_terms must
// therefore be initialised before m_pieces, which means declared before it in the class.
CHTMLFullRecReportGen::CHTMLFullRecReportGen(const TerminologyMap* terms)
    : m_terms(terms)
    , m_pieces(std::make_unique<Pieces>(*this))
{
    // Joined here with the places for the terms still open; GetTimeHeading fills them. The
    // repeated cells must match its arguments in number and order: two flags, two outer terms and
    // two inner terms make six.
    m_timeHeading =
        Text(IDS_LIST_REPORT_HEADING_START) + Text(IDS_LIST_REPORT_HEADING_ROW) +
        Text(IDS_LIST_REPORT_HEADING_DATE) + Text(IDS_LIST_REPORT_TERM_5).repeated(2) +
        Text(IDS_LIST_REPORT_HEADING_HOURS) + Text(IDS_LIST_REPORT_TERM_17_OUTER).repeated(2) +
        Text(IDS_LIST_REPORT_TERM_17_INNER).repeated(2) + Text(IDS_LIST_REPORT_TABLE_END);
    // Nine places for GetExpenseHeading to fill: five flags, the amount, two outer terms and one
    // inner term.
    m_expenseHeading = Text(IDS_LIST_REPORT_HEADING_START) + Text(IDS_LIST_REPORT_HEADING_ROW) +
                       Text(IDS_LIST_REPORT_HEADING_DATE) +
                       Text(IDS_LIST_REPORT_TERM_5).repeated(5) + Text(IDS_LIST_REPORT_TERM_10) +
                       Text(IDS_LIST_REPORT_TERM_18_OUTER).repeated(2) +
                       Text(IDS_LIST_REPORT_TERM_18_INNER) + Text(IDS_LIST_REPORT_TABLE_END);
}

// Defined here because Pieces is complete only in this file, and destroying m_pieces needs the
// complete type.
CHTMLFullRecReportGen::~CHTMLFullRecReportGen() = default;

// One flag for all generators, flipped after each time record and not reset between reports.
// Starting plain, three records end with the flag set, so the next report opens with a shaded row.
// The reference lets a caller set the start itself.
bool& CHTMLFullRecReportGen::TimeRowShaded()
{
    static bool shaded = false;
    return shaded;
}

// Kept apart from the flag for time records, so a report of one kind doesn't shift the shading of
// the other.
bool& CHTMLFullRecReportGen::ExpenseRowShaded()
{
    static bool shaded = false;
    return shaded;
}

// With a terminology map the answer always comes from the map; the fallback text serves only when
// there is none.
QString CHTMLFullRecReportGen::Term(int fieldId, int fallbackId) const
{
    return m_terms ? m_terms->GetTermText(fieldId) : Text(fallbackId);
}

// Unlike Term, this uses the map only for a term that has been assigned. Otherwise the short label
// from the resources is taken, uncut.
QString CHTMLFullRecReportGen::FlagLabel(int fieldId, int shortLabelId) const
{
    QString term;
    if (m_terms && m_terms->LookupAssignedTerm(term, fieldId))
        return term.left(kFlagLabelChars);
    return Text(shortLabelId);
}

QString CHTMLFullRecReportGen::GetTimeHeading() const
{
    // The arguments follow the columns that WriteTimeRecord writes. Escaping comes after FlagLabel
    // has cut the term; the other way round, the cut could split a character reference such as
    // "&amp;" in the middle.
    return FormatText(
        m_timeHeading,
        {Escaped(FlagLabel(kTimeBillable, IDS_LIST_REPORT_BILLABLE_FLAG)),
         Escaped(FlagLabel(kTimeBilled, IDS_LIST_REPORT_BILLED_FLAG)),
         Escaped(Term(kTimeClient, IDS_CLIENT)), Escaped(Term(kTimeProject, IDS_PROJECT)),
         Escaped(Term(kTimeSubproject, IDS_SUBPROJECT)), Escaped(Term(kTimeTask, IDS_TASK))});
}

QString CHTMLFullRecReportGen::GetExpenseHeading() const
{
    // The order must stay that of the value cells in WriteExpenseRecord: five flags, amount,
    // client, project, description.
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

// Appends one block: a table with the main values, a second one for billable records, and the note
// if there is one.
void CHTMLFullRecReportGen::WriteTimeRecord(QByteArray& text, const CTRecord& record)
{
    using enum Pieces::Width;
    bool& shaded = TimeRowShaded();
    const Pieces& pieces = *m_pieces;
    Writer out(text, pieces);
    // The widths fill the row: 10 + 5 + 5 + 10 + 4 × 17.5 = 100.
    out << pieces.tableStarts[shaded];
    out.Value(W10, record.m_Date.Text());
    out.Flag(record.m_bBillable);
    out.Flag(record.m_bBilled);
    out.Value(W10, HoursText(record));
    out.Value(W17, record.m_strClient);
    out.Value(W17, record.m_strProject);
    out.Value(W17, record.m_strSubproject);
    out.Value(W17, record.m_strTask);
    out << pieces.tableEnd;
    // The rate table uses the same widths again, 10 + 5 + 5 + 10 + 4 × 17.5, so its cells line up
    // with the columns above: the rate under the hours, the amount under the task.
    if (record.m_bBillable) {
        out << pieces.tableStarts[shaded];
        out.Blank(W10);
        out.Blank(W5);
        out << pieces.rateLabel;
        out.Value(W10, record.GetRateText());
        out << pieces.timeCurrencyLabel;
        out.Value(W17, record.m_strCurrency);
        out << pieces.timeAmountLabel;
        out.Value(W17, record.GetAmountText());
        out << pieces.tableEnd;
    }
    out.Note(record.m_strNote, shaded);
    // Flipped only at the end, so all tables of one record share a shade. The variable is a
    // reference, so this changes the static flag for the next record.
    shaded = !shaded;
}

// Appends a table with the main values, then a table of details with one row, or two for a mileage
// record, and then the note if there is one.
void CHTMLFullRecReportGen::WriteExpenseRecord(QByteArray& text, const CERecord& record)
{
    using enum Pieces::Width;
    bool& shaded = ExpenseRowShaded();
    const Pieces& pieces = *m_pieces;
    Writer out(text, pieces);
    out << pieces.tableStarts[shaded];
    out.Value(W10, record.m_Date.Text());
    // The flags stand in the order of the heading's columns, so a change here needs the same
    // change in GetExpenseHeading.
    for (const bool flag : {record.m_bBillable, record.m_bBilled, record.m_bReimbursable,
                            record.m_bReimbursed, record.m_bReceipt}) {
        out.Flag(flag);
    }
    out.Value(W10, record.GetAmountText());
    out.Value(W18, record.m_strClient);
    out.Value(W18, record.m_strProject);
    out.Value(W18, record.m_strDescription);
    out << pieces.tableEnd;
    out << pieces.tableStarts[shaded];
    // Distance cells come first, in a row of their own. Their widths, 10 + 5 × 5 + 10 + 3 × 18 =
    // 99, repeat those of the main row, so the columns stay in line.
    if (record.m_bMileage) {
        out.Blank(W10);
        out.Blank(W5);
        out << pieces.distanceLabel;
        out.Value(W5, record.m_strMiles);
        out << pieces.distanceRateLabel;
        out.Value(W5, record.GetMileageRateText());
        out << pieces.startLabel;
        out.Value(W18, record.m_strStartMileage);
        out << pieces.endLabel;
        out.Value(W18, record.m_strEndMileage);
        // The table start has already opened a row, so a second row means closing that one and
        // opening another in the same shade.
        out << pieces.rowEnd << pieces.rowStarts[shaded];
    }
    out.Blank(W10);
    // Fills the five flag columns, so that the payment label stands under the amount and its value
    // under the client.
    for (int i = 0; i < 5; ++i)
        out.Blank(W5);
    out << pieces.paymentLabel;
    out.Value(W18, record.m_strPayment);
    out << pieces.expenseCurrencyLabel;
    out.Value(W18, record.m_strCurrency);
    out << pieces.tableEnd;
    out.Note(record.m_strNote, shaded);
    shaded = !shaded;
}

// Starts from an empty text, while GenerateRecords appends to what is there; the full page needs
// the latter to keep its start.
int CHTMLFullRecReportGen::Generate(QByteArray& text, const SortableRecCol& records, bool expense,
                                    std::optional<QWidget*> progressOwner)
{
    text.clear();
    return GenerateRecords(text, records, expense, progressOwner);
}

// Returns 0 when the user cancelled and 1 otherwise, also when no record fits and nothing is
// written. After a cancel the text keeps the blocks written so far, so the caller has to discard
// it.
int CHTMLFullRecReportGen::GenerateRecords(QByteArray& text, const SortableRecCol& records,
                                           bool expense, std::optional<QWidget*> progressOwner)
{
    // Time records form one group; expense records two, those without a distance first, each
    // group under its own heading. A record of the other kind has no block.
    const VORuntimeClass* kind = expense ? &CERecord::classCERecord : &CTRecord::classCTRecord;
    SortableRecCol groups[2];
    for (const CVORec* record : records) {
        // The casts to CERecord and CTRecord below rely on this check. Records that pass keep
        // their given order within their group.
        if (record->GetRuntimeClass() != kind)
            continue;
        // The kind is tested first, so a time record is never read as an expense record.
        const bool second = expense && static_cast<const CERecord*>(record)->m_bMileage;
        groups[second ? 1 : 0].append(record);
    }
    std::unique_ptr<ProgressWindow> progress;
    // Only an empty optional means no window; one that holds a null widget still asks for one. The
    // range counts the grouped records, without those left out above.
    if (progressOwner)
        progress = OpenListProgress(*progressOwner, groups[0].size() + groups[1].size());
    // Declared after the window it points to, so it is destroyed before the window is.
    ProgressPump pump(progress.get());
    const QByteArray heading = Encoded(expense ? GetExpenseHeading() : GetTimeHeading());
    bool cancelled = false;
    for (const SortableRecCol& group : groups) {
        // The break below leaves only the inner loop; this test keeps the second group from being
        // started after a cancel.
        if (group.isEmpty() || cancelled)
            continue;
        // The separating line is written only between two groups. If all expenses have a distance,
        // the second group opens the list and needs none.
        if (&group == &groups[1] && !groups[0].isEmpty())
            text += '\n';
        text += heading;
        text += '\n';
        for (const CVORec* record : group) {
            if (progress) {
                progress->StepIt();
                pump.Pass();
                // Asked before the block is written: a cancel noticed at the third record leaves
                // two blocks in the text.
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
    return cancelled ? 0 : 1;
}

// Returns 1 once the page is stored in the document, and 0 when the records could not be resolved
// or the user cancelled.
int GenerateRecordListReport(QWidget* mainFrame, CHourloomDoc& document,
                             const ReportDefinition& definition,
                             const std::function<void()>& showReport)
{
    SortableRecCol records;
    if (!ResolveReportRecords(document, definition, records))
        return 0;
    HourloomAppObject* app = GetAppObject();
    // Without an application object there is no terminology map, and the labels come from the
    // resources.
    CHTMLFullRecReportGen generator(app ? app->GetTerminologyMap() : nullptr);
    // The page of many records is large: it is written as the bytes of its file, Latin-1 with
    // character references, half the memory of its text, straight after the page's start into
    // room made once, so it is never copied whole.
    const ReportPageTexts texts{definition.Title, definition.Header, definition.Footer};
    CHTMLReportBuffer frame;
    WriteReportPageStart(frame, texts);
    QByteArray page = CHTMLReportBuffer::EncodeHtml(frame.Html());
    // For 1000 records this makes room for 2,400,000 bytes after the page's start. Longer blocks
    // are still written correctly; the array then has to grow.
    page.reserve(page.size() + records.size() * kBlockBytesEstimate);
    // The global record kind decides for the whole report, so resolved records of the other kind
    // are left out. Passing mainFrame also makes the optional non-empty, so a progress window is
    // asked for.
    if (generator.GenerateRecords(page, records, g_nRecordKind == kRecordKindExpense, mainFrame) !=
        1) {
        // A cancelled run shows no page, as a cancelled summary does.
        AppMessageBox(mainFrame, Text(IDS_LIST_REPORT_CANCELED), std::nullopt,
                      MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // The same buffer now builds the end of the page; without clearing it, the start would be
    // appended a second time.
    frame.Clear();
    WriteReportPageEnd(frame, texts);
    // False leaves the text unescaped, since this is finished markup and not a record's value.
    CHTMLReportBuffer::AppendEncoded(page, frame.Html(), false);
    // Reached only with a complete page, so a cancelled run leaves the document's report buffer
    // alone. The bytes are moved, and page must not be read afterwards.
    document.GetReportBuffer().SetEncodedHtml(std::move(page));
    // Called after the buffer is filled, so the callback finds the new page there. An empty
    // function is allowed and skipped, since calling one would throw.
    if (showReport)
        showReport();
    return 1;
}
