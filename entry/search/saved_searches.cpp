/*
 * Moves search criteria between three forms: the record the dialogs work with, a named entry of
 * typed values in the configuration, and the filter that selects records. Storing lists the values
 * as pairs and hands them over in one call; reading runs an `EntryReader` through the same value
 * ids into a temporary record, which replaces the caller's only when it is complete. Filters are
 * built from criteria alone, so no dialog is needed for a saved search to be applied. The store
 * and read functions of a kind must agree on ids and value types, or its searches stop loading.
 */
#include "entry/search/saved_searches.h"

#include "core/config/app_config.h"
#include "core/document/record_filters.h"
#include "core/values/clock.h"
#include "core/values/date_time_value.h"
#include "core/values/resource_strings.h"
#include "core/values/value_texts.h"
#include "resources/string_ids.h"

#include <QDateTime>

namespace {

// `YesNo` writes this text and `IsYes` compares with it. It comes from the resources, so a flag
// stored while the resource held another text reads back as 0.
QString Yes()
{
    return GetResString(ids::IDS_SEARCH_YES);
}

/// "Yes" and "No" are written and compared in exactly this spelling.
QString YesNo(int flag)
{
    // Exactly 1 counts as set: a flag of 2 or -1 would be written as "No".
    return flag == 1 ? Yes() : GetResString(ids::IDS_SEARCH_NO);
}

// The comparison heeds case, and a text other than "Yes" gives 0, so a damaged flag text switches
// its option off instead of making the read fail.
int IsYes(const QString& text)
{
    return text == Yes() ? 1 : 0;
}

/// Reads one value after another into its place, stopping at the first that is missing or
/// damaged, so a search is taken whole or not at all.
class EntryReader {
public:
    // The configuration is held by reference and must outlive the reader; `ReadEntry` keeps the
    // reader within one call.
    EntryReader(CHLMAppCfg& config, QString section, QString name)
        : m_config(config)
        , m_section(std::move(section))
        , m_name(std::move(name))
    {
    }

    EntryReader& Text(int valueId, QString& out)
    {
        // `m_ok` is tested first, so once a value has failed no later one is fetched and `out`
        // keeps what it held.
        m_ok =
            m_ok && m_config.ReadSubkeyString(m_section, m_name, GetResString(valueId), out, false);
        return *this;
    }
    EntryReader& Flag(int valueId, int& out)
    {
        QString text;
        Text(valueId, text);
        // Runs after a failed read too, so `out` is overwritten even then; a caller has to check
        // `Ok` before using the record.
        out = IsYes(text);
        return *this;
    }
    EntryReader& Int(int valueId, int& out)
    {
        // The number is taken as stored, without a range check; odd box states and period
        // positions are dealt with where they are used.
        m_ok = m_ok && m_config.ReadSubkeyInt(m_section, m_name, GetResString(valueId), out, false);
        return *this;
    }
    EntryReader& Float(int valueId, float& out)
    {
        m_ok =
            m_ok && m_config.ReadSubkeyFloat(m_section, m_name, GetResString(valueId), out, false);
        return *this;
    }
    bool Ok() const { return m_ok; }

private:
    CHLMAppCfg& m_config;
    QString m_section;
    QString m_name;
    // Once false it stays false, because each read combines its result with it. One check at the
    // end of a chain therefore covers all its values.
    bool m_ok = true;
};

/// Reads a whole entry into `criteria` through `readValues`; false, with `criteria` untouched,
/// when a value is missing or damaged.
template <typename Criteria, typename ReadValues>
bool ReadEntry(SearchKind kind, const QString& name, Criteria& criteria, ReadValues readValues)
{
    CHLMAppCfg* config = GetAppCfg();
    if (!config) {
        return false;
    }
    // The reader fills its targets one by one, so a failure at the tenth value would leave nine
    // replaced. Reading into a local record keeps such a mixture away from the caller.
    Criteria read;
    EntryReader reader(*config, SavedSearchSection(kind), name);
    readValues(reader, read);
    if (!reader.Ok()) {
        return false;
    }
    criteria = read;
    return true;
}

SubkeyValue Text(int valueId, const QString& text)
{
    return {GetResString(valueId), text};
}

// Counterpart of `EntryReader::Int`: a value stored with this helper has to be read with that
// method, not as a text.
SubkeyValue Int(int valueId, int value)
{
    return {GetResString(valueId), CHLMAppCfg::IntBytes(value)};
}

int StoreEntry(SearchKind kind, const QString& name, const QList<SubkeyValue>& values)
{
    CHLMAppCfg* config = GetAppCfg();
    // The name is checked here for both kinds of search, so a blank one never reaches the
    // configuration.
    if (!config || !IsUsableSearchName(name)) {
        return 0;
    }
    return config->StoreSubkeyEntry(SavedSearchSection(kind), name, values, true, true) ? 1 : 0;
}

/// The match switches, and the period or the date range: a period position 1 to 4 wins over
/// the dates; without "by date" the filter covers every date.
void ApplyHead(const SearchHead& head, RecordQuery& query)
{
    query.m_bMatchCase = head.matchCase ? 1 : 0;
    query.m_bMatchExact = head.matchExact ? 1 : 0;
    // With "by date" off, neither the period nor the dates are looked at, even if they are filled
    // in.
    if (!head.byDate) {
        query.SetByDate(0);
        return;
    }
    // Period 3 with two dates given selects by period and ignores the dates. Positions 0 and -1,
    // or a damaged 7, fall through to the date range.
    if (head.period >= search_period::kFirst && head.period <= search_period::kLast) {
        query.SetPeriod(head.period);
        return;
    }
    // Both ends are midnight at the start of their day. A date text that cannot be read becomes
    // today, so a damaged date still gives a range.
    query.SetDateRange(QDateTime(SearchDateFromText(head.from), QTime(0, 0)),
                       QDateTime(SearchDateFromText(head.to), QTime(0, 0)));
}

/// The filter value of a time search's billable or billed text: compared exactly, so any other
/// text (a damaged one, or one that differs in case) stays "any".
int ChoiceFlag(const QString& text, int setTextId, int clearTextId)
{
    if (text == GetResString(setTextId)) {
        return kFilterFlagSet;
    }
    if (text == GetResString(clearTextId)) {
        return kFilterFlagClear;
    }
    return kFilterFlagAny;
}

} // namespace

