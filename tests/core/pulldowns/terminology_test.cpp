/*
 * Checks how terms chosen by the user replace the built-in field names, from storage to the labels
 * in dialogs. A TerminologyMap answers for a field number with the assigned term, else a default,
 * else empty text, and puts the terms on a dialog's controls. TerminologySetupDlg stores terms
 * through the pulldown cache, in a list numbered like the field, and the map is filled while that
 * cache starts. The database tests judge changes mainly by StoredTerms, which starts a new cache
 * with a new map.
 */
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_dialog.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/dependency_record.h"
#include "core/records/expense_record.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/text_input_dialog.h"
#include "data_access/data_source_manager.h"
#include "platform/control_id.h"
#include "platform/registry_profile.h"
#include "resources/resource_module.h"
#include "tests/core/test_locales.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using dbtest::EngineTest;

// The click runs its handler before it returns, so a modal dialog opened by it has closed by then.
// The button must exist, as the search result is used unchecked.
void Press(QWidget* dialog, int id)
{
    FindCtl<QPushButton>(dialog, id)->click();
}

} // namespace

// A field without a default, such as 109 or 110, gives its assigned term or empty text.
// GetDefaultTerm ignores assignments, so it answers false for 110 although Cons is in effect.
TEST(TerminologyMap, UnassignedFieldsFallBackToTheDefaults)
{
    TerminologyMap map;
    EXPECT_FALSE(map.LoadFromCache(nullptr));
    map.SetAssigned(99, "Customer");
    map.SetAssigned(100, ""); // an empty term is no assignment
    map.SetAssigned(110, "Cons");

    const struct {
        int id;
        const char* term;
        bool hasDefault;
    } cases[] = {
        {99, "Customer", true},     {100, "Project", true}, {106, "Note", true},
        {121, "Description", true}, {128, "Receipt", true}, {145, "Exported", true},
        {147, "Exported", true},    {109, "", false},       {110, "Cons", false},
        {131, "", false},           {0, "", false},         {200, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map.GetTermText(c.id), c.term) << c.id;
        QString text = "untouched";
        EXPECT_EQ(TerminologyMap::GetDefaultTerm(text, c.id), c.hasDefault) << c.id;
    }
    QString out = "untouched";
    // This lookup does not fall back to a default: for the empty term of 100 it returns false and
    // leaves the output alone.
    EXPECT_FALSE(map.LookupAssignedTerm(out, 100));
    EXPECT_EQ(out, "untouched");
}

// A control number can stand for different fields in different dialogs. 2067 takes term 99 in
// dialog 120, but an unassigned field in 123 and 125, hence the default Client. Term 128 goes to
// control 1026 in dialog 123 and to 1038 in 125. The map does not know dialog 500, so its texts
// stay, yet the call succeeds.
TEST(TerminologyMap, ApplyToDialogRenamesTheTermControlsOfRecordDialogsOnly)
{
    TerminologyMap map;
    map.SetAssigned(99, "Customer");
    map.SetAssigned(128, "Voucher");
    for (const int dialogId : {120, 123, 125, 500}) {
        QWidget dialog;
        for (const int id : {2067, 1026, 1038}) {
            SetCtlId(new QLabel("old", &dialog), id);
        }
        EXPECT_TRUE(map.ApplyToDialog(&dialog, dialogId));
        const QString client = FindCtl<QLabel>(&dialog, 2067)->text();
        EXPECT_EQ(client, dialogId == 120 ? "Customer" : dialogId == 500 ? "old" : "Client");
        EXPECT_EQ(FindCtl<QLabel>(&dialog, 1026)->text(), dialogId == 123 ? "Voucher" : "old");
        EXPECT_EQ(FindCtl<QLabel>(&dialog, 1038)->text(), dialogId == 125 ? "Voucher" : "old");
    }
}

