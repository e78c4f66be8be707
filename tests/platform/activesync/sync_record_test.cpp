/*
 * Checks the digests of rows, and the record of a synchronisation that keeps those digests by row
 * key, through four stages: hashing values, writing and reading the record, keeping marks beside
 * it, and logging later changes. DigestOf feeds the sample records, and SampleRecord and
 * LargeRecord feed the file tests. The log tests share a fixture that writes a record whole,
 * appends batches to it, and remembers the content, digest and log bytes of every state on the
 * way. Each append must name the digest of the state before it, so the order of appends matters.
 * Tests then put saved, cut or altered log bytes back on disk and compare what is read with a
 * remembered state.
 */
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

// A new digester for every row, so that no digest can depend on rows taken before it.
RowDigest DigestOf(const QVariantList& row)
{
    RowDigester digester;
    return digester.Digest(row.constData(), row.size());
}

TEST(RowDigest, IsTheMurmurHash3OfTheRowsForm)
{
    // The published values of the 128-bit x64 MurmurHash3 with seed 0.
    EXPECT_EQ(Murmur3x64_128("").bytes, RowDigest().bytes);
    // The digest is raw bytes without a terminator, so the length of 16 is passed on when it is
    // turned into hex.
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
    // The tag tells these apart: the number goes in under I, the text under T.
    EXPECT_NE(DigestOf({QVariant(5)}), DigestOf({QVariant(QStringLiteral("5"))}));
    // NULL is not the empty text; values do not run into each other.
    EXPECT_NE(DigestOf({QVariant()}), DigestOf({QVariant(QString(""))}));
    // Each text is preceded by its length in UTF-16 bytes, so the first row starts with T and 4
    // and the second with T and 2, although the letters joined are the same.
    EXPECT_NE(DigestOf({QStringLiteral("ab"), QStringLiteral("c")}),
              DigestOf({QStringLiteral("a"), QStringLiteral("bc")}));
    EXPECT_EQ(DigestOf({QStringLiteral("Zürich"), 12.25}),
              DigestOf({QStringLiteral("Zürich"), 12.25}));
}

// Gives the same record on every call, with a fixed time, because tests build it a second time to
// compare with what was read or written. Neither table names an order for its rows, and the second
// has no rows at all, which covers the empty table in each test that uses the record.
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
                      {time, empty},
                      QStringLiteral("4f7c0d2e-device"),
                      QStringLiteral("9a1b3c5d-desktop")};
}

/// The form of one value as the digest takes it: its tag, then its bytes little-endian.
QByteArray Form(char tag, quint64 bits)
{
    // Form('I', 3) is nine bytes: the letter I, then 03 and seven zero bytes. Writing
    // little-endian explicitly keeps the expected bytes the same on every host.
    QByteArray form(1, tag);
    char raw[8];
    qToLittleEndian(bits, raw);
    return form + QByteArray(raw, 8);
}

QByteArray SizedForm(char tag, const QByteArray& bytes)
{
    // The length counts bytes, not characters, and takes four of them: SizedForm('B', "ab") is B,
    // 02 00 00 00, a, b. A UTF-16 text of six characters such as Zürich therefore has the length
    // 12.
    QByteArray form(1, tag);
    char raw[4];
    qToLittleEndian(static_cast<quint32>(bytes.size()), raw);
    return form + QByteArray(raw, 4) + bytes;
}

