/*
 * Tests the rules behind the report option pages without building a widget. A test lets the rules
 * fill a plain struct of controls or lists from the fixture's ReportDefinition, changes that
 * struct as a user would, and reads it back into the definition. The struct does not react by
 * itself, so the tests call the click handlers after changing a field. The offered columns and
 * searches follow the global record kind, which a scope guard switches for the expense cases.
 * Refusals are checked through the recorded messages.
 */
#include "core/config/chart_style_table.h"
#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "entry/search/saved_searches.h"
#include "reporting/options/chart_style_rules.h"
#include "reporting/options/report_data_rules.h"
#include "reporting/options/report_layout_rules.h"
#include "reporting/options/report_sort_rules.h"
#include "reporting/options/summary_definition_rules.h"
#include "resources/string_ids.h"
#include "tests/reporting/options/report_option_rules.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <gtest/gtest.h>

#include <utility>

namespace report_option_rules_test {

// --- Data page ---------------------------------------------------------------------------

class DataPage : public ReportOptionRules {
protected:
    // Each name is stored as a time search with default criteria. A failed ASSERT leaves this
    // helper but not the calling test, which then goes on with the names stored so far.
    void SaveSearches(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_EQ(StoreTimeSearch(QString::fromUtf8(name), TimeSearchCriteria()), 1) << name;
    }
    // Starts from fresh controls on each call, so nothing from an earlier call can hide a field
    // that ShowData left unset.
    DataPageControls Shown()
    {
        DataPageControls controls;
        m_rules.ShowData(controls);
        return controls;
    }

    // Works on the base fixture's definition, which is constructed before this member and
    // destroyed after it. Tests may change the definition between calls and see the change at the
    // next ShowData.
    DataPageRules m_rules{m_definition};
};

TEST_F(DataPage, ListsSavedSearchesOfTheRecordKindHidingOnlyTheExactLastSearch)
{
    // Stored out of order on purpose: the page lists "Week" before "Weekly", and leaves out "...
    // last".
    SaveSearches({"Weekly", "... last", "Week"});
    ASSERT_EQ(StoreExpenseSearch(QStringLiteral("Travel"), ExpenseSearchCriteria()), 1);
    EXPECT_EQ(Shown().names, QStringList({"Week", "Weekly"}));

    // With the lower-case entry removed, "... LAST" is stored and does get listed, so the hidden
    // name is matched with regard to case.
    m_config->DeleteSubkey(SavedSearchSection(SearchKind::Time), QStringLiteral("... last"));
    SaveSearches({"... LAST"});
    EXPECT_EQ(Shown().names, QStringList({"... LAST", "Week", "Weekly"}));

    // The guard holds the expense kind until the test ends. The time searches are still stored,
    // yet the list now holds just "Travel".
    const ScopedRecordKind expense(kRecordKindExpense);
    EXPECT_EQ(Shown().names, QStringList({"Travel"}));
}

TEST_F(DataPage, RecordChoiceShowsItsRadioAndTheSavedSearchOnlyForASearch)
{
    // Types 0, 1 and 2 pick the checked, view and query radios, and 7 picks none. FindThrSaved
    // counts only for type 2: {1, 1} leaves the box clear and disabled. {2, 0} enables the box but
    // not the list, because the list also needs the box to be checked.
    const struct {
        qint32 recordColType;
        qint32 findThrSaved;
        bool checked, view, query, useSaved, useSavedEnabled, listEnabled;
    } cases[] = {
        {0, 1, true, false, false, false, false, false},
        {1, 1, false, true, false, false, false, false},
        {2, 0, false, false, true, false, true, false},
        {2, 1, false, false, true, true, true, true},
        {7, 1, false, false, false, false, false, false},
    };
    SaveSearches({"Week"});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordColType << "/" << c.findThrSaved);
        m_definition.RecordColType = c.recordColType;
        m_definition.FindThrSaved = c.findThrSaved;
        const DataPageControls shown = Shown();
        EXPECT_EQ(shown.checkedRecords, c.checked);
        EXPECT_EQ(shown.viewRecords, c.view);
        EXPECT_EQ(shown.query, c.query);
        EXPECT_EQ(shown.useSaved, c.useSaved);
        EXPECT_EQ(shown.useSavedEnabled, c.useSavedEnabled);
        EXPECT_EQ(shown.listEnabled, c.listEnabled);
    }
}

