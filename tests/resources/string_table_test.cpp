/*
 * Parses a small table held in memory and checks the text found for each id, down to kept trailing
 * spaces and an id that is absent.
 */
#include "resources/string_table.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTableSource, ReadsEscapesCommentsAndEdgeSpaces)
{
    // For id 2 the parser receives a backslash and an n as two characters and must return one line
    // break. "bad line" has no tabs and must yield no id.
    const QByteArray source = "# a comment\n"
                              "1\tIDS_A\tSELECT * FROM \n"
                              "2\tIDS_B\tline\\nbreak\\ttab\\r\\\"q\\\" \\\\ end\n"
                              "3\tIDS_C\t%s\\\\%s\n"
                              "4\tIDS_D\t\xc3\xa9t\xc3\xa9\n"
                              "bad line\n"
                              "5\tIDS_E\t  \n";
    const StringTable table = StringTable::parse(source);
    EXPECT_EQ(table.text(1), QStringLiteral("SELECT * FROM "));
    EXPECT_EQ(table.text(2), QStringLiteral("line\nbreak\ttab\r\"q\" \\ end"));
    EXPECT_EQ(table.text(3), QStringLiteral("%s\\%s"));
    EXPECT_EQ(table.text(4), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(table.text(5), QStringLiteral("  "));
    EXPECT_EQ(table.ids(), QList<int>({1, 2, 3, 4, 5}));
    EXPECT_TRUE(table.text(6).isEmpty());
}

} // namespace
