/*
 * Exports the pulldown lists and terms as lines of heading and value, and imports such lines
 * again. CPulldownMap links the two directions: the export looks up a heading by list id, the
 * import a list id by heading. An import first collects every acceptable value in memory while
 * showing progress and problem lines, and only then hands them all to the pulldown cache, so
 * stopping it halfway stores nothing. The two commands at the main window's side put the format
 * dialog and file prompts in front of this.
 */
#include "exchange/csv/pulldown_csv.h"

#include "core/document/app_object.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/data_source_mixin.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/table_names.h"
#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "core/widgets/progress_window.h"
#include "exchange/csv/csv_format_dialog.h"
#include "exchange/csv/delimited_tokenizer.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "exchange/csv/export_text_writer.h"
#include "exchange/csv/import_record_reader.h"
#include "exchange/csv/record_csv_parse.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QFile>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace {

/// Appends the term headings of consecutive keys: kind, field and side for each field.
void AddTermHeadings(QList<CPulldownMapItem>& items, int& key, int kindId,
                     std::initializer_list<int> fieldIds, int sideId)
{
    // The key is taken by reference and moves on by one for each field, so the next call continues
    // where this one stopped.
    for (const int fieldId : fieldIds) {
        items.append(
            {FormatText(GetResString(ids::IDS_CSV_TERM_HEADING_FORMAT),
                        {GetResString(kindId), GetResString(fieldId), GetResString(sideId)}),
             static_cast<quint16>(key++)});
    }
}

// The position in this list decides the key. The ten fields take 99 to 108 for the desktop and 109
// to 118 for the device, so inserting or moving a field shifts the keys of those after it.
const std::initializer_list<int> kTimeTermFields{
    ids::IDS_CSV_TERM_CLIENT, ids::IDS_CSV_TERM_PROJECT, ids::IDS_CSV_TERM_SUBPROJECT,
    ids::IDS_CSV_TERM_TASK,   ids::IDS_CSV_TERM_RATE,    ids::IDS_CSV_TERM_CURRENCY,
    ids::IDS_CSV_TERM_AMT,    ids::IDS_CSV_TERM_NOTE,    ids::IDS_CSV_TERM_BILLABLE,
    ids::IDS_CSV_TERM_BILLED};

// These twelve fields follow the time terms: 119 to 130 for the desktop and 131 to 142 for the
// device.
const std::initializer_list<int> kExpenseTermFields{
    ids::IDS_CSV_TERM_CLIENT,  ids::IDS_CSV_TERM_PROJECT,      ids::IDS_CSV_TERM_DESCRIPTION,
    ids::IDS_CSV_TERM_PAYMENT, ids::IDS_CSV_TERM_CURRENCY,     ids::IDS_CSV_TERM_AMT,
    ids::IDS_CSV_TERM_NOTE,    ids::IDS_CSV_TERM_BILLABLE,     ids::IDS_CSV_TERM_BILLED,
    ids::IDS_CSV_TERM_RECEIPT, ids::IDS_CSV_TERM_REIMBURSABLE, ids::IDS_CSV_TERM_REIMBURSED};

PulldownInfoCache* PulldownCache()
{
    HourloomAppObject* app = GetAppObject();
    return app != nullptr ? app->GetPulldownCache() : nullptr;
}

} // namespace

CPulldownMap::CPulldownMap()
{
    // The four calls below share this counter, and their order matters: it assigns the keys 99 to
    // 142 without gaps.
    int key = 99;
    AddTermHeadings(m_items, key, ids::IDS_CSV_TERM_TIME, kTimeTermFields,
                    ids::IDS_CSV_TERM_DESKTOP);
    AddTermHeadings(m_items, key, ids::IDS_CSV_TERM_TIME, kTimeTermFields,
                    ids::IDS_CSV_TERM_DEVICE);
    AddTermHeadings(m_items, key, ids::IDS_CSV_TERM_EXPENSE, kExpenseTermFields,
                    ids::IDS_CSV_TERM_DESKTOP);
    AddTermHeadings(m_items, key, ids::IDS_CSV_TERM_EXPENSE, kExpenseTermFields,
                    ids::IDS_CSV_TERM_DEVICE);
    // The list ids are not consecutive, so each is written out beside its heading. None of them
    // falls within the term keys, which keeps lookups by id unambiguous.
    const struct {
        int listId;
        int headingId;
    } lists[] = {
        {16, ids::IDS_CLIENT},
        {17, ids::IDS_PROJECT},
        {34, ids::IDS_CSV_LIST_TIME_BILLING_RATE},
        {32, ids::IDS_SUBPROJECT},
        {33, ids::IDS_TASK},
        {68, ids::IDS_DESCRIPTION},
        {69, ids::IDS_DISTANCE_25776},
        {70, ids::IDS_DISTANCE_RATE},
        {71, ids::IDS_CSV_LIST_PAYMENT_TYPE},
        {72, ids::IDS_CURRENCY},
        {73, ids::IDS_AMOUNT},
    };
    for (const auto& list : lists) {
        m_items.append({GetResString(list.headingId), static_cast<quint16>(list.listId)});
    }
}