TEST_F(DataPage, SavedSearchIsSelectedByItsWholeNameOnly)
{
    SaveSearches({"Weekly", "Week", "Monthly"});
    m_definition.RecordColType = ReportDefinition::kFoundRecords;
    m_definition.FindThrSaved = 1;
    // "week" selects "Week", so case is ignored, while "Wee" and "Month" are mere beginnings of
    // stored names and select nothing. SelectedName is empty when no row is selected.
    const struct {
        const char* stored;
        const char* selected;
    } cases[] = {{"week", "Week"}, {"Weekly", "Weekly"}, {"Wee", ""}, {"Month", ""}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        m_definition.SavedQueryName = QString::fromUtf8(c.stored);
        EXPECT_EQ(Shown().SelectedName(), QString::fromUtf8(c.selected));
    }
}

TEST_F(DataPage, AVanishedSavedSearchIsDroppedWhenThePageIsLeft)
{
    SaveSearches({"Week"});
    m_definition.RecordColType = ReportDefinition::kFoundRecords;
    m_definition.FindThrSaved = 1;
    // No stored search has this name, so the box and the list come up as the definition asks but
    // no row is selected.
    m_definition.SavedQueryName = QStringLiteral("Gone");
    const DataPageControls shown = Shown();
    EXPECT_TRUE(shown.query && shown.useSaved && shown.listEnabled);
    EXPECT_EQ(shown.selected, -1);
    // A saved search is stored when the box is checked and a row is selected. With selected at -1
    // the flag falls from 1 to 0, while the old name stays in the definition.
    m_rules.ReadData(shown);
    EXPECT_EQ(m_definition.RecordColType, ReportDefinition::kFoundRecords);
    EXPECT_EQ(m_definition.FindThrSaved, 0);
    EXPECT_EQ(m_definition.SavedQueryName, QStringLiteral("Gone"));
}

TEST_F(DataPage, ReadingTakesTheRadioAndASavedSearchOnlyWhenOneIsChosen)
{
    SaveSearches({"Week"});
    DataPageControls controls = Shown();
    controls.checkedRecords = true;
    m_rules.ReadData(controls);
    EXPECT_EQ(m_definition.RecordColType, ReportDefinition::kCheckedRecords);

    // No radio at all reads as a search; an unchecked box keeps the earlier name.
    m_definition.SavedQueryName = QStringLiteral("Earlier");
    // Set to 1 beforehand so that the 0 expected after reading proves a write and not a leftover
    // default.
    m_definition.FindThrSaved = 1;
    m_rules.ReadData(DataPageControls());
    EXPECT_EQ(m_definition.RecordColType, ReportDefinition::kFoundRecords);
    EXPECT_EQ(m_definition.FindThrSaved, 0);
    EXPECT_EQ(m_definition.SavedQueryName, QStringLiteral("Earlier"));

    // Follows the order of a user's clicks: choose the search radio, check the box, let its
    // handler enable the list, then select a row. With row 0 selected, ReadData stores both the
    // flag and the name "Week".
    controls = Shown();
    m_rules.OnQueryClick(controls);
    controls.useSaved = true;
    DataPageRules::OnUseSavedSearchClick(controls);
    EXPECT_TRUE(controls.listEnabled);
    controls.selected = 0;
    m_rules.ReadData(controls);
    EXPECT_EQ(m_definition.FindThrSaved, 1);
    EXPECT_EQ(m_definition.SavedQueryName, QStringLiteral("Week"));
}

