/*
 * Exports stored time and expense records as CSV and compares the result with golden files, also
 * when a record is missing, the write fails or the prompt is cancelled. The path runs from record
 * ids through a scripted file prompt to a file in a temporary folder, and then to a callback that
 * notes which ids were handed on. A derived fixture repeats the set-up as the handheld variant.
 * The record kind and the CSV settings are globals, so they have to be set before an export
 * starts.
 */
#include "core/records/record_mode.h"
#include "core/values/build_variant.h"
#include "core/widgets/file_folders.h"
#include "exchange/csv/export_text_writer.h"
#include "exchange/csv/record_csv_export.h"
#include "exchange/csv/record_csv_import.h"
#include "exchange/csv/record_csv_layout.h"
#include "tests/exchange/csv_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace record_csv_export_test {

// The folder macro has to be a string literal, because the compiler joins it to the slash.
QByteArray Golden(const char* name)
{
    return csvtest::ReadFile(QStringLiteral(HOURLOOM_TEST_DATA_DIR "/") + QLatin1String(name));
}

/// A document holding two time and two expense records, the export's format at its defaults.
class RecordCsvExportTest : public ProgramDocumentTest {
protected:
    void SetUpEngine() override
    {
        ProgramDocumentTest::SetUpEngine();
        // The getter gives the shared settings themselves, so this replaces them for the code
        // under test. The delimiter is a lone LF, yet the desktop files end their lines in CR LF,
        // as the missing-record test counts.
        GetCsvFormatSettings() = CsvFormatSettings::Defaults(QStringLiteral("\n"));
        for (const CTRecord& record : {csvtest::FullTimeRecord(), csvtest::EmptyTimeRecord()}) {
            ASSERT_EQ(m_doc.AddRecord(record, 0, 0, 0), 1);
            m_timeIds.append(record.GetId());
        }
        // Expenses are added while the global kind says expense. It goes back to time afterwards,
        // because some tests export time records without going through Export, which would set it.
        g_nRecordKind = kRecordKindExpense;
        for (const CERecord& record : {csvtest::DistanceExpense(), csvtest::PlainExpense()}) {
            ASSERT_EQ(m_doc.AddRecord(record, 0, 0, 0), 1);
            m_expenseIds.append(record.GetId());
        }
        g_nRecordKind = kRecordKindTime;
    }

    /// Exports `ids` of `kind` to a new file; the file's bytes.
    QByteArray Export(int kind, const UnivDataRefCol& ids)
    {
        // The kind stays set after the call, so a later import in the same test reads records of
        // this kind.
        g_nRecordKind = kind;
        const QString path = m_dir.filePath(QStringLiteral("out.csv"));
        // Each export to a new file: replacing one asks first.
        QFile::remove(path);
        csvtest::ScriptedFilePrompts prompts(path);
        EXPECT_TRUE(ExportRecordsToFile(nullptr, m_doc, ids, false, Recorder()));
        // The proposed name is copied to the fixture because the prompts end with this method.
        m_proposed = prompts.proposedName;
        return csvtest::ReadFile(path);
    }

    // The callback captures the fixture, so it must not outlive the test. It appends one list per
    // call, which lets an empty m_processed prove that it never ran, and returns the number of ids
    // it was given.
    AfterExport Recorder()
    {
        return [this](const UnivDataRefCol& ids) {
            m_processed.append(ids);
            return static_cast<int>(ids.size());
        };
    }

    testsupport::PinnedLocale m_locale;
    RecordingMessageService m_messages;
    QTemporaryDir m_dir;
    UnivDataRefCol m_timeIds;
    UnivDataRefCol m_expenseIds;
    QList<UnivDataRefCol> m_processed;
    QString m_proposed;
};

