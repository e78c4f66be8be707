/*
 * Reads CSV text back into time and expense records, first line by line through the parsers and
 * then as whole files into a database. The parser tests turn a record into one joined text and
 * compare that, and several build a row and parse it again to show that nothing drifts. The
 * database fixture feeds bytes or files to the import, scripts the answers to its questions and
 * reads the stored records back by id. Record kind and record set are globals that choose the
 * table, so a test sets them before it adds, loads or imports.
 */
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "exchange/csv/import_record_reader.h"
#include "exchange/csv/record_csv_export.h"
#include "exchange/csv/record_csv_import.h"
#include "exchange/csv/record_csv_layout.h"
#include "exchange/csv/record_csv_parse.h"
#include "tests/exchange/csv_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/silent_progress.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace record_csv_import_test {

// Gives a new value on each call, so a test can change its settings without touching the shared
// ones.
CsvFormatSettings DefaultSettings()
{
    return CsvFormatSettings::Defaults(QStringLiteral("\n"));
}

/// Every field of a time record that the file carries, as one comparable text.
QString TimeFields(const CTRecord& r)
{
    // Hours and minutes are not padded, so 9:00 AM reads "9:0am", and a time that is not set shows
    // as "50:0am". Rate and amount go through their text getters, which compares them as rounded
    // for display and not as raw floats.
    return QStringList{r.m_Date.Text(),
                       QString::number(r.StartHour()) + ':' + QString::number(r.StartMinute()) +
                           (r.StartPM() ? "pm" : "am"),
                       QString::number(r.EndHour()) + ':' + QString::number(r.EndMinute()) +
                           (r.EndPM() ? "pm" : "am"),
                       r.Spans().Duration().ClockText(),
                       r.Spans().Break().ClockText(),
                       r.m_strClient,
                       r.m_strProject,
                       r.GetRateText(),
                       r.m_strSubproject,
                       r.m_strTask,
                       r.m_strCurrency,
                       r.GetAmountText(),
                       r.m_bBillable ? "billable" : "-",
                       r.m_bBilled ? "billed" : "-",
                       r.m_strNote}
        .join('|');
}

// The distance flag has no column of its own in the file. It follows from the miles column, so it
// is listed here to catch a wrong reading of "not applicable".
QString ExpenseFields(const CERecord& r)
{
    return QStringList{r.m_Date.Text(),
                       r.m_strClient,
                       r.m_strProject,
                       r.m_strDescription,
                       r.m_bMileage ? "distance" : "-",
                       r.m_strMiles,
                       r.m_strStartMileage,
                       r.m_strEndMileage,
                       r.GetMileageRateText(),
                       r.m_strPayment,
                       r.m_strCurrency,
                       r.GetAmountText(),
                       r.m_bBillable ? "billable" : "-",
                       r.m_bBilled ? "billed" : "-",
                       r.m_bReimbursable ? "reimbursable" : "-",
                       r.m_bReimbursed ? "reimbursed" : "-",
                       r.m_bReceipt ? "receipt" : "-",
                       r.m_strNote}
        .join('|');
}

struct TimeLineCase {
    // It becomes part of the test's name, so it needs letters and digits only and must be unique
    // in the table.
    const char* name;
    // The version decides the columns: the lines of version 2 have no break column, so their
    // client comes fifth and not sixth.
    int version;
    QString line;
    // In these cases 0 means the line was read, 6 that its fields do not make up a record, and 7
    // that the date was refused.
    int result;
    QString fields; ///< TimeFields of the parsed record when the result is 0
};

// The locale is pinned for each case, so dates, AM and PM and decimal points do not depend on the
// machine.
class TimeLineTable : public ::testing::TestWithParam<TimeLineCase> {
    testsupport::PinnedLocale m_locale;
};

TEST_P(TimeLineTable, ParsesTheLineOrGivesTheReason)
{
    const TimeLineCase& c = GetParam();
    CTRecord record;
    EXPECT_EQ(ParseTimeRecordLine(c.line, record, c.version, DefaultSettings()), c.result);
    // After a refusal the record's contents are not compared; a caller should not count on them.
    if (c.result == 0) {
        EXPECT_EQ(TimeFields(record), c.fields);
    }
}