TEST_F(DataPage, WithNoSavedSearchACheckedBoxStoresNoSavedSearch)
{
    // The one stored search is the hidden one, so the list is empty and no row can be selected.
    // The checked box alone then stores 0.
    SaveSearches({"... last"});
    DataPageControls controls = Shown();
    EXPECT_TRUE(controls.names.isEmpty());
    m_rules.OnQueryClick(controls);
    controls.useSaved = true;
    m_rules.ReadData(controls);
    EXPECT_EQ(m_definition.FindThrSaved, 0);
}

TEST_F(DataPage, ChoosingASearchAgainRestoresTheBoxFromTheDefinition)
{
    m_definition.RecordColType = ReportDefinition::kFoundRecords;
    m_definition.FindThrSaved = 1;
    // No search is stored in this test, so the enabled state of the list depends on the radio and
    // the box, not on whether the list has entries.
    DataPageControls controls = Shown();
    // Unchecking changes the controls alone. The definition still says 1 because ReadData is not
    // called.
    controls.useSaved = false;
    DataPageRules::OnUseSavedSearchClick(controls);
    EXPECT_FALSE(controls.listEnabled);
    controls.query = false;
    controls.checkedRecords = true;
    DataPageRules::OnCheckedOrViewClick(controls);
    EXPECT_FALSE(controls.useSaved || controls.useSavedEnabled || controls.listEnabled);
    // OnQueryClick takes the box from the definition, not from the last click, so the box
    // unchecked above comes back checked. That is why it needs a rules object, while the other two
    // handlers are static.
    m_rules.OnQueryClick(controls);
    EXPECT_TRUE(controls.useSaved && controls.useSavedEnabled && controls.listEnabled);
}

// --- Definition page ---------------------------------------------------------------------

QList<IdEnum> IdsOf(const QList<ColumnCheckItem>& items, bool checkedOnly)
{
    // The ids keep the order of the rows, so comparing the result also checks the order in which
    // columns are offered.
    QList<IdEnum> ids;
    for (const ColumnCheckItem& item : items) {
        if (!checkedOnly || item.checked)
            ids << item.id;
    }
    return ids;
}

// Checks the row with the given id, as a click would. If no row has that id nothing changes and
// nothing fails here; a test notices it in the ids it reads back.
void Check(QList<ColumnCheckItem>& items, IdEnum id)
{
    for (ColumnCheckItem& item : items) {
        if (item.id == id)
            item.checked = true;
    }
}

TEST_F(ReportOptionRules, DefinitionOffersTheColumnsOfTheRecordKindCheckedFromTheDefinition)
{
    // One key belongs to the time kind and one to the expense kind, while the fixture's record
    // kind is time. The expense key therefore has no row to be checked in.
    m_definition.CmpIds = {IdEnum::TimeProject, IdEnum::ExpenseDescription};
    m_definition.SumIds = {IdEnum::Duration};
    const SummaryDefinitionRules rules(m_definition, true, true);
    DefinitionPageLists lists;
    rules.FillLists(lists);
    EXPECT_EQ(IdsOf(lists.keys, false), QList<IdEnum>(ReportColumnGroups::kTimeKeys.begin(),
                                                      ReportColumnGroups::kTimeKeys.end()));
    EXPECT_EQ(IdsOf(lists.sums, false), QList<IdEnum>(ReportColumnGroups::kTimeSums.begin(),
                                                      ReportColumnGroups::kTimeSums.end()));
    EXPECT_EQ(IdsOf(lists.keys, true), QList<IdEnum>({IdEnum::TimeProject}));
    EXPECT_EQ(IdsOf(lists.sums, true), QList<IdEnum>({IdEnum::Duration}));

    // Read back, the id the kind does not offer is gone.
    rules.ReadLists(lists);
    EXPECT_EQ(m_definition.CmpIds, CReportIdCol({IdEnum::TimeProject}));

    const ScopedRecordKind expense(kRecordKindExpense);
    // The same rules object and the same lists are used again: FillLists looks up the record kind
    // on each call and replaces the rows already there. TimeProject and Duration are not expense
    // columns, so no row is checked.
    rules.FillLists(lists);
    EXPECT_EQ(lists.keys.size(), ReportColumnGroups::kExpenseKeys.size());
    EXPECT_TRUE(IdsOf(lists.keys, true).isEmpty());
    EXPECT_TRUE(IdsOf(lists.sums, true).isEmpty());
}

