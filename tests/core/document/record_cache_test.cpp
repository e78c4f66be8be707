#include "core/document/record_cache.h"
#include "tests/support/qt_print.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

/// A record whose identifier is kept exactly as given and which counts its destruction.
class KeyedRecord : public CVORec {
public:
    KeyedRecord(QString id, int* destroyed)
        : m_key(std::move(id))
        , m_destroyed(destroyed)
    {
    }
    ~KeyedRecord() override { ++*m_destroyed; }
    QString GetId() const override { return m_key; }
    QStringView IdView(IdChars&) const override { return m_key; }

private:
    QString m_key;
    int* m_destroyed;
};

class RecordCacheTest : public testing::Test {
protected:
    std::unique_ptr<CVORec> make(const QString& id)
    {
        return std::make_unique<KeyedRecord>(id, &destroyed);
    }

    QStringList order()
    {
        QStringList ids;
        for (const CVORec* r = cache.GetFirst(); r; r = cache.GetNext()) {
            ids << r->GetId();
        }
        return ids;
    }

    /// The first `count` identifiers of the form "ID<n>" that fall into `bucket`.
    static QStringList idsInBucket(int bucket, int count)
    {
        QStringList ids;
        for (int n = 0; ids.size() < count; ++n) {
            const QString id = QStringLiteral("ID%1").arg(n);
            if (CRecTableCache::BucketOf(id) == bucket) {
                ids << id;
            }
        }
        return ids;
    }

    int destroyed = 0;
    CRecTableCache cache;
};

TEST_F(RecordCacheTest, BucketIsATimes33HashModulo17)
{
    EXPECT_EQ(CRecTableCache::BucketOf(QString()), 0);
    EXPECT_EQ(CRecTableCache::BucketOf(u"A"), 65 % 17);
    EXPECT_EQ(CRecTableCache::BucketOf(u"AB"), (65 * 33 + 66) % 17);
    // The hash wraps in 32 bits on long identifiers.
    quint32 hash = 0;
    const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    for (const QChar ch : id) {
        hash = hash * 33 + ch.unicode();
    }
    EXPECT_EQ(CRecTableCache::BucketOf(id), static_cast<int>(hash % 17));
}

TEST_F(RecordCacheTest, EmptyCacheIteratesNothing)
{
    EXPECT_EQ(cache.GetFirst(), nullptr);
    EXPECT_EQ(cache.GetNext(), nullptr);
}

TEST_F(RecordCacheTest, IteratesBucketsInOrderNewestFirstWithinABucket)
{
    const QStringList low = idsInBucket(2, 3);
    const QStringList high = idsInBucket(9, 2);
    cache.Add(make(high[0]));
    for (const QString& id : low) {
        cache.Add(make(id));
    }
    cache.Add(make(high[1]));
    EXPECT_EQ(order(), QStringList({low[2], low[1], low[0], high[1], high[0]}));
    EXPECT_EQ(cache.GetNext(), nullptr) << "the cursor stays empty after the end";
}

TEST_F(RecordCacheTest, AddOfACachedIdKeepsItsPlaceAndFreesTheOldRecord)
{
    const QStringList ids = idsInBucket(5, 3);
    for (const QString& id : ids) {
        cache.Add(make(id));
    }
    auto replacement = make(ids[1]);
    const CVORec* fresh = replacement.get();
    EXPECT_EQ(cache.Add(std::move(replacement)), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(cache.Lookup(ids[1]), fresh);
    EXPECT_EQ(order(), QStringList({ids[2], ids[1], ids[0]}));
    EXPECT_EQ(cache.GetCount(), 3);
}

TEST_F(RecordCacheTest, AddingABatchIsAddingEachInTurn)
{
    // A batch longer than one look-up batch, repeating an identifier inside itself and one
    // already cached: the same records, order and frees as adding them one by one.
    const QStringList ids = idsInBucket(3, 20);
    CRecTableCache single;
    int destroyedSingle = 0;
    cache.Add(make(ids[0]));
    single.Add(std::make_unique<KeyedRecord>(ids[0], &destroyedSingle));
    QStringList batchIds = ids.mid(1);
    batchIds.insert(5, ids[0]);
    batchIds.insert(18, ids[2]);
    std::vector<std::unique_ptr<CVORec>> batch;
    std::vector<const CVORec*> last(size_t(ids.size()), nullptr);
    for (const QString& id : batchIds) {
        batch.push_back(make(id));
        last[size_t(ids.indexOf(id))] = batch.back().get();
        single.Add(std::make_unique<KeyedRecord>(id, &destroyedSingle));
    }
    cache.AddBatch(batch.data(), qsizetype(batch.size()));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(destroyedSingle, 2);
    EXPECT_EQ(cache.GetCount(), ids.size());
    QStringList singleOrder;
    for (const CVORec* r = single.GetFirst(); r; r = single.GetNext()) {
        singleOrder << r->GetId();
    }
    EXPECT_EQ(order(), singleOrder);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(cache.Lookup(ids[i]), last[size_t(i)]) << qPrintable(ids[i]);
    }
}