namespace search_flag {

Qt::CheckState ToCheckState(int state)
{
    switch (state) {
    case kClear:
        return Qt::Unchecked;
    case kSet:
        return Qt::Checked;
    default:
        return Qt::PartiallyChecked;
    }
}

// Reverse of `ToCheckState` for 0, 1 and 2. A damaged state does not survive the round trip: 7 is
// shown as indeterminate and comes back as 2.
int FromCheckState(Qt::CheckState state)
{
    switch (state) {
    case Qt::Unchecked:
        return kClear;
    case Qt::Checked:
        return kSet;
    default:
        return kAny;
    }
}

// The filter numbers its flags differently from the stored states, so a state must pass through
// here: "any" is 2 when stored but not in the filter.
int ToFilterFlag(int state)
{
    switch (state) {
    case kClear:
        return kFilterFlagClear;
    case kSet:
        return kFilterFlagSet;
    default:
        return kFilterFlagAny;
    }
}

} // namespace search_flag

// Storing, reading, listing and deleting all take their section from here, which keeps a time
// search and an expense search of the same name apart.
QString SavedSearchSection(SearchKind kind)
{
    return GetResString(kind == SearchKind::Time ? ids::IDS_QUERIESTIME : ids::IDS_QUERIESEXP);
}

QString LastSearchName()
{
    return GetResString(ids::IDS_LAST);
}

bool IsUsableSearchName(const QString& name)
{
    // Trimming serves the test alone. The name itself is stored as given, so " May " keeps its
    // outer blanks.
    return !name.trimmed().isEmpty();
}

QStringList SavedSearchNames(SearchKind kind)
{
    QStringList names;
    if (CHLMAppCfg* config = GetAppCfg()) {
        config->EnumSubkeys(SavedSearchSection(kind), names);
    }
    return names;
}

std::optional<QString> FindSavedSearch(SearchKind kind, const QString& name)
{
    // Asking for "monthly" returns "Monthly" if that is how it was stored; the first match ends
    // the search.
    for (const QString& stored : SavedSearchNames(kind)) {
        if (stored.compare(name, Qt::CaseInsensitive) == 0) {
            return stored;
        }
    }
    return std::nullopt;
}

QString SearchDateText(const QDate& date)
{
    // The formatter takes month, day, year in that order, unlike the `QDate` constructor in
    // `SearchDateFromText`.
    return FormatLocaleDate(date.month(), date.day(), date.year());
}

QDate SearchDateFromText(const QString& text)
{
    CDateTimeValue value;
    if (value.SetDateFromText(text)) {
        // A second check after the parse: should a text such as 30 February get through it, the
        // `QDate` is invalid and today is used instead.
        const QDate date(value.Year(), value.Month(), value.Day());
        if (date.isValid()) {
            return date;
        }
    }
    return Today();
}