TEST_F(ReportOptionRules, DefinitionStoresColumnsInTableOrderWhateverTheCheckingOrder)
{
    const SummaryDefinitionRules rules(m_definition, true, true);
    DefinitionPageLists lists;
    rules.FillLists(lists);
    // The task is checked before the client and the duration before the amount, yet both are
    // stored the other way round. The rows carry a check state but no record of when it was set,
    // so the table order decides.
    Check(lists.keys, IdEnum::TimeTask);
    Check(lists.keys, IdEnum::TimeClient);
    Check(lists.sums, IdEnum::Duration);
    Check(lists.sums, IdEnum::TimeAmount);
    rules.ReadLists(lists);
    EXPECT_EQ(m_definition.CmpIds, CReportIdCol({IdEnum::TimeClient, IdEnum::TimeTask}));
    EXPECT_EQ(m_definition.SumIds, CReportIdCol({IdEnum::TimeAmount, IdEnum::Duration}));
}

TEST_F(ReportOptionRules, DefinitionRequirementsAskForKeysFirstThenSums)
{
    const QString keysMissing = GetResString(ids::IDS_RPTOPT_NEED_SUMMARIZE_BY);
    const QString sumsMissing = GetResString(ids::IDS_RPTOPT_NEED_SUMMARIZE_FIELDS);
    // Keys are tested before sums, so a summary with neither reports the missing keys alone.
    // Without requireKeys the key test is skipped, but a sum is still needed: a chart with just
    // TimeAmount passes and an empty one gets the sums message.
    const struct {
        const char* name;
        bool requireKeys;
        CReportIdCol keys;
        CReportIdCol sums;
        QString message; // empty: the page may be left
    } cases[] = {
        {"summary, nothing", true, {}, {}, keysMissing},
        {"summary, a key", true, {IdEnum::TimeClient}, {}, sumsMissing},
        {"summary, both", true, {IdEnum::TimeClient}, {IdEnum::TimeAmount}, {}},
        {"chart, a sum", false, {}, {IdEnum::TimeAmount}, {}},
        {"chart, nothing", false, {}, {}, sumsMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each case makes the count start at zero. It receives the messages in
        // place of the fixture's own recorder while it is alive.
        const RecordingMessageService messages;
        m_definition.CmpIds = c.keys;
        m_definition.SumIds = c.sums;
        // Built anew for each case because requireKeys is fixed at construction.
        const SummaryDefinitionRules rules(m_definition, c.requireKeys, true);
        EXPECT_EQ(rules.MeetsRequirements(nullptr), c.message.isEmpty());
        // An ASSERT and not an EXPECT, since the checks below index the first request.
        ASSERT_EQ(messages.Requests().size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages.Requests()[0].text, c.message);
            EXPECT_EQ(messages.Requests()[0].caption,
                      GetResString(ids::IDS_REPORT_CHART_GENERATION));
        }
    }
}

// --- Sort page ---------------------------------------------------------------------------

QList<IdEnum> SortIds(const QList<ColumnCheckItem>& items)
{
    // The check state is left out on purpose: on the Sort page it stands for a descending key,
    // which the tests check separately.
    QList<IdEnum> ids;
    for (const ColumnCheckItem& item : items)
        ids << item.id;
    return ids;
}

