/*
 * Writes a fixed set of records through the Quicken, QuickBooks and Timeslips writers and compares
 * the results, encoded as Windows-1252, byte for byte with golden files. The fixture supplies a
 * pinned locale, a scratch configuration and the records, so that only the writers can change the
 * output. Smaller tests then cover what the golden files leave open: header state, date and clock
 * settings, cut notes, payment types, and the question asked when a character does not fit the
 * encoding.
 */
#include "exchange/accounting/accounting_text.h"
#include "exchange/accounting/quickbooks_data_bridge.h"
#include "exchange/accounting/quicken_data_bridge.h"
#include "exchange/accounting/timeslips_data_bridge.h"
#include "exchange/csv/windows_1252.h"
#include "tests/exchange/accounting_records.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_environment.h"

#include <gtest/gtest.h>

namespace accounting_files_test {

QByteArray Golden(const char* name)
{
    // The data directory is a macro that expands to a string literal, joined to the folder name at
    // compile time.
    return testenv::fileBytes(QStringLiteral(HOURLOOM_TEST_DATA_DIR "/accounting/") +
                              QLatin1StringView(name));
}

QByteArray Bytes(const QString& text)
{
    return EncodeWindows1252(text);
}

// Turns a list of one record type into the list of base class pointers that the writers take, so
// times and expenses share one path.
QList<const CVORec*> Records(const auto& list)
{
    return {list.begin(), list.end()};
}

class AccountingFiles : public testing::Test {
protected:
    // Members are built in this order, so the locale and configuration are in place before the
    // records are made.
    testsupport::PinnedLocale m_locale;
    ScratchConfig m_config;
    accounting_records::RecordSet m_records = accounting_records::MakeRecordSet();
};

} // namespace accounting_files_test

using namespace accounting_files_test;

TEST_F(AccountingFiles, QuickenFilesMatchTheirGoldenBytes)
{
    // One writer serves all three records, because it has to remember that the header is already
    // out: only the first block starts with it.
    QuickenDataBridge time(1, 1);
    const QStringList timeBlocks = BridgeRecordBlocks(time, Records(m_records.Times()), nullptr);
    ASSERT_EQ(timeBlocks.size(), 3);
    EXPECT_TRUE(timeBlocks[0].startsWith(QStringLiteral("!Type:Oth L\r\nD03/05/2004")));
    EXPECT_TRUE(timeBlocks[1].startsWith(QStringLiteral("D03/06/2004"))) << "one header a file";
    EXPECT_EQ(Bytes(timeBlocks.join(QString())), Golden("time_records_t_positive.qif"));

    QuickenDataBridge expense(0, 0);
    EXPECT_EQ(
        Bytes(BridgeRecordBlocks(expense, Records(m_records.Expenses()), nullptr).join(QString())),
        Golden("expenses_u_negative.qif"));
}

TEST_F(AccountingFiles, EachQuickenExportStartsWithItsOwnHeader)
{
    // The header state must belong to the writer object. If it were shared between writers, the
    // second run would start without a header.
    for (int run = 0; run < 2; ++run) {
        QuickenDataBridge writer(1, 1);
        writer.WriteExpenseRecord(*m_records.taxi, nullptr);
        EXPECT_TRUE(writer.GetData().startsWith(QStringLiteral("!Type:Oth L\r\n")));
        EXPECT_EQ(writer.GetLength(), writer.GetData().size());
    }
}

TEST_F(AccountingFiles, IifTimerAndTransactionFilesMatchTheirGoldenBytes)
{
    QuickBooksDataBridge writer;
    const std::pair<QuickBooksDataBridge::HeaderValue, const char*> header[] = {
        {QuickBooksDataBridge::Ver, "8"},
        {QuickBooksDataBridge::Rel, "0"},
        {QuickBooksDataBridge::CompanyName, "River Consulting"},
        {QuickBooksDataBridge::ImportedBefore, "N"},
        {QuickBooksDataBridge::FromTimer, "Y"},
        {QuickBooksDataBridge::CompanyCreateTime, "1055167327"},
    };
    // The header values have to be set before the timer file is written from the same writer.
    for (const auto& [which, value] : header)
        writer.SetHeaderValue(which, QString::fromLatin1(value));
    EXPECT_EQ(Bytes(TimerFileText(writer, m_records.Times())), Golden("timer_activities.iif"));
    EXPECT_EQ(Bytes(TransactionFileText(writer, m_records.Expenses())),
              Golden("expense_transactions.iif"));
}

TEST_F(AccountingFiles, TimeslipsFilesMatchTheirGoldenBytes)
{
    // The writer is const, so the first file cannot leave state behind in it that would alter the
    // second.
    const TimeslipsDataBridge writer;
    EXPECT_EQ(Bytes(TimeslipsFileText(writer, Records(m_records.Times()))),
              Golden("time_records.timeslips.txt"));
    EXPECT_EQ(Bytes(TimeslipsFileText(writer, Records(m_records.Expenses()))),
              Golden("expenses.timeslips.txt"));
}

TEST_F(AccountingFiles, TimeslipsStartTimesFollowThe24HourClock)
{
    m_config->m_b24Hour = true;
    QString line;
    TimeslipsDataBridge().FormatTimeslipsLine(line, TimeslipsLineOf(*m_records.review));
    // Sections count from 0, so this is the eighth field of the line. The expected 1:30 PM start
    // must read "13:30".
    EXPECT_EQ(line.section(u'\t', 7, 7), QStringLiteral("13:30"));
}

