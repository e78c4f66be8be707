// The rules of the Report Options sheet's Save/Restore page: the stored definitions listed,
// loaded, updated, saved under a new name, deleted and renamed, the last run kept apart.

#include "core/values/resource_strings.h"
#include "reporting/options/report_save_rules.h"
#include "resources/string_ids.h"
#include "tests/reporting/options/report_option_rules.h"

#include <gtest/gtest.h>

namespace report_option_rules_test {

/// The page as the rules see it: names typed in turn, Cancel when none is left.
class ScriptedNames : public SaveRestoreView {
public:
    QWidget* Window() override { return nullptr; }
    // The offered name is recorded before the answer is decided, so a cancelled prompt shows up in
    // `initials` too. With nothing queued it returns false and leaves `name` as it was; a queued
    // empty string is different, giving true with an empty name.
    bool AskName(const QString& initial, QString& name) override
    {
        initials << initial;
        if (typed.isEmpty())
            return false;
        name = typed.takeFirst();
        return true;
    }

    // Consumed from the front, one name per prompt, so a test that asks twice must fill it again.
    QStringList typed;
    QStringList initials;
};

// Gives each test a working definition, a page list and three stored definitions. The rules act on
// `m_definition` and `m_list`, and the helpers read the store separately so the two can be
// compared.
class SavePage : public ReportOptionRules {
protected:
    void SetUp() override
    {
        // Set before the first Store; StoredTitle puts the same type on its own reader before it
        // loads.
        m_definition.ReportType = ReportDefinition::kSummary;
        // Each stored title equals its name, so a title read back later tells which definition it
        // came from and whether it was overwritten.
        for (const char* name : {"... last", "Monthly by client", "Weekly"}) {
            m_definition.Title = QString::fromUtf8(name);
            ASSERT_TRUE(m_definition.Store(QString::fromUtf8(name)));
        }
        // Differs from the three stored titles: finding "current" under a name proves that the
        // working definition was written there.
        m_definition.Title = QStringLiteral("current");
        m_rules.InitList(m_list);
    }
    // Asks the store and not `m_list`, so a test can tell a changed list from a changed store.
    QStringList Stored() const
    {
        QStringList names;
        m_definition.ListStored(names);
        return names;
    }
    void Select(const QString& name)
    {
        // The match is exact, letter case included. A name not in the list gives -1, which is also
        // the value for no selection.
        m_list.selected = static_cast<int>(m_list.names.indexOf(name));
    }
    /// The title stored under `name`, read into a definition of its own.
    QString StoredTitle(const QString& name) const
    {
        ReportDefinition read;
        read.ReportType = ReportDefinition::kSummary;
        // A failed load gives a marker that no test stores as a title, so a missing name cannot
        // pass for an expected one.
        return read.Load(name) ? read.Title : QStringLiteral("<not stored>");
    }
    // The middle part is the fixed spelling "... last", so the refusal tests expect that spelling
    // even when "... LAST" was selected or typed.
    QString Refusal(int leadIn) const
    {
        return GetResString(leadIn) + QStringLiteral("... last") +
               GetResString(ids::IDS_CONFIGURATION_IT_AUTOMATICALLY_CONTAINS_THE);
    }

