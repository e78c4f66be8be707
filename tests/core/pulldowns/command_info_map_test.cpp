/*
 * Checks two lookup tables: command names and descriptions by command id, and chart style names
 * with their gallery numbers. CCommandInfoMap must be built from a term source before it answers;
 * Build inserts the source's field terms into the texts, and building again replaces them. The
 * tests feed it the default terms, a terminology map and a source with renamed fields, then look
 * up commands that do and do not mention those fields. The chart style tests read the names from
 * the table and send them back through the search.
 */
#include "core/config/chart_style_table.h"
#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/command_terms.h"
#include "core/pulldowns/terminology_map.h"
#include "core/values/resource_strings.h"
#include "tests/support/qt_print.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {

/// Terms as a user may have renamed them; unnamed fields fall back to the defaults.
class RenamedTerms : public CommandTermSource {
public:
    // Maps field ids to their new terms; ids left out keep the built-in term.
    explicit RenamedTerms(QHash<int, QString> renamed)
        : m_renamed(std::move(renamed))
    {
    }
    QString GetTermText(int fieldId) const override
    {
        return m_renamed.value(fieldId, m_defaults.GetTermText(fieldId));
    }

private:
    QHash<int, QString> m_renamed;
    DefaultCommandTerms m_defaults;
};

// One expected command: its id and the texts it should have once the default terms are in place.
struct CommandRowCase {
    unsigned short id;
    const char* name;
    const char* description;
};

// Rows such as 40055 carry a term in both name and description, while 40005 has none and must come
// through unchanged. Id 0 is the separator, a real row with its own texts.
TEST(CommandInfoMap, HoldsEveryCommandWithTheDefaultTermsInserted)
{
    const CommandRowCase cases[] = {
        {40077, "Copy to clipboard", "Copy checked record(s) to clipboard in the CSV format"},
        {40005, "Refresh", "Reload database data and refresh all application views"},
        {32868, "Reload and refresh report", "Reload and refresh report"},
        {32846, "Reset", "Discard Record List View query and see complete current data collection"},
        {0, "----------", "Separator"},
        {40055, "Mark 'Billed'", "Mark checked record(s) as 'Billed'"},
        {32840, "Pick 'Client'", "View records with a particular 'Client' only (pick from a list)"},
        {32844, "Pick 'Description'",
         "View records with a particular 'Description' only (pick from a list)"},
        {32845, "Pick 'Payment'",
         "View records with a particular 'Payment' only (pick from a list)"},
        {32898, "Pick 'Billable'",
         "View records with a particular 'Billable' state only (pick from a list)"},
        {32902, "Pick 'Receipt'",
         "View records with a particular 'Receipt' state only (pick from a list)"},
        {32903, "Pick 'Exported'",
         "View records with a particular 'Exported' state only (pick from a list)"},
    };
    CCommandInfoMap map;
    const DefaultCommandTerms terms;
    // Nothing below can hold without a built map, so a failed build ends the test here.
    ASSERT_EQ(map.Build(&terms), 1);
    EXPECT_TRUE(map.IsBuilt());
    for (const CommandRowCase& row : cases) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(map.GetName(row.id), QString::fromUtf8(row.name));
        EXPECT_EQ(map.GetDescription(row.id), QString::fromUtf8(row.description));
    }
    // The built map must hold as many entries as the table has rows. Adding or removing a command
    // means changing both numbers.
    EXPECT_EQ(CCommandInfoMap::GetTableSize(), 95);
    EXPECT_EQ(map.GetCount(), 95);
}

// Unknown ids answer with empty texts, so a text that is not empty shows that the command is in
// the table. A percent sign left in a description would mean a placeholder that received no term.
TEST(CommandInfoMap, EveryCommandHasANameAndADescription)
{
    CCommandInfoMap map;
    const DefaultCommandTerms terms;
    map.Build(&terms);
    const unsigned short sample[] = {
        40144, 40134, 40135, 115,   32861, 40102, 32927, 32933, 32929, 32935, 32936, 32937,
        32793, 40019, 32866, 32931, 32907, 32873, 32932, 32908, 32879, 32880, 40132, 32881,
        32882, 40003, 101,   102,   103,   114,   40068, 40111, 40112, 40113, 40011, 40012,
        32808, 59393, 32832, 32804, 32806, 32807, 32874, 32876, 32877, 32847, 32848, 40067,
        32834, 32835, 32836, 32839, 32837, 32838, 32905, 32904};
    for (unsigned short id : sample) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(map.GetName(id).isEmpty());
        EXPECT_FALSE(map.GetDescription(id).isEmpty());
        EXPECT_FALSE(map.GetDescription(id).contains(QLatin1Char('%')));
    }
}

// The terminology map serves directly as a term source. Field 100 is assigned here and shows in
// command 32841; field 99 is not, so command 32840 keeps the default "Client".
TEST(CommandInfoMap, TakesTheTermsOfTheTerminologyMap)
{
    TerminologyMap terms;
    terms.SetAssigned(100, QStringLiteral("Matter"));
    CCommandInfoMap map;
    ASSERT_EQ(map.Build(&terms), 1);
    EXPECT_EQ(map.GetName(32841), QStringLiteral("Pick 'Matter'"));
    EXPECT_EQ(map.GetName(32840), QStringLiteral("Pick 'Client'"));
}

