/*
 * Checks the text format of the pulldown lists and their export and import. A line holds a quoted
 * heading, a quoted value and a closing comma; CPulldownMap ties the heading to a list number.
 * Export walks the cached lists and writes such lines, while import parses them and adds the
 * values that a list does not have yet. Import treats trouble in two ways: a bad line is skipped
 * and the rest goes on, but a refusal by the database or a stop by the user leaves the lists as
 * they were. The fixture puts a cache on a new SQLite database, and tests mostly feed bytes in and
 * compare lists, messages and the ImportResult.
 */
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/values/build_variant.h"
#include "exchange/csv/export_text_writer.h"
#include "exchange/csv/import_record_reader.h"
#include "exchange/csv/pulldown_csv.h"
#include "tests/exchange/csv_test_support.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_app_object.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace pulldown_csv_test {

// The line end is given explicitly, so the expected texts do not depend on the platform the tests
// run on.
CsvFormatSettings Settings()
{
    return CsvFormatSettings::Defaults(QStringLiteral("\n"));
}

TEST(PulldownMap, NamesTheTermKeysAndTheListsBothWays)
{
    const CPulldownMap map;
    // The total must be adjusted when a heading is added to or removed from the map.
    EXPECT_EQ(map.Items().size(), 55);
    const std::pair<int, const char*> headings[] = {{99, "TIME CLIENT Desktop Term"},
                                                    {108, "TIME BILLED Desktop Term"},
                                                    {109, "TIME CLIENT Device Term"},
                                                    {119, "EXPENSE CLIENT Desktop Term"},
                                                    {128, "EXPENSE RECEIPT Desktop Term"},
                                                    {130, "EXPENSE REIMBURSED Desktop Term"},
                                                    {142, "EXPENSE REIMBURSED Device Term"},
                                                    {34, "Time Billing Rate"},
                                                    {71, "Payment Type"},
                                                    {73, "Amount"}};
    for (const auto& [listId, heading] : headings) {
        EXPECT_EQ(map.FindHeading(listId), QString::fromUtf8(heading)) << listId;
        int found = 0;
        EXPECT_TRUE(map.FindListId(found, QString::fromUtf8(heading)));
        EXPECT_EQ(found, listId);
    }
    int found = 0;
    // Headings are matched by exact case: "Client" is a heading, "client" is not.
    EXPECT_FALSE(map.FindListId(found, QStringLiteral("client")));
    EXPECT_FALSE(map.FindHeading(143));
}

TEST(PulldownLine, ReadsBackWhatItWritesAndRefusesOtherShapes)
{
    const QString line =
        BuildPulldownCsvLine(QStringLiteral("Client"), QStringLiteral("A, B"), Settings());
    EXPECT_EQ(line, QStringLiteral("\"Client\",\"A, B\",\n"));
    int listId = 0;
    QString value;
    // The parser wants the line without its line end, so the final "\n" is cut off first. It
    // returns 0 for success and a number for the kind of problem otherwise.
    EXPECT_EQ(ParsePulldownLine(QStringView(line).chopped(1), listId, value, Settings()), 0);
    EXPECT_EQ(listId, 16);
    // The comma inside the quotes belongs to the value and does not split it.
    EXPECT_EQ(value, QStringLiteral("A, B"));
    // The three refusals in turn: an unknown heading gives 20, a third field gives 3 and a missing
    // value gives 6. The comma that ends a good line does not count as another field.
    EXPECT_EQ(ParsePulldownLine(u"\"client\",\"A\",", listId, value, Settings()), 20);
    EXPECT_EQ(ParsePulldownLine(u"\"Client\",\"A\",\"B\"", listId, value, Settings()), 3);
    EXPECT_EQ(ParsePulldownLine(u"\"Client\"", listId, value, Settings()), 6);
}

/// The pulldown table of a new database behind the application object's cache.
class PulldownCsvTest : public ProgramDatabaseTest {
protected:
    void SetUpEngine() override
    {
        // Calls the set-up of EngineTest by name and then starts the database with just the two
        // tables needed here. The tables come first because the lists in the cache are backed by
        // them.
        EngineTest::SetUpEngine();
        StartProgramDatabase({table_names::kPulldownItems, table_names::kDependencies});
        m_app.GetPulldownCache()->ResetLists();
        // The format settings are shared and returned by reference; assigning them makes export
        // and import work with the same fixed format.
        GetCsvFormatSettings() = Settings();
    }

