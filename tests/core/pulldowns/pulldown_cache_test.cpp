/*
 * Checks a cache of pulldown items and the two dependency trees, 55 and 66, whose nodes point at
 * those items. The first tests build trees by hand with Item and AddChild and compare them as text
 * through Shape or as byte streams. The PulldownCacheDb tests save through one cache and read
 * through a fresh one from Loaded, so that the compared data comes from the database and not from
 * memory. Items must be cached before a tree is read, because the stream holds identifiers that
 * are looked up there.
 */
#include "core/config/app_config.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/widgets/message_box_rules.h"
#include "data_access/data_source_manager.h"
#include "platform/registry_profile.h"
#include "tests/core/pulldowns/pulldown_cache_db.h"
#include "tests/core/test_locales.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QMap>

#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace pulldown_cache_test;

/// An item with a fixed identifier made of one repeated hexadecimal digit pair.
PulldownItemPtr Item(int listId, const QString& text, const char* idPair)
{
    // The pair repeated 16 times gives 32 hexadecimal digits, that is 16 bytes, which is the
    // length the streams below write in front of an identifier.
    auto item = std::make_shared<CPRecord>();
    item->SetListId(listId);
    item->SetContentKind(CPRecord::ContentText);
    item->SetText(text);
    item->SetId(QString::fromLatin1(idPair).repeated(16));
    return item;
}

QByteArray IdBytes(const char* idPair)
{
    return QByteArray::fromHex(QByteArray(idPair).repeated(16));
}

// Appends a node as the last child of parent. The node takes a bare pointer, so a shared pointer
// in the fixture or the cache must keep the item alive while the tree uses it.
CCTreeNode* AddChild(CPRecordTree& tree, CCTreeNode* parent, CPRecord* item)
{
    CCTreeNode* node = tree.NewNode();
    node->data = item;
    node->pParent = parent;
    // The first child is linked from the parent alone. A later one is linked both ways, because
    // the parent's entry may point past the head, which is then reached backwards.
    if (!parent->pFirstChild) {
        parent->pFirstChild = node;
    } else {
        CCTreeNode* last = parent->pFirstChild;
        while (last->pNext) {
            last = last->pNext;
        }
        last->pNext = node;
        node->pPrev = last;
    }
    return node;
}

/// The tree as text: each node's item text, its children in brackets.
QString Shape(const CCTreeNode* node)
{
    QStringList parts;
    // Starts from the head sibling because pFirstChild may point into the middle of the list; the
    // siblings before it would otherwise be missing from the text.
    for (const CCTreeNode* child = CPRecordTree::GetHeadSibling(node->pFirstChild); child;
         child = child->pNext) {
        parts << child->data->GetDisplayText() +
                     (child->pFirstChild ? "[" + Shape(child) + "]" : QString());
    }
    return parts.join(',');
}

/// A cache holding clients A and B and projects P and Q.
class PulldownContainers : public testing::Test {
protected:
    void SetUp() override
    {
        // A refused item ends SetUp with a fatal failure, and gtest then skips the test body, so
        // no test runs on a half-filled cache.
        for (const auto& item : {m_a, m_b, m_p, m_q}) {
            ASSERT_TRUE(m_cache.CachePulldownEntry(item));
        }
    }

    // These shared pointers keep the items alive beside the cache. The cache is declared last and
    // so destroyed first, while the items its tree nodes point at still exist.
    PulldownItemPtr m_a = Item(16, "A", "A1");
    PulldownItemPtr m_b = Item(16, "B", "B2");
    PulldownItemPtr m_p = Item(17, "P", "C3");
    PulldownItemPtr m_q = Item(17, "Q", "D4");
    PulldownInfoCache m_cache;
};

