/*
 * Checks how loosely typed values become record numbers and how equal texts come to share storage.
 * VariantToInt and VariantToFloat report success through their result and write the output only
 * then, so a caller can keep its old value on failure. SharedTextPool hands back the copy it
 * already holds when it is given equal characters, which the test proves by comparing buffer
 * addresses.
 */
#include "core/records/record_fields.h"

#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

TEST(RecordFieldConversion, IntegersRoundAndStayInRange)
{
    // Not the expected result of any converting case, so a write on failure would be noticed.
    constexpr int kUntouched = 12345;
    // Kept as a 64-bit value so that intMax + 1 below is 2147483648 and not an int overflow.
    const qlonglong intMax = std::numeric_limits<int>::max();
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A typed NULL is refused
    // although its type is int, and a byte array is refused even when it holds a digit.
    const struct {
        const char* what;
        QVariant value;
        bool converts;
        int expected;
    } cases[] = {
        {"int", QVariant(-7), true, -7},
        {"bool", QVariant(true), true, 1},
        {"largest int as long long", QVariant(intMax), true, std::numeric_limits<int>::max()},
        {"past int as long long", QVariant(intMax + 1), false, kUntouched},
        {"half rounds to even (down)", QVariant(2.5), true, 2},
        {"half rounds to even (up)", QVariant(3.5), true, 4},
        {"fraction rounds to nearest", QVariant(-1.75), true, -2},
        {"numeric text with spaces", QVariant(QStringLiteral(" 42 ")), true, 42},
        {"text", QVariant(QStringLiteral("nine")), false, kUntouched},
        {"invalid", QVariant(), false, kUntouched},
        {"typed NULL", QVariant(QMetaType(QMetaType::Int)), false, kUntouched},
        {"not a number", QVariant(std::nan("")), false, kUntouched},
        {"bytes", QVariant(QByteArray("1")), false, kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int out = kUntouched;
        EXPECT_EQ(VariantToInt(c.value, out), c.converts);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(RecordFieldConversion, FloatsRefuseWhatAFloatCannotHold)
{
    constexpr float kUntouched = 99.0f;
    // 1e39 is a fine double but lies above the float maximum of about 3.4e38. Infinity is refused
    // as well, though a float could represent it. The expected values are exact in binary, so they
    // can be compared with ==.
    const struct {
        const char* what;
        QVariant value;
        bool converts;
        float expected;
    } cases[] = {
        {"double", QVariant(-2.5), true, -2.5f},
        {"int", QVariant(3), true, 3.0f},
        {"numeric text", QVariant(QStringLiteral("1.5")), true, 1.5f},
        {"beyond float", QVariant(1e39), false, kUntouched},
        {"infinity", QVariant(std::numeric_limits<double>::infinity()), false, kUntouched},
        {"text", QVariant(QStringLiteral("cheap")), false, kUntouched},
        {"invalid", QVariant(), false, kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float out = kUntouched;
        EXPECT_EQ(VariantToFloat(c.value, out), c.converts);
        EXPECT_EQ(out, c.expected);
    }
}

} // namespace

TEST(SharedTextPool, EqualTextsShareOneCopyAndDifferentOnesStayApart)
{
    SharedTextPool pool;
    // Texts that differ only where the hash reads them last (the overlapping tail), only in
    // length, below eight bytes, and in letter case; the empty text among them.
    const QStringList texts = {
        QStringLiteral("Client 17 Ltd"),
        QStringLiteral("Client 18 Ltd"),
        QStringLiteral("Client 17 Lte"),
        QStringLiteral("Client 17 Ltd "),
        QStringLiteral("USD"),
        QStringLiteral("usd"),
        QStringLiteral("U"),
        QString(),
        QStringLiteral("Projekt Ä"),
        QStringLiteral("Projekt Ö"),
    };
    // Keeps the first copies, whose addresses must still be the pool's after the table has grown.
    std::vector<QString> shared;
    for (const QString& text : texts) {
        shared.push_back(pool.Share(text));
    }
    // Many more distinct texts, so the table grows several times.
    for (int i = 0; i < 1000; ++i) {
        pool.Share(QStringLiteral("Task %1").arg(i));
    }
    for (size_t i = 0; i < shared.size(); ++i) {
        const QString& text = texts[qsizetype(i)];
        // A fresh copy of equal characters gets the pool's copy back, not an equal stranger.
        const QString again = pool.Share(QString(text.constData(), text.size()));
        EXPECT_EQ(again, text);
        // For the empty text only equality is required, not a shared address.
        if (!text.isEmpty()) {
            EXPECT_EQ(again.constData(), shared[i].constData()) << qPrintable(text);
        }
    }
    // Samples every 97th text, eleven in all from 0 to 970.
    for (int i = 0; i < 1000; i += 97) {
        const QString task = QStringLiteral("Task %1").arg(i);
        EXPECT_EQ(pool.Share(task), task);
        EXPECT_EQ(pool.Share(task).constData(), pool.Share(task).constData());
    }
}
