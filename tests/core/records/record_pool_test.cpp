#include "core/records/record_pool.h"
#include "core/records/time_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

TEST(RecordPool, ReusesAReleasedSlotAndFreesItsBlocksWithTheLastObject)
{
    RecordPool pool(40, 8);
    std::vector<void*> held;
    for (int i = 0; i < 300; ++i) { // more than one block
        held.push_back(pool.Allocate(40));
    }
    EXPECT_EQ(pool.LiveCount(), 300u);
    EXPECT_EQ(pool.BlockCount(), 2u);
    void* released = held[7];
    pool.Release(released, 40);
    EXPECT_EQ(pool.Allocate(40), released);
    for (void* object : held) {
        pool.Release(object, 40);
    }
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(pool.BlockCount(), 0u);
    // A pool emptied once serves again.
    void* again = pool.Allocate(40);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(pool.LiveCount(), 1u);
    pool.Release(again, 40);
}

TEST(RecordPool, ALargeCountMovesToMappedBlocksThatGoBackWithTheLastObject)
{
    RecordPool pool(40, 8);
    const std::size_t mappedBefore = RecordPool::MappedBytes();
    std::vector<void*> held;
    for (int i = 0; i < 16 * 256; ++i) {
        held.push_back(pool.Allocate(40));
    }
    EXPECT_EQ(RecordPool::MappedBytes(), mappedBefore) << "the first blocks are small";
    held.push_back(pool.Allocate(40));
    EXPECT_GT(RecordPool::MappedBytes(), mappedBefore);
    // Every slot of the mapped block is usable.
    for (int i = 0; i < 2 * 1024 * 1024 / 40 - 1; ++i) {
        held.push_back(pool.Allocate(40));
        static_cast<char*>(held.back())[39] = 1;
    }
    EXPECT_EQ(pool.BlockCount(), 17u);
    for (void* object : held) {
        pool.Release(object, 40);
    }
    EXPECT_EQ(RecordPool::MappedBytes(), mappedBefore);
}

TEST(RecordPool, FreedMappedBlocksAreKeptAndServeTheNextPoolWhole)
{
    constexpr std::uintptr_t kBlock = 2 * 1024 * 1024;
    const auto blockOf = [](const void* object) {
        return reinterpret_cast<std::uintptr_t>(object) & ~(kBlock - 1);
    };
    const std::size_t mappedBefore = RecordPool::MappedBytes();
    // Blocks an earlier test of the same process freed are taken first.
    const std::size_t reservedBefore =
        RecordPool::ReservedBytes() -
        std::min<std::size_t>(RecordPool::ReservedBytes(), 2 * kBlock);
    std::vector<std::uintptr_t> freedBlocks;
    {
        RecordPool first(40, 8);
        std::vector<void*> held;
        for (int i = 0; i < 16 * 256 + 2 * 1024 * 1024 / 40 + 1; ++i) { // two mapped blocks
            held.push_back(first.Allocate(40));
        }
        ASSERT_EQ(RecordPool::MappedBytes(), mappedBefore + 2 * kBlock);
        freedBlocks = {blockOf(held[16 * 256]), blockOf(held.back())};
        ASSERT_NE(freedBlocks[0], freedBlocks[1]);
        for (void* object : held) {
            first.Release(object, 40);
        }
    }
    EXPECT_EQ(RecordPool::MappedBytes(), mappedBefore);
    EXPECT_EQ(RecordPool::ReservedBytes(), reservedBefore + 2 * kBlock);

    // A pool of another size takes a kept block first and every slot of it holds what is
    // written there.
    RecordPool second(64, 8);
    std::vector<void*> held;
    for (int i = 0; i < 16 * 256 + 2 * 1024 * 1024 / 64; ++i) {
        held.push_back(second.Allocate(64));
    }
    EXPECT_EQ(RecordPool::MappedBytes(), mappedBefore + kBlock);
    EXPECT_EQ(RecordPool::ReservedBytes(), reservedBefore + kBlock);
    const std::uintptr_t reused = blockOf(held.back());
    EXPECT_TRUE(reused == freedBlocks[0] || reused == freedBlocks[1]);
    for (std::size_t i = 16 * 256; i < held.size(); ++i) {
        std::vector<unsigned char> pattern(64, static_cast<unsigned char>(i));
        std::copy(pattern.begin(), pattern.end(), static_cast<unsigned char*>(held[i]));
    }
    for (std::size_t i = 16 * 256; i < held.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(held[i]);
        ASSERT_EQ(bytes[0], static_cast<unsigned char>(i));
        ASSERT_EQ(bytes[63], static_cast<unsigned char>(i));
    }
    for (void* object : held) {
        second.Release(object, 64);
    }
    EXPECT_EQ(RecordPool::MappedBytes(), mappedBefore);
}

