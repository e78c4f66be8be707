/*
 * Parses small QuickBooks list texts from memory and checks what the imports make of them: the
 * names and the lists they go to, the header values stored in the configuration, and the rows
 * shown for review. Elements is the common entry for these tests and fails the running test if the
 * text does not parse. Two further tests cover the messages the Timer export gives about stored
 * header values, and the names taken from a Timeslips list.
 */
#include "exchange/accounting/accounting_list_import.h"

#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "exchange/accounting/accounting_exports.h"
#include "resources/string_ids.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace accounting_list_import_test {

/// The elements of a list file's text, read as the import reads them.
QList<CQuickBooksObject> Elements(QByteArray text)
{
    // The buffer reads from the array it is given without copying it, so the text is a parameter
    // by value that lives until parsing is done.
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    QList<CQuickBooksObject> elements;
    QList<CQuickBooksSchemaObject> definitions;
    QString status;
    // A parse failure is recorded but does not stop the test; the status text says what went
    // wrong.
    EXPECT_EQ(QuickBooksEngine().Parse(elements, definitions, file, status, false), 1)
        << status.toStdString();
    return elements;
}

// One element of every type the imports look at, each with a name.
const QByteArray kEveryType = "!OTHERNAME\tNAME\r\nOTHERNAME\tOtto\r\n"
                              "!VEND\tNAME\r\nVEND\tVera\r\n"
                              "!EMP\tNAME\r\nEMP\tEmil\r\nEMP\t\r\n"
                              "!CUST\tNAME\r\nCUST\tAcme:Web\r\n"
                              "!CLASS\tNAME\r\nCLASS\tConsulting\r\n"
                              "!INVITEM\tNAME\tINVITEMTYPE\r\nINVITEM\tDesign\tSERV\r\n"
                              "INVITEM\tCable\tPART\r\n"
                              "!ACCNT\tNAME\tACCNTTYPE\r\nACCNT\tTravel\tEXP\r\n";

} // namespace accounting_list_import_test

using namespace accounting_list_import_test;

TEST(QuickBooksListImport, EachKindTakesTheNamesOfItsTypesIntoTheirLists)
{
    const QList<CQuickBooksObject> elements = Elements(kEveryType);
    // Three element types share list 16. The employee without a name is left out, and names keep
    // the order they have in the file.
    const QList<PulldownName> shared = {
        {"Otto", 16}, {"Vera", 16}, {"Emil", 16}, {"Acme:Web", 17}, {"Consulting", 32}};
    // The two kinds differ only at the end: Timer takes the service item Design but not the part
    // Cable, Accounts takes the expense account Travel instead.
    EXPECT_EQ(QuickBooksListNames(QuickBooksListKind::Timer, elements),
              (shared + QList<PulldownName>{{"Design", 33}}));
    EXPECT_EQ(QuickBooksListNames(QuickBooksListKind::Accounts, elements),
              (shared + QList<PulldownName>{{"Travel", 68}}));
}

TEST(QuickBooksListImport, FindsTheHeaderOfItsKindOnly)
{
    const QList<CQuickBooksObject> timer =
        Elements("!TIMERHDR\tVER\r\nTIMERHDR\t8\r\n!EMP\tNAME\r\nEMP\tEmil\r\n");
    // An assertion, not an expectation, because the next line dereferences the result.
    ASSERT_NE(FindQuickBooksHeader(QuickBooksListKind::Timer, timer), nullptr);
    EXPECT_EQ(FindQuickBooksHeader(QuickBooksListKind::Timer, timer)->GetValue("VER"), "8");
    EXPECT_EQ(FindQuickBooksHeader(QuickBooksListKind::Accounts, timer), nullptr);
    const QList<CQuickBooksObject> accounts = Elements("!HDR\tPROD\r\nHDR\tQuickBooks Pro\r\n");
    EXPECT_NE(FindQuickBooksHeader(QuickBooksListKind::Accounts, accounts), nullptr);
}