std::optional<QString> CPulldownMap::FindHeading(int listId) const
{
    for (const CPulldownMapItem& item : m_items) {
        if (item.listId == listId) {
            return item.heading;
        }
    }
    return std::nullopt;
}

bool CPulldownMap::FindListId(int& listId, const QString& heading) const
{
    // If two entries had the same heading text, the earlier one would win, and terms come before
    // lists. On failure listId keeps its old value.
    for (const CPulldownMapItem& item : m_items) {
        if (item.heading == heading) {
            listId = item.listId;
            return true;
        }
    }
    return false;
}

QString BuildPulldownCsvLine(const QString& heading, const QString& value,
                             const CsvFormatSettings& settings)
{
    // With a double quote as qualifier and a comma as delimiter, the heading Client and the value
    // A "B" give "Client","A ""B""", and then the record delimiter. The field delimiter also
    // follows the last field. Only the value has its qualifiers doubled; the heading goes in as it
    // is.
    const QString& q = settings.Qualifier;
    const QString& d = settings.FieldDelimiter;
    return q + heading + q + d + q + QualifierDoubled(value, settings) + q + d +
           settings.RecordDelimiter;
}

int ParsePulldownLine(QStringView line, int& listId, QString& value,
                      const CsvFormatSettings& settings)
{
    // Built at the first call and kept, so an import does not look up the 55 headings again for
    // each line.
    static const CPulldownMap map;
    DelimitedFieldList fields;
    if (const int result = TokenizeDelimitedLine(fields, line, -1, settings)) {
        return result;
    }
    if (fields.Count() < 2) {
        return kReasonNotEnoughData;
    }
    if (fields.Count() > 2) {
        return kReasonTooManyFields;
    }
    // Checked last, so a line with the wrong number of fields is reported as such even when its
    // heading is unknown as well. The value is assigned only once everything has passed.
    if (!map.FindListId(listId, fields.At(0))) {
        return kReasonUnknownHeading;
    }
    value = fields.At(1);
    return 0;
}

std::optional<int> WritePulldownsCsv(QWidget*, ExportTextWriter& writer)
{
    CDataSrcObj source;
    CPRecord item;
    if (!source.Query(GetResString(ids::IDS_SELECT_FROM_23099) +
                      table_names::GetCurrentTableName(item))) {
        // Nothing here means the query failed, which the caller must tell apart from 0, a table
        // without items to write.
        return std::nullopt;
    }
    const CPulldownMap map;
    const CsvFormatSettings& settings = GetCsvFormatSettings();
    int count = 0;
    QString id;
    while (source.GetQueryRecord(item, id, 1) == 1) {
        const std::optional<QString> heading = map.FindHeading(item.GetListId());
        // An item whose list has no heading could not be assigned to a list on import, so it is
        // left out and not counted.
        if (!heading) {
            continue;
        }
        // A number is written as it is; a text behind the guard against formulas.
        const QString value = item.GetContentKind() == CPRecord::ContentNumber
                                  ? item.GetDisplayText()
                                  : FormulaGuarded(item.GetDisplayText());
        if (!writer.Write(BuildPulldownCsvLine(*heading, value, settings))) {
            // The count so far is still returned after a failed write, so the count alone does not
            // prove a complete export; the calling command also asks the writer's Finish.
            break;
        }
        ++count;
    }
    return count;
}

