/*
 * Checks CPRecord, a pulldown list item that holds either a text or a number, along with
 * ParseSplitName. The content kind ties the tests together: the first value or a preset fixes it,
 * and later values are converted to it or dropped. In-memory tests cover that rule, the blob
 * layout and the display text. The store tests run against a database table that the fixture
 * creates from the record's schema; they insert items, read them back through a recordset or row
 * array, and check the raw columns. Results of 1 and 0 from Load and Store mean success and
 * failure.
 */
#include "core/records/pulldown_item_record.h"

#include "tests/core/record_table.h"
#include "tests/core/record_test_support.h"
#include "tests/core/test_locales.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testlocale::ScopedLocale;

// SetUpEngine creates this table, and LoadAll and Raw read from it.
const QString kTable = QStringLiteral("HLM_CFG_TEST");

// SetText runs on a fresh item, so a non-empty text makes it a text item. With an empty text the
// item would stay undecided.
CPRecord TextItem(int list, const QString& text, const QString& id)
{
    CPRecord item;
    item.SetListId(list);
    item.SetText(text);
    item.SetId(id);
    return item;
}

// Becomes a number item through SetNumber, for the same reason that TextItem becomes a text item.
CPRecord NumberItem(int list, float number, const QString& id)
{
    CPRecord item;
    item.SetListId(list);
    item.SetNumber(number);
    item.SetId(id);
    return item;
}

TEST(PulldownItemSchema, FiveNamedColumnsKeyedByGuid)
{
    CPRecord item;
    ASSERT_EQ(item.GetSchemaSize(), 5);
    const _VORECCOL* schema = item.GetSchema();
    const struct {
        const char* name;
        int type;
        int length;
    } expected[] = {{"FLD_PULLDOWN_ID", VOCOL_SMALLINT, 1},
                    {"FLD_CONTENT", VOCOL_SMALLINT, 1},
                    {"FLD_STRING", VOCOL_VARCHAR, 255},
                    {"FLD_NUMERIC", VOCOL_FLOAT, 1},
                    {"FLD_GUID", VOCOL_VARCHAR, 32}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(schema[i].pszName, nullptr);
        EXPECT_STREQ(schema[i].pszName, expected[i].name);
        EXPECT_EQ(schema[i].nType, expected[i].type);
        EXPECT_EQ(schema[i].nLength, expected[i].length);
        EXPECT_FALSE(schema[i].bNullable);
        // The identifier is the last column and the sole primary key, which is why the store tests
        // look rows up by it.
        EXPECT_EQ(schema[i].bPrimaryKey, i == 4);
        EXPECT_FALSE(schema[i].bIndexed);
    }
    EXPECT_STREQ(item.GetRuntimeClass()->m_lpszClassName, "CPRecord");
    EXPECT_TRUE(item.GetRuntimeClass()->IsDerivedFrom(&CVORec::classCVORec));
}

TEST(PulldownItemValues, FirstValueDecidesTheKind)
{
    CPRecord text;
    EXPECT_EQ(text.GetContentKind(), CPRecord::ContentUndecided);
    text.SetText(QStringLiteral("Acme"));
    EXPECT_EQ(text.GetContentKind(), CPRecord::ContentText);
    EXPECT_EQ(text.GetText(), u"Acme");

    CPRecord number;
    number.SetNumber(12.5f);
    EXPECT_EQ(number.GetContentKind(), CPRecord::ContentNumber);
    EXPECT_EQ(number.GetNumber(), 12.5f);

    CPRecord untouched;
    // An empty text is no value, so it does not settle the kind and a later number could still do
    // so.
    untouched.SetText(QString());
    EXPECT_EQ(untouched.GetContentKind(), CPRecord::ContentUndecided);
}

TEST(PulldownItemValues, NumberItemsParseTextsInTheLocale)
{
    const ScopedLocale german(testlocale::Germany());
    CPRecord item;
    // Fixes the kind as number, so the texts set below are parsed instead of stored.
    item.SetNumber(1);
    item.SetText(QStringLiteral("7,5"));
    EXPECT_EQ(item.GetNumber(), 7.5f);
    item.SetText(QStringLiteral("2.25"));
    EXPECT_EQ(item.GetNumber(), 2.25f);
    // A text that does not parse leaves the earlier 2.25 in place and does not turn the item into
    // a text item.
    item.SetText(QStringLiteral("abc"));
    EXPECT_EQ(item.GetNumber(), 2.25f);
    EXPECT_EQ(item.GetContentKind(), CPRecord::ContentNumber);
    EXPECT_TRUE(item.GetText().isEmpty());
}

