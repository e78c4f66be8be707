#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/pulldown_item_record.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/resource_strings.h"
#include "core/values/run_length_codec.h"
#include "data_access/data_source_manager.h"
#include "digest/md5.h"
#include "exchange/backup/backup_engine.h"
#include "exchange/backup/backup_file.h"
#include "exchange/backup/backup_restore.h"
#include "platform/registry_profile.h"
#include "resources/string_ids.h"
#include "tests/support/memory_profile.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <functional>
#include <map>

namespace backup_test {

const QString kExpenseTreeId = QStringLiteral("FFFF26110BDC7162F073A5BC94A40011");

/// The six tables' rows, every column as the database gives it, ordered by identifier.
using TableDump = std::map<QString, QList<QVariantList>>;

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// The bytes with the digest of everything behind it written over its first 16 bytes, so a
/// changed file reaches the checks behind the digest.
QByteArray Signed(QByteArray bytes)
{
    if (bytes.size() < backup_file::kDigestSize) {
        return bytes;
    }
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.constData()) + 16,
              static_cast<unsigned int>(bytes.size() - 16));
    unsigned char digest[16];
    MD5Final(digest, &context);
    bytes.replace(0, 16, QByteArray(reinterpret_cast<const char*>(digest), 16));
    return bytes;
}

QByteArray Int32Bytes(qint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    return QByteArray(raw, 4);
}

QByteArray WithInt32At(QByteArray bytes, qsizetype offset, qint32 value)
{
    bytes.replace(offset, 4, Int32Bytes(value));
    return bytes;
}

/// Where each block of a good file ends (just behind its end marker), and where the first
/// entry of the first non-empty block starts.
struct Layout {
    QList<qsizetype> blockEnds;
    qsizetype firstEntry = -1;
    qint32 firstIdLength = 0;
    qint32 firstDataLength = 0;
};

Layout LayoutOf(const QByteArray& file)
{
    Layout layout;
    qsizetype at = backup_file::kHeaderSize;
    while (layout.blockEnds.size() < 6 && at + 4 <= file.size()) {
        const qint32 idLength = qFromLittleEndian<qint32>(file.constData() + at);
        if (idLength == backup_file::kBlockEnd) {
            at += 4;
            layout.blockEnds << at;
            continue;
        }
        const qint32 dataLength =
            qFromLittleEndian<qint32>(file.constData() + at + 4 + std::max(idLength, 0));
        if (layout.firstEntry < 0) {
            layout.firstEntry = at;
            layout.firstIdLength = idLength;
            layout.firstDataLength = dataLength;
        }
        at += 8 + std::max(idLength, 0) + dataLength;
    }
    return layout;
}

/// Writes the records into the table of a kind, in one editable set.
void InsertRows(CVOSrcMgr& manager, int kind, const std::vector<CVORec*>& records)
{
    const QString sql = GetResString(ids::IDS_SELECT_FROM_23099) +
                        table_names::MakeTableName(kind) + QStringLiteral(" WHERE 1=0");
    ASSERT_EQ(manager.Query(sql, 1), 1) << manager.GetLastErrorInfo().toStdString();
    for (CVORec* record : records) {
        ASSERT_EQ(manager.Insert(*record), 1) << manager.GetLastErrorInfo().toStdString();
    }
    ASSERT_EQ(manager.Update(), 1) << manager.GetLastErrorInfo().toStdString();
}