// Spells out the stream for A[P,Q],B. A list is 21, its nodes, then 41; a node is 51, the length
// 16, the identifier and 61, followed by its list of children if it has one. B therefore comes
// after the 41 that closes A's children. Four nodes of 19 bytes and two pairs of list bytes make
// 80 bytes.
TEST_F(PulldownContainers, WorkedStreamExampleByteForByteAndBack)
{
    CPRecordTree& tree = m_cache.GetTree(55);
    CCTreeNode* a = AddChild(tree, tree.GetRoot(), m_a.get());
    AddChild(tree, a, m_p.get());
    AddChild(tree, a, m_q.get());
    AddChild(tree, tree.GetRoot(), m_b.get());

    QByteArray expected;
    const auto node = [&](const char* pair) {
        expected += char(51);
        expected += char(16);
        expected += IdBytes(pair);
        expected += char(61);
    };
    expected += char(21);
    node("A1");
    expected += char(21);
    node("C3");
    node("D4");
    expected += char(41);
    node("B2");
    expected += char(41);

    QByteArray stream;
    ASSERT_TRUE(PulldownInfoCache::SerializeTree(tree.GetRoot(), stream));
    EXPECT_EQ(stream.toHex(), expected.toHex());

    // Reads into another tree of the same cache, where the identifiers can be resolved. Tree 55
    // stays as built, so the second stream really comes from the nodes that were read.
    CPRecordTree& other = m_cache.GetTree(66);
    ASSERT_TRUE(m_cache.DeserializeTree(stream, other));
    EXPECT_EQ(Shape(other.GetRoot()), QStringLiteral("A[P,Q],B"));
    EXPECT_EQ(other.GetCount(), 4);
    QByteArray again;
    ASSERT_TRUE(PulldownInfoCache::SerializeTree(other.GetRoot(), again));
    EXPECT_EQ(again, stream);

    // The buffer starts with a byte in it to show that its contents are replaced. A root without
    // children gives no bytes at all, not an empty pair of 21 and 41.
    QByteArray empty("x");
    CPRecordTree none;
    ASSERT_TRUE(PulldownInfoCache::SerializeTree(none.GetRoot(), empty));
    EXPECT_TRUE(empty.isEmpty());
}

// A malformed stream must make DeserializeTree return false. A1, C3 and D4 are items of the
// fixture, so the cases built from them are refused for their form, while EE belongs to no cached
// item.
TEST_F(PulldownContainers, DamagedStreamsAreRefusedWithoutOverrun)
{
    const QByteArray a = IdBytes("A1");
    // These are 21, 51 and 16: list opened, node begun, identifier length. Sizes are passed
    // explicitly because a plain literal would end at its first zero byte, which the zero-length
    // case contains.
    const QByteArray open("\x15\x33\x10", 3);
    // A list that opens with one node of the identifier.
    const auto node = [&open](const QByteArray& id) { return open + id + '\x3D'; };
    QByteArray deep;
    // Runs kMaxTreeDepth + 2 times, opening a list inside the previous node on each pass, so the
    // nesting goes past the limit.
    for (int level = 0; level <= PulldownInfoCache::kMaxTreeDepth + 1; ++level) {
        deep += open + a + '\x3D';
    }
    const struct {
        const char* what;
        QByteArray stream;
    } cases[] = {
        {"list never closed", open + a + '\x3D'},
        {"identifier runs past the end", open + a.left(5)},
        {"length byte missing", QByteArray("\x15\x33", 2)},
        {"node not closed by 61", open + a + '\x3E' + '\x29'},
        {"item not cached", open + IdBytes("EE") + '\x3D' + '\x29'},
        {"unknown byte", QByteArray("\x15\x07\x29", 3)},
        {"bytes after the root list", open + a + '\x3D' + '\x29' + '\x29'},
        {"list before any node", QByteArray("\x15\x15\x29\x29", 4)},
        {"too deeply nested", deep},
        {"zero-length identifier", QByteArray("\x15\x33\x00\x3D\x29", 5)},
        // A node has one list of children; a second would replace the first on reading.
        {"second list of children",
         open + a + '\x3D' + node(IdBytes("C3")) + '\x29' + node(IdBytes("D4")) + '\x29' + '\x29'},
        // An item below itself: a cycle, which a save would not give back as read.
        {"item below itself", open + a + '\x3D' + node(IdBytes("C3")) + '\x15' + node(a).mid(1) +
                                  '\x29' + '\x29' + '\x29'},
    };
    for (const auto& test : cases) {
        CPRecordTree tree;
        EXPECT_FALSE(m_cache.DeserializeTree(test.stream, tree)) << test.what;
    }
}