// A time line has fifteen columns and may lack only the note: fourteen fields are read, thirteen
// give 6. A missing time is worked out from the other values: an unreadable start with the end at
// 5:30 PM and a duration of 2 becomes 3:30 PM, and 13:15 to 14:45 gives a duration of 01:30. Bad
// numbers are dropped without refusing the line, while an impossible date refuses it. The header
// row gives 7 because the parser knows no headers; skipping them is left to the import.
INSTANTIATE_TEST_SUITE_P(
    Lines, TimeLineTable,
    ::testing::Values(
        TimeLineCase{
            "MissingNoteIsEmpty", 4,
            R"("03/14/2026","09:00 AM","05:30 PM","8.50","0.50","A","P","","S","T","USD","","yes","no")",
            0, "03/14/2026|9:0am|5:30pm|08:30|00:30|A|P||S|T|USD||billable|-|"},
        TimeLineCase{
            "TwoFieldsShortIsNotEnoughData", 4,
            R"("03/14/2026","09:00 AM","05:30 PM","8.50","0.50","A","P","","S","T","USD","","yes")",
            6, ""},
        TimeLineCase{"FlagsNeedLowerCaseYes", 4,
                     R"("","--:--","--:--","--:--","--:--","","","","","","","","Yes","YES","",)",
                     0, "|50:0am|50:0am|--:--|--:--||||||||-|-|"},
        TimeLineCase{"UnreadableStartTakesTheDurationFromTheEnd", 4,
                     R"("","nine","05:30 PM","2","","","","","","","","","no","no","",)", 0,
                     "|3:30pm|5:30pm|02:00|--:--||||||||-|-|"},
        TimeLineCase{"TwentyFourHourTimesAreRead", 4,
                     R"("","13:15","14:45","","","","","","","","","","no","no","",)", 0,
                     "|1:15pm|2:45pm|01:30|--:--||||||||-|-|"},
        TimeLineCase{
            "WordInTheDateColumn", 4,
            R"(Date,Start Time,End Time,Duration,Break,Client,Project,Rate,Subproject,Task,Currency,Amount,Billable,Billed,Notes)",
            7, ""},
        TimeLineCase{"MonthThirteenIsRefused", 4,
                     R"("13/01/2026","","","","","","","","","","","","no","no","",)", 7, ""},
        TimeLineCase{"FebruaryThirtiethIsRefused", 4,
                     R"("02/30/2026","","","","","","","","","","","","no","no","",)", 7, ""},
        TimeLineCase{"NumbersThatDoNotParseStayUnset", 4,
                     R"("","","","x","y","","","abc","","","","x1","no","no","",)", 0,
                     "|50:0am|50:0am|--:--|--:--||||||||-|-|"},
        TimeLineCase{"R7WithoutBreakAndDottedDate", 2,
                     R"("14.12.2003","","","1.5","A","P","","S","T","","","no","yes","a, "b" c",)",
                     0, "12/14/2003|50:0am|50:0am|01:30|--:--|A|P||S|T|||-|billed|a, \"b\" c"},
        TimeLineCase{"R7TwoDigitYearTakesThePivot", 2,
                     R"("12/14/03","","","","","","","","","","","no","no","",)", 0,
                     "12/14/2003|50:0am|50:0am|--:--|--:--||||||||-|-|"},
        TimeLineCase{"R7ZeroDateIsNoDate", 2,
                     R"("0/0/0","","","","","","","","","","","no","no","",)", 0,
                     "|50:0am|50:0am|--:--|--:--||||||||-|-|"},
        TimeLineCase{"TextAfterAQualifierStaysInTheField", 4, R"("03/14/2026"x,"")", 6, ""}),
    [](const ::testing::TestParamInfo<TimeLineCase>& caseInfo) { return caseInfo.param.name; });

TEST(ExpenseLine, SurplusFieldsJoinTheNoteAndNotApplicableClearsTheDistance)
{
    testsupport::PinnedLocale locale;
    CERecord record;
    // The line has 19 fields for 17 columns, so the last three become the note, joined again by
    // commas. The words in the miles column also discard "x", "y" and "z" in the three distance
    // columns after it.
    const QString line = QStringLiteral(
        R"("03/16/2026","C","P","D","not applicable","x","y","z","Cash","EUR","9.5","yes","no","no","no","yes","a","b","c")");
    ASSERT_EQ(ParseExpenseRecordLine(line, record, 4, DefaultSettings()), 0);
    EXPECT_EQ(ExpenseFields(record),
              QStringLiteral("03/16/2026|C|P|D|-|||||Cash|EUR|9.50|billable|-|-|-|receipt|a,b,c"));

    // A number in the miles column turns the distance flag on. The end reading "odo" is no number
    // and stays empty, and the missing seventeenth field leaves the note empty.
    CERecord distance;
    ASSERT_EQ(ParseExpenseRecordLine(
                  QStringLiteral(
                      R"("","","","","12.5","","odo","0.5","","","","no","no","no","no","no")"),
                  distance, 4, DefaultSettings()),
              0);
    EXPECT_EQ(ExpenseFields(distance), QStringLiteral("||||distance|12.50|||0.50||||-|-|-|-|-|"));

    // Three fields are too few even with the note left out.
    CERecord shortLine;
    EXPECT_EQ(
        ParseExpenseRecordLine(QStringLiteral(R"("","","")"), shortLine, 4, DefaultSettings()), 6);
}

