/*
 * Checks the conversion between Qt strings and Windows-1252 bytes: all 256 byte values survive
 * decoding and encoding, text that does not fit is refused with its position, and list text falls
 * back from UTF-8.
 */
#include "exchange/windows1252.h"

#include <gtest/gtest.h>

TEST(Windows1252, EncodesEveryCharacterOfTheCodePageAndDecodesItBack)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    const QString text = DecodeWindows1252(all);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0x9F), QChar(0x0178));
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    EXPECT_EQ(EncodeWindows1252(text), std::optional<QByteArray>(all));
}

TEST(Windows1252, RefusesACharacterItCannotHoldAndSaysWhere)
{
    qsizetype bad = -1;
    EXPECT_FALSE(EncodeWindows1252(QStringLiteral("Caf\u00e9 \u0141\u00f3d\u017a"), &bad));
    EXPECT_EQ(bad, 5); // Ł; ó and ź would go
    // Beyond U+FFFF, so two UTF-16 units; 5 is the first, after "note ".
    EXPECT_FALSE(EncodeWindows1252(QString::fromUtf8("note \xF0\x9F\x98\x80"), &bad));
    EXPECT_EQ(bad, 5);
}

TEST(Windows1252, ListTextIsUtf8WhenValidAndWindows1252Otherwise)
{
    EXPECT_EQ(DecodeListFileText("Caf\xC3\xA9"), QStringLiteral("Caf\u00e9"));
    // E9 followed by a space is not valid UTF-8.
    EXPECT_EQ(DecodeListFileText("Caf\xE9 \x80"), QStringLiteral("Caf\u00e9 \u20ac"));
}