/// Two time records in the active set, one archived; two expenses, one archived; a text and a
/// number pulldown item; a dependency chunk with binary data and the expense tree. Texts carry
/// non-ASCII characters and one note is longer than any fixed buffer.
void Populate(CVOSrcMgr& manager)
{
    CTRecord full;
    full.GenUnique();
    full.m_strClient = QStringLiteral("Acme — Zürich");
    full.m_strProject = QStringLiteral("Relaunch");
    full.m_strSubproject = QStringLiteral("Design");
    full.m_strTask = QStringLiteral("Review");
    full.m_strCurrency = QStringLiteral("€");
    full.m_Date.Set(3, 5, 2024);
    full.SetStartTime(9, 7, false);
    full.SetEndTime(5, 45, true);
    full.SetBreak(0, 30);
    full.SetBillable(true);
    full.SetRate(85.5f);
    full.m_bBilled = true;
    full.m_bExported = true;
    full.m_strNote = QString(5000, u'n') + QStringLiteral("\r\nline two ✓");
    CTRecord blank;
    blank.GenUnique();
    CTRecord archived;
    archived.GenUnique();
    archived.m_strClient = QStringLiteral("Old client");
    archived.m_Date.Set(12, 31, 1999);
    InsertRows(manager, table_names::kTime, {&full, &blank});
    InsertRows(manager, table_names::kTimeArchive, {&archived});

    CERecord trip;
    trip.GenUnique();
    trip.m_strClient = QStringLiteral("Acme — Zürich");
    trip.m_strDescription = QStringLiteral("Train");
    trip.m_bMileage = true;
    trip.m_strMiles = QStringLiteral("123.4");
    trip.m_fMileageRate = 0.3f;
    trip.m_fAmount = 37.02f;
    trip.m_strStartMileage = QStringLiteral("1000");
    trip.m_strEndMileage = QStringLiteral("1123.4");
    trip.m_bBillable = trip.m_bReimbursable = trip.m_bReceipt = true;
    trip.m_strNote = QStringLiteral("a\tb");
    trip.m_Date.Set(2, 29, 2024);
    CERecord blankExpense;
    blankExpense.GenUnique();
    CERecord archivedExpense;
    archivedExpense.GenUnique();
    archivedExpense.m_strPayment = QStringLiteral("Visa");
    archivedExpense.m_bReimbursed = true;
    InsertRows(manager, table_names::kExpense, {&trip, &blankExpense});
    InsertRows(manager, table_names::kExpenseArchive, {&archivedExpense});

    CPRecord text;
    text.GenUnique();
    text.SetListId(16);
    text.SetText(QStringLiteral("Acme — Zürich"));
    CPRecord number;
    number.GenUnique();
    number.SetListId(34);
    number.SetNumber(120.25f);
    InsertRows(manager, table_names::kPulldownItems, {&text, &number});

    CDRecord chunk;
    chunk.GenUnique();
    chunk.SetCompression(0);
    chunk.SetSeriesType(3);
    chunk.SetData(QByteArray("\0\0\0\x01tree\xff", 9));
    CDRecord expenseTree;
    expenseTree.SetId(kExpenseTreeId);
    expenseTree.SetCompression(0);
    expenseTree.SetSeriesType(2);
    expenseTree.SetData(QByteArray(300, 'x'));
    InsertRows(manager, table_names::kDependencies, {&chunk, &expenseTree});
}

constexpr qint64 kPopulatedRows = 10;

TableDump Dump(CVOSrcMgr& manager)
{
    TableDump dump;
    for (const BackupTable& table : BackupTables()) {
        const QString name = table_names::GetTableNameByKind(table.kind, table.archive);
        EXPECT_EQ(manager.Query(GetResString(ids::IDS_SELECT_FROM_23099) + name +
                                    QStringLiteral(" ORDER BY FLD_GUID"),
                                0),
                  1);
        CVORecordset* set = manager.GetActiveSet();
        QList<QVariantList>& rows = dump[name];
        for (; set && !set->IsEOF(); set->MoveNext()) {
            QVariantList row;
            for (int column = 0; column < set->GetFieldCount(); ++column) {
                row << set->GetFieldName(column) << set->GetFieldValue(column);
            }
            rows << row;
        }
    }
    return dump;
}