// Builds the expected bytes by hand and hashes them directly, so the digester is compared with a
// form written out here and not with itself. A change that makes this test fail would make
// unchanged rows differ from the digests already kept.
TEST(RowDigest, EachKindOfValueHasTheFormTheRecordsWereMadeWith)
{
    // The records kept on the desktop hold digests of this form: a faster path to any kind of
    // value must give the very same bytes.
    const auto utf16 = [](const QString& text) {
        // Two bytes for each UTF-16 unit. The constructor copies them, so the result does not
        // depend on the text staying alive.
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    // The bit pattern of the double, copied with memcpy because reading it through a pointer to
    // another type is undefined. 2.5f converts to exactly 2.5, which is why both cases below share
    // these bits.
    quint64 real = 0;
    const double twoAndAHalf = 2.5;
    std::memcpy(&real, &twoAndAHalf, sizeof real);
    // Integers of any width, and the boolean, are widened to 64 bits with their sign: -7 becomes
    // FFFFFFFFFFFFFFF9 from an int and from a qlonglong alike. A null variant that has the type of
    // a text is still N, not a text of length 0.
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
        // A row of two values must hash as their two forms joined, which shows that neither a
        // separator nor a count of values goes into the digest.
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
    // Starts at a value other than the expected one, so that a reader that forgets to set the
    // status fails the test.
    SyncRecordStatus status = SyncRecordStatus::Missing;
    const auto read = ReadSyncRecord(path, status);
    ASSERT_TRUE(read);
    EXPECT_EQ(status, SyncRecordStatus::Read);
    EXPECT_EQ(*read, SampleRecord());
    // The table was stored in capitals, so finding it by this name needs a lookup that ignores
    // letter case.
    EXPECT_TRUE(read->FindTable(QStringLiteral("hlm_time_hourloom")));
    // Neither the group nor others may read the file, whatever the defaults of the account are.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

// Each case gives the same five rows and a different order. A complete order must come back
// exactly; a partial one, D and B, must come first, with the other three rows after it in no
// promised sequence; a name without a row, Z, must be dropped.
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
        // Removes the sample's own rows, so that the table holds just the five keys the cases
        // speak of.
        table.rows.clear();
        for (const QString& key : keys)
            table.rows.insert(key, DigestOf({key}));
        table.order = c.order;
        const auto read = ParseSyncRecord(SerializeSyncRecord(record));
        ASSERT_TRUE(read) << c.name;
        // Equality of records leaves the order out: with only D and B named, the record read lists
        // all five rows and must still be equal. The order is therefore checked separately below.
        EXPECT_EQ(*read, record) << c.name;
        const QStringList& order = read->tables[0].order;
        EXPECT_EQ(QSet<QString>(order.cbegin(), order.cend()),
                  QSet<QString>(keys.cbegin(), keys.cend()))
            << c.name;
        // An empty readOrder means that the full sequence is not fixed for the case, and then only
        // its beginning can be compared.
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
    // The form expected in the file: a four-byte little-endian length, then UTF-8. This differs
    // from the digests, which take texts as UTF-16. Zürich-€1 has nine characters but twelve
    // bytes, two for ü and three for €, so its length is 0C 00 00 00.
    const auto sized = [](const QByteArray& utf8) {
        QByteArray form(4, '\0');
        qToLittleEndian(static_cast<quint32>(utf8.size()), form.data());
        return form + utf8;
    };
    // The literal is split before the 1 because a hexadecimal escape takes every hex digit that
    // follows, and \xac1 would be read as one value.
    EXPECT_TRUE(bytes.contains(sized(QByteArray("Z\xc3\xbcrich-\xe2\x82\xac"
                                                "1"))));
    EXPECT_TRUE(bytes.contains(sized(QByteArray("HLM_TIME_HOURLOOM"))));
    const auto read = ParseSyncRecord(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, record);
}

TEST(SyncRecordFile, MissingIsToldApartFromDamaged)
{
    // Begins as Read so that the change to Missing has to come from the call.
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
        // Flips only the lowest bit, the smallest damage a byte can take. The loop also reaches
        // the digest at the end of the bytes, so damage there is refused like damage to the
        // content.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        EXPECT_FALSE(ParseSyncRecord(flipped)) << "byte " << i;
        EXPECT_FALSE(ParseSyncRecord(good.left(i))) << "cut at " << i;
    }
    // Bytes after the digest are damage too; the parser may not stop at the end of a valid record
    // and ignore the rest.
    EXPECT_FALSE(ParseSyncRecord(good + 'x'));
}

