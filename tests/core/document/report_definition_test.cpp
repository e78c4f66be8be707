/*
 * Exercises how report definitions are written to, read from, listed in, renamed in and deleted
 * from a registry-like store kept in a scratch file. The fixture installs a configuration over
 * that file and opens a second store on it, so tests can compare what Store wrote byte by byte or
 * plant values for Load to interpret. The section an entry lives in depends on the definition's
 * ReportType and on the global g_nRecordKind, so both must be set before any store call. The later
 * tests switch to the handheld build variant, which uses other column numbers and recognises fewer
 * report types.
 */
#include "core/config/app_config.h"
#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "core/values/build_variant.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kProgramKey = QStringLiteral("Quillbrook\\HourloomKQ");
// The fixture's configuration and EntryKey both start from this path. If they differed, the peer
// store would look beside the entries that the code under test writes.
const QString kConfigKey = QStringLiteral("Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821");

// Adjacent literals at the call sites join into one string, so each source line can show one
// stored field. fromHex skips characters that are not hex digits, so a typing slip shortens the
// bytes instead of failing.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

/// A definition with every stored member set to something other than its default.
ReportDefinition FilledDefinition(qint32 type)
{
    ReportDefinition def;
    def.ReportType = type;
    // For the checks to mean anything, each value here has to differ from what a cleared or
    // default definition holds. ReportType is the caller's choice and equals the default when 1 is
    // passed.
    def.RecordColType = ReportDefinition::kFoundRecords;
    def.FindThrSaved = 1;
    def.SavedQueryName = QStringLiteral("Open items");
    // The GUID list is not stored: a definition loaded into a fresh object comes back with this
    // list empty, and ExpectSameStoredMembers leaves it out.
    def.RecordGuids = {QStringLiteral("0123456789ABCDEF0123456789ABCDEF")};
    // Time and expense columns are mixed on purpose: the lists are stored whole under either
    // record kind, without filtering by kind.
    def.CmpIds = {IdEnum::Date, IdEnum::TimeClient, IdEnum::ExpenseReceipt};
    def.SumIds = {IdEnum::EffectiveDuration, IdEnum::TimeAmount};
    def.SortIds = {ReportSortKey(IdEnum::Date, -1), ReportSortKey(IdEnum::StartTime, 1)};
    // The texts carry non-ASCII letters, quotes, markup characters, a backslash and slashes, so a
    // round trip also shows that the store's encoding and escaping lose nothing.
    def.Title = QStringLiteral("Zoë's hours — Q1 ✓");
    def.Header = QStringLiteral("Header \"quoted\" & <b>");
    def.Footer = QStringLiteral("Page\\footer/with separators");
    def.ReportLayout = QStringLiteral("/home/user/layouts/hours.lst");
    def.ChartStyle = QStringLiteral("CST:Pie");
    return def;
}

// Name and RecordGuids are left out because the store does not hold them. The checks are
// non-fatal, so one run reports each member that differs. A new stored member must be added here
// and in FilledDefinition, or the round-trip tests will not notice its loss.
void ExpectSameStoredMembers(const ReportDefinition& actual, const ReportDefinition& expected)
{
    EXPECT_EQ(actual.ReportType, expected.ReportType);
    EXPECT_EQ(actual.RecordColType, expected.RecordColType);
    EXPECT_EQ(actual.FindThrSaved, expected.FindThrSaved);
    EXPECT_EQ(actual.SavedQueryName, expected.SavedQueryName);
    EXPECT_EQ(actual.CmpIds, expected.CmpIds);
    EXPECT_EQ(actual.SumIds, expected.SumIds);
    EXPECT_EQ(actual.SortIds, expected.SortIds);
    EXPECT_EQ(actual.Title, expected.Title);
    EXPECT_EQ(actual.Header, expected.Header);
    EXPECT_EQ(actual.Footer, expected.Footer);
    EXPECT_EQ(actual.ReportLayout, expected.ReportLayout);
    EXPECT_EQ(actual.ChartStyle, expected.ChartStyle);
}

class ReportDefinitionTest : public ::testing::Test {
protected:
    ReportDefinitionTest()
        : m_file(QDir(testenv::scratchDir("reports")).filePath("user.ini"))
        , m_config(std::make_unique<CHLMAppCfg>(RegistryProfile(RegistryStore(m_file), kProgramKey),
                                                kConfigKey))
    {
        g_nRecordKind = 1;
    }
    // The record kind is a process-wide global that several tests change. Setting it in both
    // constructor and destructor keeps a test that ends early from shifting the next one to the
    // expense sections.
    ~ReportDefinitionTest() override { g_nRecordKind = 1; }

    // Each definition is a subkey carrying its own name, placed below its section, with the
    // members as values of that subkey.
    static RegistryPath EntryKey(const QString& section, const QString& name)
    {
        return RegistryPath::Parse(kConfigKey).Child(section).Child(name);
    }
    // A section that does not exist reads as an empty list, so callers cannot tell a missing
    // section from an empty one.
    QStringList Stored(const QString& section) const
    {
        return m_peer.SubkeyNames(RegistryPath::Parse(kConfigKey).Child(section))
            .value_or(QStringList());
    }

