/*
 * Copies stored records to a recording clipboard, once as CSV and once as readable text, and
 * compares what arrives there. The fixture adds one filled and one empty time record on top of the
 * base document and keeps their ids in that order, which the tests rely on. Each copy that reaches
 * the clipboard appends one entry to its list of texts, so the size of that list also tells
 * whether a call copied at all.
 */
#include "core/records/record_mode.h"
#include "exchange/csv/csv_format_settings.h"
#include "exchange/csv/record_clipboard.h"
#include "tests/exchange/csv_test_support.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"

#include <gtest/gtest.h>

namespace record_clipboard_test {

class RecordClipboardTest : public ProgramDocumentTest {
protected:
    void SetUpEngine() override
    {
        ProgramDocumentTest::SetUpEngine();
        for (const CTRecord& record : {csvtest::FullTimeRecord(), csvtest::EmptyTimeRecord()}) {
            ASSERT_EQ(m_doc.AddRecord(record, 0, 0, 0), 1);
            m_timeIds.append(record.GetId());
        }
    }

    testsupport::PinnedLocale m_locale;
    RecordingMessageService m_messages;
    csvtest::RecordingClipboard m_clipboard;
    UnivDataRefCol m_timeIds;
};

TEST_P(RecordClipboardTest, CsvCopyHoldsTheHeaderAndARowPerCheckedRecord)
{
    DoMainWndCopyRecordsCsv(nullptr, m_doc, m_timeIds);
    ASSERT_EQ(m_clipboard.texts.size(), 1);
    const QString text = m_clipboard.texts[0];
    // Three line ends stand for the header, the filled record and the empty one.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3);
    EXPECT_TRUE(text.startsWith(QStringLiteral("\"Date\",\"Start Time\"")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"no\",\"no\",\"\",\r\n")));
    EXPECT_EQ(GetCsvFormatSettings().RecordDelimiter, QStringLiteral("\r\n"));

    // A missing record ends the rows; what was built is copied.
    DoMainWndCopyRecordsCsv(
        nullptr, m_doc,
        {m_timeIds[0], QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), m_timeIds[1]});
    ASSERT_EQ(m_clipboard.texts.size(), 2);
    // Two line ends are the header and the first row. The id after the missing one is valid, so
    // passing over the gap would have given three.
    EXPECT_EQ(m_clipboard.texts[1].count(QStringLiteral("\r\n")), 2);
}

TEST_P(RecordClipboardTest, TextCopyIsAReadableBlockPerRecord)
{
    DoMainWndCopyRecordsText(nullptr, m_doc, {m_timeIds[0]});
    ASSERT_EQ(m_clipboard.texts.size(), 1);
    // The amount fits the line above it: 8.50 hours less the 0.50 break are 8.00, times 120.00
    // gives 960.00. An empty line closes the block.
    EXPECT_EQ(m_clipboard.texts[0],
              QStringLiteral("Date: 03/14/2026\r\n"
                             "Time: 09:00 AM - 05:30 PM (8.50 hours, 0.50 break)\r\n"
                             "Client: Acme, Inc.\r\nProject: Web\r\nSubproject: Design\r\n"
                             "Task: Layout\r\nRate: 120.00\r\nAmount: USD960.00\r\n"
                             "Billable: yes, Billed: no\r\n"
                             "Notes: Said \"hi\", then left\r\n\r\n"));

    DoMainWndCopyRecordsText(nullptr, m_doc,
                             {m_timeIds[0], QStringLiteral("0123456789ABCDEF0123456789ABCDEF")});
    EXPECT_EQ(m_clipboard.texts.size(), 1) << "a missing record leaves the clipboard alone";
}

TEST_P(RecordClipboardTest, AnExpenseWithoutDistanceSaysNotApplicable)
{
    // The kind is a global that has to match the record before it is added and copied.
    g_nRecordKind = kRecordKindExpense;
    const CERecord plain = csvtest::PlainExpense();
    ASSERT_EQ(m_doc.AddRecord(plain, 0, 0, 0), 1);
    DoMainWndCopyRecordsText(nullptr, m_doc, {plain.GetId()});
    ASSERT_EQ(m_clipboard.texts.size(), 1);
    const QStringList lines = m_clipboard.texts[0].split(QStringLiteral("\r\n"));
    // If the block closes with an empty line as a time record's does, the last two of the 14
    // pieces are empty and 12 lines hold text.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.mid(4, 4), (QStringList{"Miles: not applicable", "Start: not applicable",
                                            "End: not applicable", "Rate: not applicable"}));
    EXPECT_EQ(lines[10], QStringLiteral("Billable: no, Billed: no, Reimbursable: no, "
                                        "Reimbursed: no, Receipt: no"));
}

INSTANTIATE_TEST_SUITE_P(SQLite, RecordClipboardTest, testing::Values(VOEngine::SQLite),
                         dbtest::EngineName);

} // namespace record_clipboard_test
