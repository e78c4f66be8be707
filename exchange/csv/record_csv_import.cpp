#include "exchange/csv/record_csv_import.h"

#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "core/widgets/progress_window.h"
#include "exchange/csv/csv_format_dialog.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "exchange/csv/import_record_reader.h"
#include "exchange/csv/record_csv_parse.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QFile>
#include <QSet>

#include <memory>
#include <utility>
#include <vector>

namespace {

/// Characters of a line that the problem message shows.
constexpr qsizetype kShownLineLength = 70;

/// The values of a record's fields offered to the pulldown lists they belong to.
void AppendListValues(std::vector<PulldownInfoCache::ListValue>& values, const CTRecord& r)
{
    values.insert(values.end(), {{16, r.m_strClient},
                                 {17, r.m_strProject},
                                 {34, r.GetRateText()},
                                 {32, r.m_strSubproject},
                                 {33, r.m_strTask},
                                 {72, r.m_strCurrency},
                                 {73, r.GetAmountText()}});
}

void AppendListValues(std::vector<PulldownInfoCache::ListValue>& values, const CERecord& r)
{
    values.insert(values.end(), {{16, r.m_strClient},
                                 {17, r.m_strProject},
                                 {68, r.m_strDescription},
                                 {69, r.m_strMiles},
                                 {70, r.GetMileageRateText()},
                                 {71, r.m_strPayment},
                                 {72, r.m_strCurrency},
                                 {73, r.GetAmountText()}});
}

/// One import: the lines read so far, the records waiting to be stored, and what the user chose
/// to ignore. Every record read is stored at the end in one transaction, with the new pulldown
/// values, so that a failure, a full disk or a killed program leaves the database as it was.
class RecordImport {
public:
    RecordImport(QWidget* owner, CHourloomDoc& document, ImportRecordReader& reader, int version)
        : m_owner(owner)
        , m_document(document)
        , m_reader(reader)
        , m_version(version)
        , m_settings(GetCsvFormatSettings())
        , m_time(g_nRecordKind == kRecordKindTime)
    {
    }

    ImportResult Run()
    {
        m_document.ClearPendingUpdates();
        std::unique_ptr<ProgressWindow> progress = OpenProgress();
        ProgressPump pump(progress.get());
        bool cancelled = progress && progress->IsCancelled();
        QByteArray bytes;
        for (qsizetype index = 0; !cancelled && !m_aborted; ++index) {
            if (!m_reader.Read(bytes, m_settings) ||
                m_result.EndsAtEmptyLine(bytes, index, m_reader, m_settings)) {
                break;
            }
            TakeLine(index, m_reader.Decode(bytes));
            if (progress) {
                progress->StepIt();
                // Pumping costs more than a line; the pump lets events in a few times a second.
                if (pump.Pass()) {
                    cancelled = progress->IsCancelled();
                }
            }
        }
        if (cancelled) {
            AppMessageBox(m_owner, GetResString(ids::IDS_CSV_IMPORT_CANCELED),
                          GetResString(ids::IDS_CSV_IMPORT_TITLE), MB_ICONINFORMATION);
        }
        Store();
        progress.reset();
        m_document.FlushPendingUpdates(nullptr, HINT_RECORDS_ADDED);
        return m_result;
    }

private:
    std::unique_ptr<ProgressWindow> OpenProgress()
    {
        std::unique_ptr<ProgressWindow> progress =
            OpenProgressWnd(m_owner, GetResString(ids::IDS_CSV_IMPORT_TITLE), true);
        if (!progress) {
            return nullptr;
        }
        progress->BeginModal(GetResString(ids::IDS_CSV_IMPORT_TITLE), false);
        progress->SetText(GetResString(ids::IDS_CSV_IMPORT_LOADING), {});
        progress->SetCycling(true);
        progress->StepIt();
        progress->PumpMessages(false);
        return progress;
    }

    /// The field text that starts a header line: Q name Q D, each only where set.
    QString HeaderStart(int nameId) const
    {
        return m_settings.Qualifier + GetResString(nameId) + m_settings.Qualifier +
               m_settings.FieldDelimiter;
    }

    /// The line without its user-name field and the delimiter after it.
    QStringView WithoutUserName(QStringView line) const
    {
        qsizetype end = 0;
        const std::optional<QChar> q = m_settings.QualifierChar();
        if (q && line.startsWith(*q)) {
            const qsizetype close = line.indexOf(*q, 1);
            end = close < 0 ? line.size() : close + 1;
        } else {
            const std::optional<QChar> d = m_settings.DelimiterChar();
            const qsizetype at = d ? line.indexOf(*d) : -1;
            end = at < 0 ? line.size() : at;
        }
        QStringView rest = line.sliced(end);
        if (const std::optional<QChar> d = m_settings.DelimiterChar(); d && rest.startsWith(*d)) {
            rest = rest.sliced(1);
        }
        return rest;
    }

    void TakeLine(qsizetype index, const QString& text)
    {
        QStringView line = text;
        if (index == 0) {
            if (line.startsWith(HeaderStart(ids::IDS_DATE))) {
                return;
            }
            if (line.startsWith(HeaderStart(ids::IDS_USERNAME))) {
                m_userNameMode = true;
                return;
            }
        } else if (m_userNameMode) {
            line = WithoutUserName(line);
        }
        std::unique_ptr<CVORec> record;
        int reason = 0;
        // A text longer than its column is a problem of its line, never stored cut.
        if (m_time) {
            auto time = std::make_unique<CTRecord>();
            reason = ParseTimeRecordLine(line, *time, m_version, m_settings);
            if (reason == 0 && !TextsFitTheirColumns(*time)) {
                reason = kReasonTooManyFields;
            }
            record = std::move(time);
        } else {
            auto expense = std::make_unique<CERecord>();
            reason = ParseExpenseRecordLine(line, *expense, m_version, m_settings);
            if (reason == 0 && !TextsFitTheirColumns(*expense)) {
                reason = kReasonTooManyFields;
            }
            record = std::move(expense);
        }
        if (reason != 0) {
            Problem(index + 1, text, reason, GetImportErrorText(reason));
            return;
        }
        record->GenUnique();
        m_records.push_back(std::move(record));
    }