TEST_F(RecordCacheTest, ReplaceOnlyWhereTheIdIsCached)
{
    cache.Add(make("KNOWN"));
    auto stranger = make("UNKNOWN");
    EXPECT_EQ(cache.Replace(stranger), 0);
    ASSERT_NE(stranger, nullptr) << "the caller still owns a record that was not taken";
    EXPECT_EQ(cache.Contains("UNKNOWN"), 0);

    auto known = make("KNOWN");
    const CVORec* fresh = known.get();
    EXPECT_EQ(cache.Replace(known), 1);
    EXPECT_EQ(known, nullptr);
    EXPECT_EQ(cache.Lookup("KNOWN"), fresh);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RecordCacheTest, RemoveFreesTheRecordAndTheCacheStaysUsable)
{
    cache.Add(make("ONLY"));
    EXPECT_EQ(cache.Remove("MISSING"), 0);
    EXPECT_EQ(cache.Remove("ONLY"), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(cache.GetFirst(), nullptr);
    cache.Add(make("AGAIN"));
    EXPECT_EQ(order(), QStringList({"AGAIN"}));
}

TEST_F(RecordCacheTest, KeysAreCaseSensitive)
{
    cache.Add(make("abc"));
    cache.Add(make("ABC"));
    EXPECT_EQ(cache.GetCount(), 2);
    EXPECT_EQ(cache.Lookup("abc")->GetId(), QStringLiteral("abc"));
    EXPECT_EQ(cache.Lookup("Abc"), nullptr);
}

TEST_F(RecordCacheTest, ManyRecordsStayFoundThroughGrowthRemovalAndReplacement)
{
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        cache.Add(make(QStringLiteral("R%1").arg(i)));
    }
    // Removing every third record, then replacing every fifth, must not lose the others.
    for (int i = 0; i < kCount; i += 3) {
        ASSERT_EQ(cache.Remove(QStringLiteral("R%1").arg(i)), 1) << i;
    }
    for (int i = 1; i < kCount; i += 5) {
        if (i % 3 != 0) {
            auto replacement = make(QStringLiteral("R%1").arg(i));
            const CVORec* fresh = replacement.get();
            ASSERT_EQ(cache.Replace(replacement), 1) << i;
            EXPECT_EQ(cache.Lookup(QStringLiteral("R%1").arg(i)), fresh);
        }
    }
    int found = 0;
    for (int i = 0; i < kCount; ++i) {
        const CVORec* record = cache.Lookup(QStringLiteral("R%1").arg(i));
        if (i % 3 == 0) {
            EXPECT_EQ(record, nullptr) << i;
        } else if (record) {
            EXPECT_EQ(record->GetId(), QStringLiteral("R%1").arg(i));
            ++found;
        }
    }
    EXPECT_EQ(found, kCount - (kCount + 2) / 3);
    EXPECT_EQ(cache.GetCount(), found);
    EXPECT_EQ(order().size(), found);
}

TEST_F(RecordCacheTest, LookingUpManyAtOnceFindsWhatLookingUpOneByOneFinds)
{
    const QStringList none = {"R1", "R2"};
    const auto stale = make("X");
    std::vector<const CVORec*> found(2, stale.get());
    cache.LookupBatch(none.data(), none.size(), found.data());
    EXPECT_EQ(found, std::vector<const CVORec*>(2, nullptr)) << "an empty cache finds nothing";

    // Removals leave runs of moved entries behind; absent and differently cased identifiers
    // and a count that is no multiple of the batch size are looked up among the present ones.
    for (int i = 0; i < 500; ++i) {
        cache.Add(make(QStringLiteral("R%1").arg(i)));
    }
    for (int i = 0; i < 500; i += 7) {
        ASSERT_EQ(cache.Remove(QStringLiteral("R%1").arg(i)), 1);
    }
    QStringList ids;
    for (int i = 0; i < 520; ++i) {
        ids << (i % 11 == 5 ? QStringLiteral("r%1") : QStringLiteral("R%1")).arg(i);
    }
    found.assign(static_cast<size_t>(ids.size()), nullptr);
    cache.LookupBatch(ids.data(), ids.size(), found.data());
    int present = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(found[static_cast<size_t>(i)], cache.Lookup(ids[i])) << ids[i].toStdString();
        present += found[static_cast<size_t>(i)] ? 1 : 0;
    }
    EXPECT_EQ(present, 500 - 72 - 39) << "all but the removed, lower-case and unknown ones";
}

TEST_F(RecordCacheTest, RemoveAllAndDestructionFreeEveryRecord)
{
    for (const QString& id : idsInBucket(0, 4)) {
        cache.Add(make(id));
    }
    cache.RemoveAll();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(cache.GetCount(), 0);
    {
        CRecTableCache scoped;
        scoped.Add(make("X"));
    }
    EXPECT_EQ(destroyed, 5);
}

} // namespace
