/*
 * Checks how column sets are stored, loaded, edited and captioned, using gtest. Expected storage
 * bytes are built by hand: a row array goes through Table to become the flat table, and Blob packs
 * it and puts a header and digest in front, so the sets' own writing code is not used to judge
 * itself. Column ids are row indexes, with 0 to 16 the time columns and 17 to 33 the expense
 * columns, each group numbering its positions from 1. The edit tests start from Defaults and
 * compare positions by id or the ids in shown order.
 */
#include "core/config/column_set.h"
#include "core/pulldowns/terminology_map.h"
#include "core/values/run_length_codec.h"
#include "digest/md5.h"
#include "tests/support/qt_print.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// One expected column, whose id is its index in the array. There is no visible field: Table treats
// position 0 as hidden.
struct Row {
    const char* name;
    int width;
    int position;
    int kind;
};

// The record list's default columns, written out independently of the code under test.
const Row kListDefaults[34] = {
    {"Date", 80, 1, 8},         {"Duration (hrs)", 100, 2, 9}, {"Eff. (hrs)", 100, 4, 9},
    {"Break (hrs)", 100, 3, 9}, {"Client", 100, 5, 5},         {"Project", 100, 6, 5},
    {"Start Time", 80, 7, 7},   {"End Time", 80, 8, 7},        {"Billing Rate", 80, 9, 9},
    {"Subproject", 100, 10, 5}, {"Task", 100, 11, 5},          {"Currency", 100, 12, 5},
    {"Amount", 100, 13, 9},     {"Billable", 70, 14, 3},       {"Billed", 70, 15, 3},
    {"Notes", 70, 16, 3},       {"Exported", 70, 17, 3},       {"Date", 80, 1, 6},
    {"Amount", 60, 2, 9},       {"Client", 100, 3, 5},         {"Project", 100, 4, 5},
    {"Description", 100, 5, 5}, {"Distance", 70, 6, 3},        {"Miles", 50, 7, 9},
    {"Rate", 50, 8, 9},         {"Payment", 100, 9, 5},        {"Currency", 90, 10, 5},
    {"Billable", 70, 11, 3},    {"Billed", 70, 12, 3},         {"Reimbursable", 85, 13, 3},
    {"Reimbursed", 85, 14, 3},  {"Receipt", 70, 15, 3},        {"Notes", 70, 16, 3},
    {"Exported", 70, 17, 3},
};