// Fixture for the two lists of the Sort page, the available columns and the chosen keys. The add,
// remove, up and down handlers are static and change just the lists; the definition changes when
// ReadSort is called.
class SortPage : public ReportOptionRules {
protected:
    SortPageLists Filled()
    {
        SortPageLists lists;
        m_rules.FillLists(lists);
        return lists;
    }

    SortPageRules m_rules{m_definition};
};

TEST_F(SortPage, KeysAreShownInOrderAndTheRestIsAvailableInTableOrder)
{
    // Without sort keys, the 15 time columns are on offer in table order.
    SortPageLists lists = Filled();
    EXPECT_EQ(SortIds(lists.available),
              QList<IdEnum>({IdEnum::Date, IdEnum::TimeClient, IdEnum::TimeProject,
                             IdEnum::TimeSubproject, IdEnum::TimeTask, IdEnum::TimeRate,
                             IdEnum::TimeCurrency, IdEnum::TimeBillable, IdEnum::TimeBilled,
                             IdEnum::TimeAmount, IdEnum::Break, IdEnum::Duration,
                             IdEnum::EffectiveDuration, IdEnum::StartTime, IdEnum::EndTime}));
    EXPECT_TRUE(lists.keys.isEmpty());
    m_rules.ReadSort(lists);
    EXPECT_TRUE(m_definition.SortIds.isEmpty());

    // The expense key is shown although the record kind is time, because keys come from the
    // definition and not from the column table. Just the other two are taken out of the available
    // columns, so 15 - 2 = 13 remain.
    m_definition.SortIds = {ReportSortKey(IdEnum::TimeAmount, -1),
                            ReportSortKey(IdEnum::ExpenseReceipt, 1),
                            ReportSortKey(IdEnum::Date, 1)};
    lists = Filled();
    EXPECT_EQ(SortIds(lists.keys),
              QList<IdEnum>({IdEnum::TimeAmount, IdEnum::ExpenseReceipt, IdEnum::Date}));
    // A direction of -1 shows as a checked row and 1 as an unchecked one.
    EXPECT_TRUE(lists.keys[0].checked);
    EXPECT_FALSE(lists.keys[1].checked);
    EXPECT_EQ(lists.available.size(), 13);
    EXPECT_FALSE(SortIds(lists.available).contains(IdEnum::TimeAmount));

    const ScopedRecordKind expense(kRecordKindExpense);
    // Cleared first so that the 13 counted next is the full set of expense columns, with none
    // taken out as keys.
    m_definition.SortIds.clear();
    EXPECT_EQ(Filled().available.size(), 13);
    EXPECT_FALSE(SortIds(Filled().available).contains(IdEnum::StartTime));
}

TEST_F(SortPage, AddingAndRemovingMoveToTheEndAndKeepTheMarkInPlace)
{
    SortPageLists lists = Filled();
    // Row 1 is the client. Once it has moved, row 1 holds the project and the mark stays at 1,
    // ready for the next add.
    lists.availableMark = 1; // client
    SortPageRules::OnAdd(lists);
    EXPECT_EQ(SortIds(lists.keys), QList<IdEnum>({IdEnum::TimeClient}));
    EXPECT_EQ(lists.available[lists.availableMark].id, IdEnum::TimeProject);

    // Here 14 rows are left and the mark is on row 13. Taking that row away leaves 13, so the mark
    // steps back to row 12, the start time.
    lists.availableMark = static_cast<int>(lists.available.size()) - 1; // end time
    SortPageRules::OnAdd(lists);
    EXPECT_EQ(lists.available[lists.availableMark].id, IdEnum::StartTime);

    // A removed key goes to the end, ascending, and finds its table place on the next fill.
    lists.keys[0].checked = true;
    // The keys are now client and end time. Removing row 0 moves the end time up into it, so the
    // mark stays at 0.
    lists.keysMark = 0;
    SortPageRules::OnRemove(lists);
    EXPECT_EQ(lists.available.last().id, IdEnum::TimeClient);
    EXPECT_FALSE(lists.available.last().checked);
    EXPECT_EQ(lists.keysMark, 0);
    // Stores the one key left, the end time. The next fill rebuilds the available list from the
    // table, which brings the client back to index 1, right after the date.
    m_rules.ReadSort(lists);
    EXPECT_EQ(SortIds(Filled().available)[1], IdEnum::TimeClient);

    // A mark of -1 means that no row is marked, and OnAdd then leaves the keys as they are.
    lists.availableMark = -1;
    const SortPageLists before = lists;
    SortPageRules::OnAdd(lists);
    EXPECT_EQ(SortIds(lists.keys), SortIds(before.keys));
}