TEST(PulldownItemValues, TextItemsTakeNumbersAsLocaleText)
{
    CPRecord item;
    item.SetText(QStringLiteral("Acme"));
    // The item is already a text item, so the number replaces Acme as a text with two decimals.
    item.SetNumber(3);
    EXPECT_EQ(item.GetText(), u"3.00");
    EXPECT_EQ(item.GetContentKind(), CPRecord::ContentText);
    {
        const ScopedLocale german(testlocale::Germany());
        item.SetNumber(7.5f);
        EXPECT_EQ(item.GetText(), u"7,50");
    }
    // The numeric value stays 0 although numbers were passed in, since they went into the text.
    EXPECT_EQ(item.GetNumber(), 0.0f);
}

TEST(PulldownItemValues, PresetKindConvertsTheFirstValue)
{
    CPRecord item;
    // A preset kind counts as decided even without a value, so the very first text is parsed to
    // 4.5 rather than stored.
    item.SetContentKind(CPRecord::ContentNumber);
    item.SetText(QStringLiteral("4.5"));
    EXPECT_EQ(item.GetNumber(), 4.5f);
    // A value outside the known kinds puts the item back to undecided, even though it already
    // holds a number.
    item.SetContentKind(7);
    EXPECT_EQ(item.GetContentKind(), CPRecord::ContentUndecided);
}

// Each blob item is a type code, a byte length and the value, with integers in little-endian
// order. For the text item that reads type 1, length 4, content 1; then type 2, length 4, the
// bytes of Acme; then type 1, length 4, list id 0x10, which is 16. The number item has content 2
// and a value of type 5, where 0000c03f is the float 1.5.
TEST(PulldownItemBlob, ItemsAreContentValueAndListId)
{
    CPRecord text = TextItem(16, QStringLiteral("Acme"), {});
    EXPECT_EQ(recordtest::SerializeToBytes(text), QByteArray::fromHex("01000000"
                                                                      "04000000"
                                                                      "01000000"
                                                                      "02000000"
                                                                      "04000000"
                                                                      "41636d65"
                                                                      "01000000"
                                                                      "04000000"
                                                                      "10000000"));
    CPRecord number = NumberItem(34, 1.5f, {});
    EXPECT_EQ(recordtest::SerializeToBytes(number), QByteArray::fromHex("01000000"
                                                                        "04000000"
                                                                        "02000000"
                                                                        "05000000"
                                                                        "04000000"
                                                                        "0000c03f"
                                                                        "01000000"
                                                                        "04000000"
                                                                        "22000000"));
    // An undecided item is written as a text item with an empty text.
    CPRecord undecided;
    // The empty text takes up just its type and a zero length, so the list id follows directly and
    // the blob is 32 bytes long.
    undecided.SetListId(17);
    EXPECT_EQ(recordtest::SerializeToBytes(undecided), QByteArray::fromHex("01000000"
                                                                           "04000000"
                                                                           "01000000"
                                                                           "02000000"
                                                                           "00000000"
                                                                           "01000000"
                                                                           "04000000"
                                                                           "11000000"));
    // With no place to put the data or its size, Serialize reports failure.
    EXPECT_FALSE(undecided.Serialize(nullptr, nullptr));
}

TEST(PulldownItemBlob, RoundTripsAndRefusesDamage)
{
    CPRecord text = TextItem(16, QStringLiteral("Zoë & Co"), {});
    CPRecord number = NumberItem(73, 99.25f, {});
    CPRecord copy;
    ASSERT_TRUE(recordtest::DeserializeBytes(copy, recordtest::SerializeToBytes(text)));
    EXPECT_EQ(copy.GetContentKind(), CPRecord::ContentText);
    EXPECT_EQ(copy.GetText(), text.GetText());
    EXPECT_EQ(copy.GetListId(), 16);
    CPRecord copy2;
    ASSERT_TRUE(recordtest::DeserializeBytes(copy2, recordtest::SerializeToBytes(number)));
    EXPECT_EQ(copy2.GetNumber(), 99.25f);
    EXPECT_EQ(copy2.GetListId(), 73);

    QByteArray bad = recordtest::SerializeToBytes(text);
    // The first item's type and length fill bytes 0 to 7, so byte 8 is the low byte of the
    // content. Only 1 and 2 are written for content, and 3 must be refused.
    bad[8] = 3; // content 3
    CPRecord refused;
    EXPECT_FALSE(recordtest::DeserializeBytes(refused, bad));
    EXPECT_FALSE(
        recordtest::DeserializeBytes(refused, recordtest::SerializeToBytes(text).chopped(1)));
    EXPECT_FALSE(refused.Deserialize(nullptr, 4));
}

