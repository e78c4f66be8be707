#include "core/document/record_cache.h"
#include "core/document/record_query.h"
#include "core/records/expense_record.h"
#include "core/records/time_record.h"
#include "tests/support/qt_print.h"

#include <QStringList>

#include <algorithm>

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

TEST_F(RecordCacheTest, LookingUpAlongTheCacheOrderFindsWhatLookingUpOneByOneFinds)
{
    for (int i = 0; i < 600; ++i) {
        cache.Add(make(QStringLiteral("R%1").arg(i)));
    }
    const QStringList inOrder = order();
    QStringList reversed = inOrder;
    std::reverse(reversed.begin(), reversed.end());
    QStringList everyThird;   // gaps the cursor catches up over
    QStringList everyHundred; // gaps wider than it reaches
    QStringList withStrangers = inOrder;
    for (qsizetype i = 0; i < inOrder.size(); ++i) {
        if (i % 3 == 0) {
            everyThird << inOrder[i];
        }
        if (i % 100 == 0) {
            everyHundred << inOrder[i];
        }
    }
    withStrangers.insert(10, QStringLiteral("UNKNOWN"));
    withStrangers[20] = withStrangers[20].toLower();
    withStrangers.insert(300, inOrder[5]);   // an earlier one again
    withStrangers.insert(400, inOrder[599]); // a later one early
    const struct {
        const char* name;
        QStringList ids;
    } lists[] = {{"in order", inOrder},
                 {"reversed", reversed},
                 {"every third", everyThird},
                 {"every hundredth", everyHundred},
                 {"with strangers", withStrangers},
                 {"empty", {}}};
    for (const auto& list : lists) {
        // Blocks of uneven sizes carry the cursor from one call to the next.
        std::vector<const CVORec*> found(static_cast<size_t>(list.ids.size()), nullptr);
        CRecTableCache::OrderCursor cursor;
        for (qsizetype start = 0; start < list.ids.size(); start += 37) {
            const qsizetype n = std::min<qsizetype>(37, list.ids.size() - start);
            cache.LookupAlong(list.ids.data() + start, n, found.data() + start, cursor);
        }
        for (qsizetype i = 0; i < list.ids.size(); ++i) {
            ASSERT_EQ(found[static_cast<size_t>(i)], cache.Lookup(list.ids[i]))
                << list.name << " at " << i << ": " << list.ids[i].toStdString();
        }
    }

    // An empty cache finds nothing, whatever the cursor.
    cache.RemoveAll();
    const QStringList some = {"R1", "R2"};
    std::vector<const CVORec*> found(2, nullptr);
    CRecTableCache::OrderCursor cursor;
    cache.LookupAlong(some.data(), some.size(), found.data(), cursor);
    EXPECT_EQ(found, std::vector<const CVORec*>(2, nullptr));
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

/// The date of a time or expense record; none for other records.
const CRecordDate* dateOf(const CVORec* record)
{
    if (const auto* time = dynamic_cast<const CTRecord*>(record)) {
        return &time->m_Date;
    }
    if (const auto* expense = dynamic_cast<const CERecord*>(record)) {
        return &expense->m_Date;
    }
    return nullptr;
}

RecordQuery::DateBounds bounds(int fromMonth, int fromDay, int fromYear, int toMonth, int toDay,
                               int toYear)
{
    RecordQuery::DateBounds range;
    range.byDate = true;
    range.from.SetDate(fromMonth, fromDay, fromYear);
    range.to.SetDate(toMonth, toDay, toYear);
    return range;
}

/// A dated record of the kind `expense` tells.
std::unique_ptr<CVORec> dated(bool expense, int month, int day, int year)
{
    if (expense) {
        auto record = std::make_unique<CERecord>();
        record->GenUnique();
        record->m_Date.Set(month, day, year);
        return record;
    }
    auto record = std::make_unique<CTRecord>();
    record->GenUnique();
    record->m_Date.Set(month, day, year);
    return record;
}

/// A copy of a cached time or expense record with another date.
std::unique_ptr<CVORec> redated(const CVORec* record, int month, int day, int year)
{
    std::unique_ptr<CVORec> copy;
    if (const auto* time = dynamic_cast<const CTRecord*>(record)) {
        copy = std::make_unique<CTRecord>(*time);
    } else {
        copy = std::make_unique<CERecord>(*dynamic_cast<const CERecord*>(record));
    }
    const_cast<CRecordDate*>(dateOf(copy.get()))->Set(month, day, year);
    return copy;
}

class DatedCacheTest : public RecordCacheTest {
protected:
    /// The records a range contains, in iteration order: found by reading every record, and
    /// among those the column of days gathers; both must be the same, and the column must
    /// leave out the dated records far from the range.
    void expectNarrowedAsRead(const char* step)
    {
        const std::array<RecordQuery::DateBounds, 4> ranges = {
            bounds(5, 1, 2003, 5, 31, 2003),  // a month
            bounds(5, 14, 2003, 5, 14, 2003), // a day
            bounds(12, 1, 2002, 2, 28, 2003), // across a new year
            bounds(6, 1, 2003, 5, 1, 2003),   // ends the wrong way round: nothing
        };
        for (const RecordQuery::DateBounds& range : ranges) {
            const auto contained = [&range](const CVORec* record) {
                const CRecordDate* date = dateOf(record);
                return date && range.Contains(date->Month(), date->Day(), date->Year());
            };
            std::vector<const CVORec*> read;
            for (const CVORec* r = cache.GetFirst(); r; r = cache.GetNext()) {
                if (contained(r)) {
                    read.push_back(r);
                }
            }
            qint64 first = 0;
            qint64 last = 0;
            ASSERT_TRUE(range.DayNumbers(first, last));
            std::vector<const CVORec*> gathered;
            cache.ForEachDated(first, last, [&](const CVORec* r, CRecTableCache::DatedClass kind) {
                gathered.push_back(r);
                // A record of a class the column names is dated in the range for sure.
                if (kind != CRecTableCache::kOtherClass) {
                    EXPECT_TRUE(contained(r)) << step << ": " << r->GetId().toStdString();
                    EXPECT_EQ(kind, dynamic_cast<const CTRecord*>(r)
                                        ? CRecTableCache::kTimeClass
                                        : CRecTableCache::kExpenseClass);
                }
            });
            std::vector<const CVORec*> narrowed;
            for (const CVORec* r : gathered) {
                if (contained(r)) {
                    narrowed.push_back(r);
                }
                const CRecordDate* date = dateOf(r);
                EXPECT_FALSE(date && date->Year() > 1990 && date->Year() < 2010 && !contained(r))
                    << step << ": gathered " << r->GetId().toStdString();
            }
            EXPECT_EQ(narrowed, read) << step << ", from " << range.from.Month() << "/"
                                      << range.from.Day() << "/" << range.from.Year();
        }
    }
};

TEST_F(DatedCacheTest, NarrowingByDaysFindsWhatReadingEveryRecordFindsThroughEveryChange)
{
    // Time and expense records over three years, several to a bucket, with the dates a day
    // number must order as the filters compare them: a two-digit year, a day past its month's
    // end, unset parts, a month out of range, a year too large for the column, no date at all.
    std::vector<const CVORec*> held;
    const auto add = [&](std::unique_ptr<CVORec> record) {
        held.push_back(record.get());
        cache.Add(std::move(record));
    };
    for (int i = 0; i < 300; ++i) {
        add(dated(i % 4 == 0, 1 + i % 12, 1 + (i * 7) % 31, 2002 + i % 3));
    }
    add(dated(false, 5, 14, 3));
    add(dated(false, 4, 31, 2003));
    add(std::make_unique<CTRecord>());
    add(dated(true, 13, 14, 2003));
    add(dated(false, 5, 14, 9000000));
    add(make("UNDATED"));
    expectNarrowedAsRead("added");

    // Added again under its identifier, replaced, changed in place: each date moves into or
    // out of the ranges.
    cache.Add(redated(held[1], 5, 20, 2003));
    auto replacement = redated(held[2], 5, 14, 2003);
    ASSERT_EQ(cache.Replace(replacement), 1);
    auto outOfRange = redated(held[5], 7, 1, 2004);
    const QString movedOut = outOfRange->GetId();
    ASSERT_EQ(cache.Replace(outOfRange), 1);
    cache.ChangeInPlace(
        held[10], [](CVORec& record) { static_cast<CTRecord&>(record).m_Date.Set(5, 31, 2003); });
    cache.ChangeInPlace(held[11], [](CVORec& record) {
        static_cast<CTRecord&>(record).m_strClient = QStringLiteral("Renamed");
    });
    cache.ChangeInPlace(cache.Lookup(movedOut), [](CVORec& record) {
        static_cast<CTRecord&>(record).m_Date.Set(1, 5, 2003);
    });
    expectNarrowedAsRead("changed");

    // Removed from the middle and both ends of buckets, then a batch added.
    for (size_t i : {size_t(0), size_t(3), size_t(150), size_t(299), size_t(301)}) {
        ASSERT_EQ(cache.Remove(held[i]->GetId()), 1) << i;
    }
    std::vector<std::unique_ptr<CVORec>> batch;
    for (int i = 0; i < 40; ++i) {
        batch.push_back(dated(i % 2 == 0, 5, 1 + i % 31, 2003));
    }
    batch.push_back(redated(cache.Lookup(held[20]->GetId()), 5, 2, 2003));
    cache.AddBatch(batch.data(), qsizetype(batch.size()));
    expectNarrowedAsRead("removed and added");

    cache.RemoveAll();
    add(dated(false, 5, 14, 2003));
    expectNarrowedAsRead("emptied and added");
}

} // namespace