// `ReadTimeSearch` requires each value written here. If a value is added to both functions,
// searches stored before the change lack it and no longer load.
int StoreTimeSearch(const QString& name, const TimeSearchCriteria& c)
{
    using namespace ids;
    return StoreEntry(SearchKind::Time, name,
                      {Text(IDS_TIMESEARCHCLIENT, c.client), Text(IDS_TIMESEARCHPROJECT, c.project),
                       Text(IDS_TIMESEARCHSUB, c.subproject), Text(IDS_TIMESEARCHTASK, c.task),
                       Text(IDS_TIMESEARCHBILLABLE, c.billable),
                       Text(IDS_TIMESEARCHBILLED, c.billed), Text(IDS_TIMESEARCHFROM, c.head.from),
                       Text(IDS_TIMESEARCHTO, c.head.to), Text(IDS_TIMESEARCHCCY, c.currency),
                       Text(IDS_TIMESEARCHMATCHCASE, YesNo(c.head.matchCase)),
                       Text(IDS_TIMESEARCHMATCHEXACT, YesNo(c.head.matchExact)),
                       Text(IDS_TIMESEARCHBYDATE, YesNo(c.head.byDate)),
                       Int(IDS_TIMESEARCHAUTOID, c.head.period)});
}

// Unlike a time search, which keeps billable and billed as texts, this one stores its six boxes as
// numbers and the amount as float bytes. `ReadExpenseSearch` has to use the same ids and types,
// including the differently named id for "match exact".
int StoreExpenseSearch(const QString& name, const ExpenseSearchCriteria& c)
{
    using namespace ids;
    return StoreEntry(SearchKind::Expense, name,
                      {Text(IDS_EXPSEARCHCLIENT, c.client),
                       Text(IDS_EXPSEARCHPROJECT, c.project),
                       Text(IDS_EXPSEARCHDESC, c.description),
                       Text(IDS_EXPSEARCHPMT, c.payment),
                       Text(IDS_EXPSEARCHCCY, c.currency),
                       {GetResString(IDS_EXPSEARCHAMOUNT), CHLMAppCfg::FloatBytes(c.amount)},
                       Int(IDS_EXPSEARCHCMP, c.comparison),
                       Int(IDS_EXPSEARCHMILEAGE, c.distance),
                       Int(IDS_EXPSEARCHBILLABLE, c.billable),
                       Int(IDS_EXPSEARCHBILLED, c.billed),
                       Int(IDS_EXPSEARCHREIMBURSABLE, c.reimbursable),
                       Int(IDS_EXPSEARCHREIMBURSED, c.reimbursed),
                       Int(IDS_EXPSEARCHRECEIPT, c.receipt),
                       Text(IDS_EXPSEARCHFROM, c.head.from),
                       Text(IDS_EXPSEARCHTO, c.head.to),
                       Text(IDS_EXPSEARCHMATCHCASE, YesNo(c.head.matchCase)),
                       Text(IDS_LASTEXPESEARCHMATCHEXACT, YesNo(c.head.matchExact)),
                       Text(IDS_EXPSEARCHBYDATE, YesNo(c.head.byDate)),
                       Int(IDS_EXPSEARCHAUTOID, c.head.period)});
}

bool ReadTimeSearch(const QString& name, TimeSearchCriteria& criteria)
{
    using namespace ids;
    // The chain stops fetching at the first failure. Dates are read as plain texts, so an
    // unreadable date does not fail here; it turns into today when the filter is built or the
    // dialog shows it.
    return ReadEntry(SearchKind::Time, name, criteria, [](EntryReader& reader, auto& c) {
        reader.Text(IDS_TIMESEARCHCLIENT, c.client)
            .Text(IDS_TIMESEARCHPROJECT, c.project)
            .Text(IDS_TIMESEARCHSUB, c.subproject)
            .Text(IDS_TIMESEARCHTASK, c.task)
            .Text(IDS_TIMESEARCHBILLABLE, c.billable)
            .Text(IDS_TIMESEARCHBILLED, c.billed)
            .Text(IDS_TIMESEARCHFROM, c.head.from)
            .Text(IDS_TIMESEARCHTO, c.head.to)
            .Text(IDS_TIMESEARCHCCY, c.currency)
            .Flag(IDS_TIMESEARCHMATCHCASE, c.head.matchCase)
            .Flag(IDS_TIMESEARCHMATCHEXACT, c.head.matchExact)
            .Flag(IDS_TIMESEARCHBYDATE, c.head.byDate)
            .Int(IDS_TIMESEARCHAUTOID, c.head.period);
    });
}

