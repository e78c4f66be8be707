#include "exchange/backup/backup_engine.h"

#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_blob.h"
#include "core/records/record_fields.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/widgets/progress_window.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "exchange/backup/backup_file.h"
#include "platform/file_writing.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <limits>
#include <memory>

using backup_file::BackupFileReader;
using backup_file::BackupFileWriter;

namespace {

/// Before the expense dependency tree had its fixed identifier, one program wrote it with a
/// doubled zero; such an entry is restored under the right one.
const QString kMisspeltExpenseTreeId = QStringLiteral("FFFF26110BDC7162F073A5BC94A400011");
const QString kExpenseTreeId = QStringLiteral("FFFF26110BDC7162F073A5BC94A40011");

/// A scratch record of the class that a table kind holds.
std::unique_ptr<CVORec> ScratchRecord(int kind)
{
    switch (kind) {
    case table_names::kTime:
        return std::make_unique<CTRecord>();
    case table_names::kExpense:
        return std::make_unique<CERecord>();
    case table_names::kPulldownItems:
        return std::make_unique<CPRecord>();
    default:
        return std::make_unique<CDRecord>();
    }
}

/// The dependency records of an old file carry their payload run-length coded; the flag
/// serves reading the blob and storing the row alike.
std::unique_ptr<CVORec> ScratchRecord(int kind, qint32 version)
{
    std::unique_ptr<CVORec> record = ScratchRecord(kind);
    if (auto* dependency = dynamic_cast<CDRecord*>(record.get())) {
        dependency->SetCompression(version == backup_file::kOldVersion ? 1 : 0);
    }
    return record;
}

SystemTime LocalSystemTime(const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    // Sunday is 0, as the file's day-of-week field counts.
    return SystemTime{date.year(), date.month(),  date.dayOfWeek() % 7, date.day(),
                      time.hour(), time.minute(), time.second(),        time.msec()};
}

/// The progress window of a backup or restore: six steps, one per table.
class BlockProgress {
public:
    BlockProgress(QWidget* owner, int textId)
    {
        const QString& title = GetResString(ids::IDS_BACKUP);
        m_window = OpenProgressWnd(owner, title, true);
        if (m_window) {
            m_window->BeginModal(title, false);
            m_window->SetRange(0, static_cast<int>(BackupTables().size()), 1);
            m_window->SetText(GetResString(textId), {});
            Pump();
        }
    }
    ~BlockProgress()
    {
        if (m_window) {
            m_window->DestroyWindow();
        }
    }
    BlockProgress(const BlockProgress&) = delete;
    BlockProgress& operator=(const BlockProgress&) = delete;

    void Step()
    {
        if (m_window) {
            m_window->StepIt();
            Pump();
        }
    }

private:
    /// Cancel only hides the window: a half-written backup or half-loaded restore helps no one.
    void Pump()
    {
        m_window->PumpMessages(false);
        if (m_window->IsCancelled()) {
            m_window->Hide();
        }
    }

    std::unique_ptr<ProgressWindow> m_window;
};

/// Time and expense rows are read by column position, as the document loads whole tables;
/// the other records through the manager.
template <class Record>
int LoadByPosition(CVORecordset& set, Record& record, int& got)
{
    RowFieldReader in(&set);
    if (!record.LoadFresh(in)) {
        return 0;
    }
    got = 1;
    return set.MoveNext() ? 1 : 0;
}

/// Reads the next row into `record`: 1 with `got` 1 for a row, 1 with `got` 0 past the last,
/// 0 when the row cannot be read.
int LoadNextRow(CVOSrcMgr& manager, CVORec& record, int& got)
{
    got = 0;
    CVORecordset* set = manager.GetActiveSet();
    if (set && set->IsEOF()) {
        return set->GetLastError() == 0 ? 1 : 0;
    }
    if (set && set->GetFieldCount() == record.GetSchemaSize()) {
        if (auto* time = dynamic_cast<CTRecord*>(&record)) {
            return LoadByPosition(*set, *time, got);
        }
        if (auto* expense = dynamic_cast<CERecord*>(&record)) {
            return LoadByPosition(*set, *expense, got);
        }
    }
    return manager.GetQueryRecord(record, got, 1);
}

/// The blob of each row of a block. Time and expense records, the large blocks, write into one
/// buffer kept from row to row; the others hand over a buffer of their own.
class EntryBlob {
public:
    /// Serialises `record`; false when it cannot be, or its blob is too long for the file's
    /// 32-bit length.
    bool Take(CVORec& record)
    {
        if (const auto* time = dynamic_cast<const CTRecord*>(&record)) {
            return TakeColumns(*time);
        }
        if (const auto* expense = dynamic_cast<const CERecord*>(&record)) {
            return TakeColumns(*expense);
        }
        unsigned char* data = nullptr;
        int size = 0;
        if (!record.Serialize(&data, &size)) {
            return false;
        }
        m_owned.reset(data);
        m_bytes = QByteArrayView(reinterpret_cast<const char*>(data), size);
        return true;
    }
    QByteArrayView Bytes() const { return m_bytes; }

private:
    template <class Record>
    bool TakeColumns(const Record& record)
    {
        m_blob.Clear();
        record.SerializeInto(m_blob);
        m_bytes = m_blob.Bytes();
        return m_bytes.size() <= std::numeric_limits<qint32>::max();
    }

