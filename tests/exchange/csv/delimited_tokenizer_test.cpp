/*
 * Pins down how one line of delimited text is split into values, and how values are prepared for
 * writing so that they read back unchanged. A table drives TokenizeDelimitedLine through
 * qualifiers, delimiters, field limits and formula apostrophes. FormulaGuarded and
 * QualifierDoubled form the writing side, and a round trip runs their output through the tokenizer
 * again. The two extraction functions are also called directly, to fix where a field ends and what
 * is cut from the last one.
 */
#include "exchange/csv/delimited_tokenizer.h"

#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace tokenizer_test {

// Only the qualifier and the field delimiter vary between the tests. The lines handed to the
// tokenizer have already been separated from each other, so the record delimiter is always a
// newline.
CsvFormatSettings Settings(const QString& qualifier, const QString& delimiter)
{
    CsvFormatSettings settings;
    settings.Qualifier = qualifier;
    settings.FieldDelimiter = delimiter;
    settings.RecordDelimiter = QStringLiteral("\n");
    return settings;
}

// One row of the table. A maxFields of -1 sets no limit, while a positive one makes the last
// permitted field take the rest of the line. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct TokenizeCase {
    const char* name;
    QString qualifier;
    QString delimiter;
    QString line;
    int maxFields;
    int result;
    QStringList fields;
};

class TokenizeTable : public ::testing::TestWithParam<TokenizeCase> {};

TEST_P(TokenizeTable, SplitsTheLineIntoItsFields)
{
    const TokenizeCase& c = GetParam();
    DelimitedFieldList fields;
    // The tokenizer must empty the list itself. The EmptyLine row shows that this happens even
    // when there is nothing to split.
    fields.Append(QStringLiteral("left over from the last line"));
    EXPECT_EQ(
        TokenizeDelimitedLine(fields, c.line, c.maxFields, Settings(c.qualifier, c.delimiter)),
        c.result);
    EXPECT_EQ(fields.Fields(), c.fields);
}

const QString kQ = QStringLiteral("\"");
const QString kComma = QStringLiteral(",");

// A qualifier closes a field only before a delimiter or the line's end. In "a"x,"b" the second
// quote precedes x, so the field runs to the last quote and gives a"x,"b. Doubled qualifiers count
// as one, so """" is a single quote. A trailing delimiter closes the last field without adding
// another, whereas a leading one gives an empty first field. One apostrophe goes if a formula
// follows, perhaps after more apostrophes: ''=k gives '=k, but 'plain stays. The row with the
// embedded NUL passes its length, 7, since the text would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Lines, TokenizeTable,
    ::testing::Values(TokenizeCase{"EmptyLine", kQ, kComma, QString(), -1, 0, {}},
                      TokenizeCase{"QualifiedFieldHoldsTheDelimiter",
                                   kQ,
                                   kComma,
                                   QStringLiteral("\"a\",\"b,c\","),
                                   -1,
                                   0,
                                   {"a", "b,c"}},
                      TokenizeCase{"QualifierNotBeforeADelimiterStaysInTheValue",
                                   kQ,
                                   kComma,
                                   QStringLiteral("\"a\"x,\"b\""),
                                   -1,
                                   0,
                                   {"a\"x,\"b"}},
                      TokenizeCase{"UnclosedQualifierRunsToTheEnd",
                                   kQ,
                                   kComma,
                                   QStringLiteral("a,\"b"),
                                   -1,
                                   0,
                                   {"a", "b"}},
                      TokenizeCase{"BoundedLastFieldTakesTheRest",
                                   kQ,
                                   kComma,
                                   QStringLiteral("\"a\",\"b\",\"x,\"y\"z\","),
                                   3,
                                   0,
                                   {"a", "b", "x,\"y\"z"}},
                      TokenizeCase{"DelimiterOnlyKeepsEmptyFields",
                                   QString(),
                                   QStringLiteral(";"),
                                   QStringLiteral("a;;b"),
                                   -1,
                                   0,
                                   {"a", "", "b"}},
                      TokenizeCase{"QualifierInsideAQualifiedValueStays",
                                   kQ,
                                   kComma,
                                   QStringLiteral("\"x\"y\",\"b\""),
                                   -1,
                                   0,
                                   {"x\"y", "b"}},
                      TokenizeCase{"UnqualifiedFieldKeepsItsQualifiers",
                                   kQ,
                                   kComma,
                                   QStringLiteral("a\"b,c"),
                                   -1,
                                   0,
                                   {"a\"b", "c"}},
                      TokenizeCase{"LeadingDelimiterGivesAnEmptyFirstField",
                                   kQ,
                                   kComma,
                                   QStringLiteral(",a"),
                                   -1,
                                   0,
                                   {"", "a"}},
                      TokenizeCase{"QualifierOnlySplitsAtQualifiers",
                                   kQ,
                                   QString(),
                                   QStringLiteral("\"a\"\"b\""),
                                   -1,
                                   0,
                                   {"a", "b"}},
                      TokenizeCase{"NeitherSetGivesOneField",
                                   QString(),
                                   QString(),
                                   QStringLiteral("a,\"b\""),
                                   -1,
                                   0,
                                   {"a,\"b\""}},
                      TokenizeCase{"DoubledQualifiersInAQualifiedValueAreOne",
                                   kQ,
                                   kComma,
                                   QStringLiteral("\"He said \"\"x\"\", then\",\"\"\"\",\"\","),
                                   -1,
                                   0,
                                   {"He said \"x\", then", "\"", ""}},
                      TokenizeCase{"BoundedLastFieldReadsDoubledQualifiersAsOne",
                                   kQ,
                                   kComma,
                                   QStringLiteral("\"a\",\"x \"\"y\"\", z\","),
                                   2,
                                   0,
                                   {"a", "x \"y\", z"}},
                      TokenizeCase{"OneApostropheBeforeAFormulaIsRemoved",
                                   kQ,
                                   kComma,
                                   QStringLiteral("\"'=1+1\",\"''=k\",'-5,\"'plain\",\"'\""),
                                   -1,
                                   0,
                                   {"=1+1", "'=k", "-5", "'plain", "'"}},
                      TokenizeCase{"EmbeddedNulIsPartOfTheValue",
                                   kQ,
                                   kComma,
                                   QString::fromUtf16(u"\"a\u0000b\",c", 7),
                                   -1,
                                   0,
                                   {QString::fromUtf16(u"a\u0000b", 3), "c"}}),
    [](const ::testing::TestParamInfo<TokenizeCase>& caseInfo) { return caseInfo.param.name; });