bool ReadExpenseSearch(const QString& name, ExpenseSearchCriteria& criteria)
{
    using namespace ids;
    // The comparison and the box states are accepted as any integer. `ToFilterFlag` later maps an
    // unknown box state to "any", while the comparison goes to the filter unchanged.
    return ReadEntry(SearchKind::Expense, name, criteria, [](EntryReader& reader, auto& c) {
        reader.Text(IDS_EXPSEARCHCLIENT, c.client)
            .Text(IDS_EXPSEARCHPROJECT, c.project)
            .Text(IDS_EXPSEARCHDESC, c.description)
            .Text(IDS_EXPSEARCHPMT, c.payment)
            .Text(IDS_EXPSEARCHCCY, c.currency)
            .Float(IDS_EXPSEARCHAMOUNT, c.amount)
            .Int(IDS_EXPSEARCHCMP, c.comparison)
            .Int(IDS_EXPSEARCHMILEAGE, c.distance)
            .Int(IDS_EXPSEARCHBILLABLE, c.billable)
            .Int(IDS_EXPSEARCHBILLED, c.billed)
            .Int(IDS_EXPSEARCHREIMBURSABLE, c.reimbursable)
            .Int(IDS_EXPSEARCHREIMBURSED, c.reimbursed)
            .Int(IDS_EXPSEARCHRECEIPT, c.receipt)
            .Text(IDS_EXPSEARCHFROM, c.head.from)
            .Text(IDS_EXPSEARCHTO, c.head.to)
            .Flag(IDS_EXPSEARCHMATCHCASE, c.head.matchCase)
            .Flag(IDS_LASTEXPESEARCHMATCHEXACT, c.head.matchExact)
            .Flag(IDS_EXPSEARCHBYDATE, c.head.byDate)
            .Int(IDS_EXPSEARCHAUTOID, c.head.period);
    });
}

// False also covers a missing configuration and a blank name. The "... last" search is not
// protected here; `SearchDlg::OnDelete` refuses it before calling.
bool DeleteSavedSearch(SearchKind kind, const QString& name)
{
    CHLMAppCfg* config = GetAppCfg();
    return config && IsUsableSearchName(name) &&
           config->DeleteSubkey(SavedSearchSection(kind), name);
}

void BuildTimeFilter(const TimeSearchCriteria& c, TimeRecordFilter& filter)
{
    // Has to come first, since a reset after the assignments would undo them. It also keeps
    // criteria of an earlier search from lingering in a filter that is used again.
    filter.Reset();
    ApplyHead(c.head, filter);
    filter.m_strClient = c.client;
    filter.m_strProject = c.project;
    filter.m_strSubproject = c.subproject;
    filter.m_strTask = c.task;
    filter.m_strCurrency = c.currency;
    // The criteria hold the text shown in the dialog, so it is matched against the resource texts.
    // The "any" entry equals neither and gives `kFilterFlagAny`.
    filter.m_nBillable = ChoiceFlag(c.billable, ids::IDS_BILLABLE_25133, ids::IDS_NOT_BILLABLE);
    filter.m_nBilled = ChoiceFlag(c.billed, ids::IDS_BILLED_25193, ids::IDS_NOT_BILLED);
}

void BuildExpenseFilter(const ExpenseSearchCriteria& c, ExpenseRecordFilter& filter)
{
    filter.Reset();
    ApplyHead(c.head, filter);
    filter.m_strClient = c.client;
    filter.m_strProject = c.project;
    filter.m_strDescription = c.description;
    filter.m_strPayment = c.payment;
    filter.m_strCurrency = c.currency;
    filter.m_fAmount = c.amount;
    filter.m_nComparison = c.comparison;
    // The box states are translated, whereas the amount and comparison above are copied as they
    // are.
    filter.m_nDistance = search_flag::ToFilterFlag(c.distance);
    filter.m_nBillable = search_flag::ToFilterFlag(c.billable);
    filter.m_nBilled = search_flag::ToFilterFlag(c.billed);
    filter.m_nReimbursable = search_flag::ToFilterFlag(c.reimbursable);
    filter.m_nReimbursed = search_flag::ToFilterFlag(c.reimbursed);
    filter.m_nReceipt = search_flag::ToFilterFlag(c.receipt);
}

int ApplySavedTimeSearch(QWidget*, const QString& name, TimeRecordFilter& filter)
{
    TimeSearchCriteria criteria;
    // Leaving before `BuildTimeFilter` is what keeps the filter unchanged on failure, because
    // building starts with a reset.
    if (!ReadTimeSearch(name, criteria)) {
        return 0;
    }
    BuildTimeFilter(criteria, filter);
    return 1;
}

int ApplySavedExpenseSearch(QWidget*, const QString& name, ExpenseRecordFilter& filter)
{
    ExpenseSearchCriteria criteria;
    // As with time searches, the read must succeed before the filter is touched.
    if (!ReadExpenseSearch(name, criteria)) {
        return 0;
    }
    BuildExpenseFilter(criteria, filter);
    return 1;
}
