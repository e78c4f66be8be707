/*
 * Saves named time and expense searches to the registry store of a scratch configuration and
 * checks the raw values, the way back into criteria, and the filters built from them. Tests of the
 * stored form go around the reading functions and look at the store directly, while others damage
 * a stored value and then try to apply the search. The filter tests build filters from criteria or
 * from a saved search and compare periods, flags and matching records. Locale and clock are fixed,
 * so date texts and "today" have known values.
 */
#include "entry/search/saved_searches.h"

#include "core/document/record_filters.h"
#include "core/records/expense_record.h"
#include "platform/registry_store.h"
#include "tests/core/test_locales.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace saved_searches_test {

// The text that stands for no restriction in a text criterion. An empty text is not the same
// thing: it is stored and handed to the filter as it is.
const QString kAny = QStringLiteral("... any");

// A mix of a set text, an open one, an empty one and flags of both values, so that fields swapped
// or dropped on the way tend to show. Period 0 together with the date flag means that the two
// dates apply.
TimeSearchCriteria UnbilledAcme()
{
    TimeSearchCriteria c;
    c.client = QStringLiteral("ACME");
    c.project = kAny;
    c.subproject = QString(); // an empty criterion, kept as such
    c.task = kAny;
    c.billable = kAny;
    c.billed = QStringLiteral("not billed");
    c.head.from = QStringLiteral("03/01/2026");
    c.head.to = QStringLiteral("03/14/2026");
    c.currency = QStringLiteral("EUR");
    c.head.matchCase = 1;
    c.head.matchExact = 0;
    c.head.byDate = 1;
    c.head.period = 0;
    return c;
}

ExpenseSearchCriteria TravelOverFifty()
{
    ExpenseSearchCriteria c;
    c.client = QStringLiteral("ACME");
    c.project = kAny;
    c.description = QString();
    c.payment = QStringLiteral("Visa");
    c.currency = kAny;
    // 50.25 has an exact binary form, so it can be compared for equality and bit by bit after
    // being stored.
    c.amount = 50.25f;
    c.comparison = 2;
    c.distance = 1;
    // Unlike a time search, which keeps these choices as texts, an expense search uses numbers: 0
    // for no, 1 for yes and 2 for either.
    c.billable = 1;
    c.billed = 0;
    c.reimbursable = 2;
    c.reimbursed = 2;
    c.receipt = 0;
    c.head.from = QStringLiteral("03/01/2026");
    c.head.to = QStringLiteral("03/14/2026");
    c.head.matchCase = 0;
    c.head.matchExact = 1;
    c.head.byDate = 0;
    // The period is stored even though the date flag is off, and it has to come back unchanged.
    // Only the building of a filter ignores it.
    c.head.period = 3;
    return c;
}

class SavedSearchesTest : public ::testing::Test {
protected:
    RegistryPath Entry(SearchKind kind, const QString& name)
    {
        // The path runs from the configuration's key through the section of the kind to the search
        // name. The name is added as one step, so separators inside it do not open further levels.
        return RegistryPath::Parse(m_config->KeyPath()).Child(SavedSearchSection(kind)).Child(name);
    }
    RegistryStore& Store() { return m_config->Profile().Store(); }

    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    // Today is 14 March 2026 for the code under test. The expected dates of the period cases below
    // depend on it.
    testlocale::ScopedClock m_clock{QDateTime(QDate(2026, 3, 14), QTime(14, 7, 10))};
    RecordingMessageService m_messages;
    ScratchConfig m_config;
};