TEST(FormulaGuarded, GuardsTextsAFormulaCouldStartAndTheirGuardedForms)
{
    // The last two already begin with apostrophes that lead to a formula. They need one more,
    // because the reader takes one away and would otherwise eat part of the value.
    for (const char* text : {"=1+1", "+1", "-x", "@SUM(1,1)", "\tx", "\rx", "'=x", "''@S"}) {
        EXPECT_EQ(FormulaGuarded(QString::fromLatin1(text)), u'\'' + QString::fromLatin1(text));
    }
    // These stay as they are: the sign is not at the start, or the apostrophe has no formula
    // behind it, so the reader would not remove anything either.
    for (const char* text : {"", "a=1", "'plain", "'", "1-2"}) {
        EXPECT_EQ(FormulaGuarded(QString::fromLatin1(text)), QString::fromLatin1(text));
    }
}

// However many apostrophes stand before a formula, the reader gives back the text as it was.
TEST(FormulaGuarded, EveryGuardedTextReadsBackWhole)
{
    const CsvFormatSettings settings = Settings(QStringLiteral("\""), QStringLiteral(","));
    for (const char* text : {"=1", "'=1", "''=1", "'''@S\"", "''@S\"", "'plain", "''", "-", "a"}) {
        const QString written = FormulaGuarded(QString::fromLatin1(text));
        DelimitedFieldList fields;
        // Guarding comes before doubling, and the outer quotes come last. For '''@S" the steps
        // give ''''@S", then ''''@S"", then the same in quotes; reading halves the doubled quote
        // and drops one apostrophe, which restores the value.
        ASSERT_EQ(TokenizeDelimitedLine(fields, u'"' + QualifierDoubled(written, settings) + u'"',
                                        0, settings),
                  0)
            << text;
        ASSERT_EQ(fields.Count(), 1) << text;
        EXPECT_EQ(fields.At(0), QString::fromLatin1(text));
    }
}

TEST(ExtractDelimitedField, EndsOnlyAtATerminatorBeforeTheFollowerOrTheEnd)
{
    QString out;
    qsizetype end = 0;
    // The quote at index 2 is followed by c and stays in the value. The one at index 4 stands
    // before the comma, so it ends the field, and end gives its position.
    EXPECT_EQ(ExtractDelimitedField(out, u"ab\"c\",d", 0, u'"', true, u',', end), 0);
    EXPECT_EQ(out, QStringLiteral("ab\"c"));
    EXPECT_EQ(end, 4);
    // There is no comma in the text. With false the search fails and returns 1; with true, as in
    // the next call, the end of the text also ends the field.
    EXPECT_EQ(ExtractDelimitedField(out, u"abc", 0, u',', false, QChar(), end), 1);
    EXPECT_EQ(ExtractDelimitedField(out, u"abc", 1, u',', true, QChar(), end), 0);
    EXPECT_EQ(out, QStringLiteral("bc"));
}

TEST(ExtractLastField, DropsOneTrailingDelimiterThenOneQualifier)
{
    QString out;
    // Only one comma is dropped. The text then ends in the second comma, not in the qualifier, so
    // the quote before it stays.
    EXPECT_EQ(ExtractLastField(out, u"note\",,", 0, u'"', u','), 0);
    EXPECT_EQ(out, QStringLiteral("note\","));
    ExtractLastField(out, u"note\",", 0, u'"', u',');
    EXPECT_EQ(out, QStringLiteral("note"));
    // Null characters stand for no qualifier and no delimiter, so nothing is cut off.
    ExtractLastField(out, u"note\",", 0, QChar(), QChar());
    EXPECT_EQ(out, QStringLiteral("note\","));
}

} // namespace tokenizer_test
