/*
 * Checks that ShownText cuts a long text to kShownTextLimit units plus an ellipsis and leaves the
 * original alone, and that ShownLines cuts each line of a message on its own.
 */
#include "core/values/shown_text.h"

#include <gtest/gtest.h>

TEST(ShownText, LongTextsAreCutForTheWindowOnly)
{
    const QString limit(kShownTextLimit, u'a');
    const QString huge(8'388'608, u'c');
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"empty", QString(), QString()},
        {"short", QStringLiteral("Acme Corp"), QStringLiteral("Acme Corp")},
        {"at the limit", limit, limit},
        {"one more", limit + u'b', limit + QChar(0x2026)},
        {"eight million", huge, QString(kShownTextLimit, u'c') + QChar(0x2026)},
        // A character outside the basic plane is two units: it is never split.
        {"pair at the cut", QString(kShownTextLimit - 1, u'a') + QStringLiteral("\U0001F600z"),
         QString(kShownTextLimit - 1, u'a') + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownText(c.text), c.shown);
    }
    EXPECT_EQ(huge.size(), 8'388'608) << "the text itself is not changed";
}

TEST(ShownText, AMessageKeepsItsLinesEachCut)
{
    const QString name(9000, u'n');
    // The opening word, space and quote take 8 units, so the first line keeps kShownTextLimit - 8
    // letters of the name. Its closing quote and question mark are cut away with the rest, while
    // the later lines stay whole.
    EXPECT_EQ(ShownLines(QStringLiteral("Delete \"%1\"?\n\nIt has 3 records.").arg(name)),
              QStringLiteral("Delete \"%1\n\nIt has 3 records.")
                  .arg(QString(kShownTextLimit - 8, u'n') + QChar(0x2026)));
    EXPECT_EQ(ShownLines(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
}