TEST(PulldownItemBlob, AReusedRecordTakesTheKindTheBlobHolds)
{
    // A backup reads every item of the pulldown table into one record in turn.
    CPRecord textItem = TextItem(16, QStringLiteral("A1"), {});
    CPRecord numberItem = NumberItem(34, 120.25f, {});
    const QByteArray text = recordtest::SerializeToBytes(textItem);
    const QByteArray number = recordtest::SerializeToBytes(numberItem);
    CPRecord reused;
    ASSERT_TRUE(recordtest::DeserializeBytes(reused, text));
    // The blob's kind replaces the one left by the previous read. If the old kind were kept as a
    // preset, 120.25 would be turned into text. Load from a table differs here: it keeps a preset
    // kind, as LoadedValuesFollowThePresetKind shows.
    ASSERT_TRUE(recordtest::DeserializeBytes(reused, number));
    EXPECT_EQ(reused.GetContentKind(), CPRecord::ContentNumber);
    EXPECT_EQ(reused.GetNumber(), 120.25f);
    EXPECT_EQ(reused.GetListId(), 34);
    // Going back to text covers the opposite change, so neither kind may stick to the record.
    ASSERT_TRUE(recordtest::DeserializeBytes(reused, text));
    EXPECT_EQ(reused.GetContentKind(), CPRecord::ContentText);
    EXPECT_EQ(reused.GetText(), QStringLiteral("A1"));
}

// The 300 characters must come back as kMaxTextLength of them. The check covers the whole way from
// SetText to the copy and does not say which step cuts.
TEST(PulldownItemBlob, LongTextsAreCutToTheColumn)
{
    CPRecord text = TextItem(16, QString(300, u'x'), {});
    CPRecord copy;
    ASSERT_TRUE(recordtest::DeserializeBytes(copy, recordtest::SerializeToBytes(text)));
    EXPECT_EQ(copy.GetText().size(), CPRecord::kMaxTextLength);
}

/// The configuration table on each engine, made from the record's schema.
class PulldownItemStoreTest : public recordtest::RecordTableTest {
protected:
    // The base set-up comes first, because the table is created on the engine it prepares.
    void SetUpEngine() override
    {
        RecordTableTest::SetUpEngine();
        CPRecord record;
        ASSERT_TRUE(CreateTable(kTable, record));
    }

    /// Every row in key order, each loaded into a new item.
    std::vector<CPRecord> LoadAll()
    {
        std::vector<CPRecord> items;
        auto set = recordtest::OpenRows(*m_connection, kTable);
        while (!set->IsEOF()) {
            // The reference is used only within this pass, since the next emplace_back may move
            // the items.
            CPRecord& item = items.emplace_back();
            // A failed load is recorded without stopping, because GoogleTest's fatal assertions
            // cannot be used in a function that returns a value.
            EXPECT_EQ(item.Load(set.get()), 1) << set->GetLastErrorInfo().toStdString();
            // Load reads the current row and does not advance, so without this step the loop would
            // never reach the end.
            set->MoveNext();
        }
        return items;
    }

    // Reads one column of the row with this key as text, without going through CPRecord, so a test
    // sees what was really stored.
    QString Raw(const QString& column, const QString& key)
    {
        return recordtest::ColumnText(*m_connection, kTable, column, key);
    }
};

