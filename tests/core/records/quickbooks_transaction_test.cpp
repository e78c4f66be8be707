/*
 * Checks the fixed list of transaction types and the text form that packs two values into one
 * "(SPLIT) first ~ second" string. TakeApart fills a QuickBooksTransactionTexts from four expense
 * texts, and PutTogether writes them back from its fields. The tests go through both directions,
 * so a change to the prefix or to the separator has to be made on both sides.
 */
#include "core/records/quickbooks_transaction.h"
#include "tests/support/qt_print.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace quickbooks_transaction_test {

TEST(QuickBooksTransactionTypes, NineteenTypesInIifOrderWithTheirEntries)
{
    const QStringList keywords = {"BEGINBALCHECK", "BILL",        "BILLCCARD",   "BILLPMT",
                                  "BILL REFUND",   "CASH REFUND", "CASH SALE",   "CCARD REFUND",
                                  "CHECK",         "CREDIT CARD", "CREDIT MEMO", "DEPOSIT",
                                  "ESTIMATES",     "GENERAL",     "JOURNAL",     "INVOICE",
                                  "PAYMENT",       "PURCHORD",    "TRANSFER"};
    // This has to stop the test on a mismatch, because the loop below indexes `keywords` by
    // positions of the other list.
    ASSERT_EQ(QuickBooksTransactionTypes.size(), size_t(keywords.size()));
    QSet<QString> entries;
    for (size_t i = 0; i < QuickBooksTransactionTypes.size(); ++i) {
        const QuickBooksTransactionType& type = QuickBooksTransactionTypes[i];
        EXPECT_EQ(TransactionTypeKeyword(type), keywords[qsizetype(i)]) << i;
        const QString entry = TransactionTypeEntry(type);
        EXPECT_TRUE(entry.startsWith("(" + keywords[qsizetype(i)] + ") ")) << qPrintable(entry);
        // The 3 stands for the two brackets and the space: "(CHECK) " has 5 + 3 = 8 characters, so
        // a longer entry has text after them.
        EXPECT_GT(entry.size(), keywords[qsizetype(i)].size() + 3) << "a description follows";
        entries.insert(entry);
    }
    // The set drops duplicates, so 19 entries here mean that no two types share one.
    EXPECT_EQ(entries.size(), 19);
    EXPECT_EQ(TransactionTypeEntry(QuickBooksTransactionTypes[0]),
              "(BEGINBALCHECK) Beginning balance - balance sheet");
    EXPECT_EQ(TransactionTypeEntry(QuickBooksTransactionTypes[8]), "(CHECK) Check");
    EXPECT_EQ(TransactionTypeEntry(QuickBooksTransactionTypes[11]),
              "(DEPOSIT) Bank/money market deposit");
    EXPECT_EQ(TransactionTypeEntry(QuickBooksTransactionTypes[18]),
              "(TRANSFER) Transfer of funds - balance sheet");
}

TEST(QuickBooksSplitText, SidesComeApartAtTheFirstTildeAndGoBackTogether)
{
    // Only the first " ~ " separates, so a later one stays in the second side. A text without the
    // prefix or without the separator gives two empty sides, and these format to an empty text,
    // not to the original one.
    const struct {
        const char* text;
        const char* first;
        const char* second;
        const char* rebuilt; // the text the two sides give again
    } cases[] = {
        {"(SPLIT) Travel ~ Office", "Travel", "Office", "(SPLIT) Travel ~ Office"},
        {"(SPLIT) Travel ~ ", "Travel", "", "(SPLIT) Travel ~ "},
        {"(SPLIT)  ~ Office", "", "Office", "(SPLIT)  ~ Office"},
        {"(SPLIT) A ~ B ~ C", "A", "B ~ C", "(SPLIT) A ~ B ~ C"},
        {"(SPLIT) Travel", "", "", ""},
        {"Travel ~ Office", "", "", ""},
        {"Website", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        QuickBooksTransactionTexts texts;
        // Old values show that TakeApart also overwrites a pair whose text is empty.
        texts.TransactionName = "stale";
        texts.DistributionName = "stale";
        texts.TakeApart("", c.text, "", "");
        EXPECT_EQ(texts.TransactionAccount, c.first) << c.text;
        EXPECT_EQ(texts.DistributionAccount, c.second) << c.text;
        EXPECT_EQ(texts.TransactionName, "") << c.text;
        EXPECT_EQ(texts.DistributionName, "") << c.text;
        EXPECT_EQ(FormatSplitName(c.first, c.second), c.rebuilt) << c.text;
    }
}

TEST(QuickBooksSplitText, EachExpenseTextCarriesItsOwnPair)
{
    QuickBooksTransactionTexts texts;
    // The arguments are type, accounts, names and classes. "Website" is no split text, so both
    // class fields end up empty.
    texts.TakeApart("(CHECK) Check", "(SPLIT) Travel ~ Office", "(SPLIT) Acme ~ Bolt Inc",
                    "Website");
    EXPECT_EQ(texts.TransactionType, "(CHECK) Check");
    EXPECT_EQ(texts.TransactionAccount, "Travel");
    EXPECT_EQ(texts.DistributionAccount, "Office");
    EXPECT_EQ(texts.TransactionName, "Acme");
    EXPECT_EQ(texts.DistributionName, "Bolt Inc");
    EXPECT_EQ(texts.TransactionClass, "");
    EXPECT_EQ(texts.DistributionClass, "");

    texts.DistributionClass = "Overhead";
    texts.TransactionAccount.clear();
    texts.DistributionAccount.clear();
    // The outputs start filled, so the empty description below proves that PutTogether assigns it
    // instead of skipping it.
    QString payment = "old";
    QString description = "old";
    QString client = "old";
    QString project = "old";
    texts.PutTogether(payment, description, client, project);
    EXPECT_EQ(payment, "(CHECK) Check");
    EXPECT_EQ(description, "") << "two empty sides empty the text";
    EXPECT_EQ(client, "(SPLIT) Acme ~ Bolt Inc");
    EXPECT_EQ(project, "(SPLIT)  ~ Overhead");
}

} // namespace quickbooks_transaction_test