// The tree has eight nodes. P occurs twice, as the head of A's children and as the sole child of
// B; removing it also takes the B and the Q below it, which leaves four.
TEST_F(PulldownContainers, RemovingAnItemRemovesEveryNodeAndSubtreeKeepingSiblings)
{
    CPRecordTree& tree = m_cache.GetTree(55);
    CCTreeNode* a = AddChild(tree, tree.GetRoot(), m_a.get());
    CCTreeNode* p1 = AddChild(tree, a, m_p.get());
    AddChild(tree, p1, m_b.get());
    CCTreeNode* q1 = AddChild(tree, a, m_q.get());
    AddChild(tree, q1, m_b.get());
    CCTreeNode* b = AddChild(tree, tree.GetRoot(), m_b.get());
    CCTreeNode* p2 = AddChild(tree, b, m_p.get());
    AddChild(tree, p2, m_q.get());
    ASSERT_EQ(Shape(tree.GetRoot()), QStringLiteral("A[P[B],Q[B]],B[P[Q]]"));

    bool removed = false;
    PulldownInfoCache::RemoveRecordNodes(tree, m_p.get(), removed);
    EXPECT_TRUE(removed);
    // The head child went: the parent's entry moves to its next sibling.
    EXPECT_EQ(Shape(tree.GetRoot()), QStringLiteral("A[Q[B]],B"));
    EXPECT_EQ(a->pFirstChild, q1);
    EXPECT_EQ(q1->pPrev, nullptr);
    EXPECT_EQ(b->pFirstChild, nullptr); // an only child removed leaves a leaf
    EXPECT_EQ(tree.GetCount(), 4);

    // Set back to false so that the flag speaks for this call alone, which finds no P left.
    removed = false;
    PulldownInfoCache::RemoveRecordNodes(tree, m_p.get(), removed);
    EXPECT_FALSE(removed);

    // A first-child entry that is not the head: removing it moves the entry to its previous
    // sibling.
    CCTreeNode* q2 = AddChild(tree, b, m_q.get());
    CCTreeNode* a2 = AddChild(tree, b, m_a.get());
    // B's children are now Q and A, with the entry on A. A has no next sibling, so the entry must
    // step back to Q. The same call also takes the root node A with Q[B] below it, which leaves
    // B[Q].
    b->pFirstChild = a2;
    PulldownInfoCache::RemoveRecordNodes(tree, m_a.get(), removed);
    EXPECT_EQ(b->pFirstChild, q2);
    EXPECT_EQ(Shape(tree.GetRoot()), QStringLiteral("B[Q]"));
}

TEST_F(PulldownContainers, CachingFindingAndRemovingItems)
{
    // Items of lists 143 and 144 are accepted but not kept: the result is true, yet the item
    // cannot be found. List 5, which the cache does not have, and a null item give false.
    EXPECT_TRUE(m_cache.CachePulldownEntry(Item(143, "kept out", "01")));
    EXPECT_TRUE(m_cache.CachePulldownEntry(Item(144, "kept out", "02")));
    EXPECT_EQ(m_cache.FindItem(QString("01").repeated(16)), nullptr);
    EXPECT_FALSE(m_cache.CachePulldownEntry(Item(5, "no list", "03")));
    EXPECT_FALSE(m_cache.CachePulldownEntry(nullptr));
    EXPECT_EQ(m_cache.GetList(5), nullptr);

    // Two items of one list may share a text; the search then gives the one cached first. Texts
    // are matched by case, unlike identifiers.
    const PulldownItemPtr second = Item(16, "A", "05");
    ASSERT_TRUE(m_cache.CachePulldownEntry(second));
    EXPECT_EQ(m_cache.FindItemByText(16, "A"), m_a);
    EXPECT_EQ(m_cache.FindItem(QString("a1").repeated(16)), m_a); // identifiers ignore case
    EXPECT_FALSE(m_cache.ContainsText(16, "a"));

    // An item taken out stays usable by whoever still holds it.
    const PulldownItemPtr held = m_cache.FindItemByText(16, "B");
    // Both flags start as true to show that the call writes them even when the answer is false, as
    // here, where no tree has a node for B.
    bool timeChanged = true;
    bool expenseChanged = true;
    ASSERT_TRUE(m_cache.RemoveItemByText(16, "B", timeChanged, expenseChanged));
    EXPECT_FALSE(timeChanged || expenseChanged);
    EXPECT_EQ(m_cache.FindItem(held->GetId()), nullptr);
    EXPECT_EQ(held.use_count(), 2); // this test and its fixture; the cache let go
    EXPECT_EQ(held->GetDisplayText(), QStringLiteral("B"));
    EXPECT_FALSE(m_cache.RemoveItemByText(16, "B", timeChanged, expenseChanged));

    // A removed list still exists but is empty, whereas GetList gives null for a number that is no
    // list.
    ASSERT_TRUE(m_cache.RemoveList(17, timeChanged, expenseChanged));
    EXPECT_TRUE(m_cache.GetList(17)->isEmpty());
    EXPECT_EQ(m_cache.FindItem(m_p->GetId()), nullptr);
    EXPECT_FALSE(m_cache.RemoveList(5, timeChanged, expenseChanged));
}

