/*
 * Checks how menu items get their access keys when a term replaces their text. The texts of a
 * whole menu go in together, as pairs of the original text and an optional term, because a letter
 * is free only in relation to the other items. Results are compared as complete strings, which
 * fixes both the chosen letter and the doubling of literal ampersands. The helper builds one
 * realistic menu, so that a table of terms can run against the same fixed items.
 */
#include "shell/frame/menu_access_keys.h"

#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using Item = MenuAccessKeys::Item;

TEST(MenuAccessKeys, TheKeyIsTheCharacterAfterASingleAmpersandBeforeATab)
{
    EXPECT_EQ(MenuAccessKeys::AccessKey("B&illed"), QChar(u'i'));
    EXPECT_EQ(MenuAccessKeys::AccessKey("&Not Exported"), QChar(u'n'));
    // The doubled ampersand is passed over as a literal one, so the search goes on to the C. The
    // key is reported in lower case.
    EXPECT_EQ(MenuAccessKeys::AccessKey("R&&D &Costs"), QChar(u'c'));
    EXPECT_TRUE(MenuAccessKeys::AccessKey("R&&D").isNull());
    EXPECT_TRUE(MenuAccessKeys::AccessKey("Client").isNull());
    EXPECT_TRUE(MenuAccessKeys::AccessKey("Trailing&").isNull());
    // What follows the tab is the shortcut text, so an ampersand there marks no key.
    EXPECT_TRUE(MenuAccessKeys::AccessKey("Find\tCtrl+&F").isNull());
    EXPECT_EQ(MenuAccessKeys::Escaped("R&D"), QStringLiteral("R&&D"));
}

/// The Edit > Mark pop-up of the desktop with the terms of a case renaming its items.
QStringList MarkMenu(const std::optional<QString>& billable, const std::optional<QString>& billed,
                     const std::optional<QString>& reimbursable,
                     const std::optional<QString>& reimbursed,
                     const std::optional<QString>& receipt)
{
    // An item without a term keeps its text unchanged, but its key still counts as taken: here x
    // and n are never free for a renamed item.
    return MenuAccessKeys::Texts({{"&Billable", billable},
                                  {"B&illed", billed},
                                  {"", std::nullopt}, // separator
                                  {"&Reimbursable", reimbursable},
                                  {"R&eimbursed", reimbursed},
                                  {"With Re&ceipt", receipt},
                                  {"", std::nullopt},
                                  {"E&xported", std::nullopt},
                                  {"&Not Exported", std::nullopt}});
}

TEST(MenuAccessKeys, RenamedItemsKeepTheirLetterWhereTheTermHoldsItElseTakeAFreeOne)
{
    // A new letter is sought at word starts first, then anywhere in the term. "Slip Kept" finds S
    // used by "Sent" and takes K, not the l that comes earlier. For "Extra", e belongs to
    // "Refunded" and x to "Exported", so it takes t; "Netted" then has only d left.
    const struct {
        const char* name;
        QStringList terms; // billable, billed, reimbursable, reimbursed, receipt
        QStringList texts;
    } cases[] = {
        {"the default terms keep the resource's keys",
         {"Billable", "Billed", "Reimbursable", "Reimbursed", "Receipt"},
         {"&Billable", "B&illed", "&Reimbursable", "R&eimbursed", "Re&ceipt"}},
        {"the letter kept where it stands first in the term, in either case",
         {"Fee-based", "Invoiced", "Rechargeable", "Repaid", "Voucher"},
         {"Fee-&based", "&Invoiced", "&Rechargeable", "R&epaid", "Vou&cher"}},
        {"a term without the letter takes a free word start",
         {"Due", "Sent", "Claimable", "Paid Back", "Slip Kept"},
         {"&Due", "&Sent", "&Claimable", "&Paid Back", "Slip &Kept"}},
        {"letters used by other items are passed over, the fixed items' too",
         {"Extra", "Netted", "Refund due", "Refunded", "Note"},
         {"Ex&tra", "Nette&d", "&Refund due", "R&efunded", "N&ote"}},
        {"an item keeping its own letter comes before one that needs another",
         {"Issued", "Invoiced", "Reimbursable", "Reimbursed", "Receipt"},
         {"I&ssued", "&Invoiced", "&Reimbursable", "R&eimbursed", "Re&ceipt"}},
        {"an ampersand of the term shows as typed",
         {"R&D", "Billed", "Reimbursable", "Reimbursed", "Receipt"},
         {"R&&&D", "B&illed", "&Reimbursable", "R&eimbursed", "Re&ceipt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList texts =
            MarkMenu(c.terms[0], c.terms[1], c.terms[2], c.terms[3], c.terms[4]);
        // Index 2 is the separator, so the five renamed items are 0, 1, 3, 4 and 5.
        const QStringList renamed = {texts[0], texts[1], texts[3], texts[4], texts[5]};
        EXPECT_EQ(renamed, c.texts);
        EXPECT_EQ(texts.mid(6), QStringList({"", "E&xported", "&Not Exported"}));
    }
}

TEST(MenuAccessKeys, WithoutAFreeLetterTheKeyIsSharedAndWithoutALetterThereIsNone)
{
    // "Ex" has only letters that the other items use: its first letter is shared.
    EXPECT_EQ(MenuAccessKeys::Texts({{"&Billable", QStringLiteral("Ex")},
                                     {"E&xported", std::nullopt},
                                     {"&Everything", std::nullopt}}),
              QStringList({"&Ex", "E&xported", "&Everything"}));
    EXPECT_EQ(MenuAccessKeys::Texts({{"&Billable", QStringLiteral("$ %")}}), QStringList({"$ %"}));
    // A term that is present but null still replaces the text, leaving it empty; only std::nullopt
    // keeps the original.
    EXPECT_EQ(MenuAccessKeys::Texts({{"&Billable", QString()}}), QStringList({""}));
}

// No key is added even though letters are free, but an ampersand in the term is still doubled so
// that it shows as a character.
TEST(MenuAccessKeys, AnItemWithoutAKeyOfItsOwnGetsTheTermAlone)
{
    // The QuickNav pickers and the handheld's items carry no keys.
    EXPECT_EQ(MenuAccessKeys::Texts(
                  {{"Client", QStringLiteral("Customer & Co")}, {"Project", std::nullopt}}),
              QStringList({"Customer && Co", "Project"}));
}

} // namespace