TEST(ExpenseLine, ANegativeThatRoundsToZeroIsWrittenAsZeroAndReadBackTheSame)
{
    // "-0.00" would read back as zero and be written "0.00" by the next export. A distance
    // rate keeps four decimals, so its negative that rounds to zero is smaller.
    testsupport::PinnedLocale locale;
    const CsvFormatSettings settings = DefaultSettings();
    CERecord record;
    // Miles and amount keep two decimals, so -.0026 and -.004 both round to zero. The rate of
    // -0.00004 also vanishes at four decimals, where -0.0026 would not.
    ASSERT_EQ(
        ParseExpenseRecordLine(
            QStringLiteral(
                R"("","","","","-.0026","","","-0.00004","","","-.004","no","no","no","no","no")"),
            record, kCsvVersionCurrent, settings),
        0);
    EXPECT_EQ(ExpenseFields(record), QStringLiteral("||||distance|0.00|||0.00|||0.00|-|-|-|-|-|"));
    const QString line = BuildExpenseCsvRow(record, settings);
    CERecord again;
    // The parser takes a line without its end, so the one-character record delimiter is cut off
    // first.
    ASSERT_EQ(ParseExpenseRecordLine(line.chopped(1), again, kCsvVersionCurrent, settings), 0);
    // Comparing the written lines, not just the fields, shows that a second export would not
    // change the file.
    EXPECT_EQ(BuildExpenseCsvRow(again, settings), line);

    // A negative that does not round to zero keeps its sign: -0.006 becomes -0.01.
    CERecord negative;
    ASSERT_EQ(ParseExpenseRecordLine(
                  QStringLiteral(
                      R"("","","","","-1.5","","","","","","-0.006","no","no","no","no","no")"),
                  negative, kCsvVersionCurrent, settings),
              0);
    EXPECT_EQ(negative.m_strMiles, QStringLiteral("-1.50"));
    EXPECT_EQ(negative.GetAmountText(), QStringLiteral("-0.01"));
}

TEST(DecimalHours, RoundsHalfAMinuteUp)
{
    testsupport::PinnedLocale locale;
    // Both start at -1, a value the parser does not give here, to show that it writes them.
    int hours = -1;
    int minutes = -1;
    EXPECT_TRUE(ParseDecimalHours(u"1.5", hours, minutes));
    EXPECT_EQ(std::pair(hours, minutes), std::pair(1, 30));
    EXPECT_TRUE(ParseDecimalHours(u"0.999", hours, minutes));
    // 0.999 hours are 59.94 minutes, which round to 60. The minute is not carried into the hour,
    // so a caller has to accept 60 here.
    EXPECT_EQ(std::pair(hours, minutes), std::pair(0, 60));
    EXPECT_FALSE(ParseDecimalHours(u"--:--", hours, minutes));
    // A text that is not a number still sets both results to zero, replacing the 60 left from the
    // call before.
    EXPECT_EQ(std::pair(hours, minutes), std::pair(0, 0));
}

TEST(DecimalHours, EveryMinuteOfASpanUpTo65535HoursComesBackFromItsExportedLine)
{
    // Decimal hours are 32-bit floats written with two decimals; up to 65,535 hours they still
    // tell the minute, so a duration or break read from an export is the one exported.
    testsupport::PinnedLocale locale;
    const CsvFormatSettings settings = DefaultSettings();
    // Just below 65,536 a 32-bit float moves in steps of 1/256 hour, about 0.004, while a minute
    // is about 0.017. At the low end two decimals are the limit: 1 h 20 min is written 1.33, and
    // 0.33 hours are 19.8 minutes, which round back to 20.
    for (const int hours : {0, 1, 23, 999, 9999, 32767, 65535}) {
        for (int minutes = 0; minutes < 60; ++minutes) {
            // Names the hour and minute in a failure, since 420 pairs run through the same checks.
            SCOPED_TRACE(QStringLiteral("%1 h %2 min").arg(hours).arg(minutes).toStdString());
            CTRecord record;
            record.SetDuration(hours, minutes, false);
            record.SetBreak(hours, minutes);
            const QString line = BuildTimeCsvRow(record, settings);
            CTRecord again;
            ASSERT_EQ(ParseTimeRecordLine(line.chopped(1), again, kCsvVersionCurrent, settings), 0);
            EXPECT_EQ(again.Spans().Duration().ClockText(), record.Spans().Duration().ClockText());
            EXPECT_EQ(again.Spans().Break().ClockText(), record.Spans().Break().ClockText());
            EXPECT_EQ(BuildTimeCsvRow(again, settings), line);
        }
    }
}