TEST_F(PulldownContainers, CheckValueInList)
{
    testlocale::ScopedLocale locale(testlocale::UnitedStates());
    auto twelve = std::make_shared<CPRecord>();
    twelve->SetListId(34);
    twelve->SetNumber(12);
    twelve->SetId(QString("12").repeated(16));
    ASSERT_TRUE(m_cache.CachePulldownEntry(twelve));
    ASSERT_EQ(twelve->GetDisplayText(), QStringLiteral("12.00"));

    // 5 is expected when nothing is missing: the value is in the list, the text is empty or starts
    // with a marker such as (SPLIT) or (CHECK), or it is no number in a numeric list. 6 is
    // expected for a value the list lacks. Numbers are compared as shown, so 12.001 rounds to
    // 12.00 and matches, but 13 does not. (CHECKS) is no marker and counts as an ordinary value.
    const struct {
        int list;
        QString text;
        int expected;
    } cases[] = {
        {16, QString(), 5},
        {16, "", 5},
        {16, "(SPLIT) Rent ~ Food", 5},
        {68, "(CHECK) 1001", 5},
        {68, "(TRANSFER) x", 5},
        {68, "(CHECKS) 1001", 6},
        {34, "twelve", 5},
        {34, "12", 5},
        {34, "12.001", 5},
        {34, "13", 6},
        {16, "A", 5},
        {16, "a", 6},
        {73, "7.5", 6},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(m_cache.CheckValueInList(test.list, test.text), test.expected)
            << test.list << " " << test.text.toStdString();
    }
    EXPECT_TRUE(PulldownInfoCache::IsLinkedListId(33));
    EXPECT_FALSE(PulldownInfoCache::IsLinkedListId(34));
}

// ---------------------------------------------------------------------------------------------

TEST_P(PulldownCacheDb, TreeLargerThanOneChunkSurvivesSaveAndLoad)
{
    // 30 clients with 30 projects each make 930 nodes of 19 bytes, and 31 lists add 2 bytes each:
    // 17732 bytes. The size checks below make sure that this fills exactly two chunks, so a new
    // chunk size may call for other counts here.
    PulldownInfoCache cache;
    QList<PulldownItemPtr> clients;
    QList<PulldownItemPtr> projects;
    for (int i = 0; i < 30; ++i) {
        Add(cache, 16, QStringLiteral("Client %1").arg(i));
        Add(cache, 17, QStringLiteral("Project %1").arg(i));
        clients << cache.FindItemByText(16, QStringLiteral("Client %1").arg(i));
        projects << cache.FindItemByText(17, QStringLiteral("Project %1").arg(i));
    }
    CPRecordTree& tree = cache.GetTree(55);
    for (const auto& client : clients) {
        CCTreeNode* node = AddChild(tree, tree.GetRoot(), client.get());
        for (const auto& project : projects) {
            AddChild(tree, node, project.get());
        }
    }
    QByteArray stream;
    ASSERT_TRUE(PulldownInfoCache::SerializeTree(tree.GetRoot(), stream));
    ASSERT_GT(stream.size(), PulldownInfoCache::kChunkSize);
    ASSERT_LT(stream.size(), 2 * PulldownInfoCache::kChunkSize);

    ASSERT_TRUE(cache.SaveDependencyTree(55));
    EXPECT_EQ(DependencyRows(55).size(), 3); // the index and two chunks
    // Saving again replaces the chunks rather than adding to them.
    ASSERT_TRUE(cache.SaveDependencyTree(55));
    const QMap<QString, QString> rows = DependencyRows(55);
    ASSERT_EQ(rows.size(), 3);
    ASSERT_TRUE(rows.contains(PulldownInfoCache::GetSeriesId(55, 0)));
    EXPECT_TRUE(DependencyRows(66).isEmpty());

    // Equal bytes after a reload show that the two chunks were joined in the right order.
    const auto loaded = Loaded();
    QByteArray reread;
    ASSERT_TRUE(PulldownInfoCache::SerializeTree(loaded->GetTree(55).GetRoot(), reread));
    EXPECT_EQ(reread, stream);
    EXPECT_TRUE(loaded->GetTree(66).IsEmpty());
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << Captions().join(';').toStdString();
}