/// The cells in which two dumps differ, as text; empty when they are the same.
std::string Differences(const TableDump& expected, const TableDump& actual)
{
    std::string text;
    for (const auto& [table, rows] : expected) {
        const auto found = actual.find(table);
        const QList<QVariantList> other =
            found == actual.end() ? QList<QVariantList>() : found->second;
        if (other.size() != rows.size()) {
            text += table.toStdString() + ": " + std::to_string(rows.size()) + " rows, now " +
                    std::to_string(other.size()) + "\n";
            continue;
        }
        for (qsizetype row = 0; row < rows.size(); ++row) {
            for (qsizetype cell = 1; cell < rows[row].size(); cell += 2) {
                if (rows[row][cell] != other[row].value(cell)) {
                    text += table.toStdString() + " row " + std::to_string(row) + " " +
                            rows[row][cell - 1].toString().toStdString() + ": " +
                            rows[row][cell].toString().left(60).toStdString() + " (" +
                            rows[row][cell].typeName() + ") became " +
                            other[row].value(cell).toString().left(60).toStdString() + " (" +
                            other[row].value(cell).typeName() + ")\n";
                }
            }
        }
    }
    return text;
}

/// The commands' host on the test database, with scripted file dialogs.
class ScriptedHost : public BackupCommandHost {
public:
    explicit ScriptedHost(std::function<std::unique_ptr<CVOSrcMgr>()> open)
        : m_open(std::move(open))
    {
    }
    QWidget* Owner() override { return nullptr; }
    bool HasActiveDocument() override { return true; }
    std::unique_ptr<CVOSrcMgr> OpenDataSource() override { return m_open(); }
    std::optional<QString> PromptSaveName(const QString& name, const QString& folder) override
    {
        offeredName = name;
        offeredFolder = folder;
        return saveAnswer;
    }
    std::optional<QString> PromptOpenName() override { return openAnswer; }
    void RefreshAll() override { ++refreshes; }

    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    QString offeredName;
    QString offeredFolder;
    int refreshes = 0;

private:
    std::function<std::unique_ptr<CVOSrcMgr>()> m_open;
};

class BackupTest : public ProgramDatabaseTest {
protected:
    void SetUp() override
    {
        ProgramDatabaseTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        StartDatabase();
        if (HasFatalFailure()) {
            return;
        }
        Populate(*m_manager);
        m_backup = Scratch(QStringLiteral("good.hlm"));
        ASSERT_EQ(WriteBackup(*m_manager, m_backup), 1);
    }

    void StartDatabase()
    {
        StartProgramDatabase({table_names::kTime, table_names::kTimeArchive, table_names::kExpense,
                              table_names::kExpenseArchive, table_names::kPulldownItems,
                              table_names::kDependencies});
    }

    static QString Scratch(const QString& name)
    {
        return QDir(testenv::scratchDir(QStringLiteral("backups"))).filePath(name);
    }

    /// A registry file that names the test's current database, for managers of their own.
    QString ProfilePath()
    {
        const QString path = QDir(testenv::scratchDir(QStringLiteral("second-profile")))
                                 .filePath(QStringLiteral("registry.ini"));
        RegistryProfile registry(RegistryStore(path), QStringLiteral("Quillbrook\\HourloomKQ"));
        EXPECT_TRUE(registry.WriteProfileString("DataSources", "MasterDbLocator",
                                                m_manager->GetConnection()->GetProvider()));
        EXPECT_TRUE(registry.WriteProfileString(
            "DataSources", "MasterDbType",
            IsServer() ? QStringLiteral("Microsoft SQL Server 7.x/2000")
                       : QStringLiteral("Microsoft Access 2000 (Jet 4.0)")));
        return path;
    }

    /// A second manager on the test's database, as the commands open one.
    std::unique_ptr<CVOSrcMgr> OpenSecondManager()
    {
        auto manager = std::make_unique<CVOSrcMgr>(QStringLiteral("hourloom"),
                                                   QStringLiteral("Hourloom Data Source"));
        manager->SetProfileFile(ProfilePath());
        manager->SetMessageSink(&m_sink);
        manager->SetPasswordVault(&m_vault);
        auto disposition = CVOSrcMgr::eActionUndetermined;
        auto source = CVOSrcMgr::eActionUndetermined;
        EXPECT_EQ(manager->InitDataSrc(disposition, source), 1);
        return manager;
    }