    QString m_file;
    // Tests also write through this store, to plant malformed or partial entries that Store itself
    // would not produce.
    RegistryStore m_peer{m_file}; // a second reader of the same file
    // Many tests end by checking that no request was recorded: a missing entry, a reserved name or
    // a malformed value is answered by the return value or a default, without a message to the
    // user.
    RecordingMessageService m_messages;
    std::unique_ptr<CHLMAppCfg> m_config;
    // Declaration order matters: this member takes the raw pointer from m_config, so it must be
    // initialised after it, and it is destroyed before it.
    testsupport::ScopedSlot<&SetAppCfg> m_installedConfig{m_config.get()};
};

TEST_F(ReportDefinitionTest, SectionFollowsTypeAndCurrentRecordKind)
{
    struct Row {
        qint32 type;
        const char* time;
        const char* expense;
    };
    // Types 0 to 3 have a section pair each; 4 and -1 stand for values outside that range and
    // share the unknown pair. The expense name there ends in "Expense" in full, unlike the "Exp"
    // of the others.
    const Row rows[] = {
        {0, "SumReportsTime", "SumReportsExp"}, {1, "RecReportsTime", "RecReportsExp"},
        {2, "AdvReportsTime", "AdvReportsExp"}, {3, "ChartReportsTime", "ChartReportsExp"},
        {4, "UnknownTime", "UnknownExpense"},   {-1, "UnknownTime", "UnknownExpense"},
    };
    ReportDefinition def;
    for (const Row& row : rows) {
        def.ReportType = row.type;
        g_nRecordKind = 1;
        EXPECT_EQ(def.GetRegistrySection(), QString::fromLatin1(row.time)) << row.type;
        // Only kind 1 selects the time section. The values 0 and 3 show that the choice is "1 or
        // anything else" and not a comparison with 2.
        for (const int kind : {2, 0, 3}) {
            g_nRecordKind = kind;
            EXPECT_EQ(def.GetRegistrySection(), QString::fromLatin1(row.expense))
                << row.type << " kind " << kind;
        }
    }
}

TEST_F(ReportDefinitionTest, ColumnIdsAreThoseOfTheFiveGroups)
{
    using namespace ReportColumnGroups;
    // Copying each group into a vector gives them one common type, which a braced list needs
    // before a range-for can walk it.
    for (const auto& group : {std::vector<IdEnum>(kTimeKeys.begin(), kTimeKeys.end()),
                              std::vector<IdEnum>(kTimeSums.begin(), kTimeSums.end()),
                              std::vector<IdEnum>(kTimeSortOnly.begin(), kTimeSortOnly.end()),
                              std::vector<IdEnum>(kExpenseKeys.begin(), kExpenseKeys.end()),
                              std::vector<IdEnum>(kExpenseSums.begin(), kExpenseSums.end())}) {
        for (const IdEnum id : group) {
            EXPECT_TRUE(ReportDefinition::IsReportColumnId(static_cast<qint64>(id)))
                << static_cast<int>(id);
        }
    }
    // The numbers sit just outside the valid runs or in gaps within them: 106 lies between
    // TimeAmount (105) and TimeBillable (107), and 4999 and 5007 enclose the block 5000 to 5006.
    // The last one, 0x100001388, would become 0x1388 = 5000, the Date column, if it were cut to 32
    // bits before the check.
    for (const qint64 id : {106LL, 125LL, 0LL, 98LL, 109LL, 118LL, 131LL, 4999LL, 5007LL, -1LL,
                            0xFFFFFFFFLL, 0x100001388LL}) {
        EXPECT_FALSE(ReportDefinition::IsReportColumnId(id)) << id;
    }
}

TEST_F(ReportDefinitionTest, ResetEmptiesEverythingButTheName)
{
    // The chart type is used because its value, 3, differs from the default of 1; a record list
    // would hide a ReportType that Reset left alone.
    ReportDefinition def = FilledDefinition(ReportDefinition::kChart);
    def.Name = QStringLiteral("Monthly");
    def.Reset();
    ExpectSameStoredMembers(def, ReportDefinition());
    // The defaults are also spelled out as numbers, since the comparison above would still pass if
    // Reset and the default members changed together.
    EXPECT_EQ(def.ReportType, 1);
    EXPECT_EQ(def.RecordColType, 1);
    EXPECT_EQ(def.FindThrSaved, 0);
    EXPECT_TRUE(def.RecordGuids.isEmpty());
    EXPECT_EQ(def.Name, QStringLiteral("Monthly"));
}

