#include "platform/activesync/sync_leaves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
namespace leavestest {

RowDigest DigestOf(const char* text)
{
    return Murmur3x64_128(QByteArrayView(text));
}

PackedKeys Packed(const QStringList& keys)
{
    PackedKeys packed;
    for (const QString& key : keys)
        EXPECT_TRUE(packed.Append(key)) << key.toStdString();
    return packed;
}

/// A side's map as comparable text: tables in order, each leaf's digest with its keys, sorted.
QStringList Describe(const std::optional<SideLeafMap>& side)
{
    if (!side)
        return {QStringLiteral("none")};
    QStringList lines;
    for (const TableLeafMap& table : *side) {
        QStringList leaves;
        for (auto leaf = table.leaves.cbegin(); leaf != table.leaves.cend(); ++leaf) {
            leaves.append(QString::fromLatin1(QByteArray(leaf.key().bytes.data(), 16).toHex()) +
                          QLatin1Char('=') + leaf.value().Keys().join(QLatin1Char(',')));
        }
        leaves.sort();
        lines.append(table.table + QLatin1Char('@') +
                     QString::fromLatin1(QByteArray(table.schema.bytes.data(), 16).toHex()) +
                     QLatin1Char(':') + leaves.join(QLatin1Char(';')) +
                     QStringLiteral(" unplaced=") + table.unplaced.Keys().join(QLatin1Char(',')));
    }
    return lines;
}

SideLeafMap DesktopMap()
{
    TableLeafMap time{QStringLiteral("HLM_TIME_HOURLOOM"), DigestOf("time table"), {}, {}};
    time.leaves.insert(DigestOf("leaf 1"), Packed({QStringLiteral("a"), QStringLiteral("b")}));
    time.leaves.insert(DigestOf("leaf 2"),
                       Packed({QStringLiteral("Zürich"), QStringLiteral("日本語")}));
    // A leaf without rows, and an identifier of 255 bytes.
    time.leaves.insert(DigestOf("leaf 3"), PackedKeys());
    time.unplaced = Packed({QStringLiteral("c"), QString(255, QLatin1Char('u'))});
    TableLeafMap empty{QStringLiteral("HLM_EXP_HOURLOOM"), DigestOf("expense table"), {}, {}};
    return {time, empty};
}

class SyncLeavesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    /// Drafts and places `maps` for the record ending with `record`.
    void Keep(const SyncLeafMaps& maps, const RowDigest& record)
    {
        QString error;
        ASSERT_TRUE(DraftSyncLeafMaps(m_record, maps, error)) << error.toStdString();
        ASSERT_TRUE(PlaceSyncLeafMaps(m_record, record, true, error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
    }

    SyncLeafMaps Read(RowDigest* record = nullptr)
    {
        RowDigest read;
        SyncLeafMaps maps = ReadSyncLeafMaps(m_record, read);
        if (record)
            *record = read;
        return maps;
    }

    QByteArray FileBytes()
    {
        QFile file(SyncLeafMapsFile(m_record));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void WriteFile(const QByteArray& bytes)
    {
        QFile file(SyncLeafMapsFile(m_record));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    bool ReadsAsNone()
    {
        const SyncLeafMaps maps = Read();
        return !maps.desktop && !maps.device;
    }

    QTemporaryDir m_dir;
    const QString m_record = m_dir.filePath(QStringLiteral("partner.sync"));
};

TEST_F(SyncLeavesTest, MapsReadBackAsWrittenForTheRecordNamed)
{
    const SyncLeafMaps cases[] = {
        {DesktopMap(), std::nullopt},
        {std::nullopt, DesktopMap()},
        {DesktopMap(), SideLeafMap()},
        {std::nullopt, std::nullopt},
    };
    for (qsizetype at = 0; at < std::ssize(cases); ++at) {
        SCOPED_TRACE(at);
        const RowDigest record = Murmur3x64_128(QByteArray::number(at));
        Keep(cases[at], record);
        RowDigest read;
        const SyncLeafMaps maps = Read(&read);
        EXPECT_EQ(read, record);
        EXPECT_EQ(Describe(maps.desktop), Describe(cases[at].desktop));
        EXPECT_EQ(Describe(maps.device), Describe(cases[at].device));
    }
}

TEST_F(SyncLeavesTest, TheFileIsReadableByTheUserAloneWhetherNewOrKeptFromBefore)
{
    const QFileDevice::Permissions userAlone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser;
    Keep({DesktopMap(), std::nullopt}, DigestOf("first"));
    EXPECT_EQ(QFile::permissions(SyncLeafMapsFile(m_record)), userAlone);
    // A file left readable by others is made private when written over.
    ASSERT_TRUE(QFile::setPermissions(SyncLeafMapsFile(m_record),
                                      userAlone | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Keep({DesktopMap(), std::nullopt}, DigestOf("second"));
    EXPECT_EQ(QFile::permissions(SyncLeafMapsFile(m_record)), userAlone);
}

TEST_F(SyncLeavesTest, DamagedOrCutFileReadsAsNoMaps)
{
    Keep({DesktopMap(), DesktopMap()}, DigestOf("record"));
    const QByteArray good = FileBytes();
    ASSERT_FALSE(ReadsAsNone());
    // Past the magic and the record's digest every byte counts.
    for (qsizetype at = 24; at < good.size(); ++at) {
        QByteArray bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        WriteFile(bad);
        EXPECT_TRUE(ReadsAsNone()) << "byte " << at;
    }
    for (qsizetype size = 0; size < good.size(); ++size) {
        WriteFile(good.first(size));
        EXPECT_TRUE(ReadsAsNone()) << "cut to " << size;
    }
    QByteArray otherMagic = good;
    otherMagic[7] = '2';
    WriteFile(otherMagic);
    EXPECT_TRUE(ReadsAsNone());
    // A body laid out wrongly is refused even when its digest matches it.
    const auto withBody = [&good](const QByteArray& body) {
        const RowDigest digest = Murmur3x64_128(body);
        return good.first(24) + body + QByteArray(digest.bytes.data(), 16);
    };
    const QByteArray body = good.sliced(24, good.size() - 40);
    const QByteArray wrongBodies[] = {
        body + '\0',                         // bytes after the device's side
        body.first(body.size() - 1),         // the last identifier cut
        QByteArray("\x02") + body.sliced(1), // neither 0 nor 1 before a side
    };
    // The well-formed body reads, so each refusal below is the layout's.
    WriteFile(withBody(body));
    EXPECT_FALSE(ReadsAsNone());
    for (const QByteArray& wrong : wrongBodies) {
        WriteFile(withBody(wrong));
        EXPECT_TRUE(ReadsAsNone()) << wrong.toHex().constData();
    }
    // Identifiers running past their bytes, on a leaf or unplaced, as a writer might pack them.
    for (const bool onLeaf : {true, false}) {
        SideLeafMap side = DesktopMap();
        const PackedKeys bad(QByteArray("\x01"
                                        "a"
                                        "\x05"
                                        "b"));
        if (onLeaf)
            side.first().leaves.insert(DigestOf("bad leaf"), bad);
        else
            side.first().unplaced = bad;
        Keep({side, std::nullopt}, DigestOf("record"));
        EXPECT_TRUE(ReadsAsNone()) << onLeaf;
    }
}

TEST_F(SyncLeavesTest, DraftCountsOnlyOncePlaced)
{
    QString error;
    Keep({DesktopMap(), std::nullopt}, DigestOf("first"));
    // A draft takes the place of the maps kept, but counts for no record until it is placed.
    ASSERT_TRUE(DraftSyncLeafMaps(m_record, {std::nullopt, DesktopMap()}, error));
    EXPECT_TRUE(ReadsAsNone());
    ASSERT_TRUE(PlaceSyncLeafMaps(m_record, DigestOf("second"), true, error));
    RowDigest owner;
    const SyncLeafMaps placed = Read(&owner);
    EXPECT_EQ(owner, DigestOf("second"));
    EXPECT_FALSE(placed.desktop.has_value());
    EXPECT_EQ(Describe(placed.device), Describe(DesktopMap()));

    // A shorter draft written over a longer file leaves nothing of the longer one behind.
    ASSERT_TRUE(DraftSyncLeafMaps(m_record, {SideLeafMap(), std::nullopt}, error));
    ASSERT_TRUE(PlaceSyncLeafMaps(m_record, DigestOf("third"), true, error));
    const SyncLeafMaps shorter = Read(&owner);
    EXPECT_EQ(owner, DigestOf("third"));
    EXPECT_EQ(Describe(shorter.desktop), Describe(SideLeafMap()));
    EXPECT_FALSE(shorter.device.has_value());

    // Dropped, a draft is gone, and the maps it replaced with it.
    ASSERT_TRUE(DraftSyncLeafMaps(m_record, {DesktopMap(), std::nullopt}, error));
    DropSyncLeafMapsDraft(m_record);
    EXPECT_TRUE(ReadsAsNone());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    // Placing a draft that is no longer there fails, says why, and leaves no maps.
    EXPECT_FALSE(PlaceSyncLeafMaps(m_record, DigestOf("fourth"), true, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ReadsAsNone());

    // Placing without a draft removes the maps kept, and succeeds when there are none.
    Keep({DesktopMap(), std::nullopt}, DigestOf("fifth"));
    error.clear();
    EXPECT_TRUE(PlaceSyncLeafMaps(m_record, DigestOf("sixth"), false, error));
    EXPECT_FALSE(QFile::exists(SyncLeafMapsFile(m_record)));
    EXPECT_TRUE(PlaceSyncLeafMaps(m_record, DigestOf("sixth"), false, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(ReadsAsNone());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(PackedKeys, KeepIdentifiersOfUpTo255Utf8Bytes)
{
    const QStringList keys{
        QString(),           QStringLiteral("plain"),        QStringLiteral("Zürich – ½"),
        QStringLiteral("😀"), QString(255, QLatin1Char('a')), QString(85, QChar(0x65E5))};
    PackedKeys packed;
    for (const QString& key : keys)
        EXPECT_TRUE(packed.Append(key));
    EXPECT_EQ(packed.Keys(), keys);
    EXPECT_EQ(PackedKeys(packed.Bytes()).Keys(), keys);

    // Over 255 bytes of UTF-8, however few characters: refused, and nothing added.
    const QString tooLong[] = {QString(256, QLatin1Char('a')),
                               QString(254, QLatin1Char('a')) + QStringLiteral("é"),
                               QString(86, QChar(0x65E5))};
    for (const QString& key : tooLong) {
        EXPECT_FALSE(packed.Append(key)) << key.size();
        EXPECT_EQ(packed.Keys(), keys);
    }

    PackedKeys more = Packed({QStringLiteral("x")});
    more.Append(packed);
    EXPECT_EQ(more.Keys(), QStringList{QStringLiteral("x")} + keys);
}

TEST(PackedKeys, AnyInFindsWholeIdentifiersOnly)
{
    const PackedKeys packed = Packed({QStringLiteral("a1"), QStringLiteral("Zürich")});
    const struct {
        QSet<QByteArray> keys;
        bool found;
    } cases[] = {
        {{}, false},
        {{"a1"}, true},
        {{"nothing", QStringLiteral("Zürich").toUtf8()}, true},
        {{"a", "a12", "Z\xc3\xbcric", "z\xc3\xbcrich"}, false},
    };
    for (qsizetype at = 0; at < std::ssize(cases); ++at)
        EXPECT_EQ(packed.AnyIn(cases[at].keys), cases[at].found) << "case " << at;
    EXPECT_FALSE(PackedKeys().AnyIn({"", "a1"}));
}

} // namespace leavestest
} // namespace
