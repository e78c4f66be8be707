/*
 * Writes the checked records to a CSV file picked by the user. The export command runs the format
 * dialog, then ExportRecordsToFile asks for a name, creates the file and sends header and rows
 * through one ExportTextWriter. A shared template does the writing for both record kinds and is
 * given the matching header and row builders. The row count it returns decides whether the
 * post-export step may run. The writer has to be finished before the file is committed.
 */
#include "exchange/csv/record_csv_export.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "exchange/csv/csv_format_dialog.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "exchange/csv/export_text_writer.h"
#include "exchange/csv/record_csv_layout.h"
#include "resources/string_ids.h"

namespace {

// Returns the row count only if each id was found. With three ids and the second one missing, the
// header and one row are already written, yet the result is 0, so the caller cannot take the
// export for complete. If the write of the third row fails instead, the result is 2.
template <class Record>
int ExportRecordsCsv(const CHourloomDoc& document, const UnivDataRefCol& ids,
                     ExportTextWriter& writer, const std::optional<QString>& userName,
                     QString (*header)(const CsvFormatSettings&),
                     QString (*row)(const Record&, const CsvFormatSettings&))
{
    const CsvFormatSettings& settings = GetCsvFormatSettings();
    const QString first = header(settings);
    // The optional itself switches the column on, not its content: an empty name still gets a
    // header and a field in each row, which keeps the columns aligned.
    writer.Write(userName ? PrependUserNameHeader(first, settings) : first);
    int count = 0;
    for (const QString& id : ids) {
        const auto* record = dynamic_cast<const Record*>(document.FindRecord(id));
        if (record == nullptr) {
            return 0;
        }
        const QString line = row(*record, settings);
        // A failed write stops the writer; the export reports it through HasFailed.
        if (!writer.Write(userName ? PrependUserNameField(line, *userName, settings) : line)) {
            return count;
        }
        ++count;
    }
    return count;
}

// No value means no user-name column. If the column is wanted but there is no configuration, the
// name is an empty string, so the column is still written.
std::optional<QString> ConfiguredUserName(bool userNameColumn)
{
    if (!userNameColumn) {
        return std::nullopt;
    }
    const CHLMAppCfg* config = GetAppCfg();
    return config != nullptr ? config->m_strUserName : QString();
}

} // namespace

int ExportTimeRecordsCsv(const CHourloomDoc& document, const UnivDataRefCol& ids,
                         ExportTextWriter& writer, const std::optional<QString>& userName)
{
    return ExportRecordsCsv<CTRecord>(document, ids, writer, userName, &BuildTimeCsvHeader,
                                      &BuildTimeCsvRow);
}

int ExportExpenseRecordsCsv(const CHourloomDoc& document, const UnivDataRefCol& ids,
                            ExportTextWriter& writer, const std::optional<QString>& userName)
{
    return ExportRecordsCsv<CERecord>(document, ids, writer, userName, &BuildExpenseCsvHeader,
                                      &BuildExpenseCsvRow);
}

bool ExportRecordsToFile(QWidget* owner, const CHourloomDoc& document, const UnivDataRefCol& ids,
                         bool userNameColumn, const AfterExport& afterExport)
{
    const bool time = g_nRecordKind == kRecordKindTime;
    QString name = time ? ProposedExportName(ids::IDS_CSV_TIME_EXPORT_NAME,
                                             ids::IDS_CSV_DEVICE_TIME_EXPORT_NAME)
                        : ProposedExportName(ids::IDS_CSV_EXPENSE_EXPORT_NAME,
                                             ids::IDS_CSV_DEVICE_EXPENSE_EXPORT_NAME);
    // The name goes in as the proposal and is used afterwards as the path to create. Cancelling
    // returns true because false is kept for a file that could not be created.
    if (PromptSaveFileName(owner, name, GetResString(ids::IDS_CSV_COMMA_DELIMITED),
                           GetResString(ids::IDS_CSV_EXTENSION)) == 0) {
        return true;
    }
    ExportFile file(name);
    if (!CreateExportFile(owner, file)) {
        return false;
    }
    // The writer works on the file's device, so Finish must come before Commit; if Finish fails,
    // the short-circuit below skips Commit.
    ExportTextWriter writer(owner, file.Device(), ExportEncoding::Utf8);
    const std::optional<QString> userName = ConfiguredUserName(userNameColumn);
    const int count = time ? ExportTimeRecordsCsv(document, ids, writer, userName)
                           : ExportExpenseRecordsCsv(document, ids, writer, userName);
    // A failed write leaves the file as it was; a record the document no longer holds ends the
    // file after the lines before it.
    if (!writer.Finish() || !file.Commit(owner)) {
        return true;
    }
    // The test for count > 0 covers an empty list, where 0 == 0 would otherwise pass as a complete
    // export. The last test is needed because calling an empty std::function throws.
    if (count == ids.size() && count > 0 && afterExport) {
        afterExport(ids);
    }
    return true;
}

void DoMainWndExportRawData(QWidget* owner, const CHourloomDoc& document, const UnivDataRefCol& ids,
                            const AfterExport& afterExport)
{
    if (ids.isEmpty()) {
        return;
    }
    bool userNameColumn = false;
    // The dialog reports the user-name choice through the pointer; any result other than 1 ends
    // the command before a file is asked for.
    if (RunExportFormatDialog(owner, &userNameColumn) == 1) {
        ExportRecordsToFile(owner, document, ids, userNameColumn, afterExport);
    }
}
