// One step of the kill test of the exchanges (bench/kill_exchange.sh): a process that imports
// records, exports them or backs them up, to be killed at a random moment, and the steps that
// prepare a folder before and look at it after.
//
//   exchange_kill_child setup <folder> <records>  a database of that many time records, a file
//                                                 of as many new records to import, an earlier
//                                                 export and an earlier backup
//   exchange_kill_child import|export|backup <folder>
//   exchange_kill_child check <folder>            prints "time <rows>", "export old|whole|broken"
//                                                 and "backup old|whole|broken"
//
// While it imports, exports or backs up it prints "window <ms>" when the work that makes the
// result whole begins (every line read, so the one transaction is being stored and committed;
// the export's commit, which flushes, syncs and renames; the backup's last tables written, so its
// end, flush, sync and rename follow) and "done <ms>" when it ended, each the wall clock in
// milliseconds and flushed at once: a process killed between the two was killed in that window.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/records/data_source_mixin.h"
#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/progress_window.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "exchange/backup/backup_engine.h"
#include "exchange/csv/csv_format_settings.h"
#include "exchange/csv/export_text_writer.h"
#include "exchange/csv/import_record_reader.h"
#include "exchange/csv/record_csv_export.h"
#include "exchange/csv/record_csv_import.h"
#include "exchange/csv/record_csv_layout.h"
#include "platform/registry_profile.h"
#include "platform/registry_store.h"
#include "platform/resource_library.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

const QByteArray kEarlierExport = "an earlier export\r\n";

void Mark(const char* what)
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    std::printf("%s %lld\n", what, static_cast<long long>(now.count()));
    std::fflush(stdout);
}

/// The import file, which marks the window once it was read to its end.
class MarkingFile : public QFile {
public:
    using QFile::QFile;

protected:
    qint64 readData(char* data, qint64 size) override
    {
        const qint64 read = QFile::readData(data, size);
        if (read == 0 && !m_marked) {
            m_marked = true;
            Mark("window");
        }
        return read;
    }

private:
    bool m_marked = false;
};

/// A progress window that shows nothing and marks the window when it is closed: the backup
/// closes it once every table is written.
class MarkingProgress final : public ProgressWindow {
public:
    bool BeginModal(const QString&, bool) override { return true; }
    void SetRange(int, int, int) override {}
    void SetCycling(bool) override {}
    int StepIt() override { return 0; }
    int SetPos(int) override { return 0; }
    void Show() override {}
    void Hide() override {}
    void PumpMessages(bool) override {}
    bool IsCancelled() const override { return false; }
    bool DestroyWindow() override
    {
        Mark("window");
        return true;
    }

protected:
    void ShowText(const QString&) override {}
};