TEST_P(RecordCsvExportTest, TimeRecordsMatchTheGoldenFileByteForByte)
{
    EXPECT_EQ(Export(kRecordKindTime, m_timeIds), Golden("time_records_default.csv"));
    EXPECT_EQ(m_proposed, QStringLiteral("hourloom.time.export"));
    // One entry holding both ids: the callback runs once for the whole export, not once per
    // record.
    EXPECT_EQ(m_processed, QList<UnivDataRefCol>{m_timeIds});
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_P(RecordCsvExportTest, ExpenseRecordsMatchTheGoldenFileByteForByte)
{
    EXPECT_EQ(Export(kRecordKindExpense, m_expenseIds), Golden("expense_records_default.csv"));
    EXPECT_EQ(m_proposed, QStringLiteral("hourloom.expense.export"));
    EXPECT_EQ(m_processed, QList<UnivDataRefCol>{m_expenseIds});
}

TEST_P(RecordCsvExportTest, AMissingRecordStopsTheExportWithoutPostProcessing)
{
    const QByteArray written =
        Export(kRecordKindTime, {m_timeIds[0], QStringLiteral("0123456789ABCDEF0123456789ABCDEF")});
    // Export also expects a true result here, so stopping at a missing record is not returned as a
    // failure. Only the skipped callback tells the two apart.
    EXPECT_EQ(written.count("\r\n"), 2) << "the header and the first row stay written";
    EXPECT_TRUE(m_processed.isEmpty());
}

TEST_P(RecordCsvExportTest, AFullDiskReportsKeepsTheExistingFileAndSkipsPostProcessing)
{
    const QString path = m_dir.filePath(QStringLiteral("earlier.csv"));
    const QByteArray earlier = "an earlier export of many records\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    csvtest::ScriptedFilePrompts prompts(path);
    // The answer is queued before the export starts, since the question comes up in the middle of
    // the call.
    m_messages.Answer(IDYES); // to replacing the earlier export
    {
        // The header alone is longer than 64 bytes, so the limit is hit whatever the records hold.
        // The block lifts the limit before the results are read.
        const testsupport::FileSizeLimit full(64);
        ASSERT_TRUE(full.IsSet());
        EXPECT_TRUE(ExportRecordsToFile(nullptr, m_doc, m_timeIds, false, Recorder()));
    }
    EXPECT_TRUE(m_processed.isEmpty());
    // The first message is the question about replacing, the second the failed write.
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_TRUE(
        m_messages.Requests()[0].text.endsWith(QStringLiteral("Do you want to replace it?")));
    EXPECT_TRUE(m_messages.Requests()[1].text.startsWith(
        QStringLiteral("Export file write failed: error code: (27).")));
    EXPECT_EQ(csvtest::ReadFile(path), earlier);
    // Hidden files are listed too, so a leftover working file with a leading dot would show up
    // here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("earlier.csv")});
}

TEST_P(RecordCsvExportTest, CancellingThePromptOrAnUnwritableFileWritesNothing)
{
    {
        // No path stands for a cancelled prompt. That counts as true and gives no message; the
        // block ends this prompt before the next one is set up.
        csvtest::ScriptedFilePrompts cancel(std::nullopt);
        EXPECT_TRUE(ExportRecordsToFile(nullptr, m_doc, m_timeIds, false, Recorder()));
    }
    // The folder "missing" was never created, so the file cannot be opened. This is the one case
    // here that returns false.
    csvtest::ScriptedFilePrompts badPath(m_dir.filePath(QStringLiteral("missing/out.csv")));
    EXPECT_FALSE(ExportRecordsToFile(nullptr, m_doc, m_timeIds, false, Recorder()));
    EXPECT_TRUE(m_processed.isEmpty());
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith(QStringLiteral("Export file '")));
}

TEST_P(RecordCsvExportTest, TheUserNameColumnLeadsEveryLine)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ExportTextWriter writer(nullptr, buffer, ExportEncoding::Utf8);
    // With no ids only the header is written, and the result counts rows without it, hence 0.
    EXPECT_EQ(ExportExpenseRecordsCsv(m_doc, {}, writer, QStringLiteral("Ann")), 0);
    EXPECT_EQ(ExportTimeRecordsCsv(m_doc, m_timeIds, writer, QStringLiteral("Ann")), 2);
    // The writer has to finish before the buffer is read, or the last text could still be held
    // back.
    writer.Finish();
    const QList<QByteArray> lines = buffer.data().split('\n');
    // Two headers and two rows make four lines; the fifth piece is the empty rest behind the last
    // LF.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("\"Username\",\"Date\",\"Client\""));
    EXPECT_TRUE(lines[1].startsWith("\"Username\",\"Date\",\"Start Time\""));
    EXPECT_TRUE(lines[2].startsWith("\"Ann\",\"03/14/2026\""));
    EXPECT_TRUE(lines[3].startsWith("\"Ann\",\"\",\"--:--\""));
}

INSTANTIATE_TEST_SUITE_P(SQLite, RecordCsvExportTest, testing::Values(VOEngine::SQLite),
                         dbtest::EngineName);

/// The same document in the handheld program, its documents folder the device's.
class HandheldRecordCsvTest : public RecordCsvExportTest {
protected:
    // The documents folder has to exist and be set before the base set-up runs. It lies inside the
    // temporary folder, which the base class has already created.
    void SetUpEngine() override
    {
        m_documents = m_dir.filePath(QStringLiteral("My Documents"));
        ASSERT_TRUE(QDir().mkpath(m_documents));
        SetDocumentsFolder(m_documents);
        RecordCsvExportTest::SetUpEngine();
    }
    // The folder setting is global, so it is emptied once the base has finished with the document.
    void TearDown() override
    {
        RecordCsvExportTest::TearDown();
        SetDocumentsFolder({});
    }

