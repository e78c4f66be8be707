/*
 * Follows exchange files in both directions, from the name the user picks to the bytes on disk. On
 * import, a reader cuts a device into raw records by the format settings, and decoding to text is
 * a separate step. On export, an ExportFile is created, an ExportTextWriter encodes blocks into
 * its device, Finish() delivers what is still held, and Commit() puts the result in the target's
 * place. Failures come out as messages, which a RecordingMessageService set up beforehand
 * collects. Several tests provoke real system errors, so they depend on Linux error numbers,
 * /dev/full and the process umask.
 */
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "exchange/csv/export_text_writer.h"
#include "exchange/csv/import_record_reader.h"
#include "exchange/csv/windows_1252.h"
#include "resources/string_ids.h"
#include "tests/exchange/csv_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace exchange_files_test {

CsvFormatSettings LineSettings(const QString& recordDelimiter = QStringLiteral("\n"))
{
    CsvFormatSettings settings;
    settings.Qualifier = QStringLiteral("\"");
    settings.FieldDelimiter = QStringLiteral(",");
    settings.RecordDelimiter = recordDelimiter;
    return settings;
}

/// Every record of `bytes` up to the first empty one.
QList<QByteArray> ReadAll(const QByteArray& bytes, const CsvFormatSettings& settings)
{
    // The buffer must be open before the reader uses it, and both live only for this call; the
    // records are copied out into the list.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportRecordReader reader(buffer);
    QList<QByteArray> records;
    QByteArray record;
    // A false result and an empty record both end the loop, so the table cannot tell the end of
    // the input from a blank line.
    while (reader.Read(record, settings) && !record.isEmpty()) {
        records.append(record);
    }
    return records;
}

// Input and expected records are bytes, because the reader does not decode; the record delimiter
// is text, as it is in the settings.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    QString recordDelimiter;
    QList<QByteArray> records;
};

class ReaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTable, ReadsTheRecordsUpToTheFirstEmptyOne)
{
    const ReadCase& c = GetParam();
    EXPECT_EQ(ReadAll(c.bytes, LineSettings(c.recordDelimiter)), c.records);
}

// With a newline as record delimiter, a CR outside qualifiers ends the record and takes the next
// byte with it, whatever that is. For CR LF this is the LF; in "ab\rcd\ref" it is c and then e,
// which leaves ab, d and f. A lone LF also ends a record. Inside qualifiers both belong to the
// value. With ";" as delimiter a newline is ordinary data. A UTF-8 byte order mark is removed
// before the first record, so it cannot become part of the first column's name.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderTable,
    ::testing::Values(
        ReadCase{"CrLfAndLoneLfEndRecords", "a\r\nb\nc", "\n", {"a", "b", "c"}},
        ReadCase{"LastRecordWithoutDelimiter", "a\r\nb", "\n", {"a", "b"}},
        ReadCase{"EmptyLineStopsTheFile", "a\r\n\r\nb\r\n", "\n", {"a"}},
        ReadCase{"ByteAfterALoneCrIsLost", "ab\rxcd\n", "\n", {"ab", "cd"}},
        ReadCase{"CrLfInsideQualifiersBelongsToTheValue",
                 "\"a\r\nb\",c\r\nd",
                 "\n",
                 {"\"a\r\nb\",c", "d"}},
        ReadCase{
            "CrOnlyLinesEachEndARecordAndLoseTheNextByte", "ab\rcd\ref", "\n", {"ab", "d", "f"}},
        ReadCase{"OtherRecordDelimiter", "a\nb;c;", ";", {"a\nb", "c"}},
        ReadCase{"ByteOrderMarkIsSkipped", "\xEF\xBB\xBF\"Date\"\n", "\n", {"\"Date\""}}),
    [](const ::testing::TestParamInfo<ReadCase>& caseInfo) { return caseInfo.param.name; });

TEST(ImportRecordReader, ReadsARecordLongerThanItsBlockWhole)
{
    // 196625 bytes: three times 64 KiB and 17 more, so the record spans several blocks and its end
    // does not fall on a block boundary.
    const QByteArray longField(3 * 64 * 1024 + 17, 'x');
    const QList<QByteArray> records = ReadAll(longField + "\r\nnext", LineSettings());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0], longField);
}