namespace {

/// A pool made before any mapped block, which holds two mapped blocks' worth of objects until
/// the program's end and frees them there, after the objects made later have gone.
struct PoolHeldToTheEnd {
    RecordPool pool{40, 8};
    std::vector<void*> held;

    ~PoolHeldToTheEnd()
    {
        for (void* object : held) {
            pool.Release(object, 40);
        }
    }
};

/// Small blocks taken from the heap and given back after every object made later is gone, as
/// the library's own objects do at the program's end: a heap written after its blocks were
/// freed shows there.
struct HeapUsedAtTheEnd {
    ~HeapUsedAtTheEnd()
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 64; ++i) {
            blocks.push_back(std::make_unique<char[]>(8));
            blocks.back()[0] = 1;
        }
    }
};

void FreeMappedBlocksAtTheProgramsEnd()
{
    static HeapUsedAtTheEnd last;
    static PoolHeldToTheEnd early;
    {
        // A mapped block freed and kept before the early pool grows.
        RecordPool other(40, 8);
        std::vector<void*> objects;
        for (int i = 0; i < 16 * 256 + 1; ++i) {
            objects.push_back(other.Allocate(40));
        }
        for (void* object : objects) {
            other.Release(object, 40);
        }
    }
    for (int i = 0; i < 16 * 256 + 2 * 1024 * 1024 / 40 + 1; ++i) {
        early.held.push_back(early.pool.Allocate(40));
    }
    std::exit(0);
}

} // namespace

TEST(RecordPoolDeathTest, MappedBlocksFreedAtTheProgramsEndLeaveItWhole)
{
    // A fresh process, so that the pool is the program's first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FreeMappedBlocksAtTheProgramsEnd(), testing::ExitedWithCode(0), "");
}

TEST(RecordPool, ObjectsOfAnotherSizeUseTheHeap)
{
    RecordPool pool(40, 8);
    void* larger = pool.Allocate(64);
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(pool.BlockCount(), 0u);
    pool.Release(larger, 64);
}

TEST(RecordPool, SlotsKeepTheAlignmentAsked)
{
    RecordPool pool(20, 8);
    void* first = pool.Allocate(20);
    void* second = pool.Allocate(20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % 8, 0u);
    pool.Release(first, 20);
    pool.Release(second, 20);
}

TEST(RecordPool, TimeRecordsMadeAndFreedThroughThePoolKeepTheirValues)
{
    std::vector<std::unique_ptr<CTRecord>> records;
    for (int i = 0; i < 600; ++i) {
        auto record = std::make_unique<CTRecord>();
        record->m_strClient = QString::number(i);
        record->SetDuration(1, i % 60, false);
        records.push_back(std::move(record));
    }
    records.erase(records.begin(), records.begin() + 300);
    records.push_back(std::make_unique<CTRecord>());
    EXPECT_EQ(records.front()->m_strClient, QStringLiteral("300"));
    EXPECT_EQ(records[299]->Spans().Duration().Minutes(), 599 % 60);
    EXPECT_TRUE(records.back()->m_strClient.isEmpty());
}