TEST_F(SavedSearchesTest, ATimeSearchIsStoredValueByValueInItsDocumentedForm)
{
    ASSERT_EQ(StoreTimeSearch("Unbilled ACME", UnbilledAcme()), 1);
    const RegistryPath key = Entry(SearchKind::Time, "Unbilled ACME");
    // Each entry is a value name with its expected text. Flags are stored as Yes and No, and the
    // empty subproject must be present as an empty text.
    const QStringList expectedTexts[] = {{"TimeSearchClient", "ACME"},
                                         {"TimeSearchProject", kAny},
                                         {"TimeSearchSub", ""},
                                         {"TimeSearchTask", kAny},
                                         {"TimeSearchBillable", kAny},
                                         {"TimeSearchBilled", "not billed"},
                                         {"TimeSearchFrom", "03/01/2026"},
                                         {"TimeSearchTo", "03/14/2026"},
                                         {"TimeSearchCCY", "EUR"},
                                         {"TimeSearchMatchCase", "Yes"},
                                         {"TimeSearchMatchExact", "No"},
                                         {"TimeSearchByDate", "Yes"}};
    for (const QStringList& value : expectedTexts) {
        SCOPED_TRACE(value[0].toStdString());
        EXPECT_EQ(Store().ReadString(key, value[0]), value[1]);
    }
    // The period is the one number in a time search and takes four bytes. The length is given
    // explicitly because a literal of zeros would otherwise end at the first one.
    EXPECT_EQ(Store().ReadBinary(key, "TimeSearchAutoId"), QByteArray("\0\0\0\0", 4));
    // The twelve texts above and this number make thirteen, so a value written under an unexpected
    // name would be noticed.
    EXPECT_EQ(Store().ValueNames(key)->size(), 13);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(SavedSearchesTest, AnExpenseSearchStoresItsNumbersLittleEndian)
{
    ASSERT_EQ(StoreExpenseSearch("Travel", TravelOverFifty()), 1);
    const RegistryPath key = Entry(SearchKind::Expense, "Travel");
    // Gives the four bytes in the order of the machine that runs the test. That alone would not
    // fix the stored order, so one byte is also checked by its position.
    const auto bytes = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    float amount = 50.25f;
    quint32 amountBits = 0;
    std::memcpy(&amountBits, &amount, 4);
    EXPECT_EQ(Store().ReadBinary(key, "ExpSearchAmount"), bytes(amountBits));
    // Stored with the low byte first, the bits read 00 00 49 42, so the last byte is the highest
    // one.
    EXPECT_EQ(Store().ReadBinary(key, "ExpSearchAmount")->at(3), '\x42'); // 50.25f = 0x42490000
    EXPECT_EQ(Store().ReadBinary(key, "ExpSearchCMP"), QByteArray("\2\0\0\0", 4));
    EXPECT_EQ(Store().ReadBinary(key, "ExpSearchMileage"), QByteArray("\1\0\0\0", 4));
    EXPECT_EQ(Store().ReadBinary(key, "ExpSearchReimbursable"), QByteArray("\2\0\0\0", 4));
    EXPECT_EQ(Store().ReadBinary(key, "ExpSearchAutoId"), QByteArray("\3\0\0\0", 4));
    EXPECT_EQ(Store().ReadString(key, "ExpSearchDesc"), QString(""));
    // This one value does not share the prefix of the others. The next check makes sure that the
    // regular name is not written beside it.
    EXPECT_EQ(Store().ReadString(key, "LastExpeSearchMatchExact"), QString("Yes"));
    EXPECT_FALSE(Store().ValueExists(key, "ExpSearchMatchExact"));
    EXPECT_EQ(Store().ValueNames(key)->size(), 19);
}

TEST_F(SavedSearchesTest, BothKindsReadBackWhatWasStoredEmptyCriteriaIncluded)
{
    ASSERT_EQ(StoreTimeSearch("t", UnbilledAcme()), 1);
    ASSERT_EQ(StoreExpenseSearch("e", TravelOverFifty()), 1);
    // Reading fills new objects, and the comparison is made with freshly built criteria, so
    // nothing is shared between what was written and what is expected.
    TimeSearchCriteria time;
    ExpenseSearchCriteria expense;
    ASSERT_TRUE(ReadTimeSearch("t", time));
    ASSERT_TRUE(ReadExpenseSearch("e", expense));
    EXPECT_EQ(time, UnbilledAcme());
    EXPECT_EQ(expense, TravelOverFifty());
}

TEST_F(SavedSearchesTest, NamesAreFoundWithoutRegardToCaseAndKeepTheirFirstSpelling)
{
    ASSERT_EQ(StoreTimeSearch("MyClient", UnbilledAcme()), 1);
    TimeSearchCriteria changed = UnbilledAcme();
    changed.client = "Other";
    // The second store finds the existing search despite the different spelling and replaces its
    // content. The key keeps the name it was first given.
    ASSERT_EQ(StoreTimeSearch("myclient", changed), 1);
    EXPECT_EQ(SavedSearchNames(SearchKind::Time), QStringList{"MyClient"});
    EXPECT_EQ(FindSavedSearch(SearchKind::Time, "MYCLIENT"), QString("MyClient"));
    // The whole name has to match, so a name that is one letter short finds nothing.
    EXPECT_EQ(FindSavedSearch(SearchKind::Time, "MyClien"), std::nullopt);
    TimeSearchCriteria read;
    ASSERT_TRUE(ReadTimeSearch("MYCLIENT", read));
    EXPECT_EQ(read.client, "Other");
    // The two kinds keep their searches apart.
    EXPECT_TRUE(SavedSearchNames(SearchKind::Expense).isEmpty());
}

TEST_F(SavedSearchesTest, ANameWithSeparatorsStaysOneSearchAndBlankNamesAreRefused)
{
    for (const QString name : {"ACME\\Unbilled", "ACME/Unbilled", "..\\x"}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(StoreTimeSearch(name, UnbilledAcme()), 1);
        TimeSearchCriteria read;
        EXPECT_TRUE(ReadTimeSearch(name, read));
    }
    // The names come back sorted and not in the order of storing: the dot comes before the
    // letters, and the slash before the backslash.
    EXPECT_EQ(SavedSearchNames(SearchKind::Time),
              (QStringList{"..\\x", "ACME/Unbilled", "ACME\\Unbilled"}));
    // Nothing was written into the section itself or a key named after the first part.
    const RegistryPath section =
        RegistryPath::Parse(m_config->KeyPath()).Child(SavedSearchSection(SearchKind::Time));
    EXPECT_TRUE(Store().ValueNames(section)->isEmpty());
    EXPECT_FALSE(Store().KeyExists(section.Child("ACME")));

    // Names that are empty or consist of spaces give 0 and write nothing, so the three searches
    // from above remain the only ones.
    for (const QString name : {"", "   "}) {
        EXPECT_EQ(StoreTimeSearch(name, UnbilledAcme()), 0);
        EXPECT_EQ(StoreExpenseSearch(name, TravelOverFifty()), 0);
    }
    EXPECT_EQ(SavedSearchNames(SearchKind::Time).size(), 3);
    EXPECT_TRUE(SavedSearchNames(SearchKind::Expense).isEmpty());
}

TEST_F(SavedSearchesTest, AMissingOrDamagedValueMakesTheSearchUnreadableAndLeavesTheFilter)
{
    struct Damage {
        const char* what;
        QString value;
        RegistryValue stored; // a null text means: delete the value
        // Chooses between deleting the value and overwriting it. When it is set, the stored field
        // is not used.
        bool deleteIt;
    };
    const Damage damages[] = {
        {"missing text", "TimeSearchTask", QString(), true},
        {"missing number", "TimeSearchAutoId", QString(), true},
        {"number too short", "TimeSearchAutoId", QByteArray("\1\0", 2), false},
        {"number stored as text", "TimeSearchAutoId", QString("1"), false},
        {"text stored as bytes", "TimeSearchClient", QByteArray("ACME"), false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Storing the search again at the start of each pass replaces the value damaged in the
        // pass before, so each case has exactly one bad value.
        ASSERT_EQ(StoreTimeSearch("s", UnbilledAcme()), 1);
        const RegistryPath key = Entry(SearchKind::Time, "s");
        if (damage.deleteIt) {
            ASSERT_TRUE(Store().DeleteValue(key, damage.value));
        } else {
            ASSERT_TRUE(Store().WriteValue(key, damage.value, damage.stored));
        }
        TimeRecordFilter filter;
        // A marker that any partly applied search would overwrite. One bad value must leave the
        // filter as it was, not half filled.
        filter.m_strClient = "untouched";
        EXPECT_EQ(ApplySavedTimeSearch(nullptr, "s", filter), 0);
        EXPECT_EQ(filter.m_strClient, "untouched");
    }
    TimeRecordFilter filter;
    EXPECT_EQ(ApplySavedTimeSearch(nullptr, "never saved", filter), 0);
    // Looking for a search that was never saved must not create its key, or the name would show up
    // in the list of searches later.
    EXPECT_FALSE(Store().KeyExists(Entry(SearchKind::Time, "never saved")));
    // None of these failures raises a message; the caller learns of them from the 0 alone.
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(SavedSearchesTest, AStoreThatFailsIsReportedAndGivesZero)
{
    // The registry file cannot be written where a folder stands in its place.
    const QString file = Store().FilePath();
    // The file has to go first, because a folder cannot be created under the name of an existing
    // file. Whether there was a file to remove does not matter, as the next line checks the
    // result.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_EQ(StoreTimeSearch("Unbilled ACME", UnbilledAcme()), 0);
    EXPECT_EQ(m_messages.Requests().size(), 1);
    // The folder is taken away again so that it does not stay behind in the place of the registry
    // file.
    QDir(file).removeRecursively();
}

TEST(SearchFlags, ThreeStatesConvertBothWaysAndDamagedOnesMeanAny)
{
    struct Case {
        int stored;
        Qt::CheckState box;
        int filter;
    };
    // No and yes have the same number in the store and in the filter. Only the third state
    // differs: it is stored as 2, shown as a partly checked box and passed to the filter as 100.
    for (const Case c :
         {Case{0, Qt::Unchecked, 0}, Case{1, Qt::Checked, 1}, Case{2, Qt::PartiallyChecked, 100}}) {
        EXPECT_EQ(search_flag::ToCheckState(c.stored), c.box);
        EXPECT_EQ(search_flag::FromCheckState(c.box), c.stored);
        EXPECT_EQ(search_flag::ToFilterFlag(c.stored), c.filter);
    }
    // 100 is what a filter uses for any, but it is not a valid stored state. It counts as damaged
    // like the others and arrives at the same result by that route.
    for (const int damaged : {-1, 3, 100}) {
        EXPECT_EQ(search_flag::ToCheckState(damaged), Qt::PartiallyChecked);
        EXPECT_EQ(search_flag::ToFilterFlag(damaged), 100);
    }
}

// Filters built from criteria, as OK and the saved-search look-up build them.
class SearchFilterTest : public SavedSearchesTest {};

TEST_F(SearchFilterTest, ThePeriodWinsOverTheDatesAndNoByDateMeansAll)
{
    struct Case {
        int byDate;
        int period;
        QString from;
        QString to;
        int kind;
        QString expectedFrom;
    };
    // With the date flag off, neither period nor dates count. Period 1 gives today and 4 the
    // current month, so dates typed for 2020 still yield a start of 03/01/2026. The values 0, -1
    // and 9 select no period, and the typed dates are used.
    const Case cases[] = {
        {0, 1, "03/01/2026", "03/10/2026", RecordQuery::kAll, "... any"},
        {1, 1, "03/01/2026", "03/10/2026", RecordQuery::kToday, "03/14/2026"},
        {1, 4, "01/01/2020", "01/02/2020", RecordQuery::kMonth, "03/01/2026"},
        {1, 0, "03/01/2026", "03/10/2026", RecordQuery::kCalendarRange, "03/01/2026"},
        {1, -1, "03/01/2026", "03/10/2026", RecordQuery::kCalendarRange, "03/01/2026"},
        {1, 9, "03/01/2026", "03/10/2026", RecordQuery::kCalendarRange, "03/01/2026"},
        // An unreadable or impossible date is today.
        {1, 0, "garbage", "03/20/2026", RecordQuery::kCalendarRange, "03/14/2026"},
        {1, 0, "02/31/2026", "03/20/2026", RecordQuery::kCalendarRange, "03/14/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.byDate << " " << c.period << " " << c.from.toStdString());
        TimeSearchCriteria criteria = UnbilledAcme();
        criteria.head.byDate = c.byDate;
        criteria.head.period = c.period;
        criteria.head.from = c.from;
        criteria.head.to = c.to;
        TimeRecordFilter time;
        BuildTimeFilter(criteria, time);
        EXPECT_EQ(time.m_nPeriodKind, c.kind);
        EXPECT_EQ(time.m_bByDate, c.byDate);
        EXPECT_EQ(time.GetFromText(), c.expectedFrom);

        // Expense criteria share the same head fields, so each case must lead to the same kind of
        // period there.
        ExpenseSearchCriteria expenseCriteria = TravelOverFifty();
        expenseCriteria.head.byDate = c.byDate;
        expenseCriteria.head.period = c.period;
        expenseCriteria.head.from = c.from;
        expenseCriteria.head.to = c.to;
        ExpenseRecordFilter expense;
        BuildExpenseFilter(expenseCriteria, expense);
        EXPECT_EQ(expense.m_nPeriodKind, c.kind);
    }
}

TEST_F(SearchFilterTest, TimeChoicesAreComparedExactlyAndTextsPassAsTheyAre)
{
    struct Case {
        QString billable;
        QString billed;
        int billableFlag;
        int billedFlag;
    };
    // Only the exact lower-case texts set a flag. "Billable" with a capital, an empty text or
    // "yes" gives 100, so an unknown choice widens the search and does not fail it.
    for (const Case& c : {Case{"billable", "billed", 1, 1},
                          Case{"not billable", "not billed", 0, 0}, Case{kAny, kAny, 100, 100},
                          Case{"Billable", "BILLED", 100, 100}, Case{"", "yes", 100, 100}}) {
        SCOPED_TRACE(c.billable.toStdString());
        TimeSearchCriteria criteria = UnbilledAcme();
        criteria.billable = c.billable;
        criteria.billed = c.billed;
        TimeRecordFilter filter;
        BuildTimeFilter(criteria, filter);
        EXPECT_EQ(filter.m_nBillable, c.billableFlag);
        EXPECT_EQ(filter.m_nBilled, c.billedFlag);
        // The criteria set here have no choice for exported records, so the filter must leave them
        // open in every case.
        EXPECT_EQ(filter.m_nExported, 100);
    }
    TimeRecordFilter filter;
    BuildTimeFilter(UnbilledAcme(), filter);
    EXPECT_EQ(filter.m_strClient, "ACME");
    EXPECT_EQ(filter.m_strProject, kAny);
    EXPECT_EQ(filter.m_strSubproject, "");
    EXPECT_EQ(filter.m_strCurrency, "EUR");
    EXPECT_EQ(filter.m_bMatchCase, 1);
    EXPECT_EQ(filter.m_bMatchExact, 0);
}

TEST_F(SearchFilterTest, AnAppliedExpenseSearchSelectsByDistanceAmountAndFlags)
{
    ExpenseSearchCriteria criteria;
    criteria.client = criteria.project = criteria.description = criteria.payment =
        criteria.currency = kAny;
    // Asks for distance records only. Together with the comparison below, the amount must also be
    // greater than zero.
    criteria.distance = 1;
    criteria.amount = 0.0f; // what a typed amount that is not a number becomes
    criteria.comparison = ExpenseRecordFilter::kGreaterThan;
    criteria.head.from = criteria.head.to = "03/14/2026";
    ASSERT_EQ(StoreExpenseSearch("Driving", criteria), 1);
    ExpenseRecordFilter filter;
    // The search is applied under another spelling than the one it was stored with.
    ASSERT_EQ(ApplySavedExpenseSearch(nullptr, "driving", filter), 1);
    EXPECT_EQ(filter.m_nDistance, 1);
    EXPECT_EQ(filter.m_nBillable, 100);
    EXPECT_EQ(filter.m_nExported, 100);
    // The dates above are set but the date flag is not, so the filter covers all dates.
    EXPECT_EQ(filter.m_nPeriodKind, RecordQuery::kAll);

    const auto record = [](bool mileage, float amount) {
        CERecord r;
        r.m_bMileage = mileage;
        r.m_fAmount = amount;
        return r;
    };
    // The first record passes both conditions. The second fails because it is not a distance
    // record, and the third because 0 is not greater than 0.
    EXPECT_TRUE(filter.Matches(record(true, 12.0f)));
    EXPECT_FALSE(filter.Matches(record(false, 12.0f)));
    EXPECT_FALSE(filter.Matches(record(true, 0.0f)));

    // A damaged state applies as "any"; an unknown comparison with an amount matches nothing.
    const RegistryPath key = Entry(SearchKind::Expense, "Driving");
    // 7 lies outside the states 0 to 2, so the distance condition falls away.
    ASSERT_TRUE(Store().WriteValue(key, "ExpSearchMileage", CHLMAppCfg::IntBytes(7)));
    ASSERT_TRUE(Store().WriteValue(key, "ExpSearchCMP", CHLMAppCfg::IntBytes(0)));
    ASSERT_EQ(ApplySavedExpenseSearch(nullptr, "Driving", filter), 1);
    EXPECT_EQ(filter.m_nDistance, 100);
    // This record is refused by the distance condition in the first half. That condition is now
    // open, so the refusal can come only from the unknown comparison.
    EXPECT_FALSE(filter.Matches(record(false, 12.0f)));
}

} // namespace saved_searches_test