    CRecordBlob m_blob;
    std::unique_ptr<unsigned char[]> m_owned;
    QByteArrayView m_bytes;
};

int WriteAllTables(BackupFileWriter& writer, CVOSrcMgr& manager, BlockProgress& progress)
{
    for (const BackupTable& table : BackupTables()) {
        const std::unique_ptr<CVORec> record = ScratchRecord(table.kind, backup_file::kVersion);
        if (!WriteBackupTable(writer, manager, *record, table.archive)) {
            return 0;
        }
        progress.Step();
    }
    return 1;
}

/// The identifier an entry is restored under: a misspelt expense tree id corrected, and a
/// new one for an entry without.
void TakeEntryId(CVORec& record, const QString& id)
{
    if (id.isEmpty()) {
        record.GenUnique();
        return;
    }
    record.SetId(id == kMisspeltExpenseTreeId ? kExpenseTreeId : id);
}

QString InsertFailure(const CVOSrcMgr& manager)
{
    QString text = FormatText(GetResString(ids::IDS_BACKUP_ERROR_CODE),
                              {GetResString(ids::IDS_BACKUP_INSERT_FAILED),
                               static_cast<quint32>(manager.GetLastError())});
    if (!manager.GetLastErrorInfo().isEmpty()) {
        text += QStringLiteral(", ") + manager.GetLastErrorInfo();
    }
    return text;
}

/// The blocks in table order behind a read header.
int ReadAllTables(CVOSrcMgr& manager, BackupFileReader& reader, qint32 version, bool verifyOnly,
                  BackupReadResult& result, BlockProgress& progress)
{
    for (const BackupTable& table : BackupTables()) {
        const std::unique_ptr<CVORec> record = ScratchRecord(table.kind, version);
        const qint64 before = result.count;
        if (!ReadBackupTable(manager, reader, *record, table.archive, verifyOnly, result.count,
                             result.error)) {
            return 0;
        }
        if (table.kind == table_names::kTime || table.kind == table_names::kExpense)
            result.records += result.count - before;
        progress.Step();
    }
    // Bytes behind the last block belong to no table of this program: a file of the other
    // program's layout (the desktop's has two blocks more) is refused, not loaded in part.
    if (reader.Remaining() != 0) {
        result.error = GetResString(ids::IDS_BACKUP_DATA_CORRUPTED);
        return 0;
    }
    return 1;
}

} // namespace

std::span<const BackupTable> BackupTables()
{
    static constexpr BackupTable desktop[] = {
        {table_names::kTime, false},          {table_names::kTime, true},
        {table_names::kExpense, false},       {table_names::kExpense, true},
        {table_names::kPulldownItems, false}, {table_names::kDependencies, false},
    };
    static constexpr BackupTable handheld[] = {
        {table_names::kTime, false},
        {table_names::kExpense, false},
        {table_names::kPulldownItems, false},
        {table_names::kDependencies, false},
    };
    if (GetBuildVariant() == BuildVariant::Handheld) {
        return handheld;
    }
    return desktop;
}

backup_file::TextForm BackupTextForm()
{
    return GetBuildVariant() == BuildVariant::Handheld ? backup_file::TextForm::Wide
                                                       : backup_file::TextForm::Narrow;
}

int WriteBackup(CVOSrcMgr& manager, const QString& path, QWidget* owner)
{
    // The old file stays until the new one is complete; a failed backup leaves no file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return 0;
    }
    // A backup holds every record, as the database does: for the user alone, whatever the mode
    // of a file it replaces (a folder that knows no modes keeps its own).
    fchmod(file.handle(), S_IRUSR | S_IWUSR);
    BackupFileWriter writer(file, BackupTextForm());
    if (!writer.WriteHeader(LocalSystemTime(CurrentClock().Now()))) {
        return 0;
    }
    {
        BlockProgress progress(owner, ids::IDS_BACKUP_BACKING_UP);
        if (!WriteAllTables(writer, manager, progress)) {
            return 0;
        }
    }
    return writer.Finish() && CommitSaveFile(file) ? 1 : 0;
}