TEST(RecordTextPool, CopiesAreEqualTextsThatChangeOnlyByCopyingThemselvesOut)
{
    RecordTextPool pool;
    const QString note = QStringLiteral("Call 17: agreed the next steps \u00e9");
    QString copy = pool.Copy(note);
    EXPECT_EQ(copy, note);
    EXPECT_EQ(copy.size(), note.size());
    EXPECT_EQ(copy.utf16()[copy.size()], u'\0') << "terminated as Qt's own texts";
    EXPECT_NE(copy.constData(), note.constData());
    EXPECT_EQ(pool.BlockCount(), 1u);

    // Two texts side by side: changing one writes neither the pool nor its neighbour.
    QString second = pool.Copy(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    const QChar* pooled = second.constData();
    QString kept = second;
    second[0] = u'X';
    second.append(QStringLiteral(" more"));
    EXPECT_NE(second.constData(), pooled);
    EXPECT_EQ(kept, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(kept.constData(), pooled);
    EXPECT_EQ(copy, note);

    // Empty and null texts stay what they were.
    EXPECT_TRUE(pool.Copy(QString()).isNull());
    EXPECT_TRUE(pool.Copy(QStringLiteral("")).isEmpty());
    EXPECT_FALSE(pool.Copy(QStringLiteral("")).isNull());
}

TEST(RecordTextPool, TextsAndByteArraysSideBySideStayWholeAndGoBackWhenLetGo)
{
    RecordTextPool pool;
    std::vector<QString> texts;
    std::vector<QByteArray> bytes;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(pool.Copy(QStringLiteral("text %1").arg(i)));
        bytes.push_back(pool.Copy(QByteArray("bytes ") + QByteArray::number(i * 7)));
    }
    for (int i = 0; i < 3000; i += 101) {
        EXPECT_EQ(texts[size_t(i)], QStringLiteral("text %1").arg(i));
        EXPECT_EQ(bytes[size_t(i)], QByteArray("bytes ") + QByteArray::number(i * 7));
        EXPECT_EQ(bytes[size_t(i)].constData()[bytes[size_t(i)].size()], '\0');
    }
    EXPECT_TRUE(pool.Copy(QByteArray()).isEmpty());

    // A byte array held past the release keeps its own block, and that block alone.
    const QByteArray kept = bytes.back();
    texts.clear();
    bytes.clear();
    pool.Release();
    EXPECT_EQ(pool.HeldBlockCount(), 1u);
    EXPECT_EQ(kept, QByteArray("bytes ") + QByteArray::number(2999 * 7));
}

TEST(RecordTextPool, AReleasedBlockStaysWhileATextOfItIsHeldAndGoesAtALaterRelease)
{
    RecordTextPool pool;
    QString kept;
    {
        QString dropped = pool.Copy(QStringLiteral("dropped"));
        kept = pool.Copy(QStringLiteral("kept past the release"));
    }
    pool.Release();
    EXPECT_EQ(pool.BlockCount(), 0u);
    EXPECT_EQ(pool.HeldBlockCount(), 1u);
    EXPECT_EQ(kept, QStringLiteral("kept past the release"));

    // The pool serves anew beside the held block; once the text is let go, the next release
    // frees both.
    const QString fresh = pool.Copy(QStringLiteral("fresh"));
    kept.clear();
    pool.Release();
    EXPECT_EQ(pool.HeldBlockCount(), 1u) << "the fresh text is still held";
    EXPECT_EQ(fresh, QStringLiteral("fresh"));
}

TEST(RecordTextPool, ABlockHeldWhenItsPoolGoesIsFreedOnceItsTextIsLetGo)
{
    // A record copy kept past its document (a running stopwatch's, say) outlives the pool.
    const std::size_t before = RecordTextPool::OrphanedBlockCount();
    QString kept;
    {
        RecordTextPool pool;
        kept = pool.Copy(QStringLiteral("held past the pool"));
    }
    EXPECT_EQ(RecordTextPool::OrphanedBlockCount(), before + 1);
    EXPECT_EQ(kept, QStringLiteral("held past the pool"));
    RecordTextPool other;
    other.Release();
    EXPECT_EQ(RecordTextPool::OrphanedBlockCount(), before + 1) << "the text is still held";
    kept.clear();
    other.Release();
    EXPECT_EQ(RecordTextPool::OrphanedBlockCount(), before);
}

TEST(RecordTextPool, ManyTextsFillSmallBlocksThenMappedOnesThatGoBackOnRelease)
{
    RecordTextPool pool;
    const std::size_t mappedBefore = RecordPool::MappedBytes();
    std::vector<QString> texts;
    for (int i = 0; i < 40000; ++i) { // about 3.5 MB of identifiers
        texts.push_back(pool.Copy(QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'))));
    }
    EXPECT_GT(RecordPool::MappedBytes(), mappedBefore);
    for (int i = 0; i < 40000; i += 997) {
        EXPECT_EQ(texts[static_cast<size_t>(i)],
                  QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')));
    }
    // A text too long for a block comes back as it was given.
    const QString longText(5000, u'x');
    EXPECT_EQ(pool.Copy(longText).constData(), longText.constData());
    texts.clear();
    pool.Release();
    EXPECT_EQ(pool.HeldBlockCount(), 0u);
    EXPECT_EQ(RecordPool::MappedBytes(), mappedBefore);
}