/// A document on a new database; files written to a temporary folder and imported through the
/// scripted prompt, with the import's messages recorded.
class RecordCsvImportTest : public ProgramDocumentTest {
protected:
    void SetUpEngine() override
    {
        ProgramDocumentTest::SetUpEngine();
        GetCsvFormatSettings() = DefaultSettings();
        // This has to follow the assignment above, which replaces the whole settings object and
        // would undo it.
        GetCsvFormatSettings().AddImportedValues = false;
    }

    /// Imports the bytes as a file; the number of records imported.
    int Import(const QByteArray& bytes, int version = 4)
    {
        // The bytes go straight to the line import without a file or a prompt, so a test that uses
        // this needs no scripted path. The reader works on the buffer, which therefore has to be
        // open and outlive it.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        ImportRecordReader reader(buffer);
        return ImportRecordLines(nullptr, m_doc, reader, version).count;
    }

    /// The records of the shown set as stored, read back from the database, sorted.
    QStringList StoredTimeRecords() { return Stored<CTRecord>(&TimeFields); }

    // Each record is fetched by its id through a separate reader object, so the result shows what
    // the database holds even if the document's cache differs. The caller has to pick a record
    // type that fits the global kind.
    template <class Record>
    QStringList Stored(QString (*fields)(const Record&))
    {
        // Tables are numbered by kind plus 2 for the archive: current time records are 0, current
        // expenses 1, archived time records 2 and archived expenses 3.
        const int kind = (g_nRecordKind == kRecordKindTime ? 0 : 1) +
                         (g_nRecordSet == kRecordSetArchive ? 2 : 0);
        QStringList stored;
        CDataSrcObj reader;
        for (const QString& id : TableIds(kind)) {
            Record record;
            EXPECT_EQ(reader.GetRecordByUnivDataRef(record, id), 1);
            stored.append(fields(record));
        }
        // Imported records get new ids, so their order says nothing; sorting lets two lists be
        // compared as sets that still count duplicates.
        stored.sort();
        return stored;
    }

    // Picks the questions about single lines by their caption and leaves out closing messages and
    // database errors. The recorder keeps growing during a test, so these are all the problems
    // since its start.
    QStringList ProblemTexts() const
    {
        QStringList texts;
        for (const MessageRequest& request : m_messages.Requests()) {
            if (request.caption == QStringLiteral("Import Problem...")) {
                texts.append(request.text);
            }
        }
        return texts;
    }