TEST_F(ReportDefinitionTest, DefinitionsRoundTripPerTypeAndRecordKind)
{
    const QString name = QStringLiteral("Monthly");
    for (const int kind : {1, 2}) {
        for (qint32 type = 0; type <= 3; ++type) {
            g_nRecordKind = kind;
            ReportDefinition stored = FilledDefinition(type);
            // The suffix makes each title unique: type 3 with kind 2 gives 32, type 0 with kind 2
            // gives 2. Reading an entry from the wrong section would therefore show up in the
            // title.
            stored.Title += QString::number(type * 10 + kind);
            ASSERT_TRUE(stored.Store(name)) << type << " " << kind;

            ReportDefinition loaded;
            // Load picks the section from the type the object holds beforehand, so the type must
            // be set first. With the default of 1 it would search the record list section for
            // every type.
            loaded.ReportType = type;
            loaded.Name = QStringLiteral("kept");
            ASSERT_TRUE(loaded.Load(name));
            ExpectSameStoredMembers(loaded, stored);
            EXPECT_TRUE(loaded.RecordGuids.isEmpty());
            // Load does not take over the name it was given; the object's own Name is left as the
            // caller set it.
            EXPECT_EQ(loaded.Name, QStringLiteral("kept"));
        }
    }
    // Eight entries of the same name, one in each section.
    for (const char* section :
         {"SumReportsTime", "SumReportsExp", "RecReportsTime", "RecReportsExp", "AdvReportsTime",
          "AdvReportsExp", "ChartReportsTime", "ChartReportsExp"}) {
        EXPECT_EQ(Stored(QString::fromLatin1(section)), QStringList({name})) << section;
    }
    // Each kind reads its own entry.
    ReportDefinition expense;
    expense.ReportType = ReportDefinition::kSummary;
    g_nRecordKind = 2;
    ASSERT_TRUE(expense.Load(name));
    // The summary type is 0, so its expense title ended in 0 * 10 + 2 = 2. The time entry of the
    // same name ends in 1.
    EXPECT_TRUE(expense.Title.endsWith(QStringLiteral("Q1 ✓2")));
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(ReportDefinitionTest, StoredValuesKeepTheirFormat)
{
    ReportDefinition def;
    def.ReportType = ReportDefinition::kSummary;
    def.RecordColType = ReportDefinition::kCheckedRecords;
    def.CmpIds = {IdEnum::Date, IdEnum::TimeClient};
    def.SortIds = {ReportSortKey(IdEnum::Date, -1), ReportSortKey(IdEnum::TimeAmount, 1)};
    def.Title = QStringLiteral("Hours");
    ASSERT_TRUE(def.Store(QStringLiteral("Weekly")));

    const RegistryPath key = EntryKey(QStringLiteral("SumReportsTime"), QStringLiteral("Weekly"));
    // ReadValue returns an optional, so a value that was not written compares unequal to the
    // expected one instead of passing as empty text.
    const auto text = [&](const char* value) {
        return m_peer.ReadValue(key, QString::fromLatin1(value));
    };
    EXPECT_EQ(text("ReportType"), RegistryValue(QStringLiteral("ReportType_Summary")));
    EXPECT_EQ(text("RecordColType"),
              RegistryValue(QStringLiteral("ReportRecordColTypeEnum_Checked")));
    EXPECT_EQ(text("FindThrSaved"), RegistryValue(QStringLiteral("No")));
    EXPECT_EQ(text("SavedQueryName"), RegistryValue(QStringLiteral("...undefined...")));
    EXPECT_EQ(text("Title"), RegistryValue(QStringLiteral("Hours")));
    for (const char* empty : {"Header", "Footer", "ReportLayout", "ChartStyle"}) {
        EXPECT_EQ(text(empty), RegistryValue(QStringLiteral("...undefined..."))) << empty;
    }
    // An id list is a 32-bit little-endian count followed by one 32-bit id each: 2, then 0x1388 =
    // 5000 for Date and 0x63 = 99 for TimeClient.
    EXPECT_EQ(text("CmpIds"), RegistryValue(Hex("02000000"
                                                "88130000"
                                                "63000000")));
    // An empty list is still written, as a bare zero count of four bytes; the undefined marker is
    // used for texts only.
    EXPECT_EQ(text("SumIds"), RegistryValue(Hex("00000000")));
    // A sort list holds pairs after the count, the id and then a signed direction: Date with -1 as
    // ffffffff, then 0x69 = 105 for TimeAmount with 1.
    EXPECT_EQ(text("SortIds"), RegistryValue(Hex("02000000"
                                                 "88130000ffffffff"
                                                 "6900000001000000")));
    // Nine scalar and text values plus three lists make twelve. Storing a further member changes
    // this count.
    EXPECT_EQ(m_peer.ValueNames(key).value_or(QStringList()).size(), 12);

    // The marker reads back as an empty text.
    ReportDefinition loaded = FilledDefinition(ReportDefinition::kSummary);
    // The object starts filled, so the empty members below must come from the entry and not from
    // defaults. The lower-case name also shows that lookup ignores letter case.
    ASSERT_TRUE(loaded.Load(QStringLiteral("weekly")));
    EXPECT_TRUE(loaded.Header.isEmpty());
    EXPECT_TRUE(loaded.SavedQueryName.isEmpty());
    EXPECT_TRUE(loaded.SumIds.isEmpty());
    EXPECT_EQ(loaded.FindThrSaved, 0);
}

TEST_F(ReportDefinitionTest, StoredValuesOfOtherFormsLoadAsSpecified)
{
    // Each case plants a single value beside a valid type and checks only the member read from it.
    // Unreadable content is expected to fall back to a default or an empty list while Load still
    // succeeds.
    struct Case {
        const char* what;
        const char* value;
        RegistryValue stored;
        std::function<void(const ReportDefinition&)> expect;
    };
    // A list is accepted only if its length matches its count exactly: a count of 2 needs 4 + 2 *
    // 4 = 12 bytes, so 13 and 8 both give an empty list. The wrapping counts guard the
    // multiplication: 0x40000001 * 4 cut to 32 bits is 4, which with the count makes 8, the very
    // length supplied. For sort pairs, 0x20000001 * 8 likewise becomes 8, matching the 12 bytes
    // given.
    const QList<Case> cases = {
        {"unknown type text", "ReportType", QStringLiteral("ReportType_Pie"),
         [](const ReportDefinition& d) { EXPECT_EQ(d.ReportType, 1); }},
        {"type text in other case", "ReportType", QStringLiteral("reporttype_chart"),
         [](const ReportDefinition& d) { EXPECT_EQ(d.ReportType, 1); }},
        {"chart type", "ReportType", QStringLiteral("ReportType_Chart"),
         [](const ReportDefinition& d) { EXPECT_EQ(d.ReportType, 3); }},
        {"unknown record choice", "RecordColType", QStringLiteral("ReportRecordColTypeEnum_All"),
         [](const ReportDefinition& d) { EXPECT_EQ(d.RecordColType, 1); }},
        {"record choice as a number", "RecordColType", quint32(2),
         [](const ReportDefinition& d) { EXPECT_EQ(d.RecordColType, 1); }},
        {"lower-case yes", "FindThrSaved", QStringLiteral("yes"),
         [](const ReportDefinition& d) { EXPECT_EQ(d.FindThrSaved, 0); }},
        {"note column dropped", "CmpIds",
         Hex("02000000"
             "6a000000"
             "88130000"),
         [](const ReportDefinition& d) { EXPECT_EQ(d.CmpIds, CReportIdCol({IdEnum::Date})); }},
        {"ids in stored order", "SumIds",
         Hex("03000000"
             "7c000000"
             "8c130000"
             "63000000"),
         [](const ReportDefinition& d) {
             // The ids 0x7c = 124, 0x138c = 5004 and 0x63 = 99 come back in that order, neither
             // sorted nor separated by record kind.
             EXPECT_EQ(d.SumIds,
                       CReportIdCol({IdEnum::ExpenseAmount, IdEnum::Distance, IdEnum::TimeClient}));
         }},
        {"id list one byte long", "CmpIds",
         Hex("02000000"
             "88130000"
             "6300000000"),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.CmpIds.isEmpty()); }},
        {"id list one id short", "CmpIds",
         Hex("02000000"
             "88130000"),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.CmpIds.isEmpty()); }},
        {"id list without a whole count", "CmpIds", Hex("880000"),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.CmpIds.isEmpty()); }},
        {"id list whose count wraps 32 bits", "CmpIds",
         Hex("01000040"
             "88130000"),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.CmpIds.isEmpty()); }},
        {"id list as text", "SumIds", QStringLiteral("5000"),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.SumIds.isEmpty()); }},
        {"sort keys with their stored directions", "SortIds",
         Hex("03000000"
             "88130000"
             "07000000"
             "6a000000"
             "01000000"
             "8e130000"
             "feffffff"),
         [](const ReportDefinition& d) {
             // The middle pair is dropped with its direction because 106 is no report column. The
             // directions 7 and -2 are kept as stored and not reduced to 1 and -1.
             EXPECT_EQ(d.SortIds, CReportSortIdCol({ReportSortKey(IdEnum::Date, 7),
                                                    ReportSortKey(IdEnum::EndTime, -2)}));
         }},
        {"sort list of the id-list length", "SortIds",
         Hex("01000000"
             "88130000"),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.SortIds.isEmpty()); }},
        {"sort list whose count wraps 32 bits", "SortIds",
         Hex("01000020"
             "88130000"
             "01000000"),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.SortIds.isEmpty()); }},
        {"undefined marker", "ChartStyle", QStringLiteral("...undefined..."),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.ChartStyle.isEmpty()); }},
        {"text as bytes", "Title", QByteArray("Hours"),
         [](const ReportDefinition& d) { EXPECT_TRUE(d.Title.isEmpty()); }},
    };
    const QString section = QStringLiteral("RecReportsTime");
    for (const Case& c : cases) {
        const RegistryPath key = EntryKey(section, QStringLiteral("Odd"));
        // The entry is removed between cases so that a value planted by an earlier one cannot
        // influence the next. The second condition covers the first round, when there is nothing
        // to delete.
        ASSERT_TRUE(m_peer.DeleteKey(key) || !m_peer.KeyExists(key));
        // A readable type must be present or Load refuses the entry outright. The cases about
        // ReportType overwrite this value on the next write.
        ASSERT_TRUE(m_peer.WriteValue(key, QStringLiteral("ReportType"),
                                      QStringLiteral("ReportType_RecordList")));
        ASSERT_TRUE(m_peer.WriteValue(key, QString::fromLatin1(c.value), c.stored));
        ReportDefinition def = FilledDefinition(ReportDefinition::kRecordList);
        ASSERT_TRUE(def.Load(QStringLiteral("Odd"))) << c.what;
        SCOPED_TRACE(c.what);
        c.expect(def);
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(ReportDefinitionTest, AnEntryWithoutReportTypeLoadsNothing)
{
    const RegistryPath key = EntryKey(QStringLiteral("RecReportsTime"), QStringLiteral("Bare"));
    ASSERT_TRUE(m_peer.WriteValue(key, QStringLiteral("Title"), QStringLiteral("Stored")));
    const ReportDefinition before = FilledDefinition(ReportDefinition::kRecordList);
    // Three failures are tried: an entry that has other values but no type, a name that is not
    // there, and an empty name. Each must leave the object untouched, including the title that
    // "Bare" does hold.
    for (const QString& name : {QStringLiteral("Bare"), QStringLiteral("Missing"), QString()}) {
        ReportDefinition def = before;
        EXPECT_FALSE(def.Load(name)) << name.toStdString();
        ExpectSameStoredMembers(def, before);
    }
    // A report type of the wrong kind is unreadable.
    ASSERT_TRUE(m_peer.WriteValue(key, QStringLiteral("ReportType"), Hex("01000000")));
    ReportDefinition def = before;
    EXPECT_FALSE(def.Load(QStringLiteral("Bare")));
    ExpectSameStoredMembers(def, before);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(ReportDefinitionTest, ARewriteKeepsNothingOfTheEarlierDefinition)
{
    ReportDefinition first = FilledDefinition(ReportDefinition::kRecordList);
    ASSERT_TRUE(first.Store(QStringLiteral("Weekly")));

    // An out-of-range record choice writes no value; the one stored before must not come back.
    ReportDefinition second;
    second.RecordColType = 9;
    second.ReportType = 1;
    // Storing under another letter case replaces the existing entry but keeps its first spelling,
    // as the listing below shows. RenameStored differs: it takes the spelling as typed.
    ASSERT_TRUE(second.Store(QStringLiteral("WEEKLY")));
    const RegistryPath key = EntryKey(QStringLiteral("RecReportsTime"), QStringLiteral("Weekly"));
    EXPECT_FALSE(m_peer.ValueExists(key, QStringLiteral("RecordColType")));
    EXPECT_EQ(Stored(QStringLiteral("RecReportsTime")), QStringList({"Weekly"}));

    ReportDefinition loaded = FilledDefinition(ReportDefinition::kRecordList);
    ASSERT_TRUE(loaded.Load(QStringLiteral("Weekly")));
    // The missing record choice loads as the default of 1, so the result equals a fresh definition
    // and nothing of the first one remains.
    ExpectSameStoredMembers(loaded, ReportDefinition());

    // An out-of-range type writes no type: the entry then no longer loads.
    ReportDefinition third;
    third.ReportType = 1;
    ASSERT_TRUE(third.Store(QStringLiteral("Weekly")));
    // Type 7 also moves the entry to the unknown section. The loadable "Weekly" in the record list
    // section stays there, but this Load does not see it because it searches by the object's
    // current type.
    third.ReportType = 7;
    g_nRecordKind = 1;
    ASSERT_TRUE(third.Store(QStringLiteral("Weekly")));
    EXPECT_EQ(Stored(QStringLiteral("UnknownTime")), QStringList({"Weekly"}));
    EXPECT_FALSE(third.Load(QStringLiteral("Weekly")));
}

// Store has to check all values before it replaces anything. Otherwise an oversized list would
// leave an entry that is half old and half new.
TEST_F(ReportDefinitionTest, ValuesBeyondTheStoreLimitAreRefusedWholesale)
{
    const QString section = QStringLiteral("SumReportsTime");
    const QString name = QStringLiteral("Big");
    ReportDefinition original = FilledDefinition(ReportDefinition::kSummary);
    ASSERT_TRUE(original.Store(name));

    // The names give the longest lists that fit in 4096 bytes: 4 + 1023 * 4 = 4096 for ids and 4 +
    // 511 * 8 = 4092 for sort keys. One more element makes 4100 in both cases. Repeating the same
    // column is allowed, and the duplicates survive the round trip.
    CReportIdCol ids1023;
    CReportSortIdCol keys511;
    for (int index = 0; index < 1023; ++index) {
        ids1023.append(IdEnum::Date);
    }
    for (int index = 0; index < 511; ++index) {
        keys511.append(ReportSortKey(IdEnum::TimeTask, -1));
    }
    struct Case {
        const char* what;
        std::function<void(ReportDefinition&)> atLimit;
        std::function<void(ReportDefinition&)> beyond;
    };
    // The title limit counts characters, not encoded bytes: 4096 letters "é" are accepted although
    // each needs two bytes in UTF-8.
    const QList<Case> cases = {
        {"title", [](ReportDefinition& d) { d.Title = QString(4096, QChar(u'é')); },
         [](ReportDefinition& d) { d.Title = QString(4097, QChar(u'é')); }},
        {"summary keys", [&](ReportDefinition& d) { d.CmpIds = ids1023; },
         [&](ReportDefinition& d) { d.CmpIds = ids1023 + CReportIdCol({IdEnum::Date}); }},
        {"sort keys", [&](ReportDefinition& d) { d.SortIds = keys511; },
         [&](ReportDefinition& d) {
             d.SortIds = keys511 + CReportSortIdCol({ReportSortKey(IdEnum::Date, 1)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportDefinition def = FilledDefinition(ReportDefinition::kSummary);
        c.atLimit(def);
        ASSERT_TRUE(def.Store(QStringLiteral("Limit")));
        ReportDefinition loaded;
        loaded.ReportType = ReportDefinition::kSummary;
        ASSERT_TRUE(loaded.Load(QStringLiteral("Limit")));
        ExpectSameStoredMembers(loaded, def);
        // The count is taken after the store at the limit, so the next check ties exactly one new
        // message to the refused one.
        const qsizetype shown = m_messages.Requests().size();

        c.beyond(def);
        // The refused store targets the entry holding the original definition, not "Limit", so
        // that any partial overwrite would be visible there.
        EXPECT_FALSE(def.Store(name));
        ASSERT_EQ(m_messages.Requests().size(), shown + 1);
        EXPECT_TRUE(m_messages.Requests().constLast().text.contains(
            QStringLiteral("Maximum key length of 4096 exceeded")));
        // The stored definition is the one from before, whole.
        ASSERT_TRUE(loaded.Load(name));
        ExpectSameStoredMembers(loaded, original);
    }
    // One message per case in total also proves that the stores at the limit reported nothing.
    EXPECT_EQ(m_messages.Requests().size(), cases.size());
    // An empty name is refused before anything is written.
    EXPECT_FALSE(original.Store(QString()));
    EXPECT_EQ(Stored(section), QStringList({"Big", "Limit"}));
}

TEST_F(ReportDefinitionTest, AFailedWriteIsReported)
{
    ReportDefinition def = FilledDefinition(ReportDefinition::kSummary);
    // A directory under the same path blocks the write regardless of the user's permissions, which
    // a read-only file would not do for a privileged account.
    ASSERT_TRUE(QFile::remove(m_file));
    ASSERT_TRUE(QDir().mkdir(m_file)); // the registry file can no longer be written
    EXPECT_FALSE(def.Store(QStringLiteral("Monthly")));
    // One failed Store gives one message, not one for each value it tried to write.
    EXPECT_EQ(m_messages.Requests().size(), 1);
    m_config.reset();
    // Removing a directory this way works only while it is empty, so this also shows that nothing
    // was left inside it.
    ASSERT_TRUE(QDir().rmdir(m_file));
}

TEST_F(ReportDefinitionTest, NamesAreListedAndFoundWhole)
{
    ReportDefinition summary = FilledDefinition(ReportDefinition::kSummary);
    // The names include slashes, a backslash and the reserved entry. Each must remain a single
    // entry name, not be split into nested keys.
    for (const char* name : {"monthly", "Monthly report", "a/b", "x\\y", "... last"}) {
        ASSERT_TRUE(summary.Store(QString::fromUtf8(name))) << name;
    }
    ReportDefinition chart = FilledDefinition(ReportDefinition::kChart);
    ASSERT_TRUE(chart.Store(QStringLiteral("Pie")));

    QStringList names;
    ASSERT_TRUE(summary.ListStored(names));
    // The order ignores letter case: "monthly" precedes "Monthly report", which a plain comparison
    // would put first because of its capital. The reserved entry is listed like the others.
    EXPECT_EQ(names, QStringList({"... last", "a/b", "monthly", "Monthly report", "x\\y"}));
    // The same list is passed again on purpose: ListStored replaces its contents and does not
    // append to them.
    ASSERT_TRUE(chart.ListStored(names));
    EXPECT_EQ(names, QStringList({"Pie"}));
    g_nRecordKind = 2;
    // A section without entries counts as success with an empty list, not as a failure.
    ASSERT_TRUE(summary.ListStored(names));
    EXPECT_TRUE(names.isEmpty());
    g_nRecordKind = 1;

    struct Lookup {
        const char* typed;
        const char* found;
    };
    // FindStored answers with the stored spelling, or with empty text when nothing matches. A
    // prefix, a trailing space or the first part of a name with a separator does not match.
    for (const Lookup& lookup :
         {Lookup{"MONTHLY", "monthly"}, Lookup{"monthly report", "Monthly report"},
          Lookup{"Month", ""}, Lookup{"monthly ", ""}, Lookup{"A/B", "a/b"}, Lookup{"x", ""},
          Lookup{"... LAST", "... last"}, Lookup{"", ""}}) {
        EXPECT_EQ(summary.FindStored(QString::fromUtf8(lookup.typed)),
                  QString::fromUtf8(lookup.found))
            << lookup.typed;
    }
    ReportDefinition loaded;
    loaded.ReportType = ReportDefinition::kSummary;
    EXPECT_FALSE(loaded.Load(QStringLiteral("Month")));
    EXPECT_TRUE(loaded.Load(QStringLiteral("MONTHLY")));
}

TEST_F(ReportDefinitionTest, DeletingRefusesTheReservedEntry)
{
    ReportDefinition def = FilledDefinition(ReportDefinition::kRecordList);
    // Store accepts the reserved name; only deleting and renaming refuse it.
    ASSERT_TRUE(def.Store(ReportDefinition::LastRunName()));
    ASSERT_TRUE(def.Store(QStringLiteral("Weekly")));

    using Result = ReportDefinition::EntryResult;
    EXPECT_EQ(def.DeleteStored(QStringLiteral("... last")), Result::Reserved);
    // The reserved check ignores letter case as lookup does, otherwise another spelling would
    // reach the entry and remove it.
    EXPECT_EQ(def.DeleteStored(QStringLiteral("... LAST")), Result::Reserved);
    EXPECT_EQ(def.DeleteStored(QStringLiteral("Week")), Result::Failed);
    EXPECT_EQ(def.DeleteStored(QString()), Result::Failed);
    EXPECT_EQ(Stored(QStringLiteral("RecReportsTime")), QStringList({"... last", "Weekly"}));

    EXPECT_EQ(def.DeleteStored(QStringLiteral("WEEKLY")), Result::Done);
    EXPECT_EQ(Stored(QStringLiteral("RecReportsTime")), QStringList({"... last"}));
    // Deleting an entry that is already gone is reported as Failed, the same answer as for an
    // unknown or empty name.
    EXPECT_EQ(def.DeleteStored(QStringLiteral("Weekly")), Result::Failed);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(ReportDefinitionTest, RenamingStoresTheCurrentDefinitionUnderTheNewName)
{
    using Result = ReportDefinition::EntryResult;
    const QString section = QStringLiteral("SumReportsTime");
    ReportDefinition def = FilledDefinition(ReportDefinition::kSummary);
    ASSERT_TRUE(def.Store(QStringLiteral("Monthly")));
    ASSERT_TRUE(def.Store(QStringLiteral("Weekly")));
    ASSERT_TRUE(def.Store(ReportDefinition::LastRunName()));

    // A new name: the entry holds the definition as it stands now; the old one is gone.
    def.Title = QStringLiteral("Renamed");
    def.CmpIds = {IdEnum::TimeTask};
    // Renaming does not copy the old entry; it writes the object's present members under the new
    // name. Callers that want the stored content unchanged must load it first.
    EXPECT_EQ(def.RenameStored(QStringLiteral("monthly"), QStringLiteral("Quarterly")),
              Result::Done);
    EXPECT_EQ(Stored(section), QStringList({"... last", "Quarterly", "Weekly"}));
    ReportDefinition loaded;
    loaded.ReportType = ReportDefinition::kSummary;
    ASSERT_TRUE(loaded.Load(QStringLiteral("Quarterly")));
    ExpectSameStoredMembers(loaded, def);

    // A change of letter case only respells the entry.
    EXPECT_EQ(def.RenameStored(QStringLiteral("Quarterly"), QStringLiteral("QUARTERLY")),
              Result::Done);
    // Old and new name address the same entry here. Writing the new one and then deleting the old
    // one by a lookup that ignores case would remove what was just written.
    EXPECT_EQ(Stored(section), QStringList({"... last", "QUARTERLY", "Weekly"}));
    ASSERT_TRUE(loaded.Load(QStringLiteral("QUARTERLY")));
    ExpectSameStoredMembers(loaded, def);

    // Onto another entry in other letter case: one entry, spelled as typed, holding this one.
    def.Footer = QStringLiteral("merged");
    EXPECT_EQ(def.RenameStored(QStringLiteral("QUARTERLY"), QStringLiteral("weekly")),
              Result::Done);
    // Three entries become two: the source is gone, and the target has lost its former content and
    // spelling.
    EXPECT_EQ(Stored(section), QStringList({"... last", "weekly"}));
    ASSERT_TRUE(loaded.Load(QStringLiteral("weekly")));
    EXPECT_EQ(loaded.Footer, QStringLiteral("merged"));
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(ReportDefinitionTest, RenamingRefusesReservedUnknownAndUnstorableNames)
{
    using Result = ReportDefinition::EntryResult;
    const QString section = QStringLiteral("ChartReportsExp");
    g_nRecordKind = 2;
    ReportDefinition def = FilledDefinition(ReportDefinition::kChart);
    ASSERT_TRUE(def.Store(QStringLiteral("Pie")));
    ASSERT_TRUE(def.Store(ReportDefinition::LastRunName()));
    const QStringList before = {"... last", "Pie"};

    // The reserved name is refused on either side, as the target here and as the source in the
    // next check.
    EXPECT_EQ(def.RenameStored(QStringLiteral("Pie"), QStringLiteral("... Last")),
              Result::Reserved);
    EXPECT_EQ(def.RenameStored(QStringLiteral("... last"), QStringLiteral("Bars")),
              Result::Reserved);
    EXPECT_EQ(def.RenameStored(QStringLiteral("Pi"), QStringLiteral("Bars")), Result::Failed);
    EXPECT_EQ(def.RenameStored(QStringLiteral("Pie"), QString()), Result::Failed);
    // None of the four refusals may touch the section, so neither "Bars" nor a respelled entry
    // appears.
    EXPECT_EQ(Stored(section), before);
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    // The new entry cannot be written: the old one stays as it was.
    ReportDefinition tooLong = def;
    // 5000 characters exceed the limit of 4096, so writing "Bars" fails. The old entry may be
    // deleted only after the new one has been written, or this rename would lose "Pie".
    tooLong.Title = QString(5000, QChar(u'x'));
    EXPECT_EQ(tooLong.RenameStored(QStringLiteral("Pie"), QStringLiteral("Bars")), Result::Failed);
    EXPECT_EQ(Stored(section), before);
    ReportDefinition loaded;
    loaded.ReportType = ReportDefinition::kChart;
    ASSERT_TRUE(loaded.Load(QStringLiteral("Pie")));
    ExpectSameStoredMembers(loaded, def);
}

TEST(HandheldReportColumns, FieldColumnsMoveByTenForTimeAndTwelveForExpense)
{
    struct Row {
        IdEnum column;
        qint64 handheld;
    };
    // Time columns shift by 10, so 99 becomes 109, and expense columns by 12, so 119 becomes 131.
    // Columns from 5000 up keep their number. The gaps at 116 and 137 correspond to 106 and 125,
    // which are not report columns.
    const Row rows[] = {
        {IdEnum::TimeClient, 109},
        {IdEnum::TimeProject, 110},
        {IdEnum::TimeSubproject, 111},
        {IdEnum::TimeTask, 112},
        {IdEnum::TimeRate, 113},
        {IdEnum::TimeCurrency, 114},
        {IdEnum::TimeAmount, 115},
        {IdEnum::TimeBillable, 117},
        {IdEnum::TimeBilled, 118},
        {IdEnum::ExpenseClient, 131},
        {IdEnum::ExpenseProject, 132},
        {IdEnum::ExpenseDescription, 133},
        {IdEnum::ExpensePayment, 134},
        {IdEnum::ExpenseCurrency, 135},
        {IdEnum::ExpenseAmount, 136},
        {IdEnum::ExpenseBillable, 138},
        {IdEnum::ExpenseBilled, 139},
        {IdEnum::ExpenseReceipt, 140},
        {IdEnum::ExpenseReimbursable, 141},
        {IdEnum::ExpenseReimbursed, 142},
        {IdEnum::Date, 5000},
        {IdEnum::Duration, 5001},
        {IdEnum::EffectiveDuration, 5002},
        {IdEnum::Break, 5003},
        {IdEnum::Distance, 5004},
        {IdEnum::StartTime, 5005},
        {IdEnum::EndTime, 5006},
    };
    for (const Row& row : rows) {
        const auto id = static_cast<int>(row.column);
        EXPECT_EQ(HandheldReportColumnNumber(row.column), row.handheld) << id;
        EXPECT_EQ(ReportColumnFromHandheldNumber(row.handheld), row.column) << id;
    }
    // The desktop's own numbers, notes and anything between are no handheld columns.
    for (const qint64 number : {99LL, 108LL, 116LL, 119LL, 130LL, 137LL, 143LL, 0LL, -1LL, 4999LL,
                                5007LL, 0x100001388LL}) {
        EXPECT_EQ(ReportColumnFromHandheldNumber(number), std::nullopt) << number;
    }
}

TEST_F(ReportDefinitionTest, TheHandheldStoresItsOwnNumbersAndKnowsTwoReportTypes)
{
    // The variant has to be set before Store and Load, since both translate column numbers
    // according to it.
    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> handheld{BuildVariant::Handheld};
    ReportDefinition def = FilledDefinition(ReportDefinition::kSummary);
    def.CmpIds = {IdEnum::Date, IdEnum::TimeClient, IdEnum::TimeBilled};
    def.SumIds = {IdEnum::TimeAmount, IdEnum::Break};
    def.SortIds = {ReportSortKey(IdEnum::TimeTask, -1), ReportSortKey(IdEnum::EndTime, 1)};
    ASSERT_TRUE(def.Store(QStringLiteral("Weekly")));

    const RegistryPath key = EntryKey(QStringLiteral("SumReportsTime"), QStringLiteral("Weekly"));
    // TimeClient is written as 0x6d = 109 and TimeBilled as 0x76 = 118, each 10 above its id,
    // while Date stays 0x1388.
    EXPECT_EQ(m_peer.ReadValue(key, QStringLiteral("CmpIds")), RegistryValue(Hex("03000000"
                                                                                 "88130000"
                                                                                 "6d000000"
                                                                                 "76000000")));
    EXPECT_EQ(m_peer.ReadValue(key, QStringLiteral("SumIds")), RegistryValue(Hex("02000000"
                                                                                 "73000000"
                                                                                 "8b130000")));
    EXPECT_EQ(m_peer.ReadValue(key, QStringLiteral("SortIds")),
              RegistryValue(Hex("02000000"
                                "70000000ffffffff"
                                "8e13000001000000")));
    // Neither layout nor chart style is kept.
    EXPECT_EQ(m_peer.ReadValue(key, QStringLiteral("ReportLayout")), std::nullopt);
    EXPECT_EQ(m_peer.ReadValue(key, QStringLiteral("ChartStyle")), std::nullopt);

    ReportDefinition loaded;
    loaded.ReportType = ReportDefinition::kSummary;
    ASSERT_TRUE(loaded.Load(QStringLiteral("Weekly")));
    EXPECT_EQ(loaded.CmpIds, def.CmpIds);
    EXPECT_EQ(loaded.SumIds, def.SumIds);
    EXPECT_EQ(loaded.SortIds, def.SortIds);

    // A list in the desktop's numbering keeps only what the handheld's table knows.
    ASSERT_TRUE(m_peer.WriteValue(key, QStringLiteral("CmpIds"),
                                  RegistryValue(Hex("03000000"
                                                    "63000000"
                                                    "88130000"
                                                    "6d000000"))));
    ASSERT_TRUE(loaded.Load(QStringLiteral("Weekly")));
    // The number 0x63 = 99 is the desktop's TimeClient and is dropped, while 0x6d = 109 is the
    // handheld's number for the same column and is kept.
    EXPECT_EQ(loaded.CmpIds, (CReportIdCol{IdEnum::Date, IdEnum::TimeClient}));

    // Any type text but the summary's reads as a record list; types beyond the two have the
    // unknown sections.
    ASSERT_TRUE(m_peer.WriteValue(key, QStringLiteral("ReportType"),
                                  RegistryValue(QStringLiteral("ReportType_Chart"))));
    ASSERT_TRUE(loaded.Load(QStringLiteral("Weekly")));
    // The entry was found in the summary section, yet loading changes the object's type to record
    // list. A further Load on this object would search the record list section.
    EXPECT_EQ(loaded.ReportType, ReportDefinition::kRecordList);
    for (const qint32 type : {ReportDefinition::kAdvanced, ReportDefinition::kChart}) {
        def.ReportType = type;
        EXPECT_EQ(def.GetRegistrySection(), QStringLiteral("UnknownTime")) << type;
    }
}

} // namespace
