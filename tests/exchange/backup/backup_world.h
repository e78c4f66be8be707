#pragma once

// What the backup's test files share: the populated database of every record table, the file's
// layout and its damage, the dump of every table to compare, and the commands' scripted host.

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

inline const QString kExpenseTreeId = QStringLiteral("FFFF26110BDC7162F073A5BC94A40011");

/// The six tables' rows, every column as the database gives it, ordered by identifier.
using TableDump = std::map<QString, QList<QVariantList>>;

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// The bytes with the digest of everything behind it written over its first 16 bytes, so a
/// changed file reaches the checks behind the digest.
inline QByteArray Signed(QByteArray bytes)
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

inline QByteArray Int32Bytes(qint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    return QByteArray(raw, 4);
}

inline QByteArray WithInt32At(QByteArray bytes, qsizetype offset, qint32 value)
{
    bytes.replace(offset, 4, Int32Bytes(value));
    return bytes;
}

/// Where each block of a good file ends (just behind its end marker), and where the first
/// entry of the first non-empty block starts, with the bytes of its id.
struct Layout {
    QList<qsizetype> blockEnds;
    qsizetype firstEntry = -1;
    qint32 firstIdBytes = 0;
    qint32 firstDataLength = 0;
};

/// The layout of a file of `blocks` blocks whose ids take `idUnit` bytes per character (1 on
/// the desktop, 2 on the handheld).
inline Layout LayoutOf(const QByteArray& file, int blocks = 6, int idUnit = 1)
{
    Layout layout;
    qsizetype at = backup_file::kHeaderSize;
    while (layout.blockEnds.size() < blocks && at + 4 <= file.size()) {
        const qint32 idLength = qFromLittleEndian<qint32>(file.constData() + at);
        if (idLength == backup_file::kBlockEnd) {
            at += 4;
            layout.blockEnds << at;
            continue;
        }
        const qint32 idBytes = std::max(idLength, 0) * idUnit;
        const qint32 dataLength = qFromLittleEndian<qint32>(file.constData() + at + 4 + idBytes);
        if (layout.firstEntry < 0) {
            layout.firstEntry = at;
            layout.firstIdBytes = idBytes;
            layout.firstDataLength = dataLength;
        }
        at += 8 + idBytes + dataLength;
    }
    return layout;
}

/// Two time records in the active set, one archived; two expenses, one archived; a text and a
/// number pulldown item; a dependency chunk with binary data and the expense tree. Texts carry
/// non-ASCII characters and one note is longer than any fixed buffer.
inline void Populate(CVOSrcMgr& manager)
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

inline constexpr qint64 kPopulatedRows = 10;

inline TableDump Dump(CVOSrcMgr& manager)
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
inline std::string Differences(const TableDump& expected, const TableDump& actual)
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
    void SetUpEngine() override
    {
        ProgramDatabaseTest::SetUpEngine();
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

    void ExpectDamagedFilesRefused(const QByteArray& good, int blocks, int idUnit);

    /// Restores the fixture's backup of `count` entries into a new, empty database and expects
    /// the tables of `before` back.
    void ExpectRestoredIntoEmptyDatabase(qint64 count, const TableDump& before)
    {
        std::unique_ptr<CVOSrcMgr> source = std::move(m_manager);
        m_installed.reset();
        StartDatabase();
        ASSERT_FALSE(HasFatalFailure());
        QString error;
        ASSERT_EQ(RestoreBackup(*m_manager, m_backup, count, error), 1) << error.toStdString();
        EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
    }

    QString m_backup;
    SilentProgressFactory m_progress;
    RecordingMessageService m_messages;
};

} // namespace backup_test