    PulldownInfoCache& Cache() { return *m_app.GetPulldownCache(); }

    // The texts in the order in which the cache holds the list, so comparisons with more than one
    // value also check the order.
    QStringList ListTexts(int listId)
    {
        QStringList texts;
        for (const PulldownItemPtr& item : *Cache().GetList(listId)) {
            texts << item->GetDisplayText();
        }
        return texts;
    }

    /// Writes every list to `path` as the export does, expecting `items` items.
    void ExportAll(const QString& path, int items)
    {
        ExportFile file(path);
        // An ASSERT in a helper leaves only the helper, so the calling test would go on after a
        // failure here.
        ASSERT_TRUE(CreateExportFile(nullptr, file));
        ExportTextWriter writer(nullptr, file.Device(), ExportEncoding::Utf8);
        EXPECT_EQ(WritePulldownsCsv(nullptr, writer), items);
        // The writer is finished before the file is committed, so that the committed file holds
        // the complete text.
        EXPECT_TRUE(writer.Finish());
        EXPECT_TRUE(file.Commit(nullptr));
    }

    ImportResult ImportResultOf(const QByteArray& bytes)
    {
        QBuffer buffer;
        // QBuffer accepts new data only while it is closed, so setData has to come before open.
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        ImportRecordReader reader(buffer);
        return ImportPulldownLines(nullptr, reader);
    }

    int Import(const QByteArray& bytes) { return ImportResultOf(bytes).count; }

    // Members are built in this order and destroyed in reverse, so the locale and the
    // configuration are in place before the application object starts and outlast it.
    testsupport::PinnedLocale m_locale;
    ScratchConfig m_config;
    testsupport::TestAppObject m_app;
    RecordingMessageService m_messages;
};

TEST_P(PulldownCsvTest, ExportsEveryItemOfAListWithAHeading)
{
    ASSERT_TRUE(Cache().AddItem(QStringLiteral("Acme"), 16, false));
    ASSERT_TRUE(Cache().AddItem(QStringLiteral("Customer"), 99, false));
    // Given as "12.5" but expected in the file as "12.50": a billing rate is written with two
    // decimals.
    ASSERT_TRUE(Cache().AddItem(QStringLiteral("12.5"), 34, false));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ExportTextWriter writer(nullptr, buffer, ExportEncoding::Utf8);
    EXPECT_EQ(WritePulldownsCsv(nullptr, writer), 3);
    writer.Finish();
    QList<QByteArray> lines = buffer.data().split('\n');
    // Sorting makes the comparison independent of the order in which the lists are written.
    std::sort(lines.begin(), lines.end());
    // The empty entry is what the split leaves after the last "\n". Each line still ends in "\r"
    // because the desktop writes CR LF, although the settings name a plain "\n".
    EXPECT_EQ(lines, (QList<QByteArray>{"", "\"Client\",\"Acme\",\r",
                                        "\"TIME CLIENT Desktop Term\",\"Customer\",\r",
                                        "\"Time Billing Rate\",\"12.50\",\r"}));
}

TEST_P(PulldownCsvTest, ImportAddsOnlyNewValuesAndReportsBadLines)
{
    ASSERT_TRUE(Cache().AddItem(QStringLiteral("Acme"), 16, false));
    // The lines in turn: Acme is already in the list, Bolt is new, "client" is no heading, the
    // Task line has a field too many, "abc" is not a rate and Customer is new. The empty line ends
    // the import, so the value behind it is never read. That leaves a count of 2.
    const QByteArray file = "\"Client\",\"Acme\",\r\n"
                            "\"Client\",\"Bolt\",\r\n"
                            "\"client\",\"Lower\",\r\n"
                            "\"Task\",\"a\",\"b\"\r\n"
                            "\"Time Billing Rate\",\"abc\",\r\n"
                            "\"TIME CLIENT Desktop Term\",\"Customer\",\r\n"
                            "\r\n"
                            "\"Client\",\"After the empty line\",\r\n";
    EXPECT_EQ(Import(file), 2);
    EXPECT_EQ(ListTexts(16), (QStringList{"Acme", "Bolt"}));
    EXPECT_EQ(ListTexts(99), QStringList{"Customer"});
    EXPECT_TRUE(ListTexts(34).isEmpty());
    // Only the line with too many fields is reported; the unknown heading and the unusable rate
    // are passed over without a message.
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("The following pulldown entry has import format problems:\n\n"
                             "\"Task\",\"a\",\"b\"\n\nPossible reason: too much data/too many "
                             "fields in the data string.\n\nSkipping record."));
    EXPECT_EQ(m_messages.Requests()[0].caption, QStringLiteral("HLM Pulldown Import"));
}

