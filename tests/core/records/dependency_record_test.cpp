/*
 * Checks how CDRecord carries a chunk of bytes: optionally run-length coded, prefixed with an MD5
 * digest, then written either to a binary blob or as hex text in a table column. The helpers
 * rebuild those layers one at a time, Coded, then Signed, then Blob or HexText, so a test can
 * state the exact expected form or damage a chosen layer. The blob tests need no database;
 * DependencyStoreTest creates the table on both engines and fills it through the record or with
 * raw rows. The compression flag is not stored with the chunk, so a reader has to be given the
 * writer's setting.
 */
#include "core/records/dependency_record.h"

#include "core/values/run_length_codec.h"
#include "tests/core/record_table.h"
#include "tests/core/record_test_support.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <memory>

namespace {

const QString kTable = QStringLiteral("HLM_DEP_TEST");
const QString kKey = QStringLiteral("D0000000000000000000000000000001");

/// Bytes that do not repeat for a long stretch.
QByteArray Varied(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // Neighbouring bytes always differ, leaving no runs to pack. The values go 0, 7, 14 and so
        // on, and pass through all 256 byte values before repeating; i / 256 then shifts the next
        // block by one, so byte 256 is 1 rather than 0.
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

QByteArray Runs()
{
    // 308 bytes: a long run, three single bytes and a run of zeros. The zeros at the end would be
    // lost by code that treated the data as a terminated string.
    return QByteArray(300, 'A') + QByteArray("xyz") + QByteArray(5, '\0');
}

/// The signed payload of a payload, by Qt's own MD5.
QByteArray Signed(const QByteArray& payload)
{
    // The digest takes the first 16 bytes and covers the payload as stored, that is, after any
    // coding.
    return QCryptographicHash::hash(payload, QCryptographicHash::Md5) + payload;
}

QByteArray Coded(const QByteArray& data)
{
    QByteArray packed;
    // This uses the program's own codec, so expectations built on it show that the record applies
    // the codec, not that the codec is right.
    CRLEProcessor().Compress(packed, data);
    return packed;
}

QString HexText(const QByteArray& bytes)
{
    // Upper case matters: Load refuses lower-case digits, as the damaged-row test shows.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

/// The text with one character replaced.
QString WithCharAt(QString text, int index, QChar ch)
{
    text[index] = ch;
    return text;
}

CDRecord Chunk(int compression, int series, const QByteArray& data)
{
    CDRecord chunk;
    chunk.SetCompression(compression);
    chunk.SetSeriesType(series);
    chunk.SetData(data);
    chunk.SetId(kKey);
    return chunk;
}

/// A blob as the record writes it, from its parts.
QByteArray Blob(qint32 series, const QByteArray& signedPayload)
{
    // The first item is tag 1 with length 4 and holds the series type; the second is tag 6 with
    // the length of the signed payload. Together the headers and the series type come to 20 bytes
    // before the payload.
    QByteArray blob = QByteArray::fromHex("0100000004000000");
    blob.append(reinterpret_cast<const char*>(&series), 4);
    blob.append(QByteArray::fromHex("06000000"));
    const qint32 size = static_cast<qint32>(signedPayload.size());
    blob.append(reinterpret_cast<const char*>(&size), 4);
    return blob + signedPayload;
}

TEST(DependencyRecordSchema, ThreeColumnsAndTheLargestChunk)
{
    CDRecord chunk;
    ASSERT_EQ(chunk.GetSchemaSize(), 3);
    const _VORECCOL* schema = chunk.GetSchema();
    EXPECT_STREQ(schema[0].pszName, "FLD_SERIES_TYPE");
    EXPECT_EQ(schema[0].nType, VOCOL_SMALLINT);
    EXPECT_STREQ(schema[1].pszName, "FLD_DATA");
    EXPECT_EQ(schema[1].nType, VOCOL_TEXT);
    EXPECT_EQ(schema[1].nLength, 32000);
    EXPECT_STREQ(schema[2].pszName, "FLD_GUID");
    EXPECT_EQ(schema[2].nLength, 32);
    EXPECT_TRUE(schema[2].bPrimaryKey);
    EXPECT_FALSE(schema[0].bPrimaryKey || schema[1].bPrimaryKey);
    // The column holds 32000 hex digits, which are 16000 bytes; the 16-byte digest leaves 15984
    // for data.
    EXPECT_EQ(CDRecord::GetMaxDataSize(), 15984);
    EXPECT_EQ(chunk.GetCompression(), 1);
    EXPECT_EQ(chunk.GetSeriesType(), 0);
    EXPECT_TRUE(chunk.GetData().isEmpty());
    EXPECT_EQ(chunk.Load(CVORowArray(3), 0), 0);
}

TEST(DependencyRecordBlob, SeriesTypeThenSignedPayload)
{
    CDRecord coded = Chunk(1, 5, QByteArray("AAAB"));
    // AAAB packs to the four bytes 81 41 00 42. With the digest the payload item is 20 bytes long,
    // so its length field reads 14 00 00 00.
    EXPECT_EQ(recordtest::SerializeToBytes(coded),
              Blob(5, Signed(QByteArray::fromHex("81410042"))));
    CDRecord plain = Chunk(0, -2, QByteArray("AAAB"));
    EXPECT_EQ(recordtest::SerializeToBytes(plain), Blob(-2, Signed("AAAB")));
    EXPECT_FALSE(plain.Serialize(nullptr, nullptr));
}

TEST(DependencyRecordBlob, RoundTripsWithTheWritersFlag)
{
    const QByteArray samples[] = {QByteArray(), QByteArray(1, 'q'), Runs(), Varied(2000)};
    for (int compression : {0, 1}) {
        for (const QByteArray& data : samples) {
            SCOPED_TRACE(testing::Message()
                         << "compression " << compression << ", " << data.size() << " bytes");
            CDRecord written = Chunk(compression, 12, data);
            CDRecord read;
            // The blob does not say whether its data is coded, so the reader must be set up like
            // the writer before it reads.
            read.SetCompression(compression);
            ASSERT_TRUE(recordtest::DeserializeBytes(read, recordtest::SerializeToBytes(written)));
            EXPECT_EQ(read.GetSeriesType(), 12);
            EXPECT_EQ(read.GetData(), data);
        }
    }
}

TEST(DependencyRecordBlob, DamagedBlobsAreRefusedAndChangeNothing)
{
    CDRecord source = Chunk(1, 3, Runs());
    const QByteArray good = recordtest::SerializeToBytes(source);
    QByteArray flipped = good;
    // Flipping one bit of the last payload byte leaves all lengths intact, so only the digest can
    // reveal the change.
    flipped[flipped.size() - 1] = static_cast<char>(flipped.back() ^ 0x01);
    // Each case breaks a different step. Fifteen bytes are one short of a digest; the first 12
    // bytes hold only the series item; the last case has a matching digest, so it passes that
    // check and fails when the data is expanded.
    const struct {
        const char* what;
        QByteArray blob;
    } cases[] = {
        {"digest mismatch", flipped},
        {"too short for its digest", Blob(3, QByteArray(15, '\x01'))},
        {"payload item cut short", good.chopped(1)},
        {"no payload item", good.left(12)},
        {"coded data that does not expand", Blob(3, Signed(QByteArray::fromHex("05414243")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDRecord chunk = Chunk(1, 9, QByteArray("kept"));
        EXPECT_FALSE(recordtest::DeserializeBytes(chunk, c.blob));
        EXPECT_EQ(chunk.GetData(), QByteArray("kept"));
        // The series type comes first in the blob and is readable in these cases, yet the old 9
        // must stay: nothing may be taken over until the whole blob has proved good.
        EXPECT_EQ(chunk.GetSeriesType(), 9);
    }
    CDRecord chunk;
    EXPECT_FALSE(chunk.Deserialize(nullptr, 8));
}

/// The dependency table on each engine, made from the record's schema.
class DependencyStoreTest : public recordtest::RecordTableTest {
protected:
    void SetUpEngine() override
    {
        RecordTableTest::SetUpEngine();
        CDRecord record;
        // CreateTable also reports a failure when the base set-up stopped early and left no
        // connection.
        ASSERT_TRUE(CreateTable(kTable, record));
    }

    testing::AssertionResult Store(const CDRecord& chunk)
    {
        return recordtest::Insert(*m_connection, kTable, chunk);
    }

    /// A row written by some other hand.
    testing::AssertionResult StoreRaw(const QString& dataText)
    {
        // The values follow the schema: series type 4, data text, key. The damaged-row test looks
        // for that 4 after its loads.
        return recordtest::InsertRaw(*m_connection, kTable, {4, dataText, kKey});
    }

    QString StoredText()
    {
        return recordtest::ColumnText(*m_connection, kTable, QStringLiteral("FLD_DATA"), kKey);
    }

    std::unique_ptr<CVORecordset> Rows() { return recordtest::OpenRows(*m_connection, kTable); }
};

TEST_P(DependencyStoreTest, EmptyDataStoresTheDigestOfNothing)
{
    ASSERT_TRUE(Store(Chunk(1, 2, QByteArray())));
    // This is the MD5 of no bytes at all: the column holds the 32 digits of the digest and nothing
    // after them.
    EXPECT_EQ(StoredText(), u"D41D8CD98F00B204E9800998ECF8427E");
    auto set = Rows();
    CDRecord chunk;
    // Old data is put in first so that the load has to clear it, not merely leave it alone.
    chunk.SetData("old");
    ASSERT_EQ(chunk.Load(set.get()), 1) << set->GetLastErrorInfo().toStdString();
    EXPECT_TRUE(chunk.GetData().isEmpty());
    EXPECT_EQ(chunk.GetSeriesType(), 2);
    EXPECT_EQ(chunk.GetId(), kKey);
}

TEST_P(DependencyStoreTest, ChunksRoundTripWithTheirFlag)
{
    const struct {
        int compression;
        QByteArray data;
    } cases[] = {{1, Runs()}, {0, Runs()}, {1, Varied(5000)}, {0, QByteArray(1, '\xff')}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // The counter is padded with zeros to 31 digits after the E, which fills the 32-character
        // key. It is raised here, after the trace took its value, so trace 0 belongs to the key
        // ending in 1 and to series type -1.
        const QString key = QStringLiteral("E%1").arg(++n, 31, 10, QChar(u'0'));
        CDRecord written = Chunk(c.compression, -n, c.data);
        written.SetId(key);
        ASSERT_TRUE(Store(written));
        const QByteArray payload = c.compression ? Coded(c.data) : c.data;
        EXPECT_EQ(recordtest::ColumnText(*m_connection, kTable, QStringLiteral("FLD_DATA"), key),
                  HexText(Signed(payload)));

        // Rows from earlier cases stay in the table, so each one is fetched by its own key.
        CVORecordset set(*m_connection);
        ASSERT_EQ(set.Open(QStringLiteral("SELECT * FROM %1 WHERE FLD_GUID = ?").arg(kTable),
                           adOpenForwardOnly, adLockReadOnly, adCmdText, {key}),
                  1);
        CDRecord read;
        read.SetCompression(c.compression);
        ASSERT_EQ(read.Load(&set), 1) << set.GetLastErrorInfo().toStdString();
        EXPECT_EQ(read.GetData(), c.data);
        EXPECT_EQ(read.GetSeriesType(), -n);
        EXPECT_EQ(read.GetId(), key);
    }
}

TEST_P(DependencyStoreTest, TheReaderDecidesAboutCoding)
{
    ASSERT_TRUE(Store(Chunk(1, 1, Runs())));
    auto set = Rows();
    CDRecord plainReader;
    plainReader.SetCompression(0);
    ASSERT_EQ(plainReader.Load(set.get()), 1);
    // The digest covers the coded bytes, so it still matches; with the flag at 0 the payload is
    // handed out without being expanded.
    EXPECT_EQ(plainReader.GetData(), Coded(Runs()));
}

TEST_P(DependencyStoreTest, TheLargestChunkFillsTheColumnExactly)
{
    const QByteArray largest = Varied(CDRecord::GetMaxDataSize());
    ASSERT_TRUE(Store(Chunk(0, 1, largest)));
    // 15984 data bytes and 16 digest bytes make 16000, or 32000 hex digits.
    EXPECT_EQ(StoredText().size(), 32000);
    auto set = Rows();
    CDRecord chunk;
    chunk.SetCompression(0);
    ASSERT_EQ(chunk.Load(set.get()), 1);
    EXPECT_EQ(chunk.GetData(), largest);
}

TEST_P(DependencyStoreTest, ALongerTextIsRefusedWithCodeMinusThree)
{
    CVORecordset set(*m_connection);
    ASSERT_EQ(set.Open(kTable, adOpenDynamic, adLockOptimistic, adCmdTable), 1);
    ASSERT_EQ(set.AddNew(), 1);
    // One byte more needs 32002 digits. The set is driven by hand instead of through Insert,
    // because the error code has to be read from it after the refusal.
    EXPECT_EQ(Chunk(0, 1, Varied(CDRecord::GetMaxDataSize() + 1)).Store(&set), 0);
    EXPECT_EQ(set.GetLastError(), -3);
    EXPECT_EQ(set.GetLastErrorMessage(), u"unknown");
    EXPECT_EQ(set.GetLastErrorSource(), u"unknown");
    EXPECT_EQ(set.GetLastErrorDescription(), u"unknown");
    EXPECT_EQ(set.CancelUpdate(), 1);
    auto rows = Rows();
    // The cancelled row must not have reached the table, which is otherwise empty.
    EXPECT_EQ(rows->IsEOF(), 1);
}

TEST_P(DependencyStoreTest, DamagedRowsFailWithTheirCodeAndKeepTheData)
{
    const QString good = HexText(Signed(Coded(Runs())));
    QString lowerCase = good;
    // Only the digit A is lowered, so the case depends on the text containing at least one.
    lowerCase.replace(u'A', u'a');
    const struct {
        const char* what;
        QString text;
        long code;
        const char16_t* message;
    } cases[] = {
        {"a changed payload digit", WithCharAt(good, 40, good[40] == u'0' ? u'1' : u'0'), -2,
         u"Corrupted record data: failed MD5 signature check"},
        {"a changed digest digit", WithCharAt(good, 0, good[0] == u'F' ? u'E' : u'F'), -2,
         u"Corrupted record data: failed MD5 signature check"},
        {"lower-case digits", lowerCase, -1, u"Corrupted record data: cannot hex decode content"},
        {"an odd length", good.chopped(1), -1, u"Corrupted record data: cannot hex decode content"},
        {"a foreign character", WithCharAt(good, 34, u'G'), -1,
         u"Corrupted record data: cannot hex decode content"},
        {"too short for its digest", good.left(30), -1,
         u"Corrupted record data: cannot hex decode content"},
        {"an empty column", QStringLiteral(""), -1,
         u"Corrupted record data: cannot hex decode content"},
        {"plain data read as coded", HexText(Signed(QByteArray::fromHex("05414243"))), -1,
         u"Corrupted record data: cannot hex decode content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reuses kKey, the primary key, so the previous row has to go first.
        ASSERT_EQ(m_connection->Execute(QStringLiteral("DELETE FROM %1").arg(kTable)), 1);
        ASSERT_TRUE(StoreRaw(c.text));
        auto set = Rows();
        CDRecord chunk = Chunk(1, 9, QByteArray("kept"));
        EXPECT_EQ(chunk.Load(set.get()), 0);
        EXPECT_EQ(set->GetLastError(), c.code);
        EXPECT_EQ(set->GetLastErrorMessage(), QString::fromUtf16(c.message));
        EXPECT_EQ(set->GetLastErrorSource(), u"<CDRecord::Load>");
        EXPECT_EQ(set->GetLastErrorDescription(), u"Possible database table corruption");
        EXPECT_EQ(chunk.GetData(), QByteArray("kept"));
        // Unlike a refused blob, a failed Load has already taken the series type: the row's 4
        // replaces the 9, while the data stays as it was.
        EXPECT_EQ(chunk.GetSeriesType(), 4);
    }
}

TEST_P(DependencyStoreTest, AnUnreadableSeriesTypeFailsTheLoad)
{
    if (IsServer()) {
        GTEST_SKIP() << "the server refuses text in a number column";
    }
    // The data column is well formed, a digest over nothing, so the text in the number column is
    // the sole cause of the failure.
    ASSERT_TRUE(recordtest::InsertRaw(*m_connection, kTable,
                                      {QStringLiteral("tree"), HexText(Signed({})), kKey}));
    auto set = Rows();
    CDRecord chunk;
    EXPECT_EQ(chunk.Load(set.get()), 0);
    EXPECT_EQ(set->GetLastError(), vo_hr::kException);
    EXPECT_EQ(set->GetLastErrorSource(), u"<CDRecord::Load>");
}

TEST_P(DependencyStoreTest, SeriesTypesReadBackAsSixteenBits)
{
    if (IsServer()) {
        GTEST_SKIP() << "the server keeps small integers within 16 bits";
    }
    ASSERT_TRUE(Store(Chunk(1, 70000, QByteArray("x"))));
    auto set = Rows();
    CDRecord chunk;
    ASSERT_EQ(chunk.Load(set.get()), 1);
    // Only the low 16 bits survive the read: 70000 − 65536 = 4464.
    EXPECT_EQ(chunk.GetSeriesType(), 70000 - 65536);
}

HOURLOOM_BOTH_ENGINES(DependencyStoreTest);

} // namespace