void DoMainWndExportPulldowns(QWidget* owner)
{
    if (RunExportFormatDialog(owner, nullptr) != 1) {
        return;
    }
    QString name = ProposedExportName(ids::IDS_CSV_PULLDOWNS_EXPORT_NAME,
                                      ids::IDS_CSV_DEVICE_PULLDOWNS_EXPORT_NAME);
    if (PromptSaveFileName(owner, name, GetResString(ids::IDS_CSV_COMMA_DELIMITED),
                           GetResString(ids::IDS_CSV_EXTENSION)) == 0) {
        return;
    }
    ExportFile file(name);
    if (!CreateExportFile(owner, file)) {
        return;
    }
    ExportTextWriter writer(owner, file.Device(), ExportEncoding::Utf8);
    const std::optional<int> count = WritePulldownsCsv(owner, writer);
    // The order matters: Finish runs first, even when the query failed, and Commit is reached only
    // when the writer finished and the table could be read. The success message therefore follows
    // a committed file.
    if (!writer.Finish() || !count || !file.Commit(owner)) {
        return;
    }
    AppMessageBox(
        owner,
        FormatText(GetResString(ids::IDS_CSV_PULLDOWNS_EXPORTED), {ShownFilePath(name), *count}),
        GetResString(ids::IDS_CSV_HOURLOOM_INFO), MB_ICONINFORMATION);
}

namespace {

/// After this many problem lines in a row the message offers to skip the rest without asking:
/// a file that is not a pulldown file at all would otherwise ask once per line.
constexpr int kProblemLinesBeforeSkipOffer = 3;

/// The problem lines of one import: each is shown with its reason until the user chooses to
/// skip the remaining ones, which are then counted for the completion message.
class PulldownProblems {
public:
    explicit PulldownProblems(QWidget* owner)
        : m_owner(owner)
    {
    }