TEST(TerminologyMap, TheHandheldsDialogsTakeTheDeviceTermsOrKeepTheirOwnTexts)
{
    TerminologyMap map;
    map.SetAssigned(99, "Customer");
    map.SetAssigned(109, "Cust");
    map.SetAssigned(119, "Patron");
    map.SetAssigned(141, "Refund?");
    // The term also depends on the program variant: control 2067 takes 109 in the handheld's
    // dialog 280, 131 in 283 and 119 in the desktop's 125. An unassigned device term has no
    // default and leaves the control's text, while the desktop falls back to one, as with
    // Reimbursable.
    const struct {
        BuildVariant program;
        int dialogId;
        int controlId;
        const char* text;
    } cases[] = {
        {BuildVariant::Handheld, 280, 2067, "Cust"},    // device term 109 assigned
        {BuildVariant::Handheld, 280, 2069, "old"},     // 111 unassigned: no default
        {BuildVariant::Handheld, 283, 2067, "old"},     // 131 unassigned; 119 does not count
        {BuildVariant::Handheld, 283, 1022, "Refund?"}, // 141
        {BuildVariant::Handheld, 282, 2072, "old"},     // 136 unassigned
        {BuildVariant::Handheld, 121, 2067, "Cust"},    // the time search
        {BuildVariant::Handheld, 125, 1022, "Refund?"}, // the expense search: 125 on both...
        {BuildVariant::Handheld, 125, 2067, "old"},
        {BuildVariant::Desktop, 125, 2067, "Patron"}, // ... with the desktop's terms there
        {BuildVariant::Desktop, 125, 1022, "Reimbursable"},
        {BuildVariant::Handheld, 120, 2069, "old"}, // the desktop's dialogs are not the handheld's
        {BuildVariant::Desktop, 120, 2069, "Subproject"},
        {BuildVariant::Desktop, 280, 2067, "old"},
        {BuildVariant::Desktop, 121, 2067, "old"},
    };
    for (const auto& c : cases) {
        const testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> program(c.program);
        QWidget dialog;
        SetCtlId(new QLabel("old", &dialog), c.controlId);
        EXPECT_TRUE(map.ApplyToDialog(&dialog, c.dialogId));
        EXPECT_EQ(FindCtl<QLabel>(&dialog, c.controlId)->text(), c.text)
            << (c.program == BuildVariant::Handheld ? "handheld " : "desktop ") << c.dialogId << ":"
            << c.controlId;
    }
}

TEST(TerminologyDialog, EveryShownTextAndQuestionComesFromTheStringTable)
{
    // A text written into the code instead of loaded from the resources would be missing from this
    // set.
    QSet<QString> table;
    const ResourceModule* resources = GetResourceModule();
    ASSERT_NE(resources, nullptr);
    for (const int id : resources->StringIds()) {
        table.insert(resources->LoadString(id));
    }

    RecordingMessageService messages;
    // One No for each of the three buttons pressed below, since this dialog has neither a map nor
    // a cache to change.
    for (int i = 0; i < 3; ++i) {
        messages.Answer(IDNO);
    }
    QStringList shown;
    QStringList expenseLabels;
    TerminologySetupDlg dlg(nullptr, nullptr, nullptr);
    // DoModal blocks until the dialog closes, so the handler that reads and closes it must be in
    // place beforehand.
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        shown.append(dialog->windowTitle());
        for (const int id :
             {TerminologySetupDlg::kTimeListId, TerminologySetupDlg::kExpenseListId}) {
            auto* list = FindCtl<QTableWidget>(dialog, id);
            for (int column = 0; column < list->columnCount(); ++column) {
                shown.append(list->horizontalHeaderItem(column)->text());
            }
            for (int row = 0; row < list->rowCount(); ++row) {
                shown.append(list->item(row, 0)->text());
            }
        }
        auto* expense = FindCtl<QTableWidget>(dialog, TerminologySetupDlg::kExpenseListId);
        for (int row = 0; row < expense->rowCount(); ++row) {
            expenseLabels.append(expense->item(row, 0)->text());
        }
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            shown.append(button->text());
        }
        for (const int id :
             {TerminologySetupDlg::kDefaultButtonId, TerminologySetupDlg::kTimeslipsButtonId,
              TerminologySetupDlg::kQuickBooksButtonId}) {
            Press(dialog, id);
        }
        Press(dialog, TerminologySetupDlg::Cancel);
    });
    EXPECT_EQ(dlg.DoModal(), TerminologySetupDlg::Cancel);

    ASSERT_EQ(messages.Requests().size(), 3);
    for (const MessageRequest& request : messages.Requests()) {
        shown.append(request.text);
        shown.append(request.caption);
    }
    // Title, 2 x 3 headings, 10 + 12 labels, 5 buttons, 3 questions with their captions.
    EXPECT_EQ(shown.size(), 1 + 6 + 22 + 5 + 6);
    for (const QString& text : shown) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_TRUE(table.contains(text)) << text.toStdString();
    }
    EXPECT_EQ(expenseLabels,
              (QStringList{"client", "project", "description", "payment", "currency", "amount",
                           "note", "billable", "billed", "reimbursable", "reimbursed", "receipt"}));
    // Request 1 belongs to Timeslips, because the buttons were pressed in the order Default,
    // Timeslips, QuickBooks.
    EXPECT_EQ(messages.Requests()[1].text,
              "Are you sure you want to reset terminology to Timeslips field naming ?");
    EXPECT_EQ(messages.Requests()[1].caption, "Terminology Setup");
}