TEST(ImportRecordReader, TakesUtf8AndFallsBackToWindows1252)
{
    // These bytes are valid UTF-8, which is tried first.
    EXPECT_EQ(DecodeImportText("Caf\xC3\xA9 \xE2\x82\xAC"), QStringLiteral(u"Café €"));
    // 0xE9 followed by a space is not valid UTF-8, so the whole text is read as Windows-1252,
    // where 0x80 is the euro sign.
    EXPECT_EQ(DecodeImportText("Caf\xE9 \x80"), QStringLiteral(u"Café €"));
    // A file marked as UTF-8 stays UTF-8 even where a byte is damaged.
    EXPECT_EQ(DecodeImportText("a\xE9", true), QString::fromUtf16(u"a\uFFFD"));
}

/// A device whose reads fail after the given bytes.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(QByteArray first)
        : m_first(std::move(first))
    {
        // Opened here so that a reader can use the device at once; QIODevice refuses to read while
        // it is closed.
        open(QIODevice::ReadOnly);
    }

protected:
    // Gives out the stored bytes, at most maxSize at a time, and answers -1 from then on. A return
    // of 0 would only say that nothing is available now, which is not the failure the test needs.
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_first.isEmpty()) {
            return -1;
        }
        const qint64 n = qMin<qint64>(maxSize, m_first.size());
        memcpy(data, m_first.constData(), n);
        // Bytes handed out are removed, so the next call goes on after them and the buffer
        // eventually runs empty, which is what triggers the error.
        m_first.remove(0, n);
        return n;
    }
    // QIODevice declares this pure virtual, so it has to exist although the device is opened only
    // for reading.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_first;
};

TEST(ImportRecordReader, AReadErrorIsReportedWithWhatWasReadSoFar)
{
    RecordingMessageService messages;
    // ReadImportRecordToBuffer takes no settings argument, so the shared ones have to hold a
    // usable format before the call.
    GetCsvFormatSettings() = LineSettings();
    // The quote is never closed, so the reader must ask for more and meets the error in the middle
    // of a record.
    FailingDevice device("\"partial");
    ImportRecordReader reader(device);
    QByteArray record;
    // A value other than 0, so that the check below proves the failing call sets the length.
    qsizetype length = 5;
    EXPECT_FALSE(ReadImportRecordToBuffer(nullptr, reader, record, length));
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(record.isEmpty());
    ASSERT_EQ(messages.Requests().size(), 1);
    // The bytes read before the error survive only in this message; the record given back to the
    // caller is empty.
    EXPECT_TRUE(messages.Requests()[0].text.endsWith(QStringLiteral("Read so far: '\"partial'.")));
    EXPECT_EQ(messages.Requests()[0].caption, GetResString(ids::IDS_HOURLOOM_ERROR_25170));
}

// Only the last line end of a block is looked at. A CR already there is not doubled, an LF inside
// the block is kept because it may belong to a value, and an empty block stays empty.
TEST(ExportLineEnd, OnlyAFinalBareLfBecomesCrLf)
{
    EXPECT_EQ(WithExportLineEnd("a,b\n"), QByteArray("a,b\r\n"));
    EXPECT_EQ(WithExportLineEnd("a,b\r\n"), QByteArray("a,b\r\n"));
    EXPECT_EQ(WithExportLineEnd("a\nb"), QByteArray("a\nb"));
    EXPECT_EQ(WithExportLineEnd("\n"), QByteArray("\r\n"));
    EXPECT_EQ(WithExportLineEnd(""), QByteArray());
}

TEST(ExchangeFiles, ExportsProposeTheDesktopsNamesOrTheDevicesInItsDocumentsFolder)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("My Documents"));
    SetDocumentsFolder(documents);
    // Each row gives both name ids, and the variant decides which one counts. The desktop proposes
    // a bare file name, while the handheld proposes a full path inside its documents folder.
    const struct {
        BuildVariant variant;
        int desktopId;
        int deviceId;
        QString expected;
    } cases[] = {
        {BuildVariant::Desktop, ids::IDS_CSV_TIME_EXPORT_NAME, ids::IDS_CSV_DEVICE_TIME_EXPORT_NAME,
         QStringLiteral("hourloom.time.export")},
        {BuildVariant::Desktop, ids::IDS_CSV_PULLDOWNS_EXPORT_NAME,
         ids::IDS_CSV_DEVICE_PULLDOWNS_EXPORT_NAME, QStringLiteral("hourloom.pulldowns.export")},
        {BuildVariant::Handheld, ids::IDS_CSV_TIME_EXPORT_NAME,
         ids::IDS_CSV_DEVICE_TIME_EXPORT_NAME, documents + QStringLiteral("/HLM Time Export")},
        {BuildVariant::Handheld, ids::IDS_CSV_EXPENSE_EXPORT_NAME,
         ids::IDS_CSV_DEVICE_EXPENSE_EXPORT_NAME,
         documents + QStringLiteral("/HLM Expense Export")},
        {BuildVariant::Handheld, ids::IDS_CSV_PULLDOWNS_EXPORT_NAME,
         ids::IDS_CSV_DEVICE_PULLDOWNS_EXPORT_NAME,
         documents + QStringLiteral("/HLM Pulldowns Export")},
    };
    for (const auto& c : cases) {
        // Set inside the loop so that each variant ends with its own row.
        const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> variant(c.variant);
        EXPECT_EQ(ProposedExportName(c.desktopId, c.deviceId), c.expected);
    }
    // The folder setting is shared by the whole process and the temporary directory is about to
    // go, so the test must not leave its path behind for later tests.
    SetDocumentsFolder({});
    EXPECT_NE(DocumentsFolder(), documents);
}

