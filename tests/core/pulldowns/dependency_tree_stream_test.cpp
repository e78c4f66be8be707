/*
 * Checks how the dependency tree is turned into bytes and stored. A stream is cut into chunk
 * records with identifiers of their own, and an index lists these identifiers in stream order so
 * that the chunks can be found and joined again. Further tests cover the identifiers and
 * compression of the two stored forms, and a round trip of a tree whose items are looked up by
 * identifier while reading.
 */
#include "core/pulldowns/dependency_tree_stream.h"

#include "tests/support/qt_print.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

namespace stream = dependency_tree_stream;

// The sizes sit around the chunk limit: a full chunk must not be followed by an empty one, and an
// empty stream gives no chunk at all. Two full chunks and 7 bytes make three.
TEST(DependencyTreeChunks, StreamIsCutAtTheChunkSizeAndIndexedInOrder)
{
    const struct {
        const char* what;
        qsizetype size;
        size_t chunks;
    } cases[] = {
        {"empty stream", 0, 0},
        {"one byte", 1, 1},
        {"exactly one chunk", stream::kChunkSize, 1},
        {"one byte over", stream::kChunkSize + 1, 2},
        {"three chunks", 2 * stream::kChunkSize + 7, 3},
    };
    for (const auto& test : cases) {
        QByteArray data(test.size, '\0');
        // Varying bytes, unlike zeros, let the comparison below notice shifted or damaged content.
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 7);
        const auto chunked = stream::SplitIntoChunks(data, 66);
        ASSERT_TRUE(chunked) << test.what;
        ASSERT_EQ(chunked->chunks.size(), test.chunks) << test.what;
        QByteArray joined;
        QStringList ids;
        for (const CDRecord& chunk : chunked->chunks) {
            EXPECT_LE(chunk.GetData().size(), stream::kChunkSize) << test.what;
            EXPECT_EQ(chunk.GetSeriesType(), 66) << test.what;
            EXPECT_EQ(chunk.GetCompression(), 0) << test.what;
            joined += chunk.GetData();
            // ChunkIds gives the names in upper case, and the lists are compared with case.
            ids << chunk.GetId().toUpper();
        }
        EXPECT_EQ(joined, data) << test.what;
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << test.what;
        // The index names the chunks in stream order, and reads back to the same names.
        EXPECT_EQ(chunked->index.size(), ids.size() * stream::kIdBytes) << test.what;
        EXPECT_EQ(stream::ChunkIds(chunked->index), ids) << test.what;
    }
}

// An empty index is valid and names no chunks, which differs from the missing result for a length
// that is no multiple of kIdBytes.
TEST(DependencyTreeChunks, IndexThatIsNoWholeNumberOfIdentifiersIsDamaged)
{
    EXPECT_EQ(stream::ChunkIds(QByteArray()), QStringList());
    EXPECT_FALSE(stream::ChunkIds(QByteArray(stream::kIdBytes - 1, '\x01')));
    EXPECT_FALSE(stream::ChunkIds(QByteArray(stream::kIdBytes + 1, '\x01')));
}

// Series and form both enter the identifier, so the four records can't overwrite one another. It
// is written as hex, two digits per byte.
TEST(DependencyTreeForms, EachSeriesAndFormHasItsOwnIdentifierAndCoding)
{
    const QStringList ids = {
        stream::SeriesId(55, stream::CurrentForm), stream::SeriesId(55, stream::OlderForm),
        stream::SeriesId(66, stream::CurrentForm), stream::SeriesId(66, stream::OlderForm)};
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 4);
    for (const QString& id : ids)
        EXPECT_EQ(id.size(), 2 * stream::kIdBytes) << id.toStdString();
    // The older single record was run-length coded; chunks and the index are stored as read.
    EXPECT_EQ(stream::RecordOfForm(stream::OlderForm).GetCompression(), 1);
    EXPECT_EQ(stream::RecordOfForm(stream::CurrentForm).GetCompression(), 0);
}

TEST(DependencyTreeStream, ReadingAsksForItemsByUpperCaseHexAndStopsAtAnUnknownOne)
{
    CPRecord known;
    known.SetId(QStringLiteral("ab").repeated(16));
    CPRecordTree tree;
    // The node is linked by hand in both directions, to its parent and from the root as first
    // child.
    CCTreeNode* node = tree.NewNode();
    node->data = &known;
    node->pParent = tree.GetRoot();
    tree.GetRoot()->pFirstChild = node;
    QByteArray data;
    ASSERT_TRUE(stream::Serialize(tree.GetRoot(), data));

    QStringList asked;
    CPRecordTree read;
    // The tree takes the very pointer the lookup returns, so the items must outlive it.
    EXPECT_TRUE(stream::Deserialize(data, read, [&](const QString& id) -> CPRecord* {
        asked << id;
        return id == known.GetId().toUpper() ? &known : nullptr;
    }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("AB").repeated(16)});
    ASSERT_NE(read.GetRoot()->pFirstChild, nullptr);
    EXPECT_EQ(read.GetRoot()->pFirstChild->data, &known);

    // A lookup that finds nothing makes the whole read fail, and no partly filled tree is left
    // behind.
    CPRecordTree refused;
    EXPECT_FALSE(
        stream::Deserialize(data, refused, [](const QString&) -> CPRecord* { return nullptr; }));
    EXPECT_TRUE(refused.IsEmpty());
}

} // namespace