    ScriptedHost Host()
    {
        return ScriptedHost([this] { return OpenSecondManager(); });
    }

    QString m_backup;
    SilentProgressFactory m_progress;
    RecordingMessageService m_messages;
};

TEST_P(BackupTest, ARestoreIntoAnEmptyDatabaseGivesIdenticalTables)
{
    const TableDump before = Dump(*m_manager);
    BackupReadResult verified;
    ASSERT_EQ(ReadBackup(*m_manager, m_backup, true, verified), 1) << verified.error.toStdString();
    EXPECT_EQ(verified.count, kPopulatedRows);

    std::unique_ptr<CVOSrcMgr> source = std::move(m_manager);
    m_installed.reset();
    StartDatabase();
    ASSERT_FALSE(HasFatalFailure());
    QString error;
    ASSERT_EQ(RestoreBackup(*m_manager, m_backup, verified.count, error), 1) << error.toStdString();

    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

TEST_P(BackupTest, ARestoreReplacesWhatTheTablesHeld)
{
    const TableDump before = Dump(*m_manager);
    CTRecord added;
    added.GenUnique();
    added.m_strClient = QStringLiteral("made after the backup");
    InsertRows(*m_manager, table_names::kTime, {&added});
    ASSERT_NE(Differences(before, Dump(*m_manager)), "");

    QString error;
    ASSERT_EQ(RestoreBackup(*m_manager, m_backup, kPopulatedRows, error), 1) << error.toStdString();
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

TEST_P(BackupTest, AnEmptyDatabaseGivesTheHeaderAndSixEndMarkersAndRestoresEmpty)
{
    m_installed.reset();
    StartDatabase();
    ASSERT_FALSE(HasFatalFailure());
    const QString empty = Scratch(QStringLiteral("empty.hlm"));
    ASSERT_EQ(WriteBackup(*m_manager, empty), 1);
    const QByteArray bytes = ReadFile(empty);
    ASSERT_EQ(bytes.size(), 64);
    EXPECT_EQ(bytes.mid(16, 8), QByteArray("\x64\0\0\0\x02\0\0\0", 8));
    EXPECT_EQ(bytes.right(24), QByteArray(24, '\xff'));

    // Restoring the backup of an empty database empties the tables.
    BackupReadResult verified;
    ASSERT_EQ(ReadBackup(*m_manager, empty, true, verified), 1);
    EXPECT_EQ(verified.count, 0);
    CPRecord item;
    item.GenUnique();
    item.SetListId(17);
    item.SetText(QStringLiteral("P"));
    InsertRows(*m_manager, table_names::kPulldownItems, {&item});
    QString error;
    ASSERT_EQ(RestoreBackup(*m_manager, empty, 0, error), 1) << error.toStdString();
    for (const auto& [table, rows] : Dump(*m_manager)) {
        EXPECT_TRUE(rows.isEmpty()) << table.toStdString();
    }
}

TEST_P(BackupTest, TheHeaderHoldsTheLocalTimeOfTheBackup)
{
    const SettableClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41, 250)));
    const Clock* previous = SetClock(&clock);
    const QString path = Scratch(QStringLiteral("timed.hlm"));
    const int written = WriteBackup(*m_manager, path);
    SetClock(previous);
    ASSERT_EQ(written, 1);
    BackupReadResult read;
    ASSERT_EQ(ReadBackup(*m_manager, path, true, read), 1);
    // 5 March 2024 was a Tuesday (day 2, counted from Sunday).
    EXPECT_EQ(read.created, (SystemTime{2024, 3, 2, 5, 9, 7, 41, 250}));
}

/// A damaged file and the reason its verification gives.
struct DamagedFile {
    const char* what;
    std::function<QByteArray(const QByteArray& good, const Layout& layout)> damage;
    int reasonId;
};