    // Two problem lines in a row each get a plain message; the third adds the question whether to
    // skip the rest. After Yes, later problem lines are only counted. After No the run is still at
    // three or more, so the next problem line asks again unless a good line came between.
    void Report(const QString& line, int reason)
    {
        ++m_inARow;
        if (m_skipRest) {
            ++m_skipped;
            return;
        }
        const QString text = GetResString(ids::IDS_CSV_PULLDOWN_PROBLEM_HEAD) + line +
                             GetResString(ids::IDS_CSV_IMPORT_POSSIBLE_REASON) +
                             GetImportErrorText(reason) +
                             GetResString(ids::IDS_CSV_PULLDOWN_SKIPPING);
        const QString caption = GetResString(ids::IDS_CSV_PULLDOWN_IMPORT_CAPTION);
        if (m_inARow < kProblemLinesBeforeSkipOffer) {
            AppMessageBox(m_owner, text, caption, MB_ICONEXCLAMATION);
            return;
        }
        m_skipRest =
            AppMessageBox(m_owner, text + GetResString(ids::IDS_CSV_PULLDOWN_SKIP_REST_QUESTION),
                          caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }

    // Ends the run of problem lines, but does not take back a Yes to skipping.
    void GoodLine() { m_inARow = 0; }

    /// The sentence for the completion message when lines were skipped without a message.
    QString SkippedNotice() const
    {
        return m_skipped == 0
                   ? QString()
                   : FormatText(GetResString(ids::IDS_CSV_PULLDOWN_SKIPPED_NOTICE), {m_skipped});
    }

private:
    QWidget* m_owner;
    int m_inARow = 0;
    // Counts only lines passed over silently; the line whose message was answered with Yes was
    // shown and is not among them.
    int m_skipped = 0;
    bool m_skipRest = false;
};

/// A cancellable progress window for the reading of the file, which is the long part.
std::unique_ptr<ProgressWindow> OpenImportProgress(QWidget* owner)
{
    const QString title = GetResString(ids::IDS_CSV_PULLDOWN_IMPORT_CAPTION);
    std::unique_ptr<ProgressWindow> progress = OpenProgressWnd(owner, title, true);
    // The import also runs without a progress window, so the caller tests the pointer before using
    // it.
    if (!progress) {
        return nullptr;
    }
    progress->BeginModal(title, false);
    progress->SetText(GetResString(ids::IDS_CSV_IMPORT_LOADING), {});
    progress->SetCycling(true);
    progress->StepIt();
    progress->PumpMessages(false);
    return progress;
}

} // namespace

ImportResult ImportPulldownLines(QWidget* owner, ImportRecordReader& reader)
{
    // One copy serves parsing and the empty-line test for the whole run. ReadImportRecordToBuffer
    // splits records by the process-wide settings, so those must stay the same while the import
    // runs.
    const CsvFormatSettings settings = GetCsvFormatSettings();
    PulldownInfoCache* cache = PulldownCache();
    ImportResult result;
    std::vector<PulldownInfoCache::ListValue> values;
    CPRecord columns; // the schema of the item table
    PulldownProblems problems(owner);
    const StoppableOperation running([owner] {
        return AppMessageBox(owner, GetResString(ids::IDS_CSV_IMPORT_STOP_QUESTION),
                             GetResString(ids::IDS_CSV_PULLDOWN_IMPORT_CAPTION),
                             MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
    std::unique_ptr<ProgressWindow> progress = OpenImportProgress(owner);
    ProgressPump pump(progress.get());
    bool cancelled = false;
    QByteArray bytes;
    qsizetype length = 0;
    for (qsizetype index = 0;
         !cancelled && ReadImportRecordToBuffer(owner, reader, bytes, length) &&
         !result.EndsAtEmptyLine(bytes, index, reader, settings);
         ++index) {
        if (progress && pump.Pass()) {
            cancelled = progress->IsCancelled();
        }
        // The progress window and the stop question are separate ways to end the import, and
        // either is enough. The current line is still parsed, but its value is dropped with the
        // others.
        cancelled = cancelled || running.IsStopRequested();
        const QString line = reader.Decode(bytes);
        int listId = 0;
        QString value;
        int reason = ParsePulldownLine(line, listId, value, settings);
        // A value longer than its column is reported, never stored cut.
        if (reason == 0 && !TextFitsColumn(columns, ids::IDS_FLD_STRING, value)) {
            reason = kReasonTooManyFields;
        }
        // Lines for other headings are passed over silently. They neither count as a problem nor
        // end a run of problems: bad, unknown, bad, bad still brings the skip question at the last
        // one.
        if (reason == kReasonUnknownHeading) {
            continue;
        }
        if (reason != 0) {
            problems.Report(line, reason);
            continue;
        }
        problems.GoodLine();
        values.push_back({listId, std::move(value)});
    }
    // Closes the progress window before the closing messages appear. The pump was given its
    // address, so it must not be used from here on.
    progress.reset();
    if (cancelled) {
        // Nothing has been stored yet: a stopped import leaves every list as it was.
        result.cancelled = true;
        AppMessageBox(owner, GetResString(ids::IDS_CSV_IMPORT_CANCELED),
                      GetResString(ids::IDS_CSV_PULLDOWN_IMPORT_CAPTION), MB_ICONINFORMATION);
        return result;
    }
    result.notice = problems.SkippedNotice();
    // Without an application object or cache there is nowhere to store the values; the result then
    // reports 0 imported and no failure.
    if (cache == nullptr) {
        return result;
    }
    // Every new value in one transaction: all of them or, after a failure, none.
    const std::optional<int> added = cache->AddNewItems(values);
    // An empty result is a failure, while 0 is a success in which nothing was added.
    if (!added) {
        result.failed = true;
        AppMessageBox(owner, GetResString(ids::IDS_CSV_IMPORT_STORE_FAILED),
                      GetResString(ids::IDS_HOURLOOM_ERROR_25170), MB_ICONEXCLAMATION);
        return result;
    }
    // The number the cache added, not the number of lines read.
    result.count = *added;
    return result;
}

bool ImportPulldownsFromFile(QWidget* owner)
{
    QString name;
    if (PromptOpenFileName(owner, name) == 0) {
        // Cancelling the file prompt is no error, so true does not mean that anything was
        // imported.
        return true;
    }
    QFile file;
    if (!OpenImportFile(owner, file, name, ids::IDS_CSV_PULLDOWNS_OPEN_FAILED)) {
        return false;
    }
    // The reader works on the open file by reference, so the file must outlive it and be closed
    // only after the import.
    ImportRecordReader reader(file);
    const ImportResult result = ImportPulldownLines(owner, reader);
    file.close();
    // A failed or stopped import has already shown its own message.
    if (!result.failed && !result.cancelled) {
        AppMessageBox(owner,
                      FormatText(GetResString(ids::IDS_CSV_PULLDOWNS_IMPORTED),
                                 {ShownFilePath(name), result.count}) +
                          result.notice + result.EmptyLineNotice(),
                      GetResString(ids::IDS_CSV_HOURLOOM_INFO), MB_ICONINFORMATION);
    }
    // Terms are among the imported lists, so the terminology is reloaded; this also happens after
    // a failed or stopped import.
    RefreshTerminology();
    return true;
}

bool DoMainWndImportPulldowns(QWidget* owner)
{
    // The file prompt appears only after the format dialog was confirmed.
    return RunImportFormatDialog(owner) == 1 && ImportPulldownsFromFile(owner);
}
