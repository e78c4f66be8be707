/*
 * Shortens long texts for display, either as a whole or line by line.
 */
#include "core/values/shown_text.h"

#include <QStringList>

QString ShownText(const QString& text)
{
    if (text.size() <= kShownTextLimit)
        return text;
    qsizetype cut = kShownTextLimit;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QString ShownLines(const QString& text)
{
    // No line can be longer than the whole text, so splitting is needed just for long ones.
    if (text.size() <= kShownTextLimit)
        return text;
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = ShownText(line);
    return lines.join(u'\n');
}
