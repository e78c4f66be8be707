/*
 * Runs ScanText over short texts with scanf-like formats and checks both its return value and the
 * values it collects. The result is the number of values read, or -1 when the text ends before a
 * first value could be tried. The caller's vector is refilled by each call, which is why the later
 * tests can reuse one.
 */
#include "core/values/text_scan.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ScanCase {
    const char16_t* text;
    const char16_t* format;
    int count;
};

TEST(TextScan, CountsValuesLikeTheCLibrary)
{
    // Blanks before a number are skipped, but a literal in the format must match at once: " 7 : 5"
    // stops at the blank before the colon and gives 1, while "%d :%d" accepts that blank.
    const ScanCase cases[] = {
        {u"7:05 pm", u"%d:%d %s", 3}, {u"7:05", u"%d:%d %s", 2}, {u"7:05", u"%d:%d", 2},
        {u" 7 : 5", u"%d:%d", 1},     {u"7 :5", u"%d :%d", 2},   {u"x7:05", u"%d:%d", 0},
        {u"", u"%d:%d", -1},          {u"   ", u"%f", -1},       {u"abc", u"%f", 0},
        {u"7", u"%d:%d", 1},          {u"7:", u"%d:%d", 1},      {u"5/14/03", u"%d/%d/%d", 3},
        {u"5.14.03", u"%d/%d/%d", 1}, {u"-3", u"%d", 1},         {u"+", u"%d", 0},
        {u"1..5", u"%f", 1},          {u".", u"%f", 0},          {u"100%", u"%d%%", 1},
    };
    for (const ScanCase& c : cases) {
        std::vector<ScannedValue> values;
        EXPECT_EQ(ScanText(c.text, c.format, values), c.count)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(static_cast<int>(values.size()), std::max(c.count, 0));
    }
}

TEST(TextScan, ReadsTheValuesThemselves)
{
    std::vector<ScannedValue> values;
    ASSERT_EQ(ScanText(u"  -12:007 PM rest", u"%d:%d %s", values), 3);
    EXPECT_EQ(std::get<qint32>(values[0]), -12);
    EXPECT_EQ(std::get<qint32>(values[1]), 7);
    EXPECT_EQ(std::get<QString>(values[2]), QStringLiteral("PM"));

    // Reading stops at the first character that cannot continue the number, so "1,234.50" gives 1
    // and "1e" drops its unfinished exponent.
    const std::pair<const char16_t*, float> floats[] = {
        {u"1,234.50", 1.0f}, {u"2.25", 2.25f}, {u".5x", 0.5f},    {u"-1e2", -100.0f}, {u"3.", 3.0f},
        {u"+7", 7.0f},       {u"1e", 1.0f},    {u"1e-999", 0.0f}, {u"1e-40", 1e-40f},
    };
    for (const auto& [text, expected] : floats) {
        ASSERT_EQ(ScanText(text, u"%f", values), 1);
        EXPECT_EQ(std::get<float>(values[0]), expected);
    }
    // 1e39 is a valid double but lies above the largest float, about 3.4e38, so it becomes
    // infinity too.
    for (const char16_t* huge : {u"inf", u"1e999", u"1e39"}) {
        ASSERT_EQ(ScanText(huge, u"%f", values), 1);
        EXPECT_TRUE(std::isinf(std::get<float>(values[0])));
    }
}

TEST(TextScan, ClampsIntegersBeyondThirtyTwoBits)
{
    std::vector<ScannedValue> values;
    ASSERT_EQ(ScanText(u"99999999999:-99999999999", u"%d:%d", values), 2);
    EXPECT_EQ(std::get<qint32>(values[0]), 2147483647);
    EXPECT_EQ(std::get<qint32>(values[1]), -2147483647 - 1);
}

} // namespace