QString In(const QString& folder, const char* name)
{
    return QDir(folder).filePath(QString::fromLatin1(name));
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

std::unique_ptr<CVOSrcMgr> OpenDatabase(const QString& folder)
{
    const QString profile = In(folder, "registry.ini");
    RegistryProfile store(RegistryStore(profile), QStringLiteral("Quillbrook\\HourloomKQ"));
    // The folder may have been copied: the database is always the one beside the profile.
    store.WriteProfileString("DataSources", "MasterDbLocator",
                             QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = %1;")
                                 .arg(In(folder, "data.mdb")));
    store.WriteProfileString("DataSources", "MasterDbType",
                             QStringLiteral("Microsoft Access 2000 (Jet 4.0)"));
    auto manager = std::make_unique<CVOSrcMgr>(QStringLiteral("hourloom"),
                                               QStringLiteral("Hourloom Data Source"));
    manager->SetProfileFile(profile);
    auto disposition = CVOSrcMgr::eActionUndetermined;
    auto source = CVOSrcMgr::eActionUndetermined;
    if (manager->InitDataSrc(disposition, source) != 1) {
        return nullptr;
    }
    CTRecord time;
    CERecord expense;
    CPRecord item;
    CDRecord tree;
    const std::pair<int, CVORec*> tables[] = {{0, &time},
                                              {1, &expense},
                                              {2, &time},
                                              {3, &expense},
                                              {table_names::kPulldownItems, &item},
                                              {table_names::kDependencies, &tree}};
    for (const auto& [kind, prototype] : tables) {
        if (!manager->InitDataSrcTable(table_names::MakeTableName(kind), *prototype)) {
            return nullptr;
        }
    }
    SetAppDataSrcMgr(manager.get());
    return manager;
}

CTRecord Record(int i)
{
    CTRecord record;
    record.GenUnique();
    record.m_Date.Set(1 + i % 12, 1 + i % 28, 2026);
    record.m_strClient = QStringLiteral("Client %1").arg(i % 300);
    record.m_strProject = QStringLiteral("Project %1").arg(i % 40);
    record.m_strNote = QStringLiteral("Call %1: agreed the next steps").arg(i);
    record.SetStartTime(1 + i % 12, i % 60, i % 2 == 1);
    record.SetDuration(i % 8, i % 60, false);
    return record;
}

int Setup(const QString& folder, int count)
{
    std::unique_ptr<CVOSrcMgr> manager = OpenDatabase(folder);
    if (!manager) {
        return 4;
    }
    CVOConnection& connection = *manager->GetConnection();
    connection.Connect();
    QString lines;
    const CsvFormatSettings& settings = GetCsvFormatSettings();
    {
        VOTransaction transaction(connection);
        if (!manager->OpenTable(table_names::MakeTableName(0), 1)) {
            return 5;
        }
        for (int i = 0; i < count; ++i) {
            const CTRecord stored = Record(i);
            const CTRecord imported = Record(count + i);
            if (!manager->Insert(stored) || !manager->Update()) {
                return 5;
            }
            lines += BuildTimeCsvRow(imported, settings);
        }
        manager->GetActiveSet()->Close();
        transaction.Commit();
    }
    if (!Write(In(folder, "import.csv"), lines.toUtf8()) ||
        !Write(In(folder, "export.csv"), kEarlierExport) ||
        WriteBackup(*manager, In(folder, "backup.hlm")) != 1 ||
        !QFile::copy(In(folder, "backup.hlm"), In(folder, "backup.hlm.earlier"))) {
        return 6;
    }
    return 0;
}

int Run(const QString& mode, const QString& folder)
{
    std::unique_ptr<CVOSrcMgr> manager = OpenDatabase(folder);
    if (!manager) {
        return 4;
    }
    CHourloomDoc document;
    if (mode == QLatin1String("import")) {
        benchsupport::LoadActiveTimeRecords(document);
        MarkingFile file(In(folder, "import.csv"));
        file.open(QIODevice::ReadOnly);
        ImportRecordReader reader(file);
        const bool failed = ImportRecordLines(nullptr, document, reader, 4).failed;
        Mark("done");
        return failed ? 7 : 0;
    }
    if (mode == QLatin1String("export")) {
        const UnivDataRefCol ids = benchsupport::LoadActiveTimeRecords(document);
        ExportFile file(In(folder, "export.csv"));
        if (!file.Open()) {
            return 7;
        }
        ExportTextWriter writer(nullptr, file.Device(), ExportEncoding::Utf8);
        ExportTimeRecordsCsv(document, ids, writer, std::nullopt);
        if (!writer.Finish()) {
            return 7;
        }
        Mark("window");
        const bool committed = file.Commit(nullptr);
        Mark("done");
        return committed ? 0 : 7;
    }
    if (mode == QLatin1String("backup")) {
        SetProgressFactory([](QWidget*, const QString&, bool) -> std::unique_ptr<ProgressWindow> {
            return std::make_unique<MarkingProgress>();
        });
        const int written = WriteBackup(*manager, In(folder, "backup.hlm"));
        Mark("done");
        return written == 1 ? 0 : 7;
    }
    if (mode == QLatin1String("check")) {
        const qsizetype rows = benchsupport::LoadActiveTimeRecords(document).size();
        const QByteArray exported = Bytes(In(folder, "export.csv"));
        const char* exportState = exported == kEarlierExport ? "old"
                                  : exported.endsWith("\r\n") && exported.count("\r\n") == rows + 1
                                      ? "whole"
                                      : "broken";
        const QByteArray backup = Bytes(In(folder, "backup.hlm"));
        BackupReadResult verified;
        const char* backupState =
            backup == Bytes(In(folder, "backup.hlm.earlier"))                     ? "old"
            : ReadBackup(*manager, In(folder, "backup.hlm"), true, verified) == 1 ? "whole"
                                                                                  : "broken";
        std::printf("time %lld\nexport %s\nbackup %s\n", static_cast<long long>(rows), exportState,
                    backupState);
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: exchange_kill_child setup|import|export|backup|check folder [records]\n",
                   stderr);
        return 2;
    }
    ResourceLibrary resources;
    if (!resources.Load()) {
        return 3;
    }
    SetResourceModule(resources.Module());
    GetCsvFormatSettings() = CsvFormatSettings::Defaults(QStringLiteral("\n"));
    GetCsvFormatSettings().AddImportedValues = false;
    if (args[1] == QLatin1String("setup")) {
        return Setup(args[2], args.size() > 3 ? args[3].toInt() : 20000);
    }
    return Run(args[1], args[2]);
}