    /// Makes the database refuse new time records whose client is `client`.
    void RefuseClient(const QString& client)
    {
        // The trigger makes SQLite abort the insert, which reaches the import as a failed write.
        // It covers only table 0, the current time records. The client goes into the statement as
        // it is, so it must not contain a single quote, and the fixed trigger name allows one call
        // per database.
        const QString table = table_names::MakeTableName(0);
        ASSERT_EQ(m_manager->Query("CREATE TRIGGER refuse_client BEFORE INSERT ON " + table +
                                       " WHEN NEW.FLD_CLIENT = '" + client +
                                       "' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                   1),
                  1);
    }

    testsupport::PinnedLocale m_locale;
    RecordingMessageService m_messages;
    SilentProgressFactory m_progress;
    QTemporaryDir m_dir;
};

// Builds one complete line for an hour of work, with its CR LF. Both values are filled in by a
// single arg call, so a client holding "%1" would not be replaced again. Quotes in the client are
// not doubled.
QByteArray TimeLine(const QString& client, const QString& date = QStringLiteral("03/14/2026"))
{
    return QStringLiteral(
               R"("%1","09:00 AM","10:00 AM","1.00","","%2","","","","","","","no","no","",)")
               .arg(date, client)
               .toUtf8() +
           "\r\n";
}

// Kept with its line end so that it can be put directly in front of the lines from TimeLine.
const QByteArray kTimeHeader =
    R"("Date","Start Time","End Time","Duration","Break","Client","Project","Rate","Subproject","Task","Currency","Amount","Billable","Billed","Notes")"
    "\r\n";

TEST_P(RecordCsvImportTest, AnExportedFileEditedAndImportedGivesTheSameRecords)
{
    const CTRecord full = csvtest::FullTimeRecord();
    const CTRecord empty = csvtest::EmptyTimeRecord();
    ASSERT_EQ(m_doc.AddRecord(full, 0, 0, 0), 1);
    ASSERT_EQ(m_doc.AddRecord(empty, 0, 0, 0), 1);
    const QString path = m_dir.filePath(QStringLiteral("month.csv"));
    {
        // This prompt ends with the block, before the import sets up its own for the same path.
        csvtest::ScriptedFilePrompts prompts(path);
        ASSERT_TRUE(ExportRecordsToFile(nullptr, m_doc, {full.GetId(), empty.GetId()}, false, {}));
    }
    // The user edits the file in a text editor, which writes lone LFs and a non-Latin note.
    QByteArray edited = csvtest::ReadFile(path).replace("\r\n", "\n");
    // Quotes are doubled inside a field in the file, so both the searched text and its replacement
    // carry them doubled. The expected note below has them single.
    edited.replace("Said \"\"hi\"\", then left", "Сказал \"\"привет\"\", 東京");
    csvtest::WriteFile(path, edited);
    CTRecord expected = full;
    expected.m_strNote = QStringLiteral(u"Сказал \"привет\", 東京");

    // Imported into the archive set, which is empty.
    g_nRecordSet = kRecordSetArchive;
    // Loads the archive into the document after the switch, so the two originals are no longer in
    // the cache that is walked below.
    m_doc.LoadRecords(0, 1);
    // Discards the notices from adding and loading, so that the count at the end covers the import
    // alone.
    m_hints.Take();
    csvtest::ScriptedFilePrompts prompts(path);
    ASSERT_TRUE(ImportRecordsFromFile(nullptr, m_doc, 4));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("Import from \n\n\"%1\"\n\n completed !\n\nImported 2 record(s) "
                             "successfully.")
                  .arg(path));
    const QStringList stored = StoredTimeRecords();
    for (const CVORec* r = m_doc.GetCache().GetFirst(); r; r = m_doc.GetCache().GetNext()) {
        // The file carries no ids, so imported records have to get new ones and not those of their
        // originals.
        EXPECT_NE(r->GetId(), full.GetId());
        EXPECT_NE(r->GetId(), empty.GetId());
    }
    QStringList wanted{TimeFields(expected), TimeFields(empty)};
    wanted.sort();
    EXPECT_EQ(stored, wanted);
    EXPECT_EQ(m_hints.Take().size(), 1) << "one notice for every added record";
}

TEST_P(RecordCsvImportTest, ExpenseRecordsRoundTripThroughTheirFile)
{
    g_nRecordKind = kRecordKindExpense;
    const CERecord distance = csvtest::DistanceExpense();
    const CERecord plain = csvtest::PlainExpense();
    ASSERT_EQ(m_doc.AddRecord(distance, 0, 0, 0), 1);
    ASSERT_EQ(m_doc.AddRecord(plain, 0, 0, 0), 1);
    const QString path = m_dir.filePath(QStringLiteral("expenses.csv"));
    // One prompt serves both directions: the export writes to this path and the import reads from
    // it.
    csvtest::ScriptedFilePrompts prompts(path);
    ASSERT_TRUE(ExportRecordsToFile(nullptr, m_doc, {distance.GetId(), plain.GetId()}, false, {}));
    // Importing into the empty archive keeps the originals out of the comparison; in the same set
    // each record would be found twice.
    g_nRecordSet = kRecordSetArchive;
    m_doc.LoadRecords(1, 1);
    ASSERT_TRUE(ImportRecordsFromFile(nullptr, m_doc, 4));
    const QStringList stored = Stored<CERecord>(&ExpenseFields);
    QStringList wanted{ExpenseFields(distance), ExpenseFields(plain)};
    wanted.sort();
    EXPECT_EQ(stored, wanted);
}

TEST_P(RecordCsvImportTest, FormulasAndQualifiersInTextsGoOutGuardedAndComeBackAsTheyWere)
{
    g_nRecordKind = kRecordKindExpense;
    CERecord formulas = csvtest::PlainExpense();
    formulas.m_strClient = QStringLiteral("=1+1");
    formulas.m_strProject = QStringLiteral("@SUM(1,1)");
    formulas.m_strDescription = QStringLiteral("=HYPERLINK(\"http://x.test\",\"go\")");
    formulas.m_strPayment = QStringLiteral("-card");
    // This text already begins with the guard character. It goes out with a second one, so that
    // removing one on import gives back the original and not "=kept".
    formulas.m_strCurrency = QStringLiteral("'=kept");
    formulas.m_fAmount = -12.5f;
    // The note contains a quote, a comma and a quote in a row, which looks like the border between
    // two fields. Doubling the quotes keeps it in one field.
    formulas.m_strNote = QStringLiteral("He said \"x\", then \"y\",\"z\"");
    ASSERT_EQ(m_doc.AddRecord(formulas, 0, 0, 0), 1);
    const QString path = m_dir.filePath(QStringLiteral("formulas.csv"));
    csvtest::ScriptedFilePrompts prompts(path);
    ASSERT_TRUE(ExportRecordsToFile(nullptr, m_doc, {formulas.GetId()}, false, {}));
    const QByteArray file = csvtest::ReadFile(path);
    EXPECT_TRUE(file.contains(",\"'=1+1\",\"'@SUM(1,1)\",\"'=HYPERLINK(\"\"http://x.test\"\","))
        << file.toStdString();
    // The payment "-card" is guarded because it is text, while the amount keeps its bare minus
    // sign so that a spreadsheet can still calculate with it.
    EXPECT_TRUE(file.contains(",\"'-card\",\"''=kept\",\"-12.50\",")) << "numbers stay numbers";
    EXPECT_TRUE(file.contains("\"He said \"\"x\"\", then \"\"y\"\",\"\"z\"\"\"\r\n"));

    g_nRecordSet = kRecordSetArchive;
    m_doc.LoadRecords(1, 1);
    ASSERT_TRUE(ImportRecordsFromFile(nullptr, m_doc, 4));
    EXPECT_EQ(Stored<CERecord>(&ExpenseFields), QStringList{ExpenseFields(formulas)});
}

TEST_P(RecordCsvImportTest, FirstLinesAreHeadersOnlyInTheirOwnForm)
{
    // Two lines give one record, so the header was passed over without a question.
    EXPECT_EQ(Import(kTimeHeader + TimeLine("A")), 1);
    EXPECT_EQ(Import(TimeLine("B") + TimeLine("C")), 2) << "no header: the first line is a record";
    // A leading user name column in the header makes the import drop the first field of each line
    // after it. The name may stand with qualifiers or, like Bob, without.
    EXPECT_EQ(
        Import("\"Username\"," + kTimeHeader + "\"Ann\"," + TimeLine("D") + "Bob," + TimeLine("E")),
        2);
    EXPECT_TRUE(ProblemTexts().isEmpty());
    // One, two and two records from the three imports; each client shows up as a single letter
    // between bars.
    EXPECT_EQ(StoredTimeRecords().filter(QRegularExpression("\\|[A-E]\\|")).size(), 5);
}

TEST_P(RecordCsvImportTest, AnEmptyLineEndsTheImportAndTheMessageSaysWhereAndWhatFollowed)
{
    const QString path = m_dir.filePath(QStringLiteral("gap.csv"));
    csvtest::WriteFile(path, kTimeHeader + TimeLine("A") + "\r\n" + TimeLine("B") + TimeLine("C"));
    csvtest::ScriptedFilePrompts prompts(path);
    ASSERT_TRUE(ImportRecordsFromFile(nullptr, m_doc, 4));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.endsWith(
        QStringLiteral("Imported 1 record(s) successfully.\n\nThe import stopped at line 3, which "
                       "is empty; 2 line(s) after it were not read.")))
        << m_messages.Requests()[0].text.toStdString();
    EXPECT_EQ(StoredTimeRecords().size(), 1);

    // An empty line at the very end is the file's end, not worth a word.
    EXPECT_EQ(Import(TimeLine("D") + "\r\n"), 1);
    // The prompt from above is still in place, so writing to the same path is enough for a second
    // import.
    csvtest::WriteFile(path, TimeLine("E") + "\r\n");
    ASSERT_TRUE(ImportRecordsFromFile(nullptr, m_doc, 4));
    EXPECT_TRUE(m_messages.Requests().last().text.endsWith(
        QStringLiteral("Imported 1 record(s) successfully.")));
}

TEST_P(RecordCsvImportTest, IgnoreSilencesItsReasonAndAbortKeepsTheRecordsBefore)
{
    m_messages.Answer(IDIGNORE);
    m_messages.Answer(IDABORT);
    const QByteArray file = TimeLine("A") + TimeLine("B", "13/13/2026") + TimeLine("C") +
                            TimeLine("D", "00/99/2026") + "\"x\"y\r\n" + TimeLine("E");
    // A and C are stored; E comes after the abort and is never read.
    EXPECT_EQ(Import(file), 2);
    const QStringList problems = ProblemTexts();
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral(
        "The following record has import format problems:\n\nLine 2: \"13/13/2026\"")));
    EXPECT_TRUE(problems[0].contains(
        QStringLiteral(" (...)\n\nPossible reason: invalid record date string.\n\nPlease select")));
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral(
        "The following record has import format problems:\n\nLine 5: \"x\"y (...)")));
    EXPECT_EQ(m_messages.Requests().last().type, MB_ABORTRETRYIGNORE | MB_ICONINFORMATION);
    EXPECT_EQ(StoredTimeRecords().size(), 2);
}

TEST_P(RecordCsvImportTest, ARecordTheDatabaseRefusesRollsTheWholeImportBack)
{
    // A record from an earlier import has to survive the rollback, which shows that only the new
    // one is undone.
    ASSERT_EQ(Import(TimeLine("before")), 1);
    RefuseClient(QStringLiteral("refused"));
    const QString path = m_dir.filePath(QStringLiteral("refused.csv"));
    // A is accepted before the refused line, so keeping it would show up as a second stored
    // record.
    csvtest::WriteFile(path, TimeLine("A") + TimeLine("refused") + TimeLine("C"));
    csvtest::ScriptedFilePrompts prompts(path);
    // The result is true although nothing was kept; the message is what tells the user.
    ASSERT_TRUE(ImportRecordsFromFile(nullptr, m_doc, 4));
    // A failed write is not a problem of the line, so nobody is asked to skip it.
    EXPECT_TRUE(ProblemTexts().isEmpty());
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_messages.Requests().last().text.startsWith(
        QStringLiteral("The import could not be written to the database, so none of it was kept")));
    EXPECT_EQ(m_messages.Requests().last().caption, QStringLiteral("Hourloom Error"));
    EXPECT_EQ(StoredTimeRecords().size(), 1);
    EXPECT_EQ(m_doc.GetCache().GetCount(), 1) << "the cache holds what the database holds";
}

TEST_P(RecordCsvImportTest, AFullDiskStopsAtTheFirstFailedWriteAndLeavesTheDatabaseAsItWas)
{
    ASSERT_EQ(Import(TimeLine("before")), 1);
    QByteArray file;
    // The lines come to well over a megabyte, so the database cannot take them all within the 256
    // KiB allowed below.
    for (int i = 0; i < 20000; ++i) {
        file += TimeLine(QStringLiteral("client %1").arg(i));
    }
    {
        const testsupport::FileSizeLimit full(256 * 1024);
        ASSERT_TRUE(full.IsSet());
        // The count is 0 and not the number of records accepted before the failure, since those
        // are rolled back too.
        EXPECT_EQ(Import(file), 0);
    }
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_messages.Requests().last().text.startsWith(
        QStringLiteral("The import could not be written to the database")));
    EXPECT_TRUE(ProblemTexts().isEmpty()) << "no question per record";
    EXPECT_EQ(StoredTimeRecords().size(), 1);
    EXPECT_EQ(m_doc.GetCache().GetCount(), 1);
    EXPECT_EQ(Import(TimeLine("after")), 1) << "the database works on once there is room";
}

TEST_P(RecordCsvImportTest, CancelKeepsTheRecordsReadBeforeIt)
{
    // The cancel comes with the second step, before that step's record is stored, so one of the
    // ten lines is imported.
    m_progress.CancelAfterSteps(2);
    QByteArray file;
    for (int i = 0; i < 10; ++i) {
        file += TimeLine(QString::number(i));
    }
    EXPECT_EQ(Import(file), 1);
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    EXPECT_EQ(m_messages.Requests()[0].text, QStringLiteral("Import operation canceled."));
    // Cancelling keeps what was read so far, unlike a failed write, which takes everything back.
    EXPECT_EQ(StoredTimeRecords().size(), 1);
    ASSERT_EQ(m_progress.Opened().size(), 1u);
    EXPECT_EQ(m_progress.Opened()[0]->title, QStringLiteral("Import"));
}

/// Damaged files: none crashes the import, each record is stored whole or not at all, and the
/// first bad line is named by its number.
struct DamagedCase {
    const char* name;
    QByteArray bytes;
    // Counts the records stored from the whole case, including good lines after the bad one.
    int imported;
    int firstBadLine; ///< 0: no problem message
};

// Copies case number `which` to `out` and returns its bytes. An empty result means there are no
// more cases, so a case with empty bytes would end the caller's loop early.
QByteArray DamagedCases(int which, DamagedCase& out)
{
    const QByteArray clean = TimeLine("Q");
    // Explicit lengths keep the NUL in the client text and in the ten garbage bytes, where a plain
    // literal would end at it. After a lone CR the next byte is dropped as if it were the LF, so
    // the "x" vanishes and both records are read. The last two cases mark the column's limit: 256
    // letters are too long, while 255 emoji fit although each takes two UTF-16 units, 510 in all.
    const DamagedCase cases[] = {
        {"UnclosedQualifierAtTheEnd", TimeLine("A") + "\"03/14/2026,\"09:00 AM", 1, 2},
        {"EmbeddedNul", TimeLine(QString::fromUtf16(u"N\u0000L", 3)) + TimeLine("B"), 2, 0},
        {"OneMegabyteNote",
         QByteArray(clean).replace("\"\",\r\n", "\"" + QByteArray(1 << 20, 'n') + "\",\r\n"), 1, 0},
        {"CrOnlyLineLosesTheByteAfterIt",
         QByteArray(clean).replace("\r\n", "\r") + "x" + TimeLine("B"), 2, 0},
        {"WrongColumnCount", TimeLine("A") + "\"03/14/2026\",\"1\",\"2\"\r\n" + TimeLine("B"), 2,
         2},
        {"DateThatDoesNotParse", TimeLine("A", "March") + TimeLine("B"), 1, 1},
        {"InvalidUtf8ReadAsWindows1252", QByteArray(clean).replace("\"Q\"", "\"Caf\xE9 \x80\xFF\""),
         1, 0},
        {"BinaryGarbage", QByteArray("\x01\x02\"\x00\xFF,\xFE\"\r\n", 10) + TimeLine("B"), 1, 1},
        // A text longer than its column is a problem of its line; the length counts characters.
        {"ClientLongerThanItsColumn", TimeLine("B") + TimeLine(QString(256, u'c')), 1, 2},
        {"ClientOfAsManyCharactersAsItsColumnHolds",
         TimeLine(QStringLiteral(u"\U0001F600").repeated(255)), 1, 0},
    };
    // std::ssize is signed like `which`, which avoids comparing a signed with an unsigned number.
    if (which >= std::ssize(cases)) {
        return {};
    }
    out = cases[which];
    return out.bytes;
}

TEST_P(RecordCsvImportTest, DamagedFilesImportWholeRecordsAndNameTheFirstBadLine)
{
    DamagedCase c;
    for (int which = 0; !DamagedCases(which, c).isEmpty(); ++which) {
        SCOPED_TRACE(c.name);
        // The cases share one database and one message list, so each is measured by what it adds
        // to the counts taken here.
        const qsizetype storedBefore = StoredTimeRecords().size();
        const qsizetype problemsBefore = ProblemTexts().size();
        if (c.firstBadLine != 0) {
            // Retry passes over the bad line and goes on, which is how the good line after it
            // still gets stored. An answer is queued only for the cases that ask.
            m_messages.Answer(IDRETRY);
        }
        EXPECT_EQ(Import(c.bytes), c.imported);
        const QStringList problems = ProblemTexts().mid(problemsBefore);
        if (c.firstBadLine == 0) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        } else {
            EXPECT_FALSE(problems.isEmpty());
            // value(0) gives an empty text if no problem was reported, so the check fails with a
            // message where an index out of range would stop the run.
            EXPECT_TRUE(problems.value(0).contains(QStringLiteral("Line %1: ").arg(c.firstBadLine)))
                << problems.value(0).toStdString();
        }
        EXPECT_EQ(StoredTimeRecords().size() - storedBefore, c.imported);
    }
    const QStringList stored = StoredTimeRecords();
    // The bytes E9, 80 and FF were not valid UTF-8 and were read as Windows-1252, which makes them
    // é, € and ÿ.
    EXPECT_EQ(stored.filter(QStringLiteral(u"|Café €ÿ|")).size(), 1);
    // The length of 5 counts both bars, the two letters and the NUL, so this finds the client only
    // if it was stored whole and not cut at the NUL.
    EXPECT_EQ(stored.filter(QString::fromUtf16(u"|N\u0000L|", 5)).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(SQLite, RecordCsvImportTest, testing::Values(VOEngine::SQLite),
                         dbtest::EngineName);

} // namespace record_csv_import_test