    /// The time records of the document whose client is `client`.
    QList<const CTRecord*> TimeRecordsOf(const QString& client)
    {
        QList<const CTRecord*> found;
        // The cache keeps the position of the walk itself, so another walk must not start inside
        // this loop. The results point at the cached records and hold only as long as those stay
        // in the cache.
        for (const CVORec* r = m_doc.GetCache().GetFirst(); r; r = m_doc.GetCache().GetNext()) {
            const auto* time = dynamic_cast<const CTRecord*>(r);
            if (time && time->m_strClient == client) {
                found << time;
            }
        }
        return found;
    }

    // As a member it switches the variant while the fixture is constructed, ahead of this class's
    // SetUpEngine.
    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> m_handheld{BuildVariant::Handheld};
    QString m_documents;
};

TEST_P(HandheldRecordCsvTest, FilesEndTheirLinesInLfAndAreProposedInMyDocuments)
{
    const struct {
        int kind;
        const char* golden;
        const char* proposed;
    } exports[] = {
        {kRecordKindTime, "time_records_handheld.csv", "HLM Time Export"},
        {kRecordKindExpense, "expense_records_handheld.csv", "HLM Expense Export"},
    };
    for (const auto& e : exports) {
        const QByteArray written =
            Export(e.kind, e.kind == kRecordKindTime ? m_timeIds : m_expenseIds);
        EXPECT_EQ(written, Golden(e.golden)) << e.golden;
        EXPECT_FALSE(written.contains('\r')) << e.golden;
        // The handheld variant proposes a full path in the documents folder, where the desktop one
        // proposes a bare name.
        EXPECT_EQ(m_proposed, QDir(m_documents).filePath(QLatin1String(e.proposed)));
    }
    EXPECT_EQ(m_processed, (QList<UnivDataRefCol>{m_timeIds, m_expenseIds}));
}

TEST_P(HandheldRecordCsvTest, AnExportImportsBackAlsoWithMixedLineEndsAndWindows1252Bytes)
{
    QByteArray file = Export(kRecordKindTime, m_timeIds);
    // Edited elsewhere: the first line ended in CR LF, and a line of the Windows program's
    // single-byte text added behind.
    file.replace(file.indexOf('\n'), 1, "\r\n");
    // The byte E9 is "é" in Windows-1252, but followed by a quote it is not valid UTF-8. It stands
    // apart from the raw strings because escapes are not read inside them.
    file += QByteArray(R"("03/15/2026","09:00 AM","10:00 AM","1.00","","Caf)") + '\xE9' +
            R"(","","","","","","","no","no","",)" + "\n";
    const QString path = m_dir.filePath(QStringLiteral("edited.csv"));
    csvtest::WriteFile(path, file);

    csvtest::ScriptedFilePrompts prompts(path);
    ASSERT_TRUE(ImportRecordsFromFile(nullptr, m_doc, 4));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    // Three are the two exported records and the line added behind them; the empty record counts
    // as well.
    EXPECT_TRUE(m_messages.Requests()[0].text.contains(QStringLiteral("Imported 3 record(s)")))
        << m_messages.Requests()[0].text.toStdString();
    const QList<const CTRecord*> acme = TimeRecordsOf(QStringLiteral("Acme, Inc."));
    // One is the record from the set-up, the other its imported copy. Both have to match in note
    // and task.
    ASSERT_EQ(acme.size(), 2);
    const CTRecord& full = csvtest::FullTimeRecord();
    for (const CTRecord* record : acme) {
        EXPECT_EQ(record->m_strNote, full.m_strNote);
        EXPECT_EQ(record->m_strTask, full.m_strTask);
    }
    EXPECT_EQ(TimeRecordsOf(QStringLiteral("Café")).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(SQLite, HandheldRecordCsvTest, testing::Values(VOEngine::SQLite),
                         dbtest::EngineName);

TEST(RecordCsvLayout, OtherSettingsAreWrittenWhole)
{
    testsupport::PinnedLocale locale;
    CsvFormatSettings settings;
    settings.Qualifier = QString();
    settings.FieldDelimiter = QStringLiteral("\t");
    settings.RecordDelimiter = QStringLiteral(";\n");
    const QString row = BuildTimeCsvRow(csvtest::EmptyTimeRecord(), settings);
    // Fifteen fields, each followed by a tab, the last one included: the empty date, four unset
    // times, seven empty texts, two flags and the note. Both characters of the record delimiter
    // then close the row.
    EXPECT_EQ(row, QStringLiteral("\t--:--\t--:--\t--:--\t--:--\t\t\t\t\t\t\t\tno\tno\t\t;\n"));
}

} // namespace record_csv_export_test