int WriteBackupTable(BackupFileWriter& file, CVOSrcMgr& manager, CVORec& record, bool archive)
{
    const QString table = table_names::GetTableName(record, archive);
    if (!manager.Query(GetResString(ids::IDS_SELECT_FROM_23099) + table, 0)) {
        return 0;
    }
    auto* item = dynamic_cast<CPRecord*>(&record);
    EntryBlob blob;
    QByteArray wide;
    for (;;) {
        // A pulldown item converts a loaded value to the kind it already has: each row must
        // find it undecided, so that a number item stays one after a text item.
        if (item) {
            item->SetContentKind(CPRecord::ContentUndecided);
        }
        int got = 0;
        // A row that cannot be read fails the backup rather than leave the row out of it.
        if (!LoadNextRow(manager, record, got)) {
            return 0;
        }
        if (!got) {
            break;
        }
        if (!blob.Take(record)) {
            return 0;
        }
        const QByteArray id = backup_file::IdBytes(record.GetId(), file.Form());
        if (file.Form() == backup_file::TextForm::Wide) {
            backup_file::WidenBlobTexts(blob.Bytes(), wide);
        }
        if (!file.WriteEntry(id, file.Form() == backup_file::TextForm::Wide ? QByteArrayView(wide)
                                                                            : blob.Bytes())) {
            return 0;
        }
    }
    return file.WriteBlockEnd() ? 1 : 0;
}

int ReadBackup(CVOSrcMgr& manager, const QString& path, bool verifyOnly, BackupReadResult& result,
               QWidget* owner)
{
    result = BackupReadResult();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = GetResString(ids::IDS_BACKUP_CANNOT_OPEN_FILE);
        return 0;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = GetResString(ids::IDS_BACKUP_CANNOT_READ_FILE);
        return 0;
    }
    BackupFileReader reader(bytes, BackupTextForm());
    backup_file::BackupHeader header;
    int fault = reader.CheckDigest();
    if (!fault) {
        fault = reader.ReadHeader(header);
    }
    if (fault) {
        result.error = GetResString(fault);
        return 0;
    }
    result.created = header.created;
    BlockProgress progress(owner, ids::IDS_BACKUP_RESTORING);
    return ReadAllTables(manager, reader, header.versionId, verifyOnly, result, progress);
}

int ReadBackupTable(CVOSrcMgr& manager, BackupFileReader& file, CVORec& record, bool archive,
                    bool verifyOnly, qint64& count, QString& error)
{
    const QString table = table_names::GetTableName(record, archive);
    if (!manager.Query(GetResString(ids::IDS_SELECT_FROM_23099) + table +
                           GetResString(ids::IDS_BACKUP_EMPTY_SET_WHERE),
                       1)) {
        error = GetResString(ids::IDS_BACKUP_COULD_NOT_QUERY);
        return 0;
    }
    qint64 inserted = 0;
    for (;;) {
        backup_file::BackupEntry entry;
        int fault = 0;
        const BackupFileReader::Next next = file.ReadEntry(entry, fault);
        if (next == BackupFileReader::Next::Fault) {
            error = GetResString(fault);
            return 0;
        }
        if (next == BackupFileReader::Next::BlockEnd) {
            break;
        }
        // The record reads its own copy of the bytes, its texts as UTF-8; the file's stay
        // untouched.
        std::optional<QByteArray> data = file.Form() == backup_file::TextForm::Wide
                                             ? backup_file::NarrowBlobTexts(entry.data)
                                             : entry.data.toByteArray();
        if (!data || !record.Deserialize(reinterpret_cast<unsigned char*>(data->data()),
                                         static_cast<int>(data->size()))) {
            error = FormatText(GetResString(ids::IDS_BACKUP_CANNOT_DESERIALIZE),
                               {QString::fromLatin1(record.GetRuntimeClass()->m_lpszClassName)});
            return 0;
        }
        ++count;
        if (verifyOnly) {
            continue;
        }
        TakeEntryId(record, entry.id);
        if (!manager.Insert(record)) {
            error = InsertFailure(manager);
            return 0;
        }
        ++inserted;
    }
    if (inserted > 0 && !manager.Update()) {
        error = GetResString(ids::IDS_BACKUP_COULD_NOT_UPDATE);
        return 0;
    }
    return 1;
}

int RestoreBackup(CVOSrcMgr& manager, const QString& path, qint64 verifiedCount, QString& error,
                  QWidget* owner)
{
    error.clear();
    CVOConnection* connection = manager.GetConnection();
    // Every statement must run on the one connection for the transaction to hold them all.
    if (!connection || (!connection->IsOpen() && !connection->Connect())) {
        return 0;
    }
    if (CVORecordset* open = manager.GetActiveSet()) {
        open->Close();
    }
    VOTransaction transaction(*connection);
    if (!transaction.IsActive()) {
        return 0;
    }
    for (const BackupTable& table : BackupTables()) {
        const QString name = table_names::GetTableNameByKind(table.kind, table.archive);
        if (!manager.Query(GetResString(ids::IDS_DELETE_FROM) + name, 1)) {
            error = manager.GetLastErrorInfo();
            return 0;
        }
    }
    BackupReadResult loaded;
    if (!ReadBackup(manager, path, false, loaded, owner)) {
        error = loaded.error;
        return 0;
    }
    // The file was verified before; one swapped for another since then is not loaded.
    if (loaded.count != verifiedCount) {
        error = GetResString(ids::IDS_BACKUP_COUNT_CHANGED);
        return 0;
    }
    if (!transaction.Commit()) {
        error = manager.GetLastErrorInfo();
        return 0;
    }
    return 1;
}
