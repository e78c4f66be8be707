#include "exchange/accounting/accounting_exports.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "exchange/accounting/accounting_text.h"
#include "exchange/accounting/export_target_dialog.h"
#include "exchange/accounting/quickbooks_data_bridge.h"
#include "exchange/accounting/quicken_data_bridge.h"
#include "exchange/accounting/quicken_export_dialog.h"
#include "exchange/accounting/timeslips_data_bridge.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "exchange/csv/export_text_writer.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <functional>

namespace {

void ShowInformation(QWidget* owner, int textId, int captionId)
{
    AppMessageBox(owner, GetResString(static_cast<quint32>(textId)),
                  GetResString(static_cast<quint32>(captionId)), MB_ICONINFORMATION);
}

/// Writes a whole file's bytes; false after a reported write error.
bool WriteFileBytes(QWidget* owner, QIODevice& file, const QByteArray& bytes)
{
    qint64 written = 0;
    return bytes.isEmpty() || WriteExportText(owner, file, bytes, written);
}

/// Writes the text of an accounting export to a new file in place of `fileName`, and processes
/// the records only when every one of them was written. The text is checked first: a character
/// Windows-1252 cannot hold is reported in a message captioned `encodingCaptionId` and nothing
/// is created, so an existing file stays as it was, as it does after a failed write. False when
/// the file could not be created (`openFailed` reports it).
bool FinishExport(const ExportHost& host, const UnivDataRefCol& ids, const QString& fileName,
                  const QString& text, const FoundRecords& found, int encodingCaptionId,
                  const std::function<void(const ExportFile&)>& openFailed)
{
    const std::optional<QByteArray> bytes =
        EncodeAccountingFile(host.owner, text, encodingCaptionId);
    if (!bytes)
        return true;
    ExportFile file(fileName);
    if (!file.Open()) {
        openFailed(file);
        return false;
    }
    if (!WriteFileBytes(host.owner, file.Device(), *bytes) || !file.Commit(host.owner))
        return true;
    if (found.complete && !found.records.isEmpty() && host.processAfterExport)
        host.processAfterExport(ids);
    return true;
}

/// The end of a QuickBooks or Timeslips export, which tells the user when the file cannot be
/// created.
void FinishExport(const ExportHost& host, const UnivDataRefCol& ids, const QString& fileName,
                  const QString& text, const FoundRecords& found, int captionId)
{
    FinishExport(host, ids, fileName, text, found, captionId,
                 [&host, captionId](const ExportFile&) {
                     ShowInformation(host.owner, ids::IDS_ACCOUNTING_EXPORT_OPEN_FAILED, captionId);
                 });
}

template <class Record>
QList<const Record*> RecordsOf(const FoundRecords& found)
{
    QList<const Record*> records;
    for (const CVORec* record : found.records) {
        if (const auto* typed = dynamic_cast<const Record*>(record))
            records.append(typed);
    }
    return records;
}

/// Reads the Timer header values that the last Timer list import stored. Before the first
/// Timer list import none is stored: the fields stay empty for the user to fill, without a
/// message. Once some are stored, each missing one is reported and stays empty.
void ReadTimerHeader(QWidget* owner, ExportTargetDlg& dialog)
{
    const struct {
        int valueNameId;
        QString* value;
        int missingTextId;
    } values[] = {
        {ids::IDS_QB_REG_VER, &dialog.Ver, ids::IDS_QB_MISSING_VER},
        {ids::IDS_QB_REG_REL, &dialog.Rel, ids::IDS_QB_MISSING_REL},
        {ids::IDS_QB_REG_COMPANYNAME, &dialog.CompanyName, ids::IDS_QB_MISSING_COMPANYNAME},
        {ids::IDS_QB_REG_COMPANYCREATETIME, &dialog.CompanyCreateTime,
         ids::IDS_QB_MISSING_COMPANYCREATETIME},
    };
    CHLMAppCfg* config = GetAppCfg();
    QList<int> missing;
    for (const auto& value : values) {
        if (!config ||
            !config->ReadRegistryKey(GetResString(static_cast<quint32>(value.valueNameId)),
                                     *value.value, false)) {
            value.value->clear();
            missing.append(value.missingTextId);
        }
    }
    if (missing.size() == std::ssize(values))
        return;
    for (const int textId : missing)
        ShowInformation(owner, textId, ids::IDS_QB_TIMER_EXPORT_CAPTION);
}

} // namespace

FoundRecords FindExportRecords(const CHourloomDoc& document, const UnivDataRefCol& ids)
{
    FoundRecords found;
    for (const QString& id : ids) {
        const CVORec* record = document.FindRecord(id);
        if (!record) {
            found.complete = false;
            break;
        }
        found.records.append(record);
    }
    return found;
}

int DoMainWndExportQuicken(const ExportHost& host, const UnivDataRefCol& records)
{
    const bool timeMode = g_nRecordKind == kRecordKindTime;
    QuickenExportDlg options(host.owner, timeMode);
    if (options.DoModal() != QuickenExportDlg::Ok)
        return 1;
    QString fileName = GetResString(timeMode ? ids::IDS_QUICKEN_DEFAULT_TIME_FILE
                                             : ids::IDS_QUICKEN_DEFAULT_EXPENSE_FILE);
    if (PromptSaveFileName(host.owner, fileName, GetResString(ids::IDS_QUICKEN_FILE_TYPE),
                           GetResString(ids::IDS_QUICKEN_FILE_EXTENSION)) == 0 ||
        !host.document)
        return 1;
    QuickenDataBridge writer(QuickenUseTLetter ? 1 : 0, QuickenPositiveAmounts ? 1 : 0);
    const FoundRecords found = FindExportRecords(*host.document, records);
    const QString text = BridgeRecordBlocks(writer, found.records, host.owner).join(QString());
    const bool created = FinishExport(
        host, records, fileName, text, found, ids::IDS_HOURLOOM_ERROR_25170,
        [&host, &fileName](const ExportFile& file) {
            AppMessageBox(host.owner,
                          FormatText(GetResString(ids::IDS_QUICKEN_EXPORT_OPEN_FAILED),
                                     {fileName, LastFileErrorCode(file.Device())}),
                          GetResString(ids::IDS_HOURLOOM_ERROR_25170), MB_ICONEXCLAMATION);
        });
    return created ? 1 : 0;
}

void DoMainWndExportQuickBooksTimer(const ExportHost& host, const UnivDataRefCol& records)
{
    if (g_nRecordKind != kRecordKindTime) {
        ShowInformation(host.owner, ids::IDS_QB_TIMER_NEEDS_TIME_MODE,
                        ids::IDS_QB_TIMER_EXPORT_CAPTION);
        return;
    }
    ExportTargetDlg dialog(host.owner, ExportTargetDlg::TimerExport);
    ReadTimerHeader(host.owner, dialog);
    if (dialog.DoModal() == ExportTargetDlg::Cancel || !host.document)
        return;
    // The values typed serve this file only; the stored ones come from the list import.
    QuickBooksDataBridge writer;
    writer.SetHeaderValue(QuickBooksDataBridge::Ver, dialog.Ver);
    writer.SetHeaderValue(QuickBooksDataBridge::Rel, dialog.Rel);
    writer.SetHeaderValue(QuickBooksDataBridge::CompanyName, dialog.CompanyName);
    writer.SetHeaderValue(QuickBooksDataBridge::ImportedBefore, dialog.ImportedBefore);
    writer.SetHeaderValue(QuickBooksDataBridge::FromTimer, dialog.FromTimer);
    writer.SetHeaderValue(QuickBooksDataBridge::CompanyCreateTime, dialog.CompanyCreateTime);
    const FoundRecords found = FindExportRecords(*host.document, records);
    FinishExport(host, records, dialog.FileName, TimerFileText(writer, RecordsOf<CTRecord>(found)),
                 found, ids::IDS_QB_TIMER_EXPORT_CAPTION);
}

void DoMainWndExportQuickBooksTransactions(const ExportHost& host, const UnivDataRefCol& records)
{
    if (g_nRecordKind != kRecordKindExpense) {
        ShowInformation(host.owner, ids::IDS_QB_TRANSACTION_NEEDS_EXPENSE_MODE,
                        ids::IDS_QB_TRANSACTION_EXPORT_CAPTION);
        return;
    }
    ExportTargetDlg dialog(host.owner, ExportTargetDlg::TransactionExport);
    if (dialog.DoModal() == ExportTargetDlg::Cancel || !host.document)
        return;
    const FoundRecords found = FindExportRecords(*host.document, records);
    FinishExport(host, records, dialog.FileName,
                 TransactionFileText(QuickBooksDataBridge(), RecordsOf<CERecord>(found)), found,
                 ids::IDS_QB_TRANSACTION_EXPORT_CAPTION);
}

void DoMainWndExportTimeslips(const ExportHost& host, const UnivDataRefCol& records)
{
    ExportTargetDlg dialog(host.owner, ExportTargetDlg::TimeslipsExport);
    if (dialog.DoModal() == ExportTargetDlg::Cancel || !host.document)
        return;
    const FoundRecords found = FindExportRecords(*host.document, records);
    FinishExport(host, records, dialog.FileName,
                 TimeslipsFileText(TimeslipsDataBridge(), found.records), found,
                 ids::IDS_TS_EXPORT_CAPTION);
    if (!found.complete)
        ShowInformation(host.owner, ids::IDS_TS_EXPORT_INTERRUPTED,
                        ids::IDS_TS_TIMER_EXPORT_CAPTION);
}