// The digest over the altered body is correct here, so the refusal has to come from checking the
// count against the bytes that are left.
TEST(SyncRecordFile, LengthsBeyondTheFileAreRefusedEvenWithAMatchingDigest)
{
    // A body that claims more tables than it holds, signed as a writer would sign it.
    QByteArray body = SerializeSyncRecord(SyncRecord{});
    // Takes off the 16 bytes of the digest, then the four bytes of the table count, which end the
    // body of a record without tables. The count put in their place is 2147483647, little-endian.
    body.chop(16);
    body.chop(4);
    body.append("\xff\xff\xff\x7f", 4);
    // The digest is computed from the body before the append changes it, so it covers everything
    // in front of it, as in a real record.
    body.append(Murmur3x64_128(body).bytes.data(), 16);
    EXPECT_FALSE(ParseSyncRecord(body));
}

// Marks are kept in a file of their own and carry the digest of the record they belong to. A
// reader passes the digest of the record it has just read, and gets empty marks if the two differ
// or the marks are damaged in any way.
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
    // Writer and reader must report the same digest, or marks stored after a write would not be
    // found after the next read.
    EXPECT_EQ(read, written);
    // The marks leave the record as it was: a reader of the record alone reads it the same.
    EXPECT_EQ(testenv::fileBytes(path), SerializeSyncRecord(SampleRecord()));

    const SyncSideMarks both{Murmur3x64_128("desktop"), Murmur3x64_128("device")};
    // Either side can be without a mark, and the absent one must come back as absent and not as
    // some digest.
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
    // The loop above left a file of marks, so this shows that writing empty marks removes an
    // existing file.
    EXPECT_FALSE(QFile::exists(SyncSideMarksFile(path)));
}

/// A record of two tables, large enough that a few batches of changes are appended to its log.
SyncRecord LargeRecord()
{
    // The first table ends with 402 rows and the second with 8. The size matters: a batch is only
    // appended to the log while it is small compared with the record, so with the few rows of the
    // sample alone the log tests would have little to append to.
    SyncRecord record = SampleRecord();
    for (int i = 0; i < 400; ++i) {
        const QString key = QStringLiteral("T%1").arg(i);
        record.tables[0].Add(key, DigestOf({key}));
    }
    for (int i = 0; i < 8; ++i) {
        const QString key = QStringLiteral("E%1").arg(i);
        record.tables[1].Add(key, DigestOf({key}));
    }
    return record;
}

// The digest of a row set here covers its key and the salt, while LargeRecord hashes the key
// alone. Setting a row that exists, such as T3, is therefore a real change, and another salt gives
// the same key another digest.
SyncRecordTableChanges TableChanges(const char* name, QStringList removed, const QStringList& set,
                                    const QString& salt = {})
{
    SyncRecordTableChanges changes{QString::fromLatin1(name), std::move(removed), {}};
    for (const QString& key : set)
        changes.set.append({key, DigestOf({key, salt})});
    return changes;
}

/// The batches a few synchronisations append: new rows, new digests, removals, a row removed
/// and added again, a table named in other letter case, a synchronisation that changed no row.
QList<SyncRecordChanges> Batches()
{
    // The fixture starts with 402 and 8 rows and ends with 403 and 7. The first batch drops T5 and
    // A1, which the second adds again with new digests while it drops N1. The third is empty and
    // the fourth brings back E1.
    const QString zurich = QStringLiteral("Zürich-€1");
    return {
        {{TableChanges("HLM_TIME_HOURLOOM", {QStringLiteral("T5"), QStringLiteral("A1")},
                       {QStringLiteral("N1"), zurich, QStringLiteral("T3")}, QStringLiteral("1")),
          TableChanges("HLM_EXP_HOURLOOM", {QStringLiteral("E1")}, {})}},
        {{TableChanges("hlm_time_hourloom", {QStringLiteral("N1")},
                       {QStringLiteral("T5"), QStringLiteral("A1")}, QStringLiteral("2"))}},
        {},
        {{TableChanges("HLM_EXP_HOURLOOM", {QStringLiteral("E2")}, {QStringLiteral("E1")})}},
    };
}