TEST_P(PulldownItemStoreTest, StoredItemsLoadBack)
{
    CPRecord undecided;
    undecided.SetListId(17);
    // Lower case on purpose: the checks below expect the leading c to come back as C, both in the
    // loaded item and in the raw column.
    undecided.SetId(QStringLiteral("c0000000000000000000000000000003"));
    ASSERT_TRUE(recordtest::Insert(*m_connection, kTable,
                                   TextItem(16, QStringLiteral("Zoë & Co"),
                                            QStringLiteral("A0000000000000000000000000000001"))));
    ASSERT_TRUE(recordtest::Insert(
        *m_connection, kTable,
        NumberItem(34, 12.5f, QStringLiteral("B0000000000000000000000000000002"))));
    ASSERT_TRUE(recordtest::Insert(*m_connection, kTable, undecided));

    const std::vector<CPRecord> items = LoadAll();
    // Fatal on a mismatch, because the checks below index three items. Their keys start with A, B
    // and C, which fixes the order.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].GetContentKind(), CPRecord::ContentText);
    EXPECT_EQ(items[0].GetText(), u"Zoë & Co");
    EXPECT_EQ(items[0].GetListId(), 16);
    EXPECT_EQ(items[0].GetId(), u"A0000000000000000000000000000001");
    EXPECT_EQ(items[1].GetContentKind(), CPRecord::ContentNumber);
    EXPECT_EQ(items[1].GetNumber(), 12.5f);
    EXPECT_EQ(items[1].GetListId(), 34);
    // An undecided item is stored as a text item with an empty text; identifiers are kept in
    // upper case.
    EXPECT_EQ(items[2].GetContentKind(), CPRecord::ContentText);
    EXPECT_EQ(items[2].GetText(), u"");
    EXPECT_EQ(items[2].GetId(), u"C0000000000000000000000000000003");
    EXPECT_EQ(Raw(QStringLiteral("FLD_GUID"), items[2].GetId()), items[2].GetId());
    EXPECT_EQ(Raw(QStringLiteral("FLD_CONTENT"), items[2].GetId()), u"1");
    // No column may be null, so the value column an item does not use is filled too: 0 for a text
    // item here, and an empty string for the number item below. Comparing as a double avoids
    // depending on how the engine prints zero.
    EXPECT_EQ(Raw(QStringLiteral("FLD_NUMERIC"), items[0].GetId()).toDouble(), 0.0);
    EXPECT_EQ(Raw(QStringLiteral("FLD_STRING"), items[1].GetId()), u"");
}

TEST_P(PulldownItemStoreTest, RowArrayLoadsTheSameItems)
{
    ASSERT_TRUE(recordtest::Insert(
        *m_connection, kTable,
        TextItem(16, QStringLiteral("Acme"), QStringLiteral("A0000000000000000000000000000001"))));
    ASSERT_TRUE(recordtest::Insert(
        *m_connection, kTable,
        NumberItem(70, 0.5f, QStringLiteral("B0000000000000000000000000000002"))));
    auto set = recordtest::OpenRows(*m_connection, kTable);
    // The rows are fetched in one go, and Load then picks them by index instead of by the
    // recordset's current position.
    CVORowArray rows;
    ASSERT_EQ(set->GetRows(rows), 1) << set->GetLastErrorInfo().toStdString();
    ASSERT_EQ(rows.RowCount(), 2);
    CPRecord text;
    CPRecord number;
    ASSERT_EQ(text.Load(rows, 0), 1);
    ASSERT_EQ(number.Load(rows, 1), 1);
    EXPECT_EQ(text.GetText(), u"Acme");
    EXPECT_EQ(text.GetListId(), 16);
    EXPECT_EQ(number.GetNumber(), 0.5f);
    EXPECT_EQ(number.GetListId(), 70);
    EXPECT_EQ(number.GetId(), u"B0000000000000000000000000000002");
    CPRecord outside;
    // Two rows have indexes 0 and 1, so 2 is just past the end. The load fails and leaves the item
    // undecided.
    EXPECT_EQ(outside.Load(rows, 2), 0);
    EXPECT_EQ(outside.GetContentKind(), CPRecord::ContentUndecided);
}

TEST_P(PulldownItemStoreTest, LoadedValuesFollowThePresetKind)
{
    ASSERT_TRUE(
        recordtest::Insert(*m_connection, kTable, NumberItem(34, 42, QStringLiteral("A1"))));
    auto set = recordtest::OpenRows(*m_connection, kTable);
    CPRecord item;
    // Set before Load, so the stored number 42 is converted to the text 42.00 and the item does
    // not take the row's own kind.
    item.SetContentKind(CPRecord::ContentText);
    ASSERT_EQ(item.Load(set.get()), 1);
    EXPECT_EQ(item.GetContentKind(), CPRecord::ContentText);
    EXPECT_EQ(item.GetText(), u"42.00");
}

// Content 9 is neither text nor number. Load still succeeds but takes neither the stored string
// nor the 1.0. A blob with an unknown content is refused instead.
TEST_P(PulldownItemStoreTest, UnknownContentLoadsAsAnEmptyText)
{
    ASSERT_TRUE(recordtest::InsertRaw(
        *m_connection, kTable, {16, 9, QStringLiteral("ignored"), 1.0, QStringLiteral("A1")}));
    auto set = recordtest::OpenRows(*m_connection, kTable);
    CPRecord item;
    ASSERT_EQ(item.Load(set.get()), 1);
    EXPECT_EQ(item.GetContentKind(), CPRecord::ContentText);
    EXPECT_EQ(item.GetText(), u"");
}