TEST(ExportLineEnd, TheHandheldWritesEveryBlockAsItIs)
{
    const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld(
        BuildVariant::Handheld);
    for (const QByteArray& block : {QByteArray("a,b\n"), QByteArray("a,b\r\n"), QByteArray("\n"),
                                    QByteArray("a\nb"), QByteArray()}) {
        EXPECT_EQ(WithExportLineEnd(block), block);
    }
    // The writer, whether it is given text or bytes, adds no CR either.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Both ways into the writer are tried, text through Write and ready bytes through WriteBytes.
    // The CR in the last block comes from the caller and passes through untouched.
    ExportTextWriter writer(nullptr, out, ExportEncoding::Utf8);
    EXPECT_TRUE(writer.Write(u"\"é\",\n"));
    EXPECT_TRUE(writer.WriteBytes("x\n"));
    EXPECT_TRUE(writer.Write(u"y\r\n"));
    EXPECT_TRUE(writer.Finish());
    EXPECT_EQ(out.data(), QByteArray("\"\xC3\xA9\",\nx\ny\r\n"));
}

TEST(ExportTextWriter, EncodesEachBlockAndEndsItsLines)
{
    QBuffer utf8;
    utf8.open(QIODevice::WriteOnly);
    QBuffer ansi;
    ansi.open(QIODevice::WriteOnly);
    {
        ExportTextWriter toUtf8(nullptr, utf8, ExportEncoding::Utf8);
        ExportTextWriter toAnsi(nullptr, ansi, ExportEncoding::Windows1252);
        // Both writers get the same blocks, so any difference in the output comes from the
        // encoding alone.
        for (ExportTextWriter* writer : {&toUtf8, &toAnsi}) {
            EXPECT_TRUE(writer->Write(u"€ é 中\n"));
            EXPECT_TRUE(writer->Write(u"\n"));
            EXPECT_TRUE(writer->Write(u"x\r\n"));
            // Finish comes before the buffers are compared, because the writer may still be
            // holding blocks it has not passed on.
            EXPECT_TRUE(writer->Finish());
        }
        // Counts bytes after encoding and after the added CRs: 7 for the first block, 2 for the
        // second and 3 for the third.
        EXPECT_EQ(toAnsi.BytesWritten(), 12);
    }
    EXPECT_EQ(utf8.data(), QByteArray("\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD\r\n\r\nx\r\n"));
    // The page has no place for the Chinese character, so it becomes one question mark and the
    // export goes on.
    EXPECT_EQ(ansi.data(), QByteArray("\x80 \xE9 ?\r\n\r\nx\r\n"));
}

TEST(ExportTextWriter, EncodesEachUtf8BlockOnItsOwn)
{
    // Half a surrogate pair at the end of one block is not carried into the next, and a block
    // larger than the collected size arrives whole: the same bytes as encoding each block alone.
    const QString high(QChar(0xD83D));
    // Together with the high half above this would be U+1F600. A converter that kept its state
    // between blocks would join the two and give different bytes.
    const QString low(QChar(0xDE00));
    // The long block is 307200 characters of two UTF-8 bytes each, 614400 bytes in all.
    const QStringList blocks = {QStringLiteral("a") + high, low + QStringLiteral("\n"),
                                QString(300 * 1024, QChar(0x436)),
                                QStringLiteral("\U0001F600 end\n"), QStringLiteral("\r\n")};
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QByteArray expected;
    {
        ExportTextWriter writer(nullptr, out, ExportEncoding::Utf8);
        for (const QString& block : blocks) {
            EXPECT_TRUE(writer.Write(block));
            // The expected bytes come from the same two functions applied block by block, so this
            // test judges the collecting of blocks, not the encoding itself.
            expected += WithExportLineEnd(EncodeExportText(block, ExportEncoding::Utf8));
        }
        EXPECT_TRUE(writer.Finish());
        EXPECT_EQ(writer.BytesWritten(), expected.size());
    }
    EXPECT_EQ(out.data(), expected);
}

TEST(ExportTextWriter, AFailedWriteIsReportedOnceAndStopsTheExport)
{
    RecordingMessageService messages;
    QFile full(QStringLiteral("/dev/full"));
    // On Linux /dev/full opens normally and fails each write with error 28, no space left.
    // Unbuffered matters here: otherwise QFile could take the bytes into its own buffer and report
    // success.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ExportTextWriter writer(nullptr, full, ExportEncoding::Utf8);
    // The result is not checked because the writer may only collect this block; the failure has to
    // show at Finish() at the latest.
    writer.Write(u"first line\n");
    EXPECT_FALSE(writer.Finish());
    EXPECT_TRUE(writer.HasFailed());
    // Once failed, the writer stays failed. Neither this call nor the second Finish() adds a
    // message, which the count of one below confirms.
    EXPECT_FALSE(writer.Write(u"second line\n"));
    EXPECT_FALSE(writer.Finish());
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(
        messages.Requests()[0].text,
        QStringLiteral("Export file write failed: error code: (28). 0 bytes written so far."));
}

TEST(WriteExportText, ReportsAFailedBlockAndSetsNothingWritten)
{
    RecordingMessageService messages;
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Starts at 7 so that the 0 below must have been written by the failing call.
    qint64 written = 7;
    EXPECT_FALSE(WriteExportText(nullptr, full, "row\n", written));
    EXPECT_EQ(written, 0);
    EXPECT_EQ(messages.Requests().size(), 1);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteExportText(nullptr, buffer, "row\n", written));
    // Four bytes went in and five came out: the CR added before the LF is counted.
    EXPECT_EQ(written, 5);
    EXPECT_EQ(buffer.data(), QByteArray("row\r\n"));
}

TEST(ExchangeFiles, OpenFailuresNameTheFileAndTheSystemError)
{
    RecordingMessageService messages;
    QTemporaryDir dir;
    // The parent folders do not exist, so both creating and opening fail with error 2, no such
    // file or directory.
    const QString missing = dir.filePath(QStringLiteral("no/such/file.csv"));
    ExportFile target(missing);
    EXPECT_FALSE(CreateExportFile(nullptr, target));
    QFile file;
    // The caller passes the id of the message, so the same function can name different kinds of
    // import file.
    EXPECT_FALSE(OpenImportFile(nullptr, file, missing, ids::IDS_CSV_IMPORT_OPEN_FAILED));
    ASSERT_EQ(messages.Requests().size(), 2);
    EXPECT_EQ(messages.Requests()[0].text,
              QStringLiteral("Export file '%1' open failed: error code: (2).").arg(missing));
    EXPECT_EQ(messages.Requests()[1].text,
              QStringLiteral("Import file '%1' open failed: error code: (2).").arg(missing));
    EXPECT_EQ(messages.Requests()[1].type, MB_ICONEXCLAMATION);
}

/// A folder holding one existing export of the given bytes and permissions.
class ExportFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile old(Target());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(kOld), kOld.size());
        old.close();
        // Owner access only. A new file would usually get wider permissions from the umask, so
        // this unusual setting shows whether a replacement kept those of the old file.
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QString Target() const { return m_dir.filePath(QStringLiteral("old.csv")); }
    // Hidden files are listed too, so that a temporary file with a leading dot left beside the
    // target would be noticed.
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    static inline const QByteArray kOld = "an earlier export\r\n";
    RecordingMessageService m_messages;
    QTemporaryDir m_dir;
};

TEST_F(ExportFileTest, ReplacesTheTargetOnlyWhenCommittedKeepingItsPermissions)
{
    {
        // The inner block ends the ExportFile's life without a Commit(), and the checks after it
        // look at what its destructor leaves behind.
        ExportFile file(Target());
        ASSERT_TRUE(CreateExportFile(nullptr, file));
        ExportTextWriter writer(nullptr, file.Device(), ExportEncoding::Utf8);
        writer.Write(u"new\n");
        ASSERT_TRUE(writer.Finish());
        // Finish() has already delivered every byte, yet the target still holds the old text, so
        // the new bytes must be going somewhere else.
        EXPECT_EQ(testenv::fileBytes(Target()), kOld) << "untouched while written";
        // Abandoned without Commit, as a refused or stopped export is.
    }
    EXPECT_EQ(testenv::fileBytes(Target()), kOld);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("old.csv")}) << "no new file left beside it";

    ExportFile file(Target());
    ASSERT_TRUE(CreateExportFile(nullptr, file));
    ExportTextWriter writer(nullptr, file.Device(), ExportEncoding::Utf8);
    writer.Write(u"new\n");
    ASSERT_TRUE(writer.Finish());
    // Commit() follows a successful Finish(); before that the file might lack blocks the writer
    // still holds.
    ASSERT_TRUE(file.Commit(nullptr));
    EXPECT_EQ(testenv::fileBytes(Target()), QByteArray("new\r\n"));
    // Qt reports the current user's rights next to the owner's. The user running the test owns the
    // file, so both pairs are set.
    EXPECT_EQ(QFile::permissions(Target()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("old.csv")});
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(ExportFileTest, ANewFileFollowsTheUsersUmask)
{
    // The umask belongs to the whole process and must be put back. The checks before that are
    // therefore EXPECT and not ASSERT, since an ASSERT would leave the function with the changed
    // mask in force.
    const mode_t previous = umask(027);
    const QString path = m_dir.filePath(QStringLiteral("new.csv"));
    {
        ExportFile file(path);
        EXPECT_TRUE(CreateExportFile(nullptr, file));
        EXPECT_TRUE(file.Commit(nullptr));
    }
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // An ordinary new file asks for 0666; taking away the bits of 027 leaves 0640. A temporary
    // file's private 0600 would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ExportFileTest, AFullDiskLeavesTheTargetAsItWas)
{
    ExportFile file(Target());
    ASSERT_TRUE(CreateExportFile(nullptr, file));
    ExportTextWriter writer(nullptr, file.Device(), ExportEncoding::Utf8);
    {
        // The limit has a block of its own so that it covers only the writing. The 4098 bytes to
        // be written exceed its 1024, and the system answers with error 27, file too large.
        const testsupport::FileSizeLimit full(1024);
        ASSERT_TRUE(full.IsSet());
        writer.Write(QString(4096, u'x') + u'\n');
        EXPECT_FALSE(writer.Finish());
    }
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith(
        QStringLiteral("Export file write failed: error code: (27).")))
        << m_messages.Requests()[0].text.toStdString();
    // The limit's block has ended by now, so the refusal comes from the remembered failure and not
    // from a new one.
    EXPECT_FALSE(file.Commit(nullptr)) << "a file that failed a write is never put in place";
    EXPECT_EQ(testenv::fileBytes(Target()), kOld);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("old.csv")});
}

TEST(Windows1252, RoundTripsItsPageAndReplacesTheRest)
{
    QByteArray page;
    // Starts at 1, leaving out NUL. The range includes the few bytes to which Windows-1252 assigns
    // no character, and these must come back unchanged as well.
    for (int b = 1; b < 256; ++b) {
        page.append(static_cast<char>(b));
    }
    EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(page)), page);
    // The emoji is two UTF-16 units but one character, so it gives one question mark, not two.
    EXPECT_EQ(EncodeWindows1252(u"Ω😀"), QByteArray("??"));
}

TEST(ExchangeFilePrompts, BuildTheirFiltersAndGiveTheChosenName)
{
    QString name = QStringLiteral("stale");
    {
        csvtest::ScriptedFilePrompts cancel(std::nullopt);
        EXPECT_EQ(PromptOpenFileName(nullptr, name), 0);
        // A cancelled prompt also clears the name, so the stale one cannot be mistaken for a
        // choice.
        EXPECT_TRUE(name.isEmpty());
        EXPECT_EQ(cancel.openFilters, QStringList{QStringLiteral("All Documents (*.*) (*)")});
    }
    // Labels and patterns alternate between dollar signs, and the doubled one ends the list.
    // Semicolons between patterns become spaces, and *.* becomes *, since in Qt's filters *.*
    // would leave out names without a dot.
    EXPECT_EQ(ParseOpenFilter(QStringLiteral("Text$*.txt;*.csv$All$*.*$$")),
              (QStringList{QStringLiteral("Text (*.txt *.csv)"), QStringLiteral("All (*)")}));

    csvtest::ScriptedFilePrompts prompts(QStringLiteral("/tmp/out.csv"));
    name = QStringLiteral("hourloom.time.export");
    EXPECT_EQ(
        PromptSaveFileName(nullptr, name, QStringLiteral("Comma Delimited"), QStringLiteral("csv")),
        12);
    EXPECT_EQ(name, QStringLiteral("/tmp/out.csv"));
    EXPECT_EQ(prompts.proposedName, QStringLiteral("hourloom.time.export"));
    EXPECT_EQ(prompts.saveFilter, QStringLiteral("Comma Delimited (*.csv)"));
    EXPECT_EQ(prompts.saveExtension, QStringLiteral("csv"));
}