TEST_F(AccountingFiles, IifDatesFollowTheTwoDateItems)
{
    const struct {
        bool monthDayYear;
        bool shortYear;
        QString date;
    } cases[] = {
        {true, false, QStringLiteral("03/05/2004")},
        {true, true, QStringLiteral("03/05/04")},
        {false, true, QStringLiteral("03/05/04")},
        {false, false, QStringLiteral("03/05/2004")},
    };
    CTRecord record;
    record.m_Date.Set(3, 5, 2004);
    for (const auto& c : cases) {
        m_config->m_bQBDateMDY = c.monthDayYear;
        m_config->m_bQBTwoDigitYear = c.shortYear;
        EXPECT_EQ(TimeActivityOf(record).date, c.date) << c.monthDayYear << c.shortYear;
    }
}

TEST_F(AccountingFiles, IifNotesAreCutAt1000CharactersBeforeEscaping)
{
    CTRecord record;
    // The first 1000 characters are the 999 x and the CR, so the cut falls between CR and LF. The
    // writer then drops the lone CR, and the note field ends right after the last x.
    record.m_strNote = QString(999, u'x') + QStringLiteral("\r\nyz");
    const TimeActivity activity = TimeActivityOf(record);
    EXPECT_EQ(activity.note.size(), 1000);
    QString text;
    QuickBooksDataBridge().WriteTimeActivity(text, activity);
    EXPECT_TRUE(text.contains(QString(999, u'x') + QStringLiteral("\tN\t0\r\n")))
        << "the CR of the cut CR LF is dropped";
    record.m_strNote = QString(1500, u'n');
    EXPECT_EQ(TimeActivityOf(record).note, QString(1000, u'n'));
}

TEST(QuickBooksTransactionType, IsTheKeywordOfAKnownTypePrefixOrThePaymentItself)
{
    // The keyword counts only in capitals, in brackets and with a blank after them. "(CHECK)Check"
    // lacks the blank and "(check) Check" the capitals, so both come back unchanged, as does an
    // empty payment.
    const struct {
        QString payment;
        QString type;
    } cases[] = {
        {QStringLiteral("(CHECK) Check"), QStringLiteral("CHECK")},
        {QStringLiteral("(BILL REFUND) Refund from a vendor"), QStringLiteral("BILL REFUND")},
        {QStringLiteral("(CHECK)Check"), QStringLiteral("(CHECK)Check")},
        {QStringLiteral("(check) Check"), QStringLiteral("(check) Check")},
        {QStringLiteral("Cash"), QStringLiteral("Cash")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTransactionType(c.payment), c.type) << c.payment.toStdString();
}

TEST(QuickBooksTransactionEntry, ANullRecordWritesNothing)
{
    QString text;
    // The result is 0 and the text stays as it was, so a caller can pass a null record without
    // checking first.
    EXPECT_EQ(BuildTransactionEntry(QuickBooksDataBridge(), text, nullptr), 0);
    EXPECT_TRUE(text.isEmpty());
}

TEST(AccountingFileEncoding, IsWindows1252AndAsksOnceForWhatItCannotHoldNamingTheLine)
{
    RecordingMessageService messages;
    // The expected literal is split after \x80 because a hex escape takes in every hex digit that
    // follows, and the 5 would become part of it.
    EXPECT_EQ(EncodeAccountingFile(nullptr, QStringLiteral("Caf\u00e9 \u20ac5\r\n"), 27665),
              std::optional<QByteArray>("Caf\xE9 \x80"
                                        "5\r\n"));
    EXPECT_TRUE(messages.Requests().isEmpty());

    // Two characters outside the code page, one question; No (the default) writes nothing.
    const QString text =
        QStringLiteral("!TRNS\tDATE\r\nTRNS\t\u0141\u00f3d\u017a\tx\r\nENDTRNS\r\n");
    EXPECT_EQ(EncodeAccountingFile(nullptr, text, 27665), std::nullopt);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].text,
              QStringLiteral("The character '\u0141' in \"TRNS \u0141\u00f3d\u017a x\" cannot be "
                             "written to this file, which holds Windows-1252 text only.\n\nWrite "
                             "it, and every other such character, as \"?\"? No writes nothing."));
    EXPECT_EQ(messages.Requests()[0].caption, QStringLiteral("QuickBooks Timer Data Export"));

    // The answer has to be given before the call that asks. Both letters then become "?" after a
    // single question, which brings the total to two.
    messages.Answer(IDYES);
    EXPECT_EQ(EncodeAccountingFile(nullptr, text, 27665),
              std::optional<QByteArray>("!TRNS\tDATE\r\nTRNS\t?\xF3"
                                        "d?\tx\r\nENDTRNS\r\n"));
    EXPECT_EQ(messages.Requests().size(), 2);

    // A character outside the basic plane is named whole and written as one "?".
    messages.Answer(IDYES);
    EXPECT_EQ(EncodeAccountingFile(nullptr, QString::fromUtf8("note \xF0\x9F\x98\x80!"), 27665),
              std::optional<QByteArray>("note ?!"));
    EXPECT_TRUE(messages.Requests().last().text.startsWith(
        QString::fromUtf8("The character '\xF0\x9F\x98\x80' in \"note")));
}