/// `state` with `changes` made to it, at `time`.
SyncRecord Changed(SyncRecord state, const SyncRecordChanges& changes, const QDateTime& time)
{
    // Works on its own copy of the state, so the caller's record stays as it was. Removals come
    // before additions, so a key in both lists ends up present. The order is not brought up to
    // date, which equality does not notice.
    for (const SyncRecordTableChanges& change : changes.tables) {
        // The table must exist in the state, because the pointer is used at once. The name may
        // differ in letter case.
        SyncRecordTable* table = state.FindTable(change.name);
        for (const QString& key : change.removed)
            table->rows.remove(key);
        for (const auto& [key, digest] : change.set)
            table->rows.insert(key, digest);
    }
    state.time = time;
    return state;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // The assertions need a function that returns void, and a failure leaves only this helper, not
    // the test that called it. The file closes on return, so the bytes are on hand for the next
    // read.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// A record written whole and the batches of Batches() appended to its log, with every state
/// they led through, its digest and the log that held it.
class SyncRecordLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = testenv::scratchDir(QStringLiteral("log")) + QStringLiteral("/r.lastsync");
        QString error;
        RowDigest digest;
        ASSERT_TRUE(WriteSyncRecord(m_path, LargeRecord(), error, &digest)) << error.toStdString();
        // State 0 is the record as written whole, with no log; state n is the one after batch n.
        m_states = {{LargeRecord(), digest, {}}};
        for (const SyncRecordChanges& changes : Batches())
            Append(changes);
    }

    // Appends to the last state and remembers the result. The reference to that state is not used
    // after the list grows, since growing may move its elements.
    void Append(const SyncRecordChanges& changes)
    {
        const State& last = m_states.constLast();
        // The step grows with the number of states: 60 seconds for the first batch, 120 for the
        // second. Every state thus has a time of its own, even the one whose batch changes no row.
        const SyncRecord next =
            Changed(last.record, changes, last.record.time.addSecs(60 * m_states.size()));
        QString error;
        RowDigest digest;
        ASSERT_TRUE(AppendSyncRecordChanges(m_path, last.digest, changes, next, error, &digest))
            << error.toStdString();
        m_states.append({next, digest, testenv::fileBytes(Log())});
    }

    QString Log() const { return SyncRecordLogFile(m_path); }

    /// Reads the record, expecting it to hold `state` whole.
    void ExpectState(const SyncRecord& state, const RowDigest& digest, const std::string& what)
    {
        SyncRecordStatus status = SyncRecordStatus::Missing;
        RowDigest read;
        const auto record = ReadSyncRecord(m_path, status, &read);
        ASSERT_TRUE(record) << what;
        EXPECT_EQ(status, SyncRecordStatus::Read) << what;
        EXPECT_EQ(*record, state) << what;
        // Compared separately, so that a time lost from the log shows up on its own.
        EXPECT_EQ(record->time, state.time) << what;
        EXPECT_EQ(read, digest) << what;
        // The order still lists every row once, removed and added again or not.
        for (const SyncRecordTable& table : record->tables) {
            const QSet<QString> listed(table.order.cbegin(), table.order.cend());
            // A key listed twice would vanish in the set, so the sizes have to agree before the
            // set is compared with the rows.
            EXPECT_EQ(listed.size(), table.order.size()) << what << " " << table.name.toStdString();
            EXPECT_EQ(listed, QSet<QString>(table.rows.keyBegin(), table.rows.keyEnd())) << what;
        }
    }

    struct State {
        SyncRecord record;
        RowDigest digest;
        /// The log as the append that led to the state left it.
        QByteArray log;
    };
    QString m_path;
    QList<State> m_states;
};