// The table has a list id and an identifier column but no FLD_CONTENT. Store therefore fails with
// an error that names that column, even though the identifier could have been written.
TEST_P(PulldownItemStoreTest, StoreStopsAtTheFirstRefusedColumn)
{
    ASSERT_EQ(m_connection->Execute(QStringLiteral("CREATE TABLE HLM_CFG_SHORT (FLD_PULLDOWN_ID "
                                                   "Smallint NOT NULL,FLD_GUID Varchar (32) NOT "
                                                   "NULL PRIMARY KEY)")),
              1);
    CVORecordset set(*m_connection);
    ASSERT_EQ(
        set.Open(QStringLiteral("HLM_CFG_SHORT"), adOpenDynamic, adLockOptimistic, adCmdTable), 1);
    // Opens a new row for Store to fill, since Store itself is only handed the recordset.
    ASSERT_EQ(set.AddNew(), 1);
    const CPRecord item = TextItem(16, QStringLiteral("Acme"), QStringLiteral("A1"));
    EXPECT_EQ(item.Store(&set), 0);
    EXPECT_EQ(set.GetLastError(), vo_hr::kItemNotFound);
    // The column name may appear in either text, so the check accepts both places.
    EXPECT_TRUE(set.GetLastErrorMessage().contains(u"FLD_CONTENT") ||
                set.GetLastErrorDescription().contains(u"FLD_CONTENT"));
}

TEST_P(PulldownItemStoreTest, UnreadableStoredNumbersFailTheLoad)
{
    // The case needs an engine that will hold the word two in the content column. Where the insert
    // itself is refused there is no row to load, so the test is skipped.
    if (IsServer()) {
        GTEST_SKIP() << "the server refuses text in a number column";
    }
    ASSERT_TRUE(recordtest::InsertRaw(
        *m_connection, kTable,
        {16, QStringLiteral("two"), QStringLiteral(""), 1.0, QStringLiteral("A1")}));
    auto set = recordtest::OpenRows(*m_connection, kTable);
    CPRecord item;
    EXPECT_EQ(item.Load(set.get()), 0);
    // The load reports the problem through its result and the recordset's error, so a caller can
    // read the reason from the set afterwards.
    EXPECT_EQ(set->GetLastError(), vo_hr::kException);
    EXPECT_EQ(set->GetLastErrorDescription(), u"Possible database table corruption");
}

// Tests written with TEST_P run only for the parameters their suite is instantiated with, so
// without this line the store tests would not run.
HOURLOOM_BOTH_ENGINES(PulldownItemStoreTest);

// The text must begin with (SPLIT) in upper case and contain a tilde; otherwise the result is 0
// and both outputs are emptied. The first tilde splits, so later ones stay in the second part. One
// character on each side goes with it, whether or not it is a space: Ab~cd gives A and d.
TEST(ParseSplitName, SplitsAroundTheSeparatorAndDropsTheSpacesBesideIt)
{
    struct Case {
        const char* text;
        int result;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"(SPLIT) Alpha ~ Beta", 1, "Alpha", "Beta"},
        {"(SPLIT) Two words ~ and more ~ tildes", 1, "Two words", "and more ~ tildes"},
        {"(SPLIT) Ab~cd", 1, "A", "d"},
        {"(SPLIT) ~", 1, "", ""},
        {"Alpha ~ Beta", 0, "", ""},
        {"(SPLIT) Alpha Beta", 0, "", ""},
        {"(split) Alpha ~ Beta", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start with a leftover value, so the empty results expected on failure prove
        // that they were cleared.
        QString first = QStringLiteral("stale");
        QString second = QStringLiteral("stale");
        EXPECT_EQ(ParseSplitName(first, second, QString::fromUtf8(c.text)), c.result);
        EXPECT_EQ(first, QString::fromUtf8(c.first));
        EXPECT_EQ(second, QString::fromUtf8(c.second));
    }
}

// A text item shows its text, a number is formatted with two decimals, so 12.5 becomes 12.50, and
// an undecided item shows nothing. The overload with an argument replaces what the string held,
// even when the result is empty.
TEST(PulldownItemDisplayText, FollowsTheContentKind)
{
    testlocale::ScopedLocale locale(testlocale::UnitedStates());
    CPRecord text;
    text.SetText(QStringLiteral("Acme"));
    EXPECT_EQ(text.GetDisplayText(), QStringLiteral("Acme"));

    CPRecord number;
    number.SetNumber(12.5f);
    QString shown = QStringLiteral("stale");
    number.GetDisplayText(shown);
    EXPECT_EQ(shown, QStringLiteral("12.50"));

    CPRecord undecided;
    shown = QStringLiteral("stale");
    undecided.GetDisplayText(shown);
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace
