#include "platform/activesync/row_digest.h"
#include "platform/activesync/sync_record.h"
#include "tests/support/test_environment.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

RowDigest DigestOf(const QVariantList& row)
{
    RowDigester digester;
    return digester.Digest(row.constData(), row.size());
}

TEST(RowDigest, IsTheMurmurHash3OfTheRowsForm)
{
    // The published values of the 128-bit x64 MurmurHash3 with seed 0.
    EXPECT_EQ(Murmur3x64_128("").bytes, RowDigest().bytes);
    const RowDigest fox = Murmur3x64_128("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(QByteArray(fox.bytes.data(), 16).toHex(), "6c1b07bc7bbc4be347939ac4a93c437a");
}

TEST(RowDigest, OneFormForEachValueWhateverTheEngineGaveIt)
{
    // A number is the same whether it came as a small integer, a 64-bit one or an integral
    // floating-point value.
    EXPECT_EQ(DigestOf({QVariant(5)}), DigestOf({QVariant(qlonglong(5))}));
    EXPECT_EQ(DigestOf({QVariant(5)}), DigestOf({QVariant(5.0)}));
    EXPECT_NE(DigestOf({QVariant(5)}), DigestOf({QVariant(5.5)}));
    EXPECT_NE(DigestOf({QVariant(5)}), DigestOf({QVariant(QStringLiteral("5"))}));
    // NULL is not the empty text; values do not run into each other.
    EXPECT_NE(DigestOf({QVariant()}), DigestOf({QVariant(QString(""))}));
    EXPECT_NE(DigestOf({QStringLiteral("ab"), QStringLiteral("c")}),
              DigestOf({QStringLiteral("a"), QStringLiteral("bc")}));
    EXPECT_EQ(DigestOf({QStringLiteral("Zürich"), 12.25}),
              DigestOf({QStringLiteral("Zürich"), 12.25}));
}

SyncRecord SampleRecord()
{
    SyncRecordTable time{QStringLiteral("HLM_TIME_HOURLOOM"),
                         {QStringLiteral("FLD_GUID"), QStringLiteral("FLD_CLIENT")},
                         {},
                         {}};
    time.rows.insert(QStringLiteral("A1"), DigestOf({QStringLiteral("A1"), QStringLiteral("x")}));
    time.rows.insert(QStringLiteral("B2"), DigestOf({QStringLiteral("B2"), QStringLiteral("y")}));
    SyncRecordTable empty{QStringLiteral("HLM_EXP_HOURLOOM"), {QStringLiteral("FLD_GUID")}, {}, {}};
    return SyncRecord{QStringLiteral("dev-1"),
                      QStringLiteral("\\Program Files\\Hourloom\\hourloom.cdb"),
                      QStringLiteral("Provider=x;Data source = /tmp/a.mdb;"),
                      QDateTime::fromMSecsSinceEpoch(1052827200000LL, Qt::UTC),
                      {time, empty}};
}

/// The form of one value as the digest takes it: its tag, then its bytes little-endian.
QByteArray Form(char tag, quint64 bits)
{
    QByteArray form(1, tag);
    char raw[8];
    qToLittleEndian(bits, raw);
    return form + QByteArray(raw, 8);
}

QByteArray SizedForm(char tag, const QByteArray& bytes)
{
    QByteArray form(1, tag);
    char raw[4];
    qToLittleEndian(static_cast<quint32>(bytes.size()), raw);
    return form + QByteArray(raw, 4) + bytes;
}

TEST(RowDigest, EachKindOfValueHasTheFormTheRecordsWereMadeWith)
{
    // The records kept on the desktop hold digests of this form: a faster path to any kind of
    // value must give the very same bytes.
    const auto utf16 = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    quint64 real = 0;
    const double twoAndAHalf = 2.5;
    std::memcpy(&real, &twoAndAHalf, sizeof real);
    const struct {
        QVariant value;
        QByteArray form;
    } cases[] = {
        {QVariant(qlonglong(-7)), Form('I', static_cast<quint64>(qint64{-7}))},
        {QVariant(int(-7)), Form('I', static_cast<quint64>(qint64{-7}))},
        {QVariant(short(3)), Form('I', 3)},
        {QVariant(true), Form('I', 1)},
        {QVariant(12.0), Form('I', 12)},
        {QVariant(12.0f), Form('I', 12)},
        {QVariant(2.5), Form('R', real)},
        {QVariant(2.5f), Form('R', real)},
        {QVariant(QStringLiteral("Zürich")), SizedForm('T', utf16(QStringLiteral("Zürich")))},
        {QVariant(QByteArray("ab")), SizedForm('B', "ab")},
        // Any other kind is its text.
        {QVariant(QDate(2001, 2, 3)), SizedForm('T', utf16(QStringLiteral("2001-02-03")))},
        {QVariant(), QByteArray("N")},
        {QVariant(QMetaType::fromType<QString>()), QByteArray("N")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DigestOf({c.value}), Murmur3x64_128(c.form)) << c.value.typeName();
        EXPECT_EQ(DigestOf({c.value, c.value}), Murmur3x64_128(c.form + c.form))
            << c.value.typeName();
    }
}

TEST(SyncRecordFile, ReadsBackWhatItWrote)
{
    const QString path =
        testenv::scratchDir(QStringLiteral("record")) + QStringLiteral("/r.lastsync");
    QString error;
    ASSERT_TRUE(WriteSyncRecord(path, SampleRecord(), error)) << error.toStdString();
    SyncRecordStatus status = SyncRecordStatus::Missing;
    const auto read = ReadSyncRecord(path, status);
    ASSERT_TRUE(read);
    EXPECT_EQ(status, SyncRecordStatus::Read);
    EXPECT_EQ(*read, SampleRecord());
    EXPECT_TRUE(read->FindTable(QStringLiteral("hlm_time_hourloom")));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(SyncRecordFile, RowsAreListedInTheirOrderAndReadBackInIt)
{
    // The order is the desktop's, kept so that the next reading meets the rows in it; rows it
    // does not name (or an order naming rows that are gone) change nothing of what is kept.
    const QStringList keys = {QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("D"),
                              QStringLiteral("B"), QStringLiteral("C")};
    const struct {
        const char* name;
        QStringList order;
        QStringList readOrder;
    } cases[] = {
        {"every row", keys, keys},
        {"some rows", {QStringLiteral("D"), QStringLiteral("B")}, {}},
        {"a row that is gone", {QStringLiteral("Z"), QStringLiteral("A")}, {}},
    };
    for (const auto& c : cases) {
        SyncRecord record = SampleRecord();
        SyncRecordTable& table = record.tables[0];
        table.rows.clear();
        for (const QString& key : keys)
            table.rows.insert(key, DigestOf({key}));
        table.order = c.order;
        const auto read = ParseSyncRecord(SerializeSyncRecord(record));
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(*read, record) << c.name;
        const QStringList& order = read->tables[0].order;
        EXPECT_EQ(QSet<QString>(order.cbegin(), order.cend()),
                  QSet<QString>(keys.cbegin(), keys.cend()))
            << c.name;
        if (!c.readOrder.isEmpty()) {
            EXPECT_EQ(order, c.readOrder) << c.name;
        } else if (c.order.first() != QStringLiteral("Z")) {
            EXPECT_EQ(order.mid(0, c.order.size()), c.order) << c.name;
        }
    }
}

TEST(SyncRecordFile, TextsAreStoredAsUtf8WithTheirByteLength)
{
    SyncRecord record = SampleRecord();
    record.tables[0].rows.insert(QStringLiteral("Zürich-€1"),
                                 record.tables[0].rows.value(QStringLiteral("A1")));
    const QByteArray bytes = SerializeSyncRecord(record);
    const auto sized = [](const QByteArray& utf8) {
        QByteArray form(4, '\0');
        qToLittleEndian(static_cast<quint32>(utf8.size()), form.data());
        return form + utf8;
    };
    EXPECT_TRUE(bytes.contains(sized(QByteArray("Z\xc3\xbcrich-\xe2\x82\xac"
                                                "1"))));
    EXPECT_TRUE(bytes.contains(sized(QByteArray("HLM_TIME_HOURLOOM"))));
    const auto read = ParseSyncRecord(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record);
}

TEST(SyncRecordFile, MissingIsToldApartFromDamaged)
{
    SyncRecordStatus status = SyncRecordStatus::Read;
    EXPECT_FALSE(ReadSyncRecord(testenv::root() + QStringLiteral("/none.lastsync"), status));
    EXPECT_EQ(status, SyncRecordStatus::Missing);
}

TEST(SyncRecordFile, EveryDamageMakesItNoRecord)
{
    const QByteArray good = SerializeSyncRecord(SampleRecord());
    ASSERT_TRUE(ParseSyncRecord(good));
    // Every byte flipped, and the file cut at every length, is refused.
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        EXPECT_FALSE(ParseSyncRecord(flipped)) << "byte " << i;
        EXPECT_FALSE(ParseSyncRecord(good.left(i))) << "cut at " << i;
    }
    EXPECT_FALSE(ParseSyncRecord(good + 'x'));
}

TEST(SyncRecordFile, LengthsBeyondTheFileAreRefusedEvenWithAMatchingDigest)
{
    // A body that claims more tables than it holds, signed as a writer would sign it.
    QByteArray body = SerializeSyncRecord(SyncRecord{});
    body.chop(16);
    body.chop(4);
    body.append("\xff\xff\xff\x7f", 4);
    body.append(Murmur3x64_128(body).bytes.data(), 16);
    EXPECT_FALSE(ParseSyncRecord(body));
}

TEST(SyncSideMarks, BelongOnlyToTheRecordTheyNameAndAreNothingWhenDamaged)
{
    const QString path =
        testenv::scratchDir(QStringLiteral("marks")) + QStringLiteral("/r.lastsync");
    QString error;
    RowDigest written;
    ASSERT_TRUE(WriteSyncRecord(path, SampleRecord(), error, &written)) << error.toStdString();
    RowDigest read;
    SyncRecordStatus status = SyncRecordStatus::Missing;
    ASSERT_TRUE(ReadSyncRecord(path, status, &read));
    EXPECT_EQ(read, written);
    // The marks leave the record as it was: a reader of the record alone reads it the same.
    EXPECT_EQ(testenv::fileBytes(path), SerializeSyncRecord(SampleRecord()));

    const SyncSideMarks both{Murmur3x64_128("desktop"), Murmur3x64_128("device")};
    const SyncSideMarks deviceOnly{std::nullopt, Murmur3x64_128("device")};
    for (const SyncSideMarks& marks : {both, deviceOnly}) {
        ASSERT_TRUE(WriteSyncSideMarks(path, written, marks, error)) << error.toStdString();
        EXPECT_EQ(ReadSyncSideMarks(path, written), marks);
        // Beside another record (the record written again without them) they count for nothing.
        EXPECT_EQ(ReadSyncSideMarks(path, Murmur3x64_128("another record")), SyncSideMarks());
    }
    const QByteArray good = SerializeSyncSideMarks(written, both);
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        EXPECT_EQ(ParseSyncSideMarks(flipped, written), SyncSideMarks()) << "byte " << i;
        EXPECT_EQ(ParseSyncSideMarks(good.left(i), written), SyncSideMarks()) << "cut at " << i;
    }
    EXPECT_EQ(ParseSyncSideMarks(good + 'x', written), SyncSideMarks());
    // No marks at all leave no file behind.
    ASSERT_TRUE(WriteSyncSideMarks(path, written, SyncSideMarks(), error));
    EXPECT_FALSE(QFile::exists(SyncSideMarksFile(path)));
}

TEST(SyncRecordFile, OneFilePerDeviceDatabaseWhateverItsSpelling)
{
    EXPECT_EQ(SyncRecordFile(QStringLiteral("d1"),
                             QStringLiteral("\\Program Files\\Hourloom\\hourloom.cdb")),
              SyncRecordFile(QStringLiteral("d1"),
                             QStringLiteral("/program files/HOURLOOM/hourloom.cdb")));
    EXPECT_NE(SyncRecordFile(QStringLiteral("d1"), QStringLiteral("\\a.cdb")),
              SyncRecordFile(QStringLiteral("d2"), QStringLiteral("\\a.cdb")));
    EXPECT_NE(SyncRecordFile(QStringLiteral("d1"), QStringLiteral("\\a.cdb")),
              SyncRecordFile(QStringLiteral("d1"), QStringLiteral("\\b.cdb")));
}

} // namespace