// Puts the log back as it stood after each batch, and removes it for state 0, so that one record
// file is read as each of the five states in turn.
TEST_F(SyncRecordLogTest, EachBatchReadsAsTheStateItLeadsToWithItsOwnDigestAndMarks)
{
    QSet<QByteArray> digests;
    for (qsizetype i = 0; i < m_states.size(); ++i) {
        const State& state = m_states.at(i);
        if (i == 0)
            ASSERT_TRUE(QFile::remove(Log()));
        else
            WriteBytes(Log(), state.log);
        ExpectState(state.record, state.digest, "state " + std::to_string(i));
        digests.insert(QByteArray(state.digest.bytes.data(), 16));

        // The second mark depends on the state's number, so marks left from the state before
        // cannot pass for these.
        const SyncSideMarks marks{Murmur3x64_128("desktop"), DigestOf({int(i)})};
        QString error;
        ASSERT_TRUE(WriteSyncSideMarks(m_path, state.digest, marks, error)) << error.toStdString();
        EXPECT_EQ(ReadSyncSideMarks(m_path, state.digest), marks) << i;
    }
    // All digests differ, including the one after the empty batch, so marks made for one state
    // cannot count for another.
    EXPECT_EQ(digests.size(), m_states.size());
    // The appends left the record itself as it was written.
    EXPECT_EQ(testenv::fileBytes(m_path), SerializeSyncRecord(LargeRecord()));
}

// The rule behind the cases: bytes at the end that do not form a valid next batch are taken for an
// unfinished append, and the state before them is read. If anything follows a bad batch, the whole
// record is Damaged, since a later append has built on it.
TEST_F(SyncRecordLogTest, ABatchCutShortDoesNotCountAndOneDamagedBeforeMoreBytesDamagesAll)
{
    // The log of the third state, its middle batch being the second's.
    const QByteArray log = m_states.at(3).log;
    // The log only grows at its end, so the saved sizes are offsets: the second batch lies from
    // firstEnd up to middleEnd, and the third from there to the end.
    const qsizetype firstEnd = m_states.at(1).log.size();
    const qsizetype middleEnd = m_states.at(2).log.size();
    const auto flipped = [&log](qsizetype at) {
        QByteArray bytes = log;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    struct LogCase {
        std::string name;
        QByteArray log;
        /// The state it reads as; none when the record is damaged.
        std::optional<int> state;
    };
    std::vector<LogCase> cases;
    // Begins with no byte of the last batch and stops one byte short of all of it; each cut must
    // read as state 2.
    for (qsizetype cut = middleEnd; cut < log.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), log.left(cut), 2});
    cases.push_back({"zeros after the last batch", log + QByteArray(64, '\0'), 3});
    cases.push_back({"zeros in place of the last batch",
                     log.left(middleEnd) + QByteArray(log.size() - middleEnd, '\0'), 2});
    for (qsizetype at = firstEnd; at < middleEnd; ++at)
        cases.push_back({"middle batch flipped at " + std::to_string(at), flipped(at), {}});
    for (qsizetype at = 0; at < 40; ++at)
        cases.push_back({"head flipped at " + std::to_string(at), flipped(at), {}});
    // A batch counts only after the state it was made for.
    const QByteArray lastBatch = log.mid(middleEnd);
    // The last batch was made for state 2 but follows state 1 here. It is intact and still does
    // not count, and as nothing comes after it the record reads as state 1.
    cases.push_back(
        {"the last batch without the one before it", log.left(firstEnd) + lastBatch, 1});
    cases.push_back({"the last batch again", log + lastBatch, 3});
    // The same misplaced batch, now with bytes behind it, is no longer an unfinished end.
    cases.push_back({"a batch made for another state, then more",
                     log.left(firstEnd) + lastBatch + lastBatch,
                     {}});
    cases.push_back(
        {"a batch after a stray byte", log.left(middleEnd) + 'x' + log.mid(middleEnd), {}});
    cases.push_back({"not a log", QByteArray("these are not the changes of any record\n"), {}});
    // A log file without a single byte is damage, unlike a log file that does not exist.
    cases.push_back({"empty", QByteArray(), {}});

    for (const LogCase& c : cases) {
        WriteBytes(Log(), c.log);
        if (c.state) {
            const State& state = m_states.at(*c.state);
            ExpectState(state.record, state.digest, c.name);
        } else {
            SyncRecordStatus status = SyncRecordStatus::Read;
            EXPECT_FALSE(ReadSyncRecord(m_path, status)) << c.name;
            EXPECT_EQ(status, SyncRecordStatus::Damaged) << c.name;
        }
    }
    QFile tooLarge(Log());
    ASSERT_TRUE(tooLarge.resize(kMaxSyncRecordLogSize + 1));
    SyncRecordStatus status = SyncRecordStatus::Read;
    EXPECT_FALSE(ReadSyncRecord(m_path, status));
    EXPECT_EQ(status, SyncRecordStatus::Damaged);
}