TEST_P(PulldownCacheDb, AFailedSaveLeavesTheStoredTreeAsItWas)
{
    PulldownInfoCache cache;
    Add(cache, 16, "Acme");
    Add(cache, 16, "Beta");
    CPRecordTree& tree = cache.GetTree(55);
    AddChild(tree, tree.GetRoot(), cache.FindItemByText(16, "Acme").get());
    AddChild(tree, tree.GetRoot(), cache.FindItemByText(16, "Beta").get());
    ASSERT_TRUE(cache.SaveDependencyTree(55));
    const QMap<QString, QString> stored = DependencyRows(55);
    ASSERT_EQ(stored.size(), 2);

    // The database refuses every new chunk: the index written and the chunks deleted before
    // that refusal must be undone.
    const QString table = table_names::MakeTableName(6);
    const QString seriesId = PulldownInfoCache::GetSeriesId(55, 0);
    // The index row carries seriesId and is let through, while a row with another identifier is
    // refused, so the save fails after it has already changed something. The server's trigger has
    // to call a function; the other engine takes the statement in the trigger itself.
    if (IsServer()) {
        Execute("CREATE FUNCTION refuse_chunk() RETURNS trigger AS $$ BEGIN IF NEW.FLD_GUID <> '" +
                    seriesId +
                    "' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                    "LANGUAGE plpgsql",
                {});
        Execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                    " FOR EACH ROW EXECUTE FUNCTION refuse_chunk()",
                {});
    } else {
        Execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " WHEN NEW.FLD_GUID <> '" +
                    seriesId + "' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                {});
    }
    // Without Acme the tree in memory differs from the stored one, so a save that went through
    // even in part would show up in the rows.
    bool unused = false;
    PulldownInfoCache::RemoveRecordNodes(tree, cache.FindItemByText(16, "Acme").get(), unused);
    EXPECT_FALSE(cache.SaveDependencyTree(55));
    EXPECT_FALSE(m_messages.Requests().isEmpty()); // the refused row is reported
    EXPECT_EQ(DependencyRows(55), stored);
    EXPECT_EQ(Shape(Loaded()->GetTree(55).GetRoot()), QStringLiteral("Acme,Beta"));
}

TEST_P(PulldownCacheDb, RowByRowLoadGivesTheSameListsAsTheBulkLoad)
{
    PulldownInfoCache cache;
    Add(cache, 16, "Acme");
    Add(cache, 16, "Beta");
    ASSERT_TRUE(cache.AddItem("12", 34, false));
    // Written through the data-source object because the cache would drop an item of list 143.
    // Both ways of loading must pass over this row without failing.
    auto ignored = std::make_shared<CPRecord>();
    ignored->SetListId(143);
    ignored->SetText("not kept");
    ignored->GenUnique();
    CDataSrcObj writer;
    ASSERT_EQ(writer.AddRecord(*ignored, 0), 1);

    PulldownInfoCache bulk;
    ASSERT_TRUE(bulk.LoadPulldownsBulk());
    PulldownInfoCache byRow;
    ASSERT_TRUE(byRow.LoadPulldownsByRow());
    for (PulldownInfoCache* loaded : {&bulk, &byRow}) {
        QStringList clients;
        for (const auto& item : *loaded->GetList(16)) {
            clients << item->GetDisplayText();
        }
        // Sorted so that the comparison does not depend on the order in which either load returns
        // the rows.
        clients.sort();
        EXPECT_EQ(clients, (QStringList{"Acme", "Beta"}));
        EXPECT_TRUE(loaded->ContainsText(34, "12.00"));
        EXPECT_EQ(loaded->FindItem(ignored->GetId()), nullptr);
    }
}

// List 5 is unknown to the cache, so the row cannot be cached. Init then returns false instead of
// starting without the row, and the message names the list and the item's text.
TEST_P(PulldownCacheDb, AnItemOfNoListAbortsTheLoadWithAMessage)
{
    CPRecord stray;
    stray.SetListId(5);
    stray.SetText("stray");
    stray.GenUnique();
    CDataSrcObj writer;
    ASSERT_EQ(writer.AddRecord(stray, 0), 1);
    PulldownInfoCache cache;
    EXPECT_FALSE(cache.Init());
    ASSERT_FALSE(m_messages.Requests().isEmpty());
    for (const MessageRequest& request : m_messages.Requests()) {
        EXPECT_EQ(request.text,
                  QStringLiteral("PulldownInfoCacheInit: CachePulldownEntry: failed: [5], [stray]: "
                                 "aborting."));
        EXPECT_EQ(request.caption, QStringLiteral("Hourloom Error"));
        EXPECT_EQ(request.type, MB_ICONEXCLAMATION);
    }
}