namespace {

/// A started manager with the pulldown, dependency, time and expense tables, a loaded cache
/// and the map installed as its terminology.
class TerminologyDb : public ProgramDatabaseTest {
protected:
    void SetUpEngine() override
    {
        EngineTest::SetUpEngine();
        StartProgramDatabase({table_names::kPulldownItems, table_names::kDependencies,
                              table_names::kTime, table_names::kExpense});
        // A failed ASSERT leaves just the function it stands in, so the failure is asked for here
        // before a cache is loaded from a database that did not start.
        if (HasFatalFailure()) {
            return;
        }
        m_cache = Loaded(m_map);
    }

    void TearDown() override
    {
        // The cache has to go before the base class takes the database down; as a member it would
        // otherwise live on past TearDown.
        m_cache.reset();
        ProgramDatabaseTest::TearDown();
    }

    std::unique_ptr<PulldownInfoCache> Loaded(TerminologyMap& map)
    {
        auto cache = std::make_unique<PulldownInfoCache>();
        // The loader must be installed before Init, which runs it and so fills the map. The check
        // below is an EXPECT because ASSERT cannot be used in a function that returns a value.
        InstallTermsLoader(*cache, map);
        cache->ResetLists();
        EXPECT_TRUE(cache->Init());
        return cache;
    }