std::vector<DamagedFile> DamagedFiles()
{
    using L = const Layout&;
    using B = const QByteArray&;
    std::vector<DamagedFile> files = {
        {"empty file", [](B, L) { return QByteArray(); }, ids::IDS_BACKUP_NO_MD5_SIGNATURE},
        {"cut inside the digest", [](B g, L) { return g.left(15); },
         ids::IDS_BACKUP_NO_MD5_SIGNATURE},
        {"digest alone", [](B, L) { return Signed(QByteArray(16, '\0')); },
         ids::IDS_BACKUP_DATA_CORRUPTED},
        {"cut after the text id", [](B g, L) { return Signed(g.left(20)); },
         ids::IDS_BACKUP_DATA_CORRUPTED},
        {"cut inside the creation time", [](B g, L) { return Signed(g.left(30)); },
         ids::IDS_BACKUP_DATA_CORRUPTED},
        {"cut after the header", [](B g, L) { return Signed(g.left(40)); },
         ids::IDS_BACKUP_INCORRECT_ID_LENGTH},
        {"cut after the id length", [](B g, L l) { return Signed(g.left(l.firstEntry + 4)); },
         ids::IDS_BACKUP_SHORT_ID},
        {"cut after the id",
         [](B g, L l) { return Signed(g.left(l.firstEntry + 4 + l.firstIdLength)); },
         ids::IDS_BACKUP_INCORRECT_RECORD_LENGTH},
        {"cut inside the record",
         [](B g, L l) { return Signed(g.left(l.firstEntry + 8 + l.firstIdLength + 5)); },
         ids::IDS_BACKUP_SHORT_RECORD},
        {"cut unsigned at the first block end", [](B g, L l) { return g.left(l.blockEnds[0]); },
         ids::IDS_BACKUP_INVALID_MD5_SIGNATURE},
        {"one byte flipped in a record",
         [](B g, L l) {
             QByteArray bad = g;
             bad[l.firstEntry + 20] = static_cast<char>(bad[l.firstEntry + 20] ^ 0x01);
             return bad;
         },
         ids::IDS_BACKUP_INVALID_MD5_SIGNATURE},
        {"one byte flipped in the stored digest",
         [](B g, L) {
             QByteArray bad = g;
             bad[3] = static_cast<char>(bad[3] ^ 0x80);
             return bad;
         },
         ids::IDS_BACKUP_INVALID_MD5_SIGNATURE},
        {"huge id length",
         [](B g, L l) { return Signed(WithInt32At(g, l.firstEntry, 0x7fffffff)); },
         ids::IDS_BACKUP_SHORT_ID},
        {"huge record length",
         [](B g, L l) {
             return Signed(WithInt32At(g, l.firstEntry + 4 + l.firstIdLength, 0x7fffff00));
         },
         ids::IDS_BACKUP_SHORT_RECORD},
        {"negative record length",
         [](B g, L l) { return Signed(WithInt32At(g, l.firstEntry + 4 + l.firstIdLength, -7)); },
         ids::IDS_BACKUP_SHORT_RECORD},
        {"another text id", [](B g, L) { return Signed(WithInt32At(g, 16, 101)); },
         ids::IDS_BACKUP_UNSUPPORTED_TEXTID},
        {"version 3", [](B g, L) { return Signed(WithInt32At(g, 20, 3)); },
         ids::IDS_BACKUP_UNSUPPORTED_VERSIONID},
        {"a file of another program",
         [](B, L) { return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10", 24); },
         ids::IDS_BACKUP_INVALID_MD5_SIGNATURE},
        {"record bytes that are no record",
         [](B g, L l) {
             QByteArray bad = g;
             bad.replace(l.firstEntry + 8 + l.firstIdLength, 8, QByteArray(8, '\x7f'));
             return Signed(bad);
         },
         -1},
    };
    // Every block end, signed again: the file then ends where the next block should start.
    for (int block = 0; block < 5; ++block) {
        files.push_back({"cut signed at a block end",
                         [block](B g, L l) { return Signed(g.left(l.blockEnds[block])); },
                         ids::IDS_BACKUP_INCORRECT_ID_LENGTH});
    }
    return files;
}

TEST_P(BackupTest, ADamagedFileIsRefusedWithItsReasonBeforeTheDatabaseIsTouched)
{
    const QByteArray good = ReadFile(m_backup);
    const Layout layout = LayoutOf(good);
    ASSERT_EQ(layout.blockEnds.size(), 6);
    ASSERT_GT(layout.firstEntry, 0);
    const TableDump before = Dump(*m_manager);
    const QString damaged = Scratch(QStringLiteral("damaged.hlm"));
    int index = 0;
    for (const DamagedFile& file : DamagedFiles()) {
        const std::string what = std::string(file.what) + " #" + std::to_string(index++);
        WriteFile(damaged, file.damage(good, layout));
        const QString reason = file.reasonId < 0
                                   ? QStringLiteral("could not deserialize <<CTRecord>> object")
                                   : GetResString(file.reasonId);

        BackupReadResult verified;
        EXPECT_EQ(ReadBackup(*m_manager, damaged, true, verified), 0) << what;
        EXPECT_EQ(verified.error, reason) << what;

        ScriptedHost host = Host();
        host.openAnswer = damaged;
        const qsizetype shownBefore = m_messages.Requests().size();
        OnRestore(host);
        ASSERT_EQ(m_messages.Requests().size(), shownBefore + 1) << what;
        const MessageRequest& shown = m_messages.Requests().back();
        EXPECT_EQ(shown.caption, QStringLiteral("Restore Error")) << what;
        EXPECT_EQ(shown.type & MB_ICONMASK, MB_ICONEXCLAMATION) << what;
        EXPECT_EQ(shown.text, QStringLiteral("The backup file you have selected:\n") + damaged +
                                  QStringLiteral("\nappears to be invalid (") + reason +
                                  QStringLiteral(") or cannot be properly opened. Aborting "
                                                 "restore operation."))
            << what;
        EXPECT_EQ(Differences(before, Dump(*m_manager)), "") << what;
    }
}

TEST_P(BackupTest, ALoadThatFailsInTheLastBlockLeavesTheDatabaseAsItWas)
{
    // Good records in the first five blocks, then a dependency entry that does not
    // deserialise: only the load, past the deletions and five blocks of inserts, meets it.
    const QByteArray good = ReadFile(m_backup);
    const Layout layout = LayoutOf(good);
    const QByteArray id("0123456789ABCDEF0123456789ABCDEF");
    const QByteArray data("not a record");
    const QByteArray bad = Signed(good.left(layout.blockEnds[4]) + Int32Bytes(32) + id +
                                  Int32Bytes(12) + data + Int32Bytes(backup_file::kBlockEnd));
    const QString path = Scratch(QStringLiteral("bad-tail.hlm"));
    WriteFile(path, bad);
    const TableDump before = Dump(*m_manager);

    QString error;
    EXPECT_EQ(RestoreBackup(*m_manager, path, kPopulatedRows, error), 0);
    EXPECT_EQ(error, QStringLiteral("could not deserialize <<CDRecord>> object"));
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

TEST_P(BackupTest, AFileSwappedAfterVerificationIsNotLoaded)
{
    const TableDump before = Dump(*m_manager);
    QString error;
    EXPECT_EQ(RestoreBackup(*m_manager, m_backup, kPopulatedRows + 1, error), 0);
    EXPECT_EQ(error, GetResString(ids::IDS_BACKUP_COUNT_CHANGED));
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

TEST_P(BackupTest, OldEntriesAreRestoredAsTheirVersionAndIdentifierRulesSay)
{
    // A version 1 file: its dependency payload run-length coded; one entry with the misspelt
    // expense tree id, one without identifier.
    CDRecord coded;
    coded.SetCompression(1);
    coded.SetSeriesType(2);
    coded.SetData(QByteArray(200, 'a') + QByteArray("tail"));
    unsigned char* data = nullptr;
    int size = 0;
    ASSERT_TRUE(coded.Serialize(&data, &size));
    const QByteArray blob(reinterpret_cast<const char*>(data), size);
    delete[] data;
    CPRecord item;
    item.SetListId(16);
    item.SetText(QStringLiteral("no id"));
    ASSERT_TRUE(item.Serialize(&data, &size));
    const QByteArray itemBlob(reinterpret_cast<const char*>(data), size);
    delete[] data;

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    backup_file::BackupFileWriter writer(out);
    ASSERT_TRUE(writer.WriteHeader(SystemTime{2003, 7, 1, 1, 12, 0, 0, 0}, 1));
    for (int block = 0; block < 4; ++block) {
        ASSERT_TRUE(writer.WriteBlockEnd());
    }
    ASSERT_TRUE(writer.WriteEntry({}, itemBlob));
    ASSERT_TRUE(writer.WriteBlockEnd());
    ASSERT_TRUE(writer.WriteEntry("FFFF26110BDC7162F073A5BC94A400011", blob));
    ASSERT_TRUE(writer.WriteBlockEnd());
    ASSERT_TRUE(writer.Finish());
    const QString path = Scratch(QStringLiteral("version1.hlm"));
    WriteFile(path, out.data());

    QString error;
    ASSERT_EQ(RestoreBackup(*m_manager, path, 2, error), 1) << error.toStdString();
    const TableDump after = Dump(*m_manager);
    const QList<QVariantList>& items = after.at(table_names::MakeTableName(4));
    ASSERT_EQ(items.size(), 1);
    const QString newId = items[0].last().toString();
    EXPECT_EQ(newId.size(), 32);

    CDRecord restored;
    restored.SetCompression(1);
    ASSERT_EQ(m_manager->Query(
                  GetResString(ids::IDS_SELECT_FROM_23099) + table_names::MakeTableName(6), 0),
              1);
    int got = 0;
    ASSERT_EQ(m_manager->GetQueryRecord(restored, got, 1), 1);
    ASSERT_EQ(got, 1);
    EXPECT_EQ(restored.GetId(), kExpenseTreeId);
    EXPECT_EQ(restored.GetData(), coded.GetData());
}

TEST_P(BackupTest, ARowThatCannotBeReadFailsTheBackupAndKeepsTheOldFile)
{
    const QByteArray old = ReadFile(m_backup);
    ASSERT_EQ(m_manager->Query(QStringLiteral("UPDATE ") + table_names::MakeTableName(6) +
                                   QStringLiteral(" SET FLD_DATA='not hexadecimal'"),
                               1),
              1);
    EXPECT_EQ(WriteBackup(*m_manager, m_backup), 0);
    EXPECT_EQ(ReadFile(m_backup), old);
    EXPECT_EQ(QDir(QFileInfo(m_backup).path()).entryList(QDir::Files),
              QStringList{QStringLiteral("good.hlm")});
}

TEST_P(BackupTest, BackupAsksForAFileRemembersItsFolderAndReports)
{
    MemoryProfile profile;
    const SettableClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    const Clock* previous = SetClock(&clock);
    ScriptedHost host = Host();
    host.saveAnswer = Scratch(QStringLiteral("chosen.hlm"));
    OnBackup(host);
    SetClock(previous);

    EXPECT_EQ(host.offeredName, QStringLiteral("backup202403050907"));
    EXPECT_EQ(host.offeredFolder, QString());
    EXPECT_EQ(profile.GetProfileString("Backup", "LastBackupFolder", {}),
              QFileInfo(*host.saveAnswer).path());
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, QStringLiteral("Backup Complete"));
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("Backup operation to the file you selected:\n\n") + *host.saveAnswer +
                  QStringLiteral("\n\nhas been completed successfully."));
    BackupReadResult read;
    EXPECT_EQ(ReadBackup(*m_manager, *host.saveAnswer, true, read), 1);
    EXPECT_EQ(read.count, kPopulatedRows);

    // The next backup starts in that folder; a path it cannot write is reported.
    const QString firstFolder = QFileInfo(*host.saveAnswer).path();
    host.saveAnswer = firstFolder + QStringLiteral("/no-such-folder/x.hlm");
    OnBackup(host);
    EXPECT_EQ(host.offeredFolder, firstFolder);
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(m_messages.Requests()[1].caption, QStringLiteral("Backup Error"));
    EXPECT_EQ(m_messages.Requests()[1].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(m_messages.Requests()[1].text,
              QStringLiteral("Backup operation to the backup file you selected:\n\n") +
                  *host.saveAnswer +
                  QStringLiteral("\n\ncould not be performed. Please check that you have "
                                 "sufficient access rights to the file, and that there is "
                                 "enough free space available on the target device."));
}

TEST_P(BackupTest, CancelOrNoAtAnyStepLeavesEverythingAsItWas)
{
    const TableDump before = Dump(*m_manager);
    ScriptedHost host = Host();
    OnBackup(host);
    OnRestore(host);
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    host.openAnswer = m_backup;
    for (const QList<int>& answers : {QList<int>{IDNO}, QList<int>{IDYES, IDNO}}) {
        const qsizetype shownBefore = m_messages.Requests().size();
        for (const int answer : answers) {
            m_messages.Answer(answer);
        }
        OnRestore(host);
        ASSERT_EQ(m_messages.Requests().size(), shownBefore + answers.size());
        EXPECT_EQ(m_messages.Requests()[shownBefore].caption,
                  QStringLiteral("Verification Complete"));
        EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
    }
    EXPECT_EQ(host.refreshes, 0);
}

TEST_P(BackupTest, RestoreAsksTwiceThenReplacesTheDataAndRefreshes)
{
    const TableDump before = Dump(*m_manager);
    CTRecord added;
    added.GenUnique();
    InsertRows(*m_manager, table_names::kTime, {&added});

    ScriptedHost host = Host();
    host.openAnswer = m_backup;
    m_messages.Answer(IDYES);
    m_messages.Answer(IDYES);
    m_messages.Answer(IDOK);
    OnRestore(host);

    ASSERT_EQ(m_messages.Requests().size(), 3);
    const MessageRequest& question = m_messages.Requests()[0];
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("Backup file: ") + m_backup +
                                         QStringLiteral("\nCreated: ")));
    EXPECT_TRUE(question.text.contains(QStringLiteral("\nContains: 10 record(s)\n\n")));
    EXPECT_EQ(question.type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(m_messages.Requests()[1].caption, QStringLiteral("Data Replacement"));
    EXPECT_EQ(m_messages.Requests()[1].type & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_EQ(m_messages.Requests()[2].caption, QStringLiteral("Restore Complete"));
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
    EXPECT_EQ(host.refreshes, 1);
}

TEST_P(BackupTest, ARestoreKilledHalfWayLeavesTheDatabaseAsItWas)
{
    // A child process restores the backup of the populated tables over a changed database,
    // and is killed once it has emptied the tables and loaded three blocks.
    CTRecord added;
    added.GenUnique();
    added.m_strClient = QStringLiteral("made after the backup");
    InsertRows(*m_manager, table_names::kTime, {&added});
    const TableDump before = Dump(*m_manager);

    QProcess child;
    child.setProgram(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/backup_restore_child"));
    child.setArguments(
        {ProfilePath(), m_backup, QString::number(kPopulatedRows), QStringLiteral("3")});
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

HOURLOOM_BOTH_ENGINES(BackupTest);

TEST(BackupFolder, TheFolderBeforeTheLastSeparatorIsKeptUnlessItIsTheFirstCharacter)
{
    const struct {
        const char* path;
        std::optional<QString> folder;
    } cases[] = {
        {"/home/ann/backups/x.hlm", QStringLiteral("/home/ann/backups")},
        {"C:\\x.hlm", QStringLiteral("C:")},
        {"C:\\data/sub\\x.hlm", QStringLiteral("C:\\data/sub")},
        {"/x.hlm", std::nullopt},
        {"x.hlm", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupFolderOf(QString::fromUtf8(c.path)), c.folder) << c.path;
    }
}

} // namespace backup_test