TEST_F(SyncRecordLogTest, ALogOfAnotherRecordCountsForNothing)
{
    // The record written whole again, and the log of the old one put back beside it.
    const QByteArray log = testenv::fileBytes(Log());
    SyncRecord record = LargeRecord();
    // The rows are the same as before; the later time alone gives the record another digest, and
    // that is enough to part it from the old log.
    record.time = record.time.addDays(1);
    QString error;
    RowDigest digest;
    ASSERT_TRUE(WriteSyncRecord(m_path, record, error, &digest)) << error.toStdString();
    // Writing the record whole removes the log beside it, so the old one has to be put back by
    // hand for the next check.
    EXPECT_FALSE(QFile::exists(Log()));
    WriteBytes(Log(), log);
    ExpectState(record, digest, "beside another record");

    // The next append starts a log of its own over it.
    const SyncRecordChanges changes = Batches().constFirst();
    const SyncRecord next = Changed(record, changes, record.time.addSecs(1));
    RowDigest appended;
    ASSERT_TRUE(AppendSyncRecordChanges(m_path, digest, changes, next, error, &appended))
        << error.toStdString();
    EXPECT_NE(testenv::fileBytes(Log()), log);
    ExpectState(next, appended, "appended beside another record");
}

// In each of these cases the append still succeeds, but it writes the given record whole and
// leaves no log, so a caller needs no second path for them.
TEST_F(SyncRecordLogTest, AnAppendThatCannotFollowTheLogWritesTheRecordWhole)
{
    const State& last = m_states.constLast();
    const SyncRecordChanges oneRow{{TableChanges("HLM_TIME_HOURLOOM", {}, {QStringLiteral("X")})}};
    // Removals are short in the log, long identifiers long in it.
    SyncRecordChanges manyRows{{TableChanges("HLM_TIME_HOURLOOM", {}, {})}};
    // T10 to T129 all exist in the last state: 120 removals out of 410 rows, where a quarter is
    // about 102.
    for (int i = 0; i < 120; ++i)
        manyRows.tables[0].removed.append(QStringLiteral("T%1").arg(i + 10));
    SyncRecordChanges manyBytes{{TableChanges("HLM_TIME_HOURLOOM", {}, {})}};
    // Only 20 rows, far below a quarter of them, but their keys alone take over 4000 bytes, so the
    // size in bytes has to decide.
    for (int i = 0; i < 20; ++i)
        manyBytes.tables[0].set.append({QString(200, u'L') + QString::number(i), {}});
    SyncRecord otherPairing = Changed(last.record, oneRow, last.record.time);
    // A batch holds changes to tables only, so a record that names another desktop database cannot
    // be expressed as one.
    otherPairing.desktopDatabase = QStringLiteral("Provider=x;Data source = /tmp/b.mdb;");
    SyncRecord disagreeing = Changed(last.record, oneRow, last.record.time);
    // The batch sets X while the record handed over with it lacks X. The record is the one that
    // must end up on disk.
    disagreeing.tables[0].rows.remove(QStringLiteral("X"));
    const struct {
        const char* name;
        /// The log before the append, as the last append left it when null.
        std::optional<QByteArray> log;
        /// From a state the files do not end in.
        bool stale;
        SyncRecordChanges changes;
        SyncRecord record;
    } cases[] = {
        {"changes after another state",
         {},
         true,
         oneRow,
         Changed(last.record, oneRow, last.record.time)},
        {"a log whose last batch was cut short", m_states.constLast().log.chopped(3), false, oneRow,
         Changed(last.record, oneRow, last.record.time)},
        {"a log that is not one", QByteArray("not a log"), false, oneRow,
         Changed(last.record, oneRow, last.record.time)},
        {"more than a quarter of the rows",
         {},
         false,
         manyRows,
         Changed(last.record, manyRows, last.record.time)},
        {"more than a quarter of the bytes",
         {},
         false,
         manyBytes,
         Changed(last.record, manyBytes, last.record.time)},
        {"another pairing of databases", {}, false, oneRow, otherPairing},
        {"changes that the record does not hold", {}, false, oneRow, disagreeing},
    };
    const QByteArray base = testenv::fileBytes(m_path);
    for (const auto& c : cases) {
        // Each case rewrites the record and removes the log, so both are put back before the next
        // one.
        WriteBytes(m_path, base);
        WriteBytes(Log(), c.log.value_or(last.log));
        QString error;
        RowDigest digest;
        ASSERT_TRUE(AppendSyncRecordChanges(m_path, c.stale ? m_states.at(2).digest : last.digest,
                                            c.changes, c.record, error, &digest))
            << c.name << ": " << error.toStdString();
        EXPECT_EQ(testenv::fileBytes(m_path), SerializeSyncRecord(c.record)) << c.name;
        EXPECT_FALSE(QFile::exists(Log())) << c.name;
        ExpectState(c.record, digest, c.name);
    }
}