TEST_F(SortPage, AddingTheLastAvailableColumnLeavesNothingMarked)
{
    SortPageLists lists = Filled();
    // The last row is taken on each pass, so the keys end up in reverse table order with the end
    // time first. The loop relies on OnAdd removing a row each time.
    while (!lists.available.isEmpty()) {
        lists.availableMark = static_cast<int>(lists.available.size()) - 1;
        SortPageRules::OnAdd(lists);
    }
    EXPECT_EQ(lists.availableMark, -1);
    EXPECT_EQ(lists.keys.size(), 15);
    EXPECT_EQ(lists.keys.first().id, IdEnum::EndTime);
}

TEST_F(SortPage, UpAndDownSwapNeighboursAndStopAtTheEnds)
{
    m_definition.SortIds = {ReportSortKey(IdEnum::TimeClient, 1),
                            ReportSortKey(IdEnum::TimeAmount, -1), ReportSortKey(IdEnum::Date, 1)};
    SortPageLists lists = Filled();
    // Up on the first row and Down on the last of the three are ignored, leaving both the mark and
    // the order alone.
    lists.keysMark = 0;
    SortPageRules::OnUp(lists);
    EXPECT_EQ(lists.keysMark, 0);
    lists.keysMark = 2;
    SortPageRules::OnDown(lists);
    EXPECT_EQ(lists.keysMark, 2);
    EXPECT_EQ(SortIds(lists.keys),
              QList<IdEnum>({IdEnum::TimeClient, IdEnum::TimeAmount, IdEnum::Date}));

    // The mark travels with the moved key. From client, amount, date, Up gives amount, client,
    // date with mark 0. Two Downs then take the amount to row 2, giving client, date, amount. Its
    // direction of -1 moves with it.
    lists.keysMark = 1;
    SortPageRules::OnUp(lists);
    EXPECT_EQ(lists.keysMark, 0);
    SortPageRules::OnDown(lists);
    SortPageRules::OnDown(lists);
    EXPECT_EQ(lists.keysMark, 2);
    m_rules.ReadSort(lists);
    EXPECT_EQ(m_definition.SortIds, CReportSortIdCol({ReportSortKey(IdEnum::TimeClient, 1),
                                                      ReportSortKey(IdEnum::Date, 1),
                                                      ReportSortKey(IdEnum::TimeAmount, -1)}));
}

// --- Save/Restore page ---------------------------------------------------------------------

class ChartStylePage : public ReportOptionRules {
protected:
    // InitStyles has to run before ShowStyle, which selects a row among the names it fills in.
    // ShowStyle may also rewrite the definition's style, so the text passed in need not be the one
    // found there afterwards.
    ChartStyleControls Shown(const QString& style)
    {
        m_definition.ChartStyle = style;
        ChartStyleControls controls;
        ChartStyleRules::InitStyles(controls);
        m_rules.ShowStyle(controls);
        return controls;
    }

    ChartStyleRules m_rules{m_definition};
    // Read while the fixture is constructed, after the base class has set up the scratch
    // configuration and the application object.
    const QString m_default = ChartStyleTable::GetDefaultName();
};