// A tree without nodes is stored as an index row and no chunk. Loading must tell this from a
// damaged tree, with no failure mark and no question.
TEST_P(PulldownCacheDb, EmptyTreeIsAnIndexWithoutDataAndLoadsSilently)
{
    PulldownInfoCache cache;
    ASSERT_TRUE(cache.SaveDependencyTree(66));
    const QMap<QString, QString> rows = DependencyRows(66);
    ASSERT_EQ(rows.keys(), QStringList{PulldownInfoCache::GetSeriesId(66, 0)});
    const auto loaded = Loaded();
    EXPECT_TRUE(loaded->GetTree(66).IsEmpty());
    EXPECT_FALSE(loaded->IsTreeLoadFailed(66));
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_P(PulldownCacheDb, OlderSingleRecordFormIsConvertedOnLoad)
{
    PulldownInfoCache cache;
    const QString a = Add(cache, 16, "Acme");
    const QString p = Add(cache, 17, "Build");
    // Acme[Build] by hand: Acme's node, an inner list with Build, then one closing byte for the
    // inner list and one for the outer.
    QByteArray stream("\x15\x33\x10", 3);
    stream += QByteArray::fromHex(a.toLatin1()) + "\x3D\x15\x33\x10" +
              QByteArray::fromHex(p.toLatin1()) + "\x3D\x29\x29";
    // Under series number 1 the record holds the stream itself, without an index. Loading rewrites
    // it as an index under number 0 and one chunk, hence the two rows expected below.
    AddDependency(PulldownInfoCache::GetSeriesId(55, 1), 55, stream, 1);

    const auto loaded = Loaded();
    EXPECT_EQ(Shape(loaded->GetTree(55).GetRoot()), QStringLiteral("Acme[Build]"));
    const QMap<QString, QString> rows = DependencyRows(55);
    EXPECT_FALSE(rows.contains(PulldownInfoCache::GetSeriesId(55, 1)));
    EXPECT_TRUE(rows.contains(PulldownInfoCache::GetSeriesId(55, 0)));
    EXPECT_EQ(rows.size(), 2);
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    // The converted form loads again as the same tree.
    EXPECT_EQ(Shape(Loaded()->GetTree(55).GetRoot()), QStringLiteral("Acme[Build]"));
}

TEST_P(PulldownCacheDb, DamagedTreeIsReportedAndNeverSavedOverUnlessCleared)
{
    PulldownInfoCache cache;
    const QString a = Add(cache, 16, "Acme");
    const QString p = Add(cache, 17, "Build");
    const QByteArray good = QByteArray("\x15\x33\x10", 3) + QByteArray::fromHex(a.toLatin1()) +
                            "\x3D\x15\x33\x10" + QByteArray::fromHex(p.toLatin1()) + "\x3D\x29\x29";
    const QString chunkId = QString("AB").repeated(16);
    const QString table = table_names::MakeTableName(6);

    // The index is a run of 16-byte chunk identifiers, so one cut to 15 bytes is refused, and one
    // naming CD does not lead to the chunk stored as AB. Cutting the last byte of the good stream
    // removes the 41 that closes the root list.
    const struct {
        const char* what;
        QByteArray index;
        QByteArray chunk;
        bool corruptChunk;
    } cases[] = {
        {"damaged chunk", QByteArray::fromHex(chunkId.toLatin1()), good, true},
        {"truncated stream", QByteArray::fromHex(chunkId.toLatin1()), good.chopped(1), false},
        {"missing chunk", QByteArray::fromHex(QString("CD").repeated(16).toLatin1()), good, false},
        {"index not a multiple of 16", QByteArray::fromHex(chunkId.toLatin1()).chopped(1), good,
         false},
        {"unknown item", QByteArray::fromHex(chunkId.toLatin1()),
         QByteArray("\x15\x33\x10", 3) + QByteArray(16, '\x01') + "\x3D\x29", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The cases share one database, so the rows of the previous case must go first.
        Execute("DELETE FROM " + table, {});
        AddDependency(PulldownInfoCache::GetSeriesId(55, 0), 55, test.index, 0);
        AddDependency(chunkId, 55, test.chunk, 0);
        if (test.corruptChunk) {
            // Replaces one character with a digit that is certain to differ, so the row keeps its
            // length but its content has changed.
            QString text = DependencyRows(55).value(chunkId);
            ASSERT_GT(text.size(), 40);
            text[40] = text[40] == u'0' ? u'1' : u'0';
            Execute("UPDATE " + table + " SET FLD_DATA = ? WHERE FLD_GUID = ?", {text, chunkId});
        }
        const QMap<QString, QString> stored = DependencyRows(55);

        // Enter (No, the default): the tree is reported and the stored one stays, even when
        // asked to save. A row that fails its check is first reported by the data-source object.
        const auto kept = Loaded();
        ASSERT_FALSE(m_messages.Requests().isEmpty());
        const MessageRequest question = m_messages.Requests().last();
        EXPECT_EQ(question.caption, QStringLiteral("Data Corruption"));
        EXPECT_TRUE(question.text.startsWith("A malformed record has been detected"));
        EXPECT_EQ(question.type, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
        EXPECT_TRUE(kept->IsTreeLoadFailed(55));
        EXPECT_FALSE(kept->SaveDependencyTree(55));
        EXPECT_EQ(DependencyRows(55), stored);

        // Yes: the tree is cleared in the database.
        const qsizetype asked = m_messages.Requests().size();
        // The damaged row brings up the data-source object's message before the question, so its
        // answer must be queued first; the Yes would otherwise go to the wrong message.
        if (test.corruptChunk) {
            m_messages.Answer(IDOK);
        }
        m_messages.Answer(IDYES);
        const auto cleared = Loaded();
        EXPECT_GT(m_messages.Requests().size(), asked);
        EXPECT_TRUE(cleared->GetTree(55).IsEmpty());
        EXPECT_FALSE(cleared->IsTreeLoadFailed(55));
        // The chunk row is gone even in the case whose index names another chunk, so clearing must
        // not depend on the index to find the rows.
        EXPECT_EQ(DependencyRows(55).keys(), QStringList{PulldownInfoCache::GetSeriesId(55, 0)});
    }
}

TEST_P(PulldownCacheDb, NumericItemsHoldTheNumberTheyShow)
{
    PulldownInfoCache cache;
    // The value is rounded to the two decimals it shows: 7.456 is kept as 7.46, and 7.459 then
    // counts as the same value. Text that is no number is refused.
    ASSERT_TRUE(cache.AddItem("7.456", 73, false));
    ASSERT_TRUE(cache.ContainsText(73, "7.46"));
    EXPECT_EQ(cache.CheckValueInList(73, "7.46"), 5);
    EXPECT_EQ(cache.CheckValueInList(73, "7.459"), 5);
    EXPECT_FALSE(cache.AddItem("seven", 73, false));

    const auto loaded = Loaded();
    ASSERT_EQ(loaded->GetList(73)->size(), 1);
    const PulldownItemPtr item = loaded->GetList(73)->first();
    // Compared exactly, because the stored number must be the rounded 7.46 and not the 7.456 that
    // was entered.
    EXPECT_EQ(item->GetNumber(), 7.46f);
    EXPECT_EQ(item->GetContentKind(), CPRecord::ContentNumber);
    EXPECT_EQ(item->GetDisplayText(), QStringLiteral("7.46"));

    ASSERT_TRUE(loaded->UpdateItem("7.46", "8.125", 73));
    EXPECT_TRUE(loaded->ContainsText(73, "8.13"));
    EXPECT_EQ(Loaded()->GetList(73)->first()->GetNumber(), 8.13f);
    EXPECT_TRUE(Loaded()->DeletePulldownItem("8.13", 73));
    EXPECT_TRUE(Loaded()->GetList(73)->isEmpty());
}

TEST_P(PulldownCacheDb, DistanceRatesKeepUpToFourDecimals)
{
    PulldownInfoCache cache;
    // List 70 shows at least two and at most four decimals: 0.5 gives 0.50, 0.655 stays as it is
    // and 0.65549 becomes 0.6555. So 0.6550 matches 0.655, but 0.65 is a different value.
    ASSERT_TRUE(cache.AddItem("0.655", 70, false));
    EXPECT_EQ(cache.CheckValueInList(70, "0.6550"), 5);
    EXPECT_EQ(cache.CheckValueInList(70, "0.65"), 6);
    ASSERT_TRUE(cache.AddItem("0.65549", 70, false));
    ASSERT_TRUE(cache.AddItem("0.5", 70, false));

    const auto loaded = Loaded();
    QStringList shown;
    QList<float> numbers;
    for (const PulldownItemPtr& item : *loaded->GetList(70)) {
        shown << item->GetDisplayText();
        numbers << item->GetNumber();
    }
    EXPECT_EQ(shown, QStringList({"0.655", "0.6555", "0.50"}));
    EXPECT_EQ(numbers, QList<float>({0.655f, 0.6555f, 0.5f}));
}

TEST_P(PulldownCacheDb, AskingBeforeAddingFollowsTheConfiguration)
{
    const QString file = QDir(testenv::scratchDir("config")).filePath("user.ini");
    CHLMAppCfg config(
        RegistryProfile(RegistryStore(file), QStringLiteral("Quillbrook\\HourloomKQ")),
        QStringLiteral("Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821"));
    config.m_bConfirmAddPulldownItem = true;
    // Declared after config and so destroyed before it, which keeps the slot from outlasting the
    // object it points to.
    const testsupport::ScopedSlot<&SetAppCfg> installed(&config);
    PulldownInfoCache cache;
    m_messages.Answer(IDNO);
    EXPECT_FALSE(cache.AddItem("Acme", 16, true));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("Add pulldown item \"Acme\" to the permanent list ?"));
    EXPECT_EQ(m_messages.Requests()[0].caption, QStringLiteral("Data Entry Automation"));
    // With false as the last argument no question is put, although the configuration asks for one.
    // The single stored item shows that the refused attempt wrote nothing.
    EXPECT_TRUE(cache.AddItem("Acme", 16, false));
    EXPECT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(Loaded()->GetList(16)->size(), 1);
}

TEST_P(PulldownCacheDb, DeletingAnItemStoresOnlyTheTreesThatLostANode)
{
    PulldownInfoCache cache;
    Add(cache, 16, "Acme");
    Add(cache, 16, "Beta");
    Add(cache, 17, "Build");
    CPRecordTree& time = cache.GetTree(55);
    CCTreeNode* acme = AddChild(time, time.GetRoot(), cache.FindItemByText(16, "Acme").get());
    AddChild(time, acme, cache.FindItemByText(17, "Build").get());
    AddChild(time, time.GetRoot(), cache.FindItemByText(16, "Beta").get());
    CPRecordTree& expense = cache.GetTree(66);
    AddChild(expense, expense.GetRoot(), cache.FindItemByText(16, "Beta").get());
    ASSERT_TRUE(cache.SaveDependencyTree(55));
    ASSERT_TRUE(cache.SaveDependencyTree(66));
    // Read before the renaming and the deletion, neither of which may change these rows. A tree
    // stores identifiers and not texts, so a new name shows up in it without another save.
    const QMap<QString, QString> expenseRows = DependencyRows(66);

    // A renamed value keeps its places in the trees.
    ASSERT_TRUE(cache.UpdateItem("Beta", "Gamma", 16));
    EXPECT_FALSE(cache.UpdateItem("Beta", "Delta", 16));
    EXPECT_EQ(Shape(Loaded()->GetTree(66).GetRoot()), QStringLiteral("Gamma"));

    ASSERT_TRUE(cache.DeletePulldownItem("Acme", 16));
    EXPECT_FALSE(cache.DeletePulldownItem("Acme", 16));
    EXPECT_EQ(DependencyRows(66), expenseRows); // the expense tree was not stored again
    const auto loaded = Loaded();
    EXPECT_EQ(Shape(loaded->GetTree(55).GetRoot()), QStringLiteral("Gamma"));
    EXPECT_EQ(Shape(loaded->GetTree(66).GetRoot()), QStringLiteral("Gamma"));
    EXPECT_FALSE(loaded->ContainsText(16, "Acme"));

    // Deleting the list takes Gamma out of both trees. Build belongs to list 17 and stays there,
    // although its node went when Acme was deleted.
    ASSERT_TRUE(loaded->DeleteList(16));
    EXPECT_TRUE(loaded->GetTree(55).IsEmpty());
    const auto reloaded = Loaded();
    EXPECT_TRUE(reloaded->GetList(16)->isEmpty());
    EXPECT_TRUE(reloaded->GetTree(55).IsEmpty());
    EXPECT_TRUE(reloaded->GetTree(66).IsEmpty());
    EXPECT_EQ(reloaded->GetList(17)->size(), 1);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

HOURLOOM_BOTH_ENGINES(PulldownCacheDb);

} // namespace