    /// Stores the records read, and the values new to their pulldown lists when the settings
    /// add them, in one transaction: all of them, or none with the reason shown.
    void Store()
    {
        if (m_records.empty()) {
            return;
        }
        HourloomAppObject* app = GetAppObject();
        PulldownInfoCache* cache = app != nullptr ? app->GetPulldownCache() : nullptr;
        std::vector<PulldownItemPtr> items;
        if (cache != nullptr && m_settings.AddImportedValues) {
            std::vector<PulldownInfoCache::ListValue> values;
            for (const auto& record : m_records) {
                if (m_time) {
                    AppendListValues(values, static_cast<const CTRecord&>(*record));
                } else {
                    AppendListValues(values, static_cast<const CERecord&>(*record));
                }
            }
            items = cache->NewItems(values);
        }
        const auto count = static_cast<int>(m_records.size());
        const bool stored = m_document.AddRecordsWhole(
            m_records, 0, [&] { return items.empty() || cache->StoreNewItems(items); });
        if (!stored) {
            m_result.failed = true;
            AppMessageBox(m_owner, GetResString(ids::IDS_CSV_IMPORT_STORE_FAILED),
                          GetResString(ids::IDS_HOURLOOM_ERROR_25170), MB_ICONEXCLAMATION);
            return;
        }
        if (!items.empty()) {
            cache->CacheNewItems(items);
        }
        m_result.count = count;
    }

    /// A line that cannot be imported: silently dropped when its reason is ignored, else the
    /// user chooses to abort, skip it, or ignore its reason from now on. The message names the
    /// line by its number in the file, so the user can find it.
    void Problem(qsizetype lineNumber, const QString& line, int reason, const QString& reasonText)
    {
        if (m_ignored.contains(reason)) {
            return;
        }
        QString shown = line.left(kShownLineLength);
        if (shown.size() == kShownLineLength && shown.back().isHighSurrogate()) {
            shown.chop(1);
        }
        const QString text =
            GetResString(ids::IDS_CSV_IMPORT_PROBLEM_HEAD) +
            FormatText(GetResString(ids::IDS_CSV_IMPORT_PROBLEM_LINE), {lineNumber}) + shown +
            GetResString(ids::IDS_CSV_IMPORT_PROBLEM_ELLIPSIS) +
            GetResString(ids::IDS_CSV_IMPORT_POSSIBLE_REASON) + reasonText +
            GetResString(ids::IDS_CSV_IMPORT_PROBLEM_CHOICES);
        const int answer =
            AppMessageBox(m_owner, text, GetResString(ids::IDS_CSV_IMPORT_PROBLEM_CAPTION),
                          MB_ABORTRETRYIGNORE | MB_ICONINFORMATION);
        if (answer == IDABORT) {
            m_aborted = true;
        } else if (answer == IDIGNORE) {
            m_ignored.insert(reason);
        }
    }

    QWidget* m_owner;
    CHourloomDoc& m_document;
    ImportRecordReader& m_reader;
    int m_version;
    const CsvFormatSettings m_settings;
    bool m_time;
    bool m_userNameMode = false;
    bool m_aborted = false;
    ImportResult m_result;
    QSet<int> m_ignored;
    std::vector<std::unique_ptr<CVORec>> m_records;
};

} // namespace

ImportResult ImportRecordLines(QWidget* owner, CHourloomDoc& document, ImportRecordReader& reader,
                               int version)
{
    return RecordImport(owner, document, reader, version).Run();
}

bool ImportRecordsFromFile(QWidget* owner, CHourloomDoc& document, int version)
{
    QString name;
    if (PromptOpenFileName(owner, name) == 0) {
        return true;
    }
    QFile file;
    if (!OpenImportFile(owner, file, name, ids::IDS_CSV_IMPORT_OPEN_FAILED)) {
        return false;
    }
    ImportResult result;
    if (g_nRecordKind == kRecordKindTime || g_nRecordKind == kRecordKindExpense) {
        ImportRecordReader reader(file);
        result = ImportRecordLines(owner, document, reader, version);
    }
    file.close();
    if (result.failed) {
        return true;
    }
    AppMessageBox(owner,
                  FormatText(GetResString(ids::IDS_CSV_IMPORT_COMPLETED),
                             {ShownFilePath(name), result.count}) +
                      result.EmptyLineNotice(),
                  GetResString(ids::IDS_CSV_HOURLOOM_INFO), MB_ICONINFORMATION);
    return true;
}

void DoMainWndImportRawData(QWidget* owner, CHourloomDoc& document)
{
    if (RunImportFormatDialog(owner) == 1) {
        ImportRecordsFromFile(owner, document, kCsvVersionCurrent);
    }
}

void DoMainWndImportRawDataR7(QWidget* owner, CHourloomDoc& document)
{
    if (RunImportFormatDialog(owner) == 1) {
        ImportRecordsFromFile(owner, document, kCsvVersionR7);
    }
}