/// A save dialog that gives its answers in turn, keeping the names it proposed.
class SaveDialogInTurns : public ExchangeFilePrompts {
public:
    explicit SaveDialogInTurns(QList<std::optional<QString>> answers)
        : m_answers(std::move(answers))
    {
    }
    // These tests only save, so asking for a file to open counts as cancelled.
    std::optional<QString> AskOpenFileName(QWidget*, const QStringList&) override
    {
        return std::nullopt;
    }
    std::optional<QString> AskSaveFileName(QWidget*, const QString& proposed, const QString&,
                                           const QString&, const QString&) override
    {
        proposed_.append(proposed);
        // When the answers run out the dialog is cancelled, so a prompt that keeps asking comes to
        // an end instead of looping.
        return m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
    }
    QStringList proposed_;

private:
    QList<std::optional<QString>> m_answers;
    // Declared last, so it is constructed after the answers and destroyed before them; the object
    // is not registered until its answers are in place.
    testsupport::ScopedSlot<&SetExchangeFilePrompts> m_installed{this};
};

TEST(ExchangeFilePrompts, AnExistingFileIsReplacedOnlyAfterYesAndNoShowsTheDialogAgain)
{
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("hourloom.time.export"));
    const QString typedWithout = dir.filePath(QStringLiteral("hours"));
    // The second file carries the extension that the typed name lacks, so the clash appears only
    // after the extension has been added.
    for (const QString& path : {earlier, typedWithout + QStringLiteral(".qif")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    RecordingMessageService messages;
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    // No (the default) to the proposed name, No to a name the extension makes an existing
    // file's, then a new name.
    SaveDialogInTurns dialog({earlier, typedWithout, fresh});
    QString name = QStringLiteral("hourloom.time.export");
    ASSERT_GT(PromptSaveFileName(nullptr, name, QStringLiteral("Quicken Interchange Format"),
                                 QStringLiteral("qif")),
              0);
    // The extension is added to a name without one. The earlier file's name already ends in
    // .export and is left alone.
    EXPECT_EQ(name, fresh + QStringLiteral(".qif"));
    // After each No the dialog opens again with the refused name, extension included, so the user
    // can change it instead of starting over.
    EXPECT_EQ(dialog.proposed_, (QStringList{QStringLiteral("hourloom.time.export"), earlier,
                                             typedWithout + QStringLiteral(".qif")}));
    // Three answers but two questions: nothing exists under fresh.qif, so it is accepted without
    // asking.
    ASSERT_EQ(messages.Requests().size(), 2);
    EXPECT_EQ(messages.Requests()[0].text,
              earlier + QStringLiteral(" already exists.\n\nDo you want to replace it?"));
    EXPECT_TRUE(messages.Requests()[1].text.startsWith(typedWithout + QStringLiteral(".qif ")));
    EXPECT_EQ(testenv::fileBytes(earlier), QByteArray());

    // Yes takes the existing file; a cancel after a No takes nothing.
    messages.Answer(IDYES);
    // Takes over from the first dialog object, which is still alive; the newest one registered
    // gives the answers.
    SaveDialogInTurns agreed({earlier});
    name = QStringLiteral("hourloom.time.export");
    EXPECT_GT(
        PromptSaveFileName(nullptr, name, QStringLiteral("Comma Delimited"), QStringLiteral("csv")),
        0);
    EXPECT_EQ(name, earlier);
    // The Yes served for one question only. This time the default No applies again, the dialog
    // reopens, and the second answer cancels it, which gives two proposals and a result of 0.
    SaveDialogInTurns cancelled({earlier, std::nullopt});
    EXPECT_EQ(
        PromptSaveFileName(nullptr, name, QStringLiteral("Comma Delimited"), QStringLiteral("csv")),
        0);
    EXPECT_EQ(cancelled.proposed_.size(), 2);
}

} // namespace exchange_files_test