    /// What a fresh start reads for each field.
    QStringList StoredTerms(const QList<int>& ids)
    {
        TerminologyMap map;
        auto cache = Loaded(map);
        EXPECT_TRUE(map.IsLoaded());
        QStringList terms;
        for (const int id : ids) {
            terms.append(map.GetTermText(id));
        }
        return terms;
    }

    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    RecordingMessageService m_messages;
    TerminologyMap m_map;
    std::unique_ptr<PulldownInfoCache> m_cache;
};

TEST_P(TerminologyDb, ATermReplacesTheListAndAnEmptyTermRemovesIt)
{
    TerminologySetupDlg dlg(nullptr, &m_map, m_cache.get());
    // SetTerm stores at once, without the dialog being shown. The second term for 99 replaces the
    // first, so the list still has one item, and 100, which was not set, reads as its default.
    ASSERT_TRUE(dlg.SetTerm(99, "Customer"));
    ASSERT_TRUE(dlg.SetTerm(99, "Patron"));
    ASSERT_TRUE(dlg.SetTerm(109, "Pat"));
    EXPECT_TRUE(dlg.IsChanged());
    EXPECT_EQ(m_cache->GetList(99)->size(), 1);
    EXPECT_EQ(StoredTerms({99, 109, 100}), (QStringList{"Patron", "Pat", "Project"}));

    // An empty term empties the list, and 99 reads as Client again while 109 keeps its own term. 0
    // is no field, so setting it fails.
    ASSERT_TRUE(dlg.SetTerm(99, ""));
    EXPECT_TRUE(m_cache->GetList(99)->isEmpty());
    EXPECT_EQ(StoredTerms({99, 109}), (QStringList{"Client", "Pat"}));
    EXPECT_FALSE(dlg.SetTerm(0, "Nothing"));
}

TEST_P(TerminologyDb, PresetsSetTheirTermsOverTheDefaults)
{
    const QList<int> ids{100, 110, 101, 104, 105, 106, 116, 121, 133, 102, 112, 122, 134, 111};
    TerminologySetupDlg dlg(nullptr, &m_map, m_cache.get());
    // Shows that a preset clears earlier terms: Timeslips has none for 101, which goes back to
    // Subproject. 111 and 134 come out empty, having neither a preset term nor a default.
    dlg.SetTerm(101, "Phase");
    dlg.ApplyPreset(TerminologySetupDlg::kTimeslipsButtonId);
    EXPECT_EQ(StoredTerms(ids),
              (QStringList{"Consultant", "Cons", "Subproject", "Currency", "Amount", "Description",
                           "Desc", "Expense", "Expense", "Task", "Task", "Payment", "", ""}));
    EXPECT_EQ(m_map.GetTermText(110), "Cons"); // the dialog reloaded the map

    dlg.ApplyPreset(TerminologySetupDlg::kQuickBooksButtonId);
    EXPECT_EQ(StoredTerms(ids), (QStringList{"Cust:Job", "Cust:Job", "Class", "Currency", "Amount",
                                             "Note", "Note", "Account", "Acct", "Svc Item",
                                             "S/Item", "Transaction", "Tnx", "Class"}));

    dlg.ResetToDefault();
    EXPECT_EQ(StoredTerms({100, 110, 121}), (QStringList{"Project", "", "Description"}));
}

TEST_P(TerminologyDb, TheCacheStartLoadsTheMapAndThenTheCommandTexts)
{
    TerminologySetupDlg(nullptr, &m_map, m_cache.get()).SetTerm(120, "Matter");
    TerminologyMap map;
    QString seen;
    PulldownInfoCache cache;
    // Called once the stored terms are in the map, so it already sees Matter. The map and the text
    // are declared before the cache because the loader installed there refers to them.
    InstallTermsLoader(cache, map, [&seen](const TerminologyMap& loaded) {
        seen = loaded.GetTermText(120);
        return false;
    });
    cache.ResetLists();
    EXPECT_FALSE(cache.Init()); // a failed command step fails the start
    EXPECT_EQ(seen, "Matter");
}

TEST_P(TerminologyDb, DialogResetIsKeptAfterCancelAndAnEditChangesOnlyTheEditedSide)
{
    TerminologySetupDlg setup(nullptr, &m_map, m_cache.get());
    setup.SetTerm(100, "Matter");
    setup.SetTerm(110, "Mat");
    // Brings the map up to date with the terms just stored, since the next dialog shows what the
    // map holds.
    m_map.LoadFromCache(m_cache.get());

    // Default, answered Yes, then Cancel: the reset stays.
    m_messages.Answer(IDYES);
    QStringList shownBefore;
    QStringList shownAfter;
    bool defaultGreyed = false;
    TerminologySetupDlg dlg(nullptr, &m_map, m_cache.get());
    {
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            // Row 1 is project: its label, the desktop term 100 and the device term 110.
            auto* time = FindCtl<QTableWidget>(dialog, TerminologySetupDlg::kTimeListId);
            shownBefore = {time->item(1, 0)->text(), time->item(1, 1)->text(),
                           time->item(1, 2)->text()};
            Press(dialog, TerminologySetupDlg::kDefaultButtonId);
            shownAfter = {time->item(1, 1)->text(), time->item(1, 2)->text()};
            // A term in effect by default is shown greyed, one of the user's as any text.
            defaultGreyed = time->item(1, 1)->foreground() != time->item(1, 0)->foreground();
            Press(dialog, TerminologySetupDlg::Cancel);
        });
        EXPECT_EQ(dlg.DoModal(), TerminologySetupDlg::Cancel);
    }
    // The reset was stored when the button was pressed, so Cancel does not take it back and the
    // dialog still counts as changed.
    EXPECT_TRUE(dlg.IsChanged());
    EXPECT_EQ(shownBefore, (QStringList{"project", "Matter", "Mat"}));
    EXPECT_EQ(shownAfter, (QStringList{"Project", ""}))
        << "the default in effect; none on the device";
    EXPECT_TRUE(defaultGreyed);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, "Terminology Reset");
    EXPECT_EQ(StoredTerms({100, 110}), (QStringList{"Project", ""}));

    // Timeslips answered No changes nothing; then an edit of the expense "project" row that
    // changes only the device term.
    setup.SetTerm(120, "Matter");
    m_map.LoadFromCache(m_cache.get());
    m_messages.Answer(IDNO);
    QStringList editShown;
    TerminologySetupDlg editing(nullptr, &m_map, m_cache.get());
    const testsupport::NextModalDialog setupDialog([&](QDialog* dialog) {
        Press(dialog, TerminologySetupDlg::kTimeslipsButtonId);
        auto* expense = FindCtl<QTableWidget>(dialog, TerminologySetupDlg::kExpenseListId);
        // Set from inside the first handler because the edit dialog opens while the setup dialog
        // is still running. Emitting itemActivated stands for the user activating the row and
        // returns after the edit dialog has closed, so the cell can be checked straight away.
        const testsupport::NextModalDialog editDialog([&](QDialog* edit) {
            for (const int id :
                 {TermEditDlg::kNameId, TermEditDlg::kDesktopTermId, TermEditDlg::kDeviceTermId}) {
                editShown.append(FindCtl<QLineEdit>(edit, id)->text());
            }
            FindCtl<QLineEdit>(edit, TermEditDlg::kDeviceTermId)->setText("Mtr");
            Press(edit, TermEditDlg::Ok);
        });
        emit expense->itemActivated(expense->item(1, 2));
        EXPECT_EQ(expense->item(1, 2)->text(), "Mtr");
        Press(dialog, TerminologySetupDlg::Ok);
    });
    EXPECT_EQ(editing.DoModal(), TerminologySetupDlg::Ok);
    EXPECT_EQ(editShown, (QStringList{"project", "Matter", ""}));
    // 120 and 132 are the expense side of project: the first keeps its term and the second takes
    // the new one. 100, on the time side, still reads as its default.
    EXPECT_EQ(StoredTerms({120, 132, 100}), (QStringList{"Matter", "Mtr", "Project"}));
}

HOURLOOM_BOTH_ENGINES(TerminologyDb);

} // namespace