    ScriptedNames m_view;
    // Declared after `m_view` because members are initialised in declaration order and this one is
    // built from the view.
    SaveRestoreRules m_rules{m_definition, m_view};
    SaveRestoreList m_list;
};

TEST_F(SavePage, ListsEveryStoredNameAndClearsTheDefinitionsName)
{
    // SetUp has already run InitList once, so the name is set here and the list filled again to
    // see it cleared.
    m_definition.Name = QStringLiteral("before");
    m_rules.InitList(m_list);
    EXPECT_EQ(m_list.names, QStringList({"... last", "Monthly by client", "Weekly"}));
    EXPECT_EQ(m_list.selected, -1);
    EXPECT_TRUE(m_definition.Name.isEmpty());
    const SaveRestoreButtons none = SaveRestoreRules::UpdateButtons(m_list);
    EXPECT_FALSE(none.update || none.rename || none.remove);
}

TEST_F(SavePage, LoadingTheLastRunKeepsItsButtonsOffAndLoadingANamedOneTurnsThemOn)
{
    Select(QStringLiteral("... last"));
    m_rules.OnLoad(m_list);
    EXPECT_EQ(m_definition.Title, QStringLiteral("... last"));
    EXPECT_EQ(m_definition.Name, QStringLiteral("... last"));
    const SaveRestoreButtons last = SaveRestoreRules::UpdateButtons(m_list);
    EXPECT_FALSE(last.update || last.rename || last.remove);

    Select(QStringLiteral("Weekly"));
    m_rules.OnLoad(m_list);
    EXPECT_EQ(m_definition.Title, QStringLiteral("Weekly"));
    const SaveRestoreButtons named = SaveRestoreRules::UpdateButtons(m_list);
    EXPECT_TRUE(named.update && named.rename && named.remove);
}

TEST_F(SavePage, UpdateStoresTheDefinitionAsItNowStandsUnderTheSelectedName)
{
    Select(QStringLiteral("Weekly"));
    m_rules.OnLoad(m_list);
    // Changed after the load, so the store can only hold this title if OnUpdate writes the working
    // definition and not what was loaded.
    m_definition.Title = QStringLiteral("changed on another page");
    m_rules.OnUpdate(m_list);
    EXPECT_EQ(StoredTitle(QStringLiteral("Weekly")), QStringLiteral("changed on another page"));
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(SavePage, TheLastRunIsRefusedInAnyLetterCaseByEveryWritingOperation)
{
    const QString caption = GetResString(ids::IDS_DELETE_23223);
    m_list.names << QStringLiteral("... LAST"); // as if stored by hand
    Select(QStringLiteral("... LAST"));
    // These three are refused for the selected name alone: no name is queued, and a cancelled
    // prompt would leave no message.
    m_rules.OnUpdate(m_list);
    m_rules.OnDelete(m_list);
    m_rules.OnRename(m_list);
    m_view.typed = {QStringLiteral("... LAST")};
    m_rules.OnSaveAs(m_list);
    Select(QStringLiteral("Weekly"));
    // The selected source may be renamed here; it is the typed target that is refused, with the
    // same overwrite text as in Save As.
    m_view.typed = {QStringLiteral("... Last")};
    m_rules.OnRename(m_list);
    EXPECT_EQ(MessageTexts(), QStringList({Refusal(ids::IDS_RPTOPT_CANNOT_UPDATE_THE),
                                           Refusal(ids::IDS_YOU_CANNOT_DELETE_THE),
                                           Refusal(ids::IDS_RPTOPT_CANNOT_RENAME_THE),
                                           Refusal(ids::IDS_RPTOPT_CANNOT_OVERWRITE_THE),
                                           Refusal(ids::IDS_RPTOPT_CANNOT_OVERWRITE_THE)}));
    // All five refusals share the delete caption, those for update, rename and save included.
    for (const MessageRequest& request : m_messages.Requests())
        EXPECT_EQ(request.caption, caption);
    EXPECT_EQ(Stored(), QStringList({"... last", "Monthly by client", "Weekly"}));
    EXPECT_EQ(StoredTitle(QStringLiteral("... last")), QStringLiteral("... last"));
}

TEST_F(SavePage, SaveAsStoresANewNameAndSelectsIt)
{
    // Slash and backslash must survive as plain characters of one name and not split it in the
    // store.
    m_view.typed = {QStringLiteral("Q1 / Q2 \\ totals")};
    m_rules.OnSaveAs(m_list);
    // Save As offers an empty name, while Rename offers the selected one.
    EXPECT_EQ(m_view.initials, QStringList({QString()}));
    EXPECT_EQ(Stored(),
              QStringList({"... last", "Monthly by client", "Q1 / Q2 \\ totals", "Weekly"}));
    EXPECT_EQ(m_list.names, Stored());
    EXPECT_EQ(m_list.SelectedName(), QStringLiteral("Q1 / Q2 \\ totals"));
    EXPECT_EQ(m_definition.Name, QStringLiteral("Q1 / Q2 \\ totals"));
    EXPECT_EQ(StoredTitle(QStringLiteral("Q1 / Q2 \\ totals")), QStringLiteral("current"));

    // Cancel and an empty name store nothing.
    m_rules.OnSaveAs(m_list);
    // The call before this one ran with nothing queued, which is Cancel; this one confirms the
    // prompt with an empty name.
    m_view.typed = {QString()};
    m_rules.OnSaveAs(m_list);
    EXPECT_EQ(Stored().size(), 4);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(SavePage, SaveAsOverAnotherLetterCaseAsksAndReplacesOnlyOnYes)
{
    m_view.typed = {QStringLiteral("WEEKLY")};
    m_messages.Answer(IDNO);
    m_rules.OnSaveAs(m_list);
    EXPECT_EQ(StoredTitle(QStringLiteral("Weekly")), QStringLiteral("Weekly"));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, GetResString(ids::IDS_RPTOPT_SAME_NAME_EXISTS));
    EXPECT_EQ(m_messages.Requests()[0].caption, GetResString(ids::IDS_SAVE_23262));

    // Queued again because the refused attempt already used up the first name.
    m_view.typed = {QStringLiteral("WEEKLY")};
    m_messages.Answer(IDYES);
    m_rules.OnSaveAs(m_list);
    // A third spelling finds the entry, so loading ignores letter case, and the count of three
    // shows a replacement, not an addition.
    EXPECT_EQ(StoredTitle(QStringLiteral("weekly")), QStringLiteral("current"));
    EXPECT_EQ(Stored().size(), 3);
    EXPECT_EQ(m_list.names.size(), 3);
    // Compared without case, so the test leaves open which spelling the list keeps.
    EXPECT_EQ(m_list.SelectedName().compare(QStringLiteral("weekly"), Qt::CaseInsensitive), 0);
}

TEST_F(SavePage, DeleteAsksWhenTheOptionsSaySoAndRemovesOnYes)
{
    Select(QStringLiteral("Weekly"));
    m_messages.Answer(IDNO);
    m_rules.OnDelete(m_list);
    EXPECT_EQ(Stored().size(), 3);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("Are you sure you want to delete the \"Weekly\" configuration ?"));

    // No new Select is needed: answering No left "Weekly" selected.
    m_messages.Answer(IDYES);
    // The working definition carries the name about to be deleted, so that the delete can be seen
    // to clear it.
    m_definition.Name = QStringLiteral("Weekly");
    m_rules.OnDelete(m_list);
    EXPECT_EQ(Stored(), QStringList({"... last", "Monthly by client"}));
    EXPECT_EQ(m_list.names, Stored());
    EXPECT_EQ(m_list.selected, -1);
    EXPECT_TRUE(m_definition.Name.isEmpty());

    m_config->m_bConfirmDelete = false;
    Select(QStringLiteral("Monthly by client"));
    m_rules.OnDelete(m_list);
    EXPECT_EQ(Stored(), QStringList({"... last"}));
    // Still the two questions from before: with confirmation off, the third delete asked nothing.
    EXPECT_EQ(m_messages.Requests().size(), 2);
}

TEST_F(SavePage, RenameStoresTheCurrentDefinitionUnderTheNewNameAndDropsTheOld)
{
    Select(QStringLiteral("Weekly"));
    m_view.typed = {QStringLiteral("Weekly, by week/day")};
    m_rules.OnRename(m_list);
    EXPECT_EQ(m_view.initials, QStringList({"Weekly"}));
    EXPECT_EQ(Stored(), QStringList({"... last", "Monthly by client", "Weekly, by week/day"}));
    EXPECT_EQ(m_list.SelectedName(), QStringLiteral("Weekly, by week/day"));
    EXPECT_EQ(m_definition.Name, QStringLiteral("Weekly, by week/day"));
    // "Weekly" was selected but never loaded, so the new entry gets the working definition's title
    // and the stored content of "Weekly" is gone.
    EXPECT_EQ(StoredTitle(QStringLiteral("Weekly, by week/day")), QStringLiteral("current"));
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

TEST_F(SavePage, RenameThatOnlyChangesLetterCaseRespellsTheOneEntry)
{
    Select(QStringLiteral("Monthly by client"));
    m_view.typed = {QStringLiteral("Monthly By Client")};
    m_rules.OnRename(m_list);
    // The new spelling takes the place of the old one, so there are still three entries, and the
    // entry's own name does not count as a clash.
    EXPECT_EQ(Stored(), QStringList({"... last", "Monthly By Client", "Weekly"}));
    EXPECT_EQ(m_list.SelectedName(), QStringLiteral("Monthly By Client"));
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    // The same spelling again changes nothing and asks nothing.
    m_view.typed = {QStringLiteral("Monthly By Client")};
    m_rules.OnRename(m_list);
    EXPECT_EQ(Stored(), QStringList({"... last", "Monthly By Client", "Weekly"}));
}

TEST_F(SavePage, RenameOntoAnotherDefinitionAsksFirst)
{
    Select(QStringLiteral("Weekly"));
    // Matches "Monthly by client" apart from letter case, and that is not the selected entry, so
    // the overwrite question comes up.
    m_view.typed = {QStringLiteral("monthly BY client")};
    m_messages.Answer(IDNO);
    m_rules.OnRename(m_list);
    EXPECT_EQ(Stored(), QStringList({"... last", "Monthly by client", "Weekly"}));

    m_view.typed = {QStringLiteral("monthly BY client")};
    m_messages.Answer(IDYES);
    m_rules.OnRename(m_list);
    // Three entries become two: the old name "Weekly" is dropped and the target is replaced,
    // taking the spelling typed.
    EXPECT_EQ(Stored(), QStringList({"... last", "monthly BY client"}));
    EXPECT_EQ(StoredTitle(QStringLiteral("monthly BY client")), QStringLiteral("current"));
    EXPECT_EQ(m_messages.Requests().size(), 2);
}

// --- Chart style page ------------------------------------------------------------------------

} // namespace report_option_rules_test
