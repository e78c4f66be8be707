/*
 * Runs a printf-style formatter against tables of formats and typed arguments. TryFormatText gives
 * an empty optional plus an error text when format and arguments disagree, while FormatText has no
 * error to return and hands back the format itself. The tables cover both outcomes, and the tests
 * after them cover size limits, inserted text and the locale.
 */
#include "platform/text_format.h"
#include "tests/support/qt_print.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

TEST(TextFormat, FillsPlaceholdersLikePrintf)
{
    struct Case {
        const char16_t* format;
        std::initializer_list<FormatArg> args;
        const char16_t* expected;
    };
    const QString name = QStringLiteral("Acme");
    // 0x80040E37 passes through qint32 first, so that a 64-bit long also holds -2147217865; %X
    // then shows the same 32 bits.
    const Case cases[] = {
        {u"%s\\%s", {QStringLiteral("Key"), QStringLiteral("Value")}, u"Key\\Value"},
        {u"VirtualCfgObj%04d", {7}, u"VirtualCfgObj0007"},
        {u"%02d:%02d %s", {9, 5, QStringLiteral("PM")}, u"09:05 PM"},
        {u"%d%%", {42}, u"42%"},
        {u"%ld / %lu", {-12L, 4000000000UL}, u"-12 / 4000000000"},
        {u"error: %ld (%X)",
         {static_cast<long>(static_cast<qint32>(0x80040E37)), static_cast<qint32>(0x80040E37)},
         u"error: -2147217865 (80040E37)"},
        {u"%x %I64d", {255, Q_INT64_C(-9000000000)}, u"ff -9000000000"},
        {u"%.2f|%8.3f|%-6.1f|", {1.5, -2.25, 3.0}, u"1.50|  -2.250|3.0   |"},
        {u"[%5s][%-5s][%.2s]", {name, name, name}, u"[ Acme][Acme ][Ac]"},
        {u"%+d %05d %c", {3, -42, QChar(u'x')}, u"+3 -0042 x"},
        {u"no placeholders", {}, u"no placeholders"},
    };
    for (const auto& c : cases) {
        QString error;
        const auto result = TryFormatText(QStringView(c.format), c.args, &error);
        // An empty optional must stop the test here, before it is dereferenced below.
        ASSERT_TRUE(result.has_value())
            << QString::fromUtf16(c.format).toStdString() << ": " << error.toStdString();
        EXPECT_EQ(*result, QString::fromUtf16(c.expected));
    }
}

TEST(TextFormat, RefusesMismatchedArguments)
{
    struct Case {
        const char16_t* format;
        std::initializer_list<FormatArg> args;
        const char* why;
    };
    // 999999999 still fits an int, so a bound has to refuse it; twenty nines overflow even 64 bits
    // while being parsed.
    const Case cases[] = {
        {u"%d", {QStringLiteral("12")}, "text for an integer"},
        {u"%s", {12}, "integer for a text"},
        {u"%.2f", {2}, "integer for a floating-point number"},
        {u"%d", {1.0}, "floating-point number for an integer"},
        {u"%s and %s", {QStringLiteral("one")}, "missing argument"},
        {u"%d", {1, 2}, "argument left over"},
        {u"100%", {}, "incomplete placeholder"},
        {u"%n", {1}, "unknown conversion"},
        {u"%999999999d", {1}, "width that overflows"},
        {u"%99999999999999999999s", {QStringLiteral("x")}, "width far beyond int"},
        {u"%.999999999f", {1.0}, "precision that overflows"},
        {u"%1025s", {QStringLiteral("x")}, "width just beyond the bound"},
        {u"%.1025d", {1}, "precision just beyond the bound"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(TryFormatText(QStringView(c.format), c.args, &error).has_value()) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
    }
}

TEST(TextFormat, WidthAndPrecisionUpToTheBoundAreFilled)
{
    // 1023 spaces and the x; the precision below gives 1023 zeros and the 7.
    EXPECT_EQ(FormatText(u"%1024s", {QStringLiteral("x")}).size(), 1024);
    EXPECT_EQ(FormatText(u"%.1024d", {7}).size(), 1024);
}

TEST(TextFormat, UserTextIsNeverReadAsAFormat)
{
    // The inserted text holds placeholders of its own, which would ask for missing arguments if
    // the result were scanned again.
    const QString typed = QStringLiteral("50% off %s %d");
    EXPECT_EQ(FormatText(u"Client: %s", {typed}), QStringLiteral("Client: 50% off %s %d"));
}

TEST(TextFormat, NumbersIgnoreTheLocale)
{
    // The default locale is shared by the whole process, so it is switched back before the check.
    // German would write 1234,50.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = FormatText(u"%.2f %d", {1234.5, 1234567});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(text, QStringLiteral("1234.50 1234567"));
}

TEST(TextFormat, MismatchLeavesTheFormatUnfilled)
{
    EXPECT_EQ(FormatText(u"%d items", {QStringLiteral("x")}), QStringLiteral("%d items"));
}

} // namespace
