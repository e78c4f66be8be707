/*
 * Pins down the byte format of CRecordBlob and how its readers behave on good, damaged and
 * mistagged data. An item is a 4-byte tag, a 4-byte length and the payload, with numbers in
 * little-endian order. Items are read back in the order they were written, through a read position
 * that a successful read moves past the whole item and a refused read leaves alone. Detach and
 * Attach carry the raw bytes from one blob to another, which the tests also use to alter stored
 * data in between.
 */
#include "core/records/record_blob.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

TEST(RecordBlob, EmptyBlobHasNoDataAndDetachesNothing)
{
    CRecordBlob blob;
    EXPECT_EQ(blob.GetData(), nullptr);
    EXPECT_EQ(blob.GetLength(), 0);
    EXPECT_TRUE(blob.Detach().isEmpty());
    // A failed read must leave the caller's variable as it was, so 7 has to survive.
    qint32 value = 7;
    EXPECT_FALSE(blob.ReadInt(value));
    EXPECT_EQ(value, 7);
}

TEST(RecordBlob, ItemsAreLaidOutByteForByte)
{
    CRecordBlob blob;
    blob.WriteByte('\x01');
    blob.WriteInt(-2);
    blob.WriteFloat(1.5f);
    // The accented letter takes two bytes in UTF-8, so three characters are stored with length 4.
    blob.WriteText(QStringLiteral("Ab\u00e9"));
    // A null text still writes a full item: the header with length 0 and no payload.
    blob.WriteText(QString());
    blob.WriteBytes(QByteArray("\x00\xff", 2));
    EXPECT_EQ(blob.Bytes(), hex("00000000"
                                "01000000"
                                "01"
                                "01000000"
                                "04000000"
                                "feffffff"
                                "05000000"
                                "04000000"
                                "0000c03f"
                                "02000000"
                                "04000000"
                                "4162c3a9"
                                "02000000"
                                "00000000"
                                "06000000"
                                "02000000"
                                "00ff"));
}

TEST(RecordBlob, TextItemsHoldTheBytesThatToUtf8Gives)
{
    // Half surrogate pairs have no valid UTF-8 form. The stored bytes must match whatever toUtf8
    // makes of them, so the expected value is computed and not written out.
    const char16_t loneHigh[] = {u'a', 0xD83D};
    const char16_t loneLow[] = {0xDE00, u'b'};
    const QString texts[] = {
        QStringLiteral("Client 12"),
        QStringLiteral("\u20ac 3 \U0001F600"),
        QString::fromUtf16(loneHigh, 2),
        QString::fromUtf16(loneLow, 2),
    };
    CRecordBlob blob;
    for (const QString& text : texts) {
        blob.Clear();
        blob.WriteText(text);
        // The expected length field is one byte plus three zeros, which holds only while the texts
        // stay below 256 bytes.
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(blob.Bytes(),
                  hex("02000000") + QByteArray(1, char(utf8.size())) + QByteArray(3, '\0') + utf8)
            << text.toStdString();
    }
}

TEST(RecordBlob, ClearedBlobIsWrittenAndReadFromTheStart)
{
    CRecordBlob blob;
    blob.WriteText(QStringLiteral("first"));
    QString text;
    // No Rewind is needed here: writing leaves the read position at the start.
    ASSERT_TRUE(blob.ReadText(text));
    blob.Clear();
    EXPECT_EQ(blob.GetLength(), 0);
    EXPECT_EQ(blob.ReadPosition(), 0);
    blob.WriteInt(5);
    EXPECT_EQ(blob.Bytes(), hex("010000000400000005000000"));
    qint32 number = 0;
    ASSERT_TRUE(blob.ReadInt(number));
    EXPECT_EQ(number, 5);
}

