/*
 * Checks the two conversions between Qt values and COM automation: date-times to day counts, and
 * arguments to the type a method asks for. The first compares doubles exactly, which works because
 * the chosen times are binary fractions of a day. The second runs one table through a single loop,
 * so a new rule needs just a new row.
 */
#include "day_control/com/dispatch.h"
#include "tests/support/qt_print.h"

#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

namespace {

TEST(OleDate, CountsDaysFromTheEpochWithTheTimeAsFraction)
{
    const QDate epoch(1899, 12, 30);
    EXPECT_EQ(OleDateFromDateTime(QDateTime(epoch, QTime(9, 0))), 0.375);
    EXPECT_EQ(OleDateFromDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_EQ(OleDateFromDateTime(QDateTime(QDate(2023, 3, 15), QTime(10, 30))), 45000.4375);
    // Before the epoch the fraction still counts forward from the day's midnight.
    EXPECT_EQ(OleDateFromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

TEST(CoerceArgument, ConvertsAsAutomationDoes)
{
    // hr is the expected result. out counts only when hr is a success, so the failing rows leave
    // it empty.
    struct Case {
        const char* what;
        QVariant in;
        VarType type;
        HRESULT hr;
        QVariant out;
    };
    // Two rows differ from their neighbours: true becomes -1 as a long, and a qint16 of 1 passes
    // as a raw bool unchanged, while the plain number 7 turns into VARIANT_TRUE.
    const Case cases[] = {
        {"int to long", 42, VarType::Long, S_OK, 42},
        {"half rounds to even", 2.5, VarType::Long, S_OK, 2},
        {"other half rounds to even", 3.5, VarType::Long, S_OK, 4},
        {"true to long", true, VarType::Long, S_OK, -1},
        {"long overflow", 5e12, VarType::Long, DISP_E_OVERFLOW, {}},
        {"text to long", QStringLiteral("4"), VarType::Long, DISP_E_TYPEMISMATCH, {}},
        {"colour", 0x00C5FAFFu, VarType::Color, S_OK, 0x00C5FAFFu},
        {"time to date", QTime(10, 30), VarType::Date, S_OK, 0.4375},
        {"number to date", 45000, VarType::Date, S_OK, 45000.0},
        {"text to date", QStringLiteral("9:00"), VarType::Date, DISP_E_TYPEMISMATCH, {}},
        {"true to bool", true, VarType::Bool, S_OK, QVariant::fromValue(VARIANT_TRUE)},
        {"any non-zero number to bool", 7, VarType::Bool, S_OK, QVariant::fromValue(VARIANT_TRUE)},
        {"raw bool kept", QVariant::fromValue(qint16(1)), VarType::Bool, S_OK,
         QVariant::fromValue(qint16(1))},
        {"empty to text", QVariant(), VarType::Bstr, S_OK, QString()},
        {"number to text", 3, VarType::Bstr, DISP_E_TYPEMISMATCH, {}},
        {"text to dispatch", QStringLiteral("x"), VarType::Dispatch, DISP_E_TYPEMISMATCH, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariant out;
        EXPECT_EQ(CoerceArgument(c.in, c.type, &out), c.hr);
        if (Succeeded(c.hr)) {
            EXPECT_EQ(out, c.out);
        }
    }
}

} // namespace