TEST(QuickBooksListImport, StoresTheHeaderValuesAndKeepsAStoredOneTheFileLeavesEmpty)
{
    ScratchConfig config;
    RecordingMessageService messages;
    // Stored beforehand because the header below has no COMPANYCREATETIME column. The value read
    // from it is empty, is refused with one message, and 1000 must remain.
    ASSERT_TRUE(config->StoreRegistryKey("QuickBooksCOMPANYCREATETIME", QString("1000"), false));
    const QList<CQuickBooksObject> elements =
        Elements("!TIMERHDR\tVER\tREL\tCOMPANYNAME\r\nTIMERHDR\t8\t0\tRiver Consulting\r\n");
    StoreQuickBooksHeader(QuickBooksListKind::Timer, elements.first(), *config);
    const std::pair<const char*, const char*> expected[] = {
        {"QuickBooksVER", "8"},
        {"QuickBooksREL", "0"},
        {"QuickBooksCOMPANYNAME", "River Consulting"},
        {"QuickBooksCOMPANYCREATETIME", "1000"},
    };
    for (const auto& [name, value] : expected) {
        QString stored;
        EXPECT_TRUE(config->ReadRegistryKey(name, stored, false)) << name;
        EXPECT_EQ(stored, value) << name;
    }
    EXPECT_EQ(messages.Requests().size(), 1) << "the configuration refuses the empty value";

    const QList<CQuickBooksObject> header =
        Elements("!HDR\tPROD\tVER\tREL\tIIFVER\tACCNTNT\tACCNTNTSPLITTIME\r\n"
                 "HDR\tQuickBooks Pro\tVersion 8.0D\tRelease R1P\t1\tN\t0\r\n");
    // This header has a VER of its own, "Version 8.0D". Its values go under names with an added
    // TNX, so the Timer's "8" stays in place.
    StoreQuickBooksHeader(QuickBooksListKind::Accounts, header.first(), *config);
    QString iifVersion;
    EXPECT_TRUE(config->ReadRegistryKey("QuickBooksTNXIIFVER", iifVersion, false));
    EXPECT_EQ(iifVersion, "1");
    QString timerVersion;
    config->ReadRegistryKey("QuickBooksVER", timerVersion, false);
    EXPECT_EQ(timerVersion, "8") << "the account list leaves the Timer values alone";
}

TEST(QuickBooksTimerExport, ReportsMissingHeaderValuesOnlyOnceSomeAreStored)
{
    ScratchConfig config;
    // The record kind is a global, so the test sets it instead of relying on what ran before.
    g_nRecordKind = kRecordKindTime;
    // Each call has its own message service, so texts do not add up between calls. The dialog is
    // rejected as soon as it opens, and Acted confirms that the export got as far as showing it.
    const auto messagesBeforeTheDialog = [] {
        RecordingMessageService messages;
        const testsupport::NextModalDialog cancel(testsupport::Reject);
        DoMainWndExportQuickBooksTimer(ExportHost{}, {});
        EXPECT_TRUE(cancel.Acted());
        QStringList texts;
        for (const MessageRequest& request : messages.Requests())
            texts << request.text;
        return texts;
    };
    EXPECT_EQ(messagesBeforeTheDialog(), QStringList())
        << "before the first Timer list import nothing is stored and nothing is wrong";

    // Two of the four values are now stored, which shows that an import took place, so the other
    // two are reported, release first.
    ASSERT_TRUE(config->StoreRegistryKey("QuickBooksVER", QString("8"), false));
    ASSERT_TRUE(config->StoreRegistryKey("QuickBooksCOMPANYNAME", QString("River"), false));
    EXPECT_EQ(messagesBeforeTheDialog(),
              (QStringList{GetResString(ids::IDS_QB_MISSING_REL),
                           GetResString(ids::IDS_QB_MISSING_COMPANYCREATETIME)}));
}

TEST(QuickBooksListImport, ReviewRowsShowEachElementThenItsFields)
{
    const QList<QStringList> rows =
        QuickBooksListRows(Elements("!CUST\tNAME\tPHONE\r\nCUST\tAcme\t555\r\n"));
    // A row has three columns: the element type stands alone in the first, and the fields below
    // leave it empty and give name and value.
    EXPECT_EQ(rows,
              (QList<QStringList>{{"CUST", "", ""}, {"", "NAME", "Acme"}, {"", "PHONE", "555"}}));
}

TEST(TimeslipsListImport, TakesEveryNameButEmptyOnesForTheChosenList)
{
    // The comma does not split "Smith, John", and the list number passed in is attached to both
    // names kept.
    EXPECT_EQ(TimeslipsListNames({"Acme", "", "Smith, John"}, 33),
              (QList<PulldownName>{{"Acme", 33}, {"Smith, John", 33}}));
}