TEST(RecordBlob, ReadsItemsBackInWriteOrder)
{
    CRecordBlob writer;
    // The text is 5003 UTF-16 units but 5006 bytes, since the last two characters take 2 and 4
    // bytes in UTF-8.
    const QString note = QString(5000, QChar(u'n')) + QStringLiteral("\u00e9\U0001F600");
    writer.WriteByte('\x7f');
    writer.WriteInt(-123456);
    writer.WriteFloat(2.25f);
    writer.WriteText(note);
    writer.WriteText(QString());

    CRecordBlob reader;
    reader.Attach(writer.Detach());
    char byte = 0;
    qint32 number = 0;
    float real = 0;
    QString text;
    // Starts non-empty so that reading the empty text is seen to replace it.
    QString empty = QStringLiteral("x");
    ASSERT_TRUE(reader.ReadByte(byte));
    ASSERT_TRUE(reader.ReadInt(number));
    ASSERT_TRUE(reader.ReadFloat(real));
    ASSERT_TRUE(reader.ReadText(text));
    ASSERT_TRUE(reader.ReadText(empty));
    EXPECT_EQ(byte, '\x7f');
    EXPECT_EQ(number, -123456);
    EXPECT_EQ(real, 2.25f);
    EXPECT_EQ(text, note); // long notes are never cut
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(reader.ReadPosition(), reader.GetLength());
}

TEST(RecordBlob, IntThenThreeBytesMakeTwentyThreeBytes)
{
    CRecordBlob blob;
    blob.WriteInt(1);
    blob.WriteBytes("abc", 3);
    // Two headers of 8 bytes plus payloads of 4 and 3 give 8 + 4 + 8 + 3 = 23.
    EXPECT_EQ(blob.GetLength(), 23);
    blob.Rewind();
    qint32 value = 0;
    QByteArray bytes;
    ASSERT_TRUE(blob.ReadInt(value));
    ASSERT_TRUE(blob.ReadBytes(bytes));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(bytes, QByteArray("abc"));
}

TEST(RecordBlob, ReadBytesRefusesOtherTagsAndEmptyItems)
{
    CRecordBlob blob;
    blob.WriteInt(5);
    blob.WriteBytes("", 0);
    QByteArray bytes("keep");
    EXPECT_FALSE(blob.ReadBytes(bytes));
    // The refusal did not consume the integer, so the ReadInt below can still take it.
    EXPECT_EQ(blob.ReadPosition(), 0);
    qint32 value = 0;
    ASSERT_TRUE(blob.ReadInt(value));
    // The tag fits now, but an item of length 0 counts as a failure too and leaves `bytes` alone.
    EXPECT_FALSE(blob.ReadBytes(bytes));
    EXPECT_EQ(bytes, QByteArray("keep"));
}

TEST(RecordBlob, TruncatedItemsFailWithoutMoving)
{
    CRecordBlob writer;
    writer.WriteText(QStringLiteral("hello"));
    const QByteArray whole = writer.Detach();
    // The whole item has 8 + 5 = 13 bytes. Cuts 0 to 7 break the header, and cuts 8 to 12 leave a
    // full header that promises more payload than there is.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        CRecordBlob blob;
        blob.Attach(whole.left(cut));
        QString text = QStringLiteral("before");
        QByteArray bytes;
        qint32 value = 3;
        EXPECT_FALSE(blob.ReadText(text)) << cut;
        EXPECT_FALSE(blob.ReadInt(value)) << cut;
        EXPECT_FALSE(blob.ReadBytes(bytes)) << cut;
        EXPECT_EQ(text, QStringLiteral("before"));
        EXPECT_EQ(value, 3);
        EXPECT_EQ(blob.ReadPosition(), 0);
    }
}

TEST(RecordBlob, HugeOrNegativeLengthsAreRefused)
{
    // Read as signed numbers, the lengths are -1, 2147483647 and -2147483648. A bounds check that
    // adds the length to the position could overflow or go backwards on them.
    for (const char* digits : {"06000000ffffffff00", "06000000ffffff7f00", "0100000000000080"}) {
        CRecordBlob blob;
        blob.Attach(hex(digits));
        QByteArray bytes;
        qint32 value = 0;
        EXPECT_FALSE(blob.ReadBytes(bytes)) << digits;
        EXPECT_FALSE(blob.ReadInt(value)) << digits;
    }
}

