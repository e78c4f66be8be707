#include "exchange/accounting/string_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace string_parser_test {

std::vector<QByteArray> Split(const QByteArray& line, const StringParserOptions& options)
{
    CStringParser parser;
    const int count = parser.Split(line, options);
    EXPECT_EQ(count, parser.count());
    return {parser.fields().begin(), parser.fields().end()};
}

constexpr StringParserOptions kTabs{'\t', '"', 0, 0};

} // namespace string_parser_test

using namespace string_parser_test;

TEST(StringParser, SplitsTabLinesWithQuotesAsListFilesNeed)
{
    const struct {
        QByteArray line;
        std::vector<QByteArray> fields;
    } cases[] = {
        {"a\tb", {"a", "b"}},
        {"a\t\tb", {"a", "", "b"}},
        {"a\t", {"a"}},
        {"\ta", {"", "a"}},
        {"\"x\ty\"", {"x\ty"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"a\"\"\tb\"", {"a\"", "b"}},
        {"", {}},
        {"\t\t", {"", ""}},
        {"a\"b\"c\td", {"abc", "d"}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.line, kTabs), c.fields) << c.line.toStdString();
}

TEST(StringParser, CollapseMergesRunsOfDelimiters)
{
    EXPECT_EQ(Split("a,,,b", {',', '"', 0, 1}), (std::vector<QByteArray>{"a", "b"}));
    EXPECT_EQ(Split("a,,,b", {',', '"', 0, 0}), (std::vector<QByteArray>{"a", "", "", "b"}));
}

TEST(StringParser, AnEscapedQuoteIsAnOrdinaryCharacterAndEscapesPairUp)
{
    const StringParserOptions options{',', '"', '\\', 0};
    // One escape: the quote is text and quoting does not start, so the comma splits.
    EXPECT_EQ(Split(R"(a\"b,c)", options), (std::vector<QByteArray>{"a\"b", "c"}));
    // Two escapes: one backslash is kept and the quote opens quoting, which protects the comma.
    EXPECT_EQ(Split(R"(a\\"b,c")", options), (std::vector<QByteArray>{"a\\b,c"}));
    // Escapes before anything else than a quote are kept as they are.
    EXPECT_EQ(Split(R"(a\\b)", options), (std::vector<QByteArray>{"a\\\\b"}));
}

TEST(StringParser, TellsWhenALineEndsInsideQuotesAndForgetsItOnTheNextSplit)
{
    CStringParser parser;
    EXPECT_EQ(parser.Split("\"Smith, John,Oak", {',', '"', 0, 0}), 1);
    EXPECT_TRUE(parser.EndedInQuotes());
    EXPECT_EQ(parser.fields().first(), QByteArray("Smith, John,Oak"));
    parser.Split("\"Smith, John\",Oak", {',', '"', 0, 0});
    EXPECT_FALSE(parser.EndedInQuotes());
    EXPECT_EQ(parser.count(), 2);
    parser.Free();
    EXPECT_EQ(parser.count(), 0);
}