TEST_F(ChartStylePage, OffersTheSeventeenStylesAndFallsBackToTheDefaultStyle)
{
    ASSERT_EQ(Shown(QString()).styles.size(), 17);
    // None of these names a style or a file: one is empty, one lacks a prefix, and two are a
    // prefix with nothing after it. ShowStyle itself puts the default into the definition, without
    // a call to ReadStyle.
    for (const char* style : {"", "Pie", "DEF:", "CST:"}) {
        SCOPED_TRACE(style);
        const ChartStyleControls controls = Shown(QString::fromUtf8(style));
        EXPECT_EQ(controls.SelectedStyle(), m_default);
        EXPECT_TRUE(controls.path.isEmpty());
        EXPECT_EQ(m_definition.ChartStyle, QStringLiteral("DEF:") + m_default);
    }
}

TEST_F(ChartStylePage, StyleNamesSelectByWholeNameAndFilesShowTheirPath)
{
    // The name is taken from the list so that the test does not depend on its wording. In upper
    // case it still selects its row.
    const QString other = Shown(QString()).styles.value(2);
    EXPECT_EQ(Shown(QStringLiteral("DEF:") + other.toUpper()).SelectedStyle(), other);
    // The first two letters are not enough to match. Unlike a bare "DEF:", an unknown name does
    // not fall back to the default when shown; no row is selected.
    const ChartStyleControls partial = Shown(QStringLiteral("DEF:") + other.left(2));
    EXPECT_EQ(partial.selected, -1);
    const ChartStyleControls file = Shown(QStringLiteral("CST:/home/u/styles/bars.chd"));
    EXPECT_EQ(file.selected, -1);
    EXPECT_EQ(file.path, QStringLiteral("/home/u/styles/bars.chd"));

    // Left with neither a style nor a path, the page stores the default style.
    m_rules.ReadStyle(partial);
    EXPECT_EQ(m_definition.ChartStyle, QStringLiteral("DEF:") + m_default);
}

TEST_F(ChartStylePage, BrowsingClearsTheStyleAndPickingAStyleEmptiesThePath)
{
    ChartStyleControls controls = Shown(QString());
    // An empty path changes nothing, so the default style stays selected. A real path clears the
    // selection, which it must, because ReadStyle prefers a selected style to a path.
    ChartStyleRules::OnBrowsed(controls, QString());
    EXPECT_EQ(controls.SelectedStyle(), m_default);
    ChartStyleRules::OnBrowsed(controls, QStringLiteral("/t/a.chd"));
    EXPECT_EQ(controls.selected, -1);
    m_rules.ReadStyle(controls);
    EXPECT_EQ(m_definition.ChartStyle, QStringLiteral("CST:/t/a.chd"));

    controls.selected = 3;
    // The handler runs after the selection has changed and empties the path, so the page never
    // shows a style and a file together.
    ChartStyleRules::OnStyleSelChange(controls);
    EXPECT_TRUE(controls.path.isEmpty());
    m_rules.ReadStyle(controls);
    EXPECT_EQ(m_definition.ChartStyle, QStringLiteral("DEF:") + controls.styles[3]);

    // Both set: the style wins.
    controls.path = QStringLiteral("/t/a.chd");
    m_rules.ReadStyle(controls);
    EXPECT_EQ(m_definition.ChartStyle, QStringLiteral("DEF:") + controls.styles[3]);
}

// --- Layout page ---------------------------------------------------------------------------

TEST_F(ReportOptionRules, LayoutPageCannotBeLeftWithoutALayout)
{
    EXPECT_FALSE(LayoutPageMayBeLeft(nullptr, m_definition));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, GetResString(ids::IDS_RPTOPT_NEED_LAYOUT));
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_REPORT_CHART_GENERATION));
    // A layout name is enough to pass; the test creates no file at this path. Passing adds no
    // message, so the count stays at 1.
    m_definition.ReportLayout = QStringLiteral("/home/u/layouts/list.lst");
    EXPECT_TRUE(LayoutPageMayBeLeft(nullptr, m_definition));
    EXPECT_EQ(m_messages.Requests().size(), 1);
}

} // namespace report_option_rules_test