TEST(RecordBlob, MistaggedNumbersAreCutToTheirTarget)
{
    CRecordBlob blob;
    blob.WriteText(QStringLiteral("ABCDEFGH"));
    blob.WriteByte('\x09');
    blob.WriteInt(99);
    blob.Rewind();
    qint32 fromText = 0;
    // Starting from -1 shows that the upper bytes are cleared: copying just the one stored byte
    // over it would give -247 instead of 9.
    qint32 fromByte = -1;
    char fromInt = 0;
    // Takes the first four of the eight bytes, 41 42 43 44, as a little-endian number. The
    // position still moves past all eight, or the next read would start inside the text.
    ASSERT_TRUE(blob.ReadInt(fromText));
    ASSERT_TRUE(blob.ReadInt(fromByte));
    ASSERT_TRUE(blob.ReadByte(fromInt));
    EXPECT_EQ(fromText, 0x44434241);
    EXPECT_EQ(fromByte, 9);
    EXPECT_EQ(fromInt, 99);
    EXPECT_EQ(blob.ReadPosition(), blob.GetLength());
}

TEST(RecordBlob, TextIntoKeepsWholeCharactersUpToTheLimit)
{
    CRecordBlob blob;
    blob.WriteText(QStringLiteral("ab\U0001F600c"));
    blob.WriteText(QStringLiteral("abcdef"));
    blob.Rewind();
    QString cut;
    // The third character does not fit in the remaining room, so it is dropped whole rather than
    // split. The next read starts at the second item even though this one was cut.
    ASSERT_TRUE(blob.ReadTextInto(cut, 3));
    EXPECT_EQ(cut, QStringLiteral("ab"));
    ASSERT_TRUE(blob.ReadTextInto(cut, 4));
    EXPECT_EQ(cut, QStringLiteral("abcd"));
}

TEST(RecordBlob, ConvertFlagReadsUtf16Texts)
{
    CRecordBlob blob;
    // The explicit size keeps the zero bytes, which would otherwise end the string after "H".
    blob.WriteBytes(QByteArray("H\0i\0\xe9\0", 6));
    QByteArray raw = blob.Detach();
    // Turns the bytes item into a text item. The tag is small and little-endian, so changing its
    // first byte is enough, and length and payload stay valid.
    raw[0] = CRecordBlob::TagText;
    blob.Attach(raw);
    QString text;
    ASSERT_TRUE(blob.ReadText(text, true));
    EXPECT_EQ(text, QStringLiteral("Hi\u00e9"));
}

TEST(RecordBlob, TextsThatAreNotUtf8AreReadAsWindows1252)
{
    // In the second text 0xE9 is followed by a space, which is invalid UTF-8. The whole text is
    // then read as Windows-1252, where 0xE9 is the accented e and 0x80 the euro sign.
    const struct {
        QByteArray stored;
        QString read;
    } cases[] = {
        {QByteArray("Caf\xc3\xa9"), QStringLiteral("Caf\u00e9")},
        {QByteArray("Caf\xe9 \x80 10"), QStringLiteral("Caf\u00e9 \u20ac 10")},
    };
    for (const auto& c : cases) {
        CRecordBlob blob;
        blob.WriteBytes(c.stored);
        QByteArray raw = blob.Detach();
        raw[0] = CRecordBlob::TagText;
        blob.Attach(raw);
        QString text;
        ASSERT_TRUE(blob.ReadText(text));
        EXPECT_EQ(text, c.read) << c.stored.toHex().toStdString();
    }
}

TEST(RecordBlob, AttachSharesTheCallersBytes)
{
    QByteArray callers = hex("010000000400000005000000");
    {
        CRecordBlob blob;
        blob.Attach(callers);
        blob.Detach();
        // Writing after Detach must go to the blob's own storage. If it reused the attached
        // buffer, the payload in `callers` would turn from 5 into 6.
        blob.WriteInt(6);
    }
    EXPECT_EQ(callers, hex("010000000400000005000000"));
}

} // namespace