// One field can feed several commands: renaming 108 changes both the mark command 40055 and the
// pick command 32899. Command 32840 uses field 99, which was not renamed.
TEST(CommandInfoMap, RenamedTermsReachOnlyTheirCommands)
{
    CCommandInfoMap map;
    const RenamedTerms terms({{100, QStringLiteral("Matter")}, {108, QStringLiteral("Invoiced")}});
    ASSERT_EQ(map.Build(&terms), 1);
    EXPECT_EQ(map.GetName(32841), QStringLiteral("Pick 'Matter'"));
    EXPECT_EQ(map.GetDescription(32841),
              QStringLiteral("View records with a particular 'Matter' only (pick from a list)"));
    EXPECT_EQ(map.GetName(40055), QStringLiteral("Mark 'Invoiced'"));
    EXPECT_EQ(map.GetName(32899), QStringLiteral("Pick 'Invoiced'"));
    EXPECT_EQ(map.GetName(32840), QStringLiteral("Pick 'Client'"));
}

// A term is user text and may look like a format. It must go in as it stands, since reading it as
// a format again would treat its %s and %d as further placeholders.
TEST(CommandInfoMap, TermsWithPercentSignsAreInsertedAsText)
{
    CCommandInfoMap map;
    const RenamedTerms terms({{99, QStringLiteral("100% %s %d")}});
    map.Build(&terms);
    EXPECT_EQ(map.GetName(32840), QStringLiteral("Pick '100% %s %d'"));
}

// The second build must start from the table's own texts; working on the texts already filled in
// would leave "Activity" in place.
TEST(CommandInfoMap, RebuildingTakesTheNewTerms)
{
    CCommandInfoMap map;
    const RenamedTerms first({{102, QStringLiteral("Activity")}});
    const RenamedTerms second({{102, QStringLiteral("Phase")}});
    map.Build(&first);
    map.Build(&second);
    EXPECT_EQ(map.GetName(32843), QStringLiteral("Pick 'Phase'"));
}

// Empty text is the answer for each kind of miss. Before building this holds even for id 0, which
// is a real row. A build without terms returns 0 and leaves a new map unbuilt.
TEST(CommandInfoMap, AnswersEmptyBeforeBuildingWithoutTermsAndForUnknownIds)
{
    CCommandInfoMap map;
    EXPECT_TRUE(map.GetName(32841).isEmpty());
    EXPECT_TRUE(map.GetDescription(0).isEmpty());
    EXPECT_EQ(map.Build(nullptr), 0);
    EXPECT_FALSE(map.IsBuilt());
    EXPECT_TRUE(map.GetName(40005).isEmpty());

    const DefaultCommandTerms terms;
    map.Build(&terms);
    EXPECT_TRUE(map.GetName(12345).isEmpty());
    EXPECT_TRUE(map.GetDescription(12345).isEmpty());
    // A later build without terms keeps the built map.
    EXPECT_EQ(map.Build(nullptr), 0);
    EXPECT_EQ(map.GetName(40005), QStringLiteral("Refresh"));
}

// Different ids may share a term: 99 and 119 both give "Client". An id without a term gives an
// empty string.
TEST(DefaultCommandTerms, GivesTheBuiltInTermsAndNothingForOtherIds)
{
    const DefaultCommandTerms terms;
    EXPECT_EQ(terms.GetTermText(99), QStringLiteral("Client"));
    EXPECT_EQ(terms.GetTermText(119), QStringLiteral("Client"));
    EXPECT_EQ(terms.GetTermText(130), QStringLiteral("Reimbursed"));
    EXPECT_EQ(terms.GetTermText(147), QStringLiteral("Exported"));
    EXPECT_TRUE(terms.GetTermText(109).isEmpty());
    EXPECT_TRUE(terms.GetTermText(0).isEmpty());
}

TEST(ChartStyleTable, ListsSeventeenDistinctNamesInTableOrder)
{
    const ChartStyleTable table;
    // The entry already in the list must be gone afterwards: GetNames replaces the list and does
    // not append, otherwise the size would be 18.
    QStringList names{QStringLiteral("left over")};
    table.GetNames(names);
    ASSERT_EQ(names.size(), 17);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 17);
    EXPECT_FALSE(names.contains(QString()));
    EXPECT_EQ(names.first(), GetResString(23764));
    EXPECT_EQ(names.last(), GetResString(23798));
}

// Pairs names and galleries by position, so the order of GetNames matters. The gallery numbers
// have gaps (9, 16 and 17 are absent) and can't be worked out from the position.
TEST(ChartStyleTable, MapsEveryNameToItsGallery)
{
    const ChartStyleTable table;
    QStringList names;
    table.GetNames(names);
    const int galleries[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 18, 19, 20};
    // Must stop the test on a mismatch, because the loop indexes the array by the number of names.
    ASSERT_EQ(names.size(), static_cast<int>(std::size(galleries)));
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(table.FindStyle(names[i]), galleries[i]);
    }
    EXPECT_EQ(ChartStyleTable::GetDefaultName(), GetResString(23743));
}

// Case is ignored, but the length must match: a name one letter short, one with a trailing space
// and an empty one all fall back to the default gallery.
TEST(ChartStyleTable, MatchesWholeNamesWithoutRegardToCase)
{
    const ChartStyleTable table;
    const QString bar = GetResString(23788);
    EXPECT_EQ(table.FindStyle(bar.toUpper()), 2);
    EXPECT_EQ(table.FindStyle(bar.toLower()), 2);
    EXPECT_EQ(table.FindStyle(bar.left(bar.size() - 1)), ChartStyleTable::kDefaultGallery);
    EXPECT_EQ(table.FindStyle(bar + QLatin1Char(' ')), ChartStyleTable::kDefaultGallery);
    EXPECT_EQ(table.FindStyle(QString()), ChartStyleTable::kDefaultGallery);
}

} // namespace