// Appends four bytes, low byte first on any host, so 80 becomes 50 00 00 00 in hex.
void PutInt(QByteArray& out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Builds 34 records of 29 bytes: a 16-byte name, a shown flag, then width, position and kind at 4
// bytes each, 986 bytes in all. A null firstName keeps the row's own name, while an empty but
// non-null one replaces it, hence the isNull test.
QByteArray Table(const Row (&rows)[34], const QByteArray& firstName = {})
{
    QByteArray table;
    for (int id = 0; id < 34; ++id) {
        QByteArray name = id == 0 && !firstName.isNull() ? firstName : QByteArray(rows[id].name);
        // Zero padding keeps later fields at fixed offsets, so names must not exceed 16 bytes. A
        // name of exactly 16 gets no terminator, which the stored-names test relies on.
        name.append(QByteArray(16 - name.size(), '\0'));
        table.append(name);
        table.append(char(rows[id].position != 0 ? 1 : 0));
        PutInt(table, rows[id].width);
        PutInt(table, rows[id].position);
        PutInt(table, rows[id].kind);
    }
    return table;
}

/// The stored form of a table: a byte-array item holding the MD5 of the packed table and the
/// packed table.
QByteArray Blob(const QByteArray& table)
{
    QByteArray packed;
    // EXPECT is used because gtest's ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_EQ(CRLEProcessor().Compress(packed, table), 1);
    MD5Context context;
    MD5Init(&context);
    // The digest covers the packed bytes only, not the item header or the unpacked table.
    MD5Update(&context, reinterpret_cast<const unsigned char*>(packed.constData()),
              static_cast<unsigned int>(packed.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    QByteArray blob;
    PutInt(blob, 6);
    // The length counts the 16 digest bytes as well as the packed data, but not the 8 bytes of tag
    // and length before them.
    PutInt(blob, static_cast<qint32>(16 + packed.size()));
    blob.append(reinterpret_cast<const char*>(digest), 16);
    blob.append(packed);
    return blob;
}

// Lists positions in id order, both ends included. This is the inverse view of TimeOrder and
// ExpenseOrder, which list ids in position order.
QList<int> Positions(const CColSet& set, int first, int last)
{
    QList<int> positions;
    for (int id = first; id <= last; ++id) {
        positions.append(set.GetColumn(id).position);
    }
    return positions;
}

CColSet Defaults()
{
    CColSet set;
    set.SetDefaults();
    return set;
}

} // namespace

TEST(ColumnSet, DefaultsRoundTripThroughTheHandBuiltBlobByteForByte)
{
    const QByteArray expected = Blob(Table(kListDefaults));
    ASSERT_EQ(Table(kListDefaults).size(), CColSet::kTableBytes);

    const CColSet defaults = Defaults();
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ(defaults.GetColumn(0), (CColInfo{"Date", true, 80, 1, 8}));
    EXPECT_EQ(defaults.Serialize(), expected);

    CColSet read;
    ASSERT_TRUE(read.Deserialize(expected));
    for (int id = 0; id < 34; ++id) {
        EXPECT_EQ(read.GetColumn(id), defaults.GetColumn(id)) << id;
    }
    // Id 3 comes before id 2 because their default positions are 3 and 4.
    EXPECT_EQ(read.TimeOrder(),
              (QList<int>{0, 1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(read.Serialize(), expected);
}

TEST(ColumnSet, DamagedBlobsAreRefused)
{
    const QByteArray good = Blob(Table(kListDefaults));
    QByteArray badDigest = good;
    // The digest starts at offset 8, after tag and length, so this flips one bit in its second
    // byte.
    badDigest[9] = static_cast<char>(badDigest[9] ^ 0x01);
    Row zeroWidth[34];
    std::copy(std::begin(kListDefaults), std::end(kListDefaults), zeroWidth);
    zeroWidth[20].width = 0;
    QByteArray overlong = good;
    overlong[4] = static_cast<char>(0x7F); // the item claims more bytes than there are

    // The cases built through Blob from an altered table carry a matching digest, so it is the
    // table's content or size that gets them refused. The two literal blobs pass an explicit
    // length because their embedded zero bytes would otherwise end the string early.
    const struct {
        const char* what;
        QByteArray blob;
    } cases[] = {
        {"empty", QByteArray()},
        {"digest", badDigest},
        {"empty name", Blob(Table(kListDefaults, QByteArray("")))},
        {"zero width", Blob(Table(zeroWidth))},
        {"short table", Blob(Table(kListDefaults).left(CColSet::kTableBytes - 1))},
        {"item length", overlong},
        {"under 16 bytes", QByteArray("\x06\0\0\0\x03\0\0\0abc", 11)},
        {"not a byte item", QByteArray("\x01\0\0\0\x04\0\0\0abcd", 12)},
    };
    for (const auto& c : cases) {
        CColSet set;
        EXPECT_FALSE(set.Deserialize(c.blob)) << c.what;
    }
}

TEST(ColumnSet, StoredNamesAreTerminatedAndCutOnCharacterBoundaries)
{
    CColSet set;
    // All 16 name bytes are filled here, and loading keeps 15 of them.
    ASSERT_TRUE(set.Deserialize(Blob(Table(kListDefaults, QByteArray("ABCDEFGHIJKLMNOP")))));
    EXPECT_EQ(set.GetColumn(0).name, "ABCDEFGHIJKLMNO");

    // Seven two-byte characters and a third byte: the eighth character would not fit whole.
    set.UpdateTimeColumnAtPosition(QString::fromUtf8("aéééééééé"), 80, 1, 1);
    EXPECT_EQ(set.GetColumn(0).name, QString::fromUtf8("aééééééé"));
    EXPECT_EQ(set.GetColumn(0).name.toUtf8().size(), 15);
    CColSet read;
    ASSERT_TRUE(read.Deserialize(*set.Serialize()));
    EXPECT_EQ(read.GetColumn(0).name, QString::fromUtf8("aééééééé"));
}

TEST(ColumnSet, LoadingRenumbersShownPositionsAndZeroesHiddenOnes)
{
    Row rows[34];
    std::copy(std::begin(kListDefaults), std::end(kListDefaults), rows);
    for (int id = 0; id < 17; ++id) {
        // Id 0 gets 170 and id 16 gets 10, so the shown order must come out reversed and
        // renumbered from 1.
        rows[id].position = 10 * (17 - id); // descending, with gaps
    }
    rows[5].position = 0; // hidden
    // Table derives the shown flag from the position, so a hidden column with a position needs its
    // flag byte cleared by hand. Record 16 starts at 16 * 29 = 464 and its flag is at 480.
    QByteArray table = Table(rows);
    // A hidden column that still carries a position.
    table[16 * 29 + 16] = 0;
    CColSet set;
    ASSERT_TRUE(set.Deserialize(Blob(table)));
    EXPECT_EQ(set.TimeOrder(), (QList<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 4, 3, 2, 1, 0}));
    EXPECT_EQ(set.GetColumn(0).position, 15);
    EXPECT_EQ(set.GetColumn(16).position, 0);
    EXPECT_EQ(set.GetColumn(5).position, 0);
    EXPECT_EQ(set.GetTimeColumnAtPosition(16).name, "");
    EXPECT_EQ(set.GetTimeColumnAtPosition(0).name, "");
}

// In the AtPosition calls the third argument picks the column to change; in the ByName calls the
// name picks it and the third argument is the requested position. The last argument shows or hides
// it.
TEST(ColumnSet, UpdateRules)
{
    const QList<int> allShown{1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

    // Hiding the column at position 3 (id 3) closes the gap.
    CColSet set = Defaults();
    set.UpdateTimeColumnAtPosition("Break", 90, 3, 0);
    EXPECT_EQ(set.GetColumn(3), (CColInfo{"Break", false, 90, 0, 9}));
    EXPECT_EQ(Positions(set, 0, 16),
              (QList<int>{1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(set.TimeOrder().size(), 16);
    EXPECT_EQ(set.GetTimeOrderIndex(3), -1);

    // A hidden column that stays hidden keeps position 0 whatever position it is given, so the
    // column at that position is still the shown one.
    set.UpdateTimeColumnByName("Break", 90, 7, 0);
    EXPECT_EQ(set.GetColumn(3).position, 0);
    EXPECT_EQ(set.GetTimeColumnAtPosition(7).name, "End Time");

    // Showing it again appends it; a shown column takes the position it is given.
    set.UpdateTimeColumnByName("Break", 90, 2, 1);
    // The requested 2 is ignored: the other sixteen columns hold 1 to 16, so the column lands at
    // 17.
    EXPECT_EQ(set.GetColumn(3).position, 17);
    EXPECT_EQ(set.TimeOrder().last(), 3);
    set.UpdateTimeColumnByName("Client", 120, 30, 1);
    // Position 30 is stored as given. Unlike hiding or loading, this edit does not close the gap
    // it leaves.
    EXPECT_EQ(set.GetColumn(4), (CColInfo{"Client", true, 120, 30, 5}));

    // Showing a hidden expense column appends it after the highest expense position.
    CColSet exp = Defaults();
    exp.UpdateExpenseColumnAtPosition("Amount", 60, 2, 0);
    exp.UpdateExpenseColumnByName("Amount", 65, 1, 1);
    EXPECT_EQ(exp.GetColumn(18).position, 17);
    EXPECT_EQ(exp.ExpenseOrder().last(), 18);

    // No column holds the position or the name: nothing changes.
    CColSet none = Defaults();
    // Position 18 is past the last time column, and Payment exists only among the expense columns,
    // so neither call finds a target.
    none.UpdateTimeColumnAtPosition("X", 1, 18, 1);
    none.UpdateTimeColumnByName("Payment", 1, 1, 0);
    EXPECT_EQ(Positions(none, 0, 16), allShown);
}

// The move calls take positions, not ids, and swap a column with its neighbour. At either end
// there is no neighbour and the order stays as it was.
TEST(ColumnSet, MovesStopAtTheEnds)
{
    CColSet set = Defaults();
    const QList<int> before = set.TimeOrder();
    set.MoveTimeColumnLeft(1);
    set.MoveTimeColumnRight(17);
    EXPECT_EQ(set.TimeOrder(), before);

    set.MoveTimeColumnRight(1);
    EXPECT_EQ(set.GetColumn(0).position, 2);
    EXPECT_EQ(set.GetColumn(1).position, 1);
    set.MoveExpenseColumnLeft(17);
    // Ids 32 and 33 start at positions 16 and 17, so after the swap the last two entries are
    // reversed.
    EXPECT_EQ(set.ExpenseOrder().mid(15), (QList<int>{33, 32}));

    // The cursor walk follows the new order and stops after the last shown column.
    QList<int> walked;
    for (set.ResetTimeCursor(); set.GetTimeCursorColumnId() != CColSet::NoColumn;
         set.AdvanceTimeCursor()) {
        walked.append(set.GetTimeCursorColumnId());
    }
    EXPECT_EQ(walked, set.TimeOrder());
    EXPECT_EQ(set.GetTimeCursorColumn().name, "");
}

// Ids out of range yield a blank column of kind 1 rather than failing. Name searches stay within
// their own group, so Task is found among the time columns only.
TEST(ColumnSet, LookupsOutsideTheColumnsGiveTheEmptyColumn)
{
    const CColSet set = Defaults();
    for (const int id : {-1, 34, 600}) {
        EXPECT_EQ(set.GetColumn(id), (CColInfo{"", false, 0, 0, 1})) << id;
    }
    EXPECT_EQ(set.FindExpenseColumnByName("Task").name, "");
    EXPECT_EQ(set.FindTimeColumnByName("Task").width, 100);
    EXPECT_EQ(CColSet::ToTimeColId(16), 16);
    EXPECT_EQ(CColSet::ToTimeColId(17), CColSet::NoColumn);
    EXPECT_EQ(CColSet::ToExpenseColId(17), 17);
    EXPECT_EQ(CColSet::ToExpenseColId(34), CColSet::NoColumn);
}

// On a set never given defaults, repair fills in captions, widths and kinds but leaves columns
// hidden at position 0, so the order stays empty.
TEST(ColumnSet, RepairRestoresKindsWidthsAndCaptions)
{
    CColSet set;
    set.RepairColumns();
    EXPECT_EQ(set.GetColumn(12), (CColInfo{"Amount", false, 100, 0, 9}));
    EXPECT_TRUE(set.TimeOrder().isEmpty());
}

TEST(ColumnSet, TerminologyCaptions)
{
    CColSet set = Defaults();
    // With no map set, the call reports false.
    EXPECT_FALSE(set.ApplyTerminology(false));

    TerminologyMap terms;
    terms.SetAssigned(99, "Customer");
    terms.SetAssigned(120, "Consultant");
    terms.SetAssigned(145, "Sent");
    terms.SetAssigned(106, "A very long note term"); // 21 characters
    set.SetTerminologyMap(&terms);
    ASSERT_TRUE(set.ApplyTerminology(false));

    // Time and expense columns take their terms separately: id 4 becomes Customer while id 19
    // stays Client. Captions also change where no term was assigned, as id 8 goes from Billing
    // Rate to Rate. The long term is cut to 15 characters, the same limit as stored names.
    const struct {
        int id;
        const char* caption;
    } cases[] = {
        {4, "Customer"}, {19, "Client"},       {20, "Consultant"}, {15, "A very long not"},
        {0, "Date"},     {16, "Sent"},         {33, "Exported"},   {8, "Rate"},
        {18, "Amount"},  {23, "Miles"},        {22, "Distance"},   {21, "Description"},
        {32, "Note"},    {29, "Reimbursable"}, {31, "Receipt"},    {9, "Subproject"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set.GetColumn(c.id).name, c.caption) << c.id;
    }
    terms.SetAssigned(23, "Leagues");
    set.ApplyTerminology(true);
    // Passing true gives id 23 the caption Km, even with a term just assigned under 23.
    EXPECT_EQ(set.GetColumn(23).name, "Km");
}

TEST(TreeColumnSet, DefaultsGroupByTheFieldLevels)
{
    CTreeColSet set;
    set.SetDefaults();
    EXPECT_EQ(set.TimeOrder(), (QList<int>{4, 5, 9, 10}));
    // By default Payment (25) comes before Description (21), the reverse of the list's order.
    EXPECT_EQ(set.ExpenseOrder(), (QList<int>{19, 20, 25, 21}));
    EXPECT_EQ(set.GetColumn(0), (CColInfo{"Date", false, 80, 0, 8}));

    // A stored set that shows excluded columns loses them on loading.
    CColSet list = Defaults();
    ASSERT_TRUE(set.Deserialize(*list.Serialize()));
    // Loading keeps the stored order of the remaining columns and closes the gaps, so Client moves
    // from position 5 to 1 and Project from 6 to 2.
    EXPECT_EQ(set.TimeOrder(), (QList<int>{4, 5, 9, 10, 11, 13, 14}));
    EXPECT_EQ(Positions(set, 4, 5), (QList<int>{1, 2}));
    EXPECT_EQ(set.ExpenseOrder(), (QList<int>{19, 20, 21, 22, 25, 26, 27, 28, 29, 30, 31}));
    for (int id = 0; id < 34; ++id) {
        // The list showed every column, so whatever is hidden now must be exactly the excluded
        // ids.
        EXPECT_EQ(CTreeColSet::IsExcludedColumn(id), !set.GetColumn(id).visible) << id;
    }
}