TEST_P(PulldownCsvTest, ARefusedValueLeavesEveryListAsItWasAndRepeatsAreAddedOnce)
{
    ASSERT_TRUE(Cache().AddItem(QStringLiteral("Acme"), 16, false));
    const QByteArray values = "\"Client\",\"Bolt\",\r\n"
                              "\"Client\",\"Bolt\",\r\n"
                              "\"Task\",\"Design\",\r\n";
    const QString table = table_names::MakeTableName(table_names::kPulldownItems);
    // The trigger makes the database itself reject one particular value, which causes a failure in
    // the middle of an import whose earlier lines are all good.
    ASSERT_EQ(m_manager->Query("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                                   " WHEN NEW.FLD_STRING = 'refused' BEGIN SELECT RAISE(ABORT, "
                                   "'refused'); END",
                               1),
              1);
    QBuffer buffer;
    // The refused value comes last, so Bolt and Design have already been handled when the insert
    // fails and would remain if the import kept partial results.
    buffer.setData(values + "\"Project\",\"refused\",\r\n");
    buffer.open(QIODevice::ReadOnly);
    ImportRecordReader reader(buffer);
    const ImportResult result = ImportPulldownLines(nullptr, reader);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.count, 0);
    EXPECT_TRUE(m_messages.Requests().last().text.startsWith(
        QStringLiteral("The import could not be written to the database")));
    // The lists are read through the cache, so this shows that the cache, too, was not left with
    // values the database does not have.
    EXPECT_EQ(ListTexts(16), QStringList{"Acme"});
    EXPECT_TRUE(ListTexts(33).isEmpty());

    // The same good lines now count 2 for three lines, as the second Bolt is a repeat. Had the
    // failed run left anything behind, the count would be lower.
    EXPECT_EQ(Import(values), 2);
    EXPECT_EQ(ListTexts(16), (QStringList{"Acme", "Bolt"}));
    EXPECT_EQ(ListTexts(33), QStringList{"Design"});
}

TEST_P(PulldownCsvTest, AValueLongerThanItsColumnIsReportedAndNotStored)
{
    // One character above the limit: 256 are refused as too much data, while the first 255 of them
    // are stored whole.
    const QByteArray longValue(256, 'v');
    EXPECT_EQ(Import("\"Client\",\"" + longValue + "\",\r\n\"Client\",\"" + longValue.left(255) +
                     "\",\r\n"),
              1);
    EXPECT_EQ(ListTexts(16), QStringList{QString::fromLatin1(longValue.left(255))});
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.contains(
        QStringLiteral("Possible reason: too much data/too many fields in the data string.")));
}

TEST_P(PulldownCsvTest, AFileExportedReadsBackIntoAnEmptyInstallation)
{
    // Text outside ASCII shows that writing and reading agree on the encoding.
    ASSERT_TRUE(Cache().AddItem(QStringLiteral(u"Ünïcode 東京"), 17, false));
    ASSERT_TRUE(Cache().AddItem(QStringLiteral("Trip"), 68, false));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lists.csv"));
    ExportAll(path, 2);
    // Both lists are emptied after the export. Otherwise the import would find the values present
    // and add nothing.
    ASSERT_TRUE(Cache().DeleteList(17));
    ASSERT_TRUE(Cache().DeleteList(68));
    // Supplies the path in place of the user, since ImportPulldownsFromFile asks for the file
    // itself.
    csvtest::ScriptedFilePrompts prompts(path);
    EXPECT_TRUE(ImportPulldownsFromFile(nullptr));
    EXPECT_EQ(ListTexts(17), QStringList{QStringLiteral(u"Ünïcode 東京")});
    EXPECT_EQ(ListTexts(68), QStringList{QStringLiteral("Trip")});
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    EXPECT_TRUE(m_messages.Requests().last().text.endsWith(
        QStringLiteral("Imported 2 pulldown element(s) successfully.")));
}

TEST_P(PulldownCsvTest, AfterAFewProblemLinesInARowTheMessageOffersToSkipTheRest)
{
    QByteArray file;
    for (int i = 0; i < 5; ++i) {
        file += "\"Task\",\"a\",\"bad " + QByteArray::number(i) + "\"\r\n";
    }
    // A good line after five bad ones, then a sixth bad one, shows what happens to a run of
    // problems once it is interrupted.
    file += "\"Client\",\"Good\",\r\n\"Task\",\"b\",\"bad again\"\r\n";
    struct Case {
        int answer;
        qsizetype messages; ///< problem messages shown
        QString notice;
    };
    const Case cases[] = {
        // Yes on the third: the other three problem lines pass without a message, counted.
        {IDYES, 3, QStringLiteral("\n\n3 more line(s) with problems were skipped.")},
        // No: every problem line keeps its message; the good line starts a new run.
        {IDNO, 6, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The previous case stored "Good"; with the value still in the list this import would
        // count 0.
        ASSERT_TRUE(Cache().DeleteList(16));
        // A recorder for this case alone, so the indexes into its requests start at 0 each time.
        RecordingMessageService messages;
        // Two answers for the plain messages about the first two bad lines. The answers queued
        // after them are more than enough for the at most four messages that follow.
        messages.Answer(IDOK);
        messages.Answer(IDOK);
        for (int i = 0; i < 5; ++i) {
            messages.Answer(c.answer);
        }
        const ImportResult result = ImportResultOf(file);
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(ListTexts(16), QStringList{"Good"});
        EXPECT_EQ(result.notice, c.notice);
        // Stops the test when messages are missing, because the checks below index directly into
        // the list.
        ASSERT_EQ(messages.Requests().size(), c.messages);
        const QString question = QStringLiteral(
            "Skipping record.\n\nSeveral lines in a row could not be imported. Skip the "
            "remaining problem lines without asking?");
        EXPECT_TRUE(messages.Requests()[1].text.endsWith(QStringLiteral("Skipping record.")));
        // The first messages have no Yes and No buttons; these appear only with the third,
        // together with the question.
        EXPECT_EQ(messages.Requests()[1].type & MB_YESNO, 0);
        EXPECT_TRUE(messages.Requests()[2].text.endsWith(question));
        EXPECT_NE(messages.Requests()[2].type & MB_YESNO, 0);
        if (c.answer == IDNO) {
            // The line after the good one is the first of a new run: a plain message again.
            EXPECT_TRUE(messages.Requests()[5].text.endsWith(QStringLiteral("Skipping record.")));
        }
    }
}

/// A progress window that hands one close request of the program to the running import during
/// its first pump, as a click on the tray's Exit does while the import lets events in.
class CloseRequestingProgress : public SilentProgress {
public:
    CloseRequestingProgress(const QString& title, bool cancelButton, bool& offered, int& closes)
        : SilentProgress(title, cancelButton)
        , m_offered(offered)
        , m_closes(closes)
    {
    }

    // Runs the normal pump and then makes the offer. When it is not accepted, m_offered stays
    // false and the next pump tries again; once it is accepted, no second offer follows.
    void PumpMessages(bool escapeCancels) override
    {
        SilentProgress::PumpMessages(escapeCancels);
        if (!m_offered) {
            // The close runs only after the import has ended, when this window may be gone, so the
            // lambda holds the address of the test's counter and not `this`.
            m_offered = StoppableOperation::OfferClose([closes = &m_closes] { ++*closes; });
        }
    }

private:
    // Both members refer to variables of the test, because the window is created inside the
    // import, where the test cannot reach it.
    bool& m_offered;
    int& m_closes;
};

TEST_P(PulldownCsvTest, ACancelOrACloseRequestStopsTheImportAndKeepsNothing)
{
    const QByteArray file = "\"Client\",\"Bolt\",\r\n\"Task\",\"Design\",\r\n";
    {
        SilentProgressFactory progress;
        // The cancel comes after one step of a file with two lines, so it falls inside the import;
        // neither value may remain.
        progress.CancelAfterSteps(1);
        const ImportResult result = ImportResultOf(file);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.count, 0);
        EXPECT_TRUE(ListTexts(16).isEmpty());
        EXPECT_TRUE(ListTexts(33).isEmpty());
        ASSERT_FALSE(m_messages.Requests().isEmpty());
        EXPECT_EQ(m_messages.Requests().last().text, QStringLiteral("Import operation canceled."));
    }
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        // Declared inside the loop, so the import for each answer makes its own offer and counts
        // its own closes.
        bool offered = false;
        int closes = 0;
        const testsupport::ScopedSlot<&SetProgressFactory> factory(
            [&](QWidget*, const QString& title, bool cancelButton) {
                return std::make_unique<CloseRequestingProgress>(title, cancelButton, offered,
                                                                 closes);
            });
        RecordingMessageService messages;
        messages.Answer(answer);
        const ImportResult result = ImportResultOf(file);
        EXPECT_TRUE(offered);
        ASSERT_FALSE(messages.Requests().isEmpty());
        EXPECT_TRUE(messages.Requests()[0].text.startsWith(
            QStringLiteral("An import is running. Stop it and close Hourloom?")));
        // The close waits for the import to end; it follows only a stop.
        EXPECT_EQ(closes, 0);
        // The close is delivered through the event loop, so it needs this call to run: once after
        // a Yes, not at all after a No.
        QCoreApplication::processEvents();
        EXPECT_EQ(closes, answer == IDYES ? 1 : 0);
        EXPECT_EQ(result.cancelled, answer == IDYES);
        // A No lets the import finish normally, so Bolt is stored; a Yes discards it.
        EXPECT_EQ(ListTexts(16), answer == IDYES ? QStringList() : QStringList{"Bolt"});
        EXPECT_FALSE(StoppableOperation::IsRunning());
        // Clears what a finished import stored. After a stopped import the lists are already
        // empty, and DeleteList has to succeed then as well.
        ASSERT_TRUE(Cache().DeleteList(16));
        ASSERT_TRUE(Cache().DeleteList(33));
    }
}

TEST_P(PulldownCsvTest, TheHandheldWritesItsLinesWithLfAndReadsThemBack)
{
    // The variant stays in force for the whole test, so the file is both written and read as on
    // the handheld.
    const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld(
        BuildVariant::Handheld);
    ASSERT_TRUE(Cache().AddItem(QStringLiteral(u"Ünïcode 東京"), 17, false));
    ASSERT_TRUE(Cache().AddItem(QStringLiteral("Kunde"), 109, false));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lists.csv"));
    ExportAll(path, 2);
    QList<QByteArray> lines = csvtest::ReadFile(path).split('\n');
    std::sort(lines.begin(), lines.end());
    // No line ends in "\r" here, unlike on the desktop. The expected UTF-8 bytes are spelled out,
    // and the literal is split before "code" because the c would otherwise be read as another
    // digit of the hexadecimal escape.
    EXPECT_EQ(lines, (QList<QByteArray>{"",
                                        "\"Project\",\"\xC3\x9Cn\xC3\xAF"
                                        "code "
                                        "\xE6\x9D\xB1\xE4\xBA\xAC\",",
                                        "\"TIME CLIENT Device Term\",\"Kunde\","}));

    // Emptied so that the values found below can come only from the file with LF line ends.
    ASSERT_TRUE(Cache().DeleteList(17));
    ASSERT_TRUE(Cache().DeleteList(109));
    csvtest::ScriptedFilePrompts prompts(path);
    EXPECT_TRUE(ImportPulldownsFromFile(nullptr));
    EXPECT_EQ(ListTexts(17), QStringList{QStringLiteral(u"Ünïcode 東京")});
    EXPECT_EQ(ListTexts(109), QStringList{QStringLiteral("Kunde")});
}

// Supplies the engine parameter for the PulldownCsvTest cases; the plain tests of the map and of
// single lines need no database and run without it.
INSTANTIATE_TEST_SUITE_P(SQLite, PulldownCsvTest, testing::Values(VOEngine::SQLite),
                         dbtest::EngineName);

} // namespace pulldown_csv_test