TEST_F(SyncRecordLogTest, TheLogIsFoldedIntoTheRecordAsItGrowsAndTheStateStaysTheSame)
{
    // One changed row after another: the log grows, then the record is written whole with it.
    const QByteArray base = testenv::fileBytes(m_path);
    int folded = 0;
    for (int i = 0; i < 150; ++i) {
        const bool hadLog = QFile::exists(Log());
        // Takes away one row, T100 onwards, and adds one, M0 onwards. The number of rows stays the
        // same, so it is the growing log and not a shrinking record that leads to the fold.
        Append({{TableChanges("HLM_TIME_HOURLOOM", {QStringLiteral("T%1").arg(i + 100)},
                              {QStringLiteral("M%1").arg(i)})}});
        const State& state = m_states.constLast();
        ExpectState(state.record, state.digest, "append " + std::to_string(i));
        // A log that was there before the append and is gone after it means that this append wrote
        // the record whole, which must then equal the newest state.
        if (hadLog && !QFile::exists(Log())) {
            ++folded;
            EXPECT_EQ(testenv::fileBytes(m_path), SerializeSyncRecord(state.record));
        }
    }
    EXPECT_NE(testenv::fileBytes(m_path), base);
    EXPECT_GE(folded, 1);
    // Never more than a quarter of the rows waits in the log.
    EXPECT_LE(testenv::fileBytes(Log()).size() * 4, testenv::fileBytes(m_path).size());
}

TEST(SyncRecordLog, GoesWithItsRecord)
{
    const QString path =
        testenv::scratchDir(QStringLiteral("removal")) + QStringLiteral("/r.lastsync");
    QString error;
    RowDigest digest;
    ASSERT_TRUE(WriteSyncRecord(path, LargeRecord(), error, &digest)) << error.toStdString();
    const SyncRecordChanges changes = Batches().constFirst();
    ASSERT_TRUE(AppendSyncRecordChanges(
        path, digest, changes, Changed(LargeRecord(), changes, LargeRecord().time.addSecs(60)),
        error))
        << error.toStdString();
    // Makes sure there is a log to remove; without it the check after the removal would prove
    // nothing.
    ASSERT_TRUE(QFile::exists(SyncRecordLogFile(path)));
    ASSERT_TRUE(RemoveSyncRecord(path, error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(SyncRecordLogFile(path)));
    SyncRecordStatus status = SyncRecordStatus::Read;
    EXPECT_FALSE(ReadSyncRecord(path, status));
    EXPECT_EQ(status, SyncRecordStatus::Missing);
}

// Only the names are compared and no file is made. Letter case and the kind of slash make no
// difference to the device path, while another device or another database gives another file.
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
