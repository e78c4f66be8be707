/*
 * Runs the pulldown list pages and the dependency tree editor against a program database and
 * checks what reaches the view, the cache and the stored records. Most tests replace the window
 * with a fake view: the test sets the typed text or the selection, calls the command a button
 * would call, and compares the lists afterwards. Answers to messages and prompts are queued first,
 * because the command takes them while it runs. The fixture's application object supplies the
 * cache that the helpers fill and that the editors are given. A few tests build the real Qt
 * windows to check tabs, default buttons, sizes and images.
 */
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "entry/pulldowns/pulldown_content_dialog.h"
#include "entry/pulldowns/pulldown_dep_dialog.h"
#include "entry/pulldowns/pulldown_dep_editor.h"
#include "entry/pulldowns/pulldown_list_edit_page.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "tests/core/test_locales.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QQueue>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace pulldown_editors_test {

/// A page window that keeps what the page shows and answers text prompts from a script.
class FakePageView : public PulldownListPageView {
public:
    QWidget* Window() override { return nullptr; }
    QString NewValueText() const override { return edit; }
    void SetNewValueText(const QString& text) override { edit = text; }
    // A selection that is not among the shown values gives -1, which is how the page learns that
    // no row is selected. After a removal the field still names the removed value, so a test has
    // to select another one before its next command.
    int SelectedRow() const override { return static_cast<int>(values.indexOf(selected)); }
    // A row out of range gives an empty text here, whereas RemoveRow needs a row that exists.
    QString RowText(int row) const override { return values.value(row); }
    void SetValues(const QStringList& shown) override { values = shown; }
    void RemoveRow(int row) override { values.removeAt(row); }
    void SetAddIsDefault(bool add) override { addIsDefault = add; }
    // Notes the offered text before looking for an answer, so a cancelled prompt is recorded too.
    // An empty queue acts as Cancel: the result is false and the caller's text stays as it was.
    bool AskText(const QString& initial, QString& text) override
    {
        asked << initial;
        if (typed.isEmpty())
            return false;
        text = typed.dequeue();
        return true;
    }

    QString edit;
    QStringList values;
    QString selected; ///< the selected value; none when not shown
    bool addIsDefault = false;
    QStringList asked;
    QQueue<QString> typed;
};

// A dependency window reduced to its text prompt. The editor keeps the tree and the value list
// itself, so tests read those from the editor and use this view only to answer prompts and to see
// their wording. Title and initial text are joined by a bar, as in "Edit Client|Acme".
class FakeDepView : public PulldownDepView {
public:
    QWidget* Window() override { return nullptr; }
    bool AskText(const QString& title, const QString& initial, QString& text) override
    {
        asked << title + "|" + initial;
        if (typed.isEmpty())
            return false;
        text = typed.dequeue();
        return true;
    }
    QStringList asked;
    QQueue<QString> typed;
};

/// A database with the pulldown, dependency, time and expense tables, an application object
/// whose cache writes to it, a scratch configuration and recorded messages.
class PulldownEditorDb : public ProgramDatabaseTest {
protected:
    void SetUpEngine() override
    {
        EngineTest::SetUpEngine();
        StartProgramDatabase({table_names::kPulldownItems, table_names::kDependencies,
                              table_names::kTime, table_names::kExpense});
        // The record kind is a global, so it is set for each test instead of being taken over from
        // whichever test ran before.
        g_nRecordKind = kRecordKindTime;
    }

    // The dependency editor is handed this cache explicitly, while a list page gets only its view
    // and a list id.
    PulldownInfoCache& Cache() { return *m_app.GetPulldownCache(); }

    void AddValues(int listId, const QStringList& texts)
    {
        // A failed assertion leaves only this helper, not the test that called it. The text in the
        // failure message tells which value was refused.
        for (const QString& text : texts)
            ASSERT_TRUE(Cache().AddItem(text, listId, false)) << text.toStdString();
    }

    QStringList ListTexts(int listId)
    {
        // Reads the cache, not the view, so that a test can tell what is kept from what is merely
        // shown. The order is that of the cached list.
        QStringList texts;
        for (const PulldownItemPtr& item : *Cache().GetList(listId))
            texts << item->GetDisplayText();
        return texts;
    }

    QString StoreTime(const QString& client, const QString& currency = QString())
    {
        CTRecord record;
        // The id has to exist before the record is written, since it is what the caller later uses
        // to read the record back. The write goes past the pages, so no message is recorded for
        // it.
        record.GenUnique();
        record.m_strClient = client;
        record.m_strCurrency = currency;
        CDataSrcObj writer;
        EXPECT_EQ(writer.AddRecord(record, 0), 1);
        return record.GetId();
    }

    QString ClientOf(const QString& id)
    {
        // Each call reads into a new record, so the client comes from the store and not from an
        // object that a test still holds.
        CTRecord read;
        CDataSrcObj reader;
        EXPECT_EQ(reader.GetRecordByUnivDataRef(read, id), 1);
        return read.m_strClient;
    }

    QStringList Captions()
    {
        // Questions and plain notices are both included, in the order in which they were raised.
        QStringList captions;
        for (const MessageRequest& request : m_messages.Requests())
            captions << request.caption;
        return captions;
    }

    void RefuseChanges(const QString& table, const QString& operation)
    {
        // Makes the database itself refuse the operation, so the failure takes the same path as a
        // real one. The server engine needs a trigger function that raises an exception, while the
        // other engine can abort inside the trigger body. The function and trigger names are
        // fixed, so a test can call this only once.
        if (IsServer()) {
            ASSERT_EQ(m_manager->Query("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                       "RAISE EXCEPTION 'kept'; END $$ LANGUAGE plpgsql",
                                       1),
                      1);
            ASSERT_EQ(m_manager->Query("CREATE TRIGGER keep BEFORE " + operation + " ON " + table +
                                           " FOR EACH ROW EXECUTE FUNCTION refuse()",
                                       1),
                      1);
        } else {
            ASSERT_EQ(m_manager->Query("CREATE TRIGGER keep BEFORE " + operation + " ON " + table +
                                           " BEGIN SELECT RAISE(ABORT, 'kept'); END",
                                       1),
                      1);
        }
    }

    // Members are built from here downwards and destroyed in reverse, so the locale and the
    // configuration are in place before the application object and outlive it. The fixed locale
    // keeps texts such as "12.5" independent of the machine.
    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    ScratchConfig m_config;
    testsupport::TestAppObject m_app;
    RecordingMessageService m_messages;
};

// ---- content pages -----------------------------------------------------------------------

TEST_P(PulldownEditorDb, AddingTakesNewValuesAndRefusesEmptyAndPresentOnes)
{
    AddValues(16, {"Acme"});
    AddValues(73, {"12.5"});
    FakePageView view;
    PulldownListEditPage clients(view, 16);
    ASSERT_TRUE(clients.FillList());
    EXPECT_EQ(view.values, QStringList{"Acme"});

    // Nothing has been typed yet, so the add is refused with a message.
    clients.OnAdd();
    EXPECT_EQ(Captions(), QStringList{GetResString(ids::IDS_INVALID_SELECTION)});

    // A value already in the list is refused without a message. Its text stays in the edit,
    // whereas a successful add clears the edit, as the next step shows.
    view.edit = "Acme";
    clients.OnAdd();
    EXPECT_EQ(view.edit, "Acme") << "a present value stays typed";
    EXPECT_EQ(ListTexts(16), QStringList{"Acme"});

    view.edit = "Beta";
    clients.OnAdd();
    EXPECT_EQ(view.edit, QString());
    EXPECT_EQ(view.values, (QStringList{"Acme", "Beta"}));

    FakePageView amounts;
    PulldownListEditPage amountPage(amounts, 73);
    // Amounts are compared by value and not by spelling: "12.50" differs from "12.5" as text but
    // is the same number, so the list keeps one entry.
    amounts.edit = "12.50";
    amountPage.OnAdd();
    EXPECT_EQ(ListTexts(73).size(), 1) << "12.50 is the 12.5 already listed";
    // The single message is the one for the empty text. Neither of the two present values raised
    // another.
    EXPECT_EQ(m_messages.Requests().size(), 1);
}

TEST_P(PulldownEditorDb, TheAddButtonIsDefaultWhileTheEditHoldsText)
{
    FakePageView view;
    PulldownListEditPage page(view, 16);
    // The list is never filled here, because the rule looks at the edit text alone. The fake does
    // not signal changes, so the test calls the handler itself after each one.
    view.edit = "x";
    page.OnNewValueChanged();
    EXPECT_TRUE(view.addIsDefault);
    view.edit.clear();
    page.OnNewValueChanged();
    EXPECT_FALSE(view.addIsDefault);
}

TEST_P(PulldownEditorDb, TheSheetBuildsEachListPageWhenFirstShownAndSwapsTheDefaultButton)
{
    AddValues(32, {"Alpha", "Beta"});
    CPulldownContentSheet sheet(nullptr);
    ASSERT_EQ(sheet.PageCount(), 11);
    const QVector<pulldown_content::Page> pages = pulldown_content::Pages();
    for (int i = 0; i < sheet.PageCount(); ++i) {
        EXPECT_EQ(sheet.PageTitle(i), pages[i].title);
        EXPECT_EQ(sheet.ListPage(i), nullptr) << "page " << i << " is built only when shown";
    }

    // Showing the page both builds and fills it. Index 2 is the page of list 32, so the two values
    // added above must be there without a separate fill.
    ASSERT_TRUE(sheet.SetActivePage(2));
    PulldownListPageWidget* page = sheet.ListPage(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Rules().ListId(), 32);
    auto* values = FindCtl<QListWidget>(page, pulldown_content::kValues);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->count(), 2);
    EXPECT_EQ(values->item(1)->text(), QStringLiteral("Beta"));

    auto* edit = FindCtl<QLineEdit>(page, pulldown_content::kNewValue);
    auto* add = FindCtl<QPushButton>(page, pulldown_content::kAdd);
    ASSERT_TRUE(edit && add);
    // Changing the text of the real edit reaches the page through Qt, with no handler called by
    // the test. Enter presses a dialog's default button, so while text is typed it adds the value,
    // and once the edit is empty it is OK again.
    edit->setText(QStringLiteral("Gamma"));
    EXPECT_TRUE(add->isDefault());
    EXPECT_FALSE(sheet.OkButton()->isDefault());
    edit->clear();
    EXPECT_FALSE(add->isDefault());
    EXPECT_TRUE(sheet.OkButton()->isDefault());
    // The OK button must also be found by control id 1.
    EXPECT_EQ(FindCtl<QPushButton>(&sheet, 1), sheet.OkButton());
    // Showing page 2 must not have built the first page along the way.
    EXPECT_EQ(sheet.ListPage(0), nullptr);
}

TEST_P(PulldownEditorDb, TheSheetKeepsItsSizeOnEveryTab)
{
    // The long name makes the client page want more width than the others, so a sheet that fitted
    // itself to the current page would change size while the tabs are walked.
    AddValues(16, {"A client whose name is longer than the others, to widen its page"});
    CPulldownContentSheet sheet(nullptr);
    int tabsSeen = 0;
    // Has to be set up before DoModal, which does not return until the sheet closes. The walk runs
    // while the sheet is open and must end by pressing Cancel, or the test would hang.
    const testsupport::NextModalDialog walk([&](QDialog*) {
        const QSize first = sheet.size();
        // The position is taken relative to the sheet, so a button that moves inside an unchanged
        // window is noticed too.
        const QPoint ok = sheet.OkButton()->mapTo(&sheet, QPoint());
        for (int tab = 0; tab < sheet.PageCount(); ++tab) {
            sheet.Tabs()->setCurrentIndex(tab); // as a click on the tab
            ++tabsSeen;
            EXPECT_EQ(sheet.ActiveIndex(), tab);
            EXPECT_EQ(sheet.size(), first) << "tab " << tab;
            EXPECT_EQ(sheet.OkButton()->mapTo(&sheet, QPoint()), ok) << "tab " << tab;
        }
        sheet.PressCancel();
    });
    sheet.DoModal();
    // Shows that the walk really ran. Without this count, a callback that was never called would
    // leave the test passing with nothing checked.
    EXPECT_EQ(tabsSeen, 11);
}

TEST_P(PulldownEditorDb, RenamingAClientCarriesIntoEveryRecordOnYes)
{
    AddValues(16, {"Acme", "Other"});
    const QString first = StoreTime("Acme");
    const QString second = StoreTime("Acme");
    const QString other = StoreTime("Other");
    FakePageView view;
    PulldownListEditPage page(view, 16);
    page.FillList();

    // With no row selected the command stops at a message. No prompt is opened, as the single
    // entry in the asked list confirms later.
    page.OnEdit();
    EXPECT_EQ(Captions(), QStringList{GetResString(ids::IDS_INVALID_SELECTION)});

    view.selected = "Acme";
    view.typed << "Zenith";
    // The Yes answers the question whether the records should follow the rename, so it must be
    // queued before the command runs.
    m_messages.Answer(IDYES);
    page.OnEdit();
    EXPECT_EQ(view.asked, QStringList{"Acme"});
    EXPECT_EQ(view.values, (QStringList{"Zenith", "Other"})) << "renamed in its place";
    // The first caption belongs to the refused edit above and is skipped. What remains is the
    // question about the records, followed by the notice with the result.
    EXPECT_EQ(Captions().mid(1),
              (QStringList{GetResString(ids::IDS_EDIT_ITEM), GetResString(ids::IDS_EDIT_ITEMS)}));
    // Two of the three stored records held "Acme"; the one for "Other" is neither counted nor
    // changed.
    EXPECT_EQ(m_messages.Requests().last().text, "Update complete. 2 records affected.");
    EXPECT_EQ(ClientOf(first), "Zenith");
    EXPECT_EQ(ClientOf(second), "Zenith");
    EXPECT_EQ(ClientOf(other), "Other");
}

TEST_P(PulldownEditorDb, RenamingOntoAPresentClientMergesTheRecordsAndKeepsBothValues)
{
    AddValues(16, {"Acme", "Other"});
    const QString acme = StoreTime("Acme");
    FakePageView view;
    PulldownListEditPage page(view, 16);
    page.FillList();
    view.selected = "Acme";
    view.typed << "Other";
    m_messages.Answer(IDYES);
    page.OnEdit();
    // The list cannot take "Other" twice, so both values stay where they were. The records are
    // still moved: the one stored for "Acme" now reads "Other". A present name therefore does not
    // stop the record step, unlike a rename that the database refuses.
    EXPECT_EQ(ListTexts(16), (QStringList{"Acme", "Other"}));
    EXPECT_EQ(ClientOf(acme), "Other");
}

TEST_P(PulldownEditorDb, OnlyRecordFieldListsAskToRenameInRecords)
{
    AddValues(72, {"USD"});
    AddValues(73, {"5"});
    const struct {
        int listId;
        const char* to;
        bool asks;
    } cases[] = {{72, "EUR", true}, {73, "6", false}};
    for (const auto& c : cases) {
        // A message service for each pass starts the count at zero and keeps an unused No from
        // reaching the next case.
        RecordingMessageService messages;
        messages.Answer(IDNO);
        FakePageView view;
        PulldownListEditPage page(view, c.listId);
        page.FillList();
        ASSERT_EQ(view.values.size(), 1);
        view.selected = view.values.first();
        view.typed << c.to;
        page.OnEdit();
        // For list 72 the count is exactly one: the question was answered with No, so no result
        // notice follows it. For list 73 there is no question at all.
        EXPECT_EQ(messages.Requests().size(), c.asks ? 1 : 0) << c.listId;
        // The selection field still holds the old text, so a difference means that the list was
        // renamed. The No above concerns the records only.
        EXPECT_NE(view.values.first(), view.selected) << c.listId;
    }
}

TEST_P(PulldownEditorDb, AFailedRenameChangesNeitherTheListNorTheRecords)
{
    AddValues(16, {"Acme"});
    const QString acme = StoreTime("Acme");
    // Only updates of the pulldown table are refused. The time table would still accept one, so an
    // unchanged client at the end shows that the page stopped after the failed rename.
    RefuseChanges(table_names::MakeTableName(table_names::kPulldownItems), "UPDATE");
    FakePageView view;
    PulldownListEditPage page(view, 16);
    page.FillList();
    view.selected = "Acme";
    view.typed << "Zenith";
    page.OnEdit();
    EXPECT_EQ(ListTexts(16), QStringList{"Acme"});
    EXPECT_EQ(view.values, QStringList{"Acme"});
    EXPECT_TRUE(Captions().contains(GetResString(ids::IDS_HLM_ERROR)));
    EXPECT_FALSE(Captions().contains(GetResString(ids::IDS_EDIT_ITEM)))
        << "the records are not offered a rename that did not happen";
    EXPECT_EQ(ClientOf(acme), "Acme");
}

TEST_P(PulldownEditorDb, DeleteAsksAsConfiguredAndDeleteAllAlwaysAsks)
{
    AddValues(16, {"A", "B", "C"});
    FakePageView view;
    PulldownListEditPage page(view, 16);
    page.FillList();
    view.selected = "A";
    m_messages.Answer(IDNO);
    page.OnDelete();
    EXPECT_EQ(ListTexts(16), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(m_messages.Requests().last().text, "Delete 'A' from the pulldown list ?");
    // The second button is the default, which is No in a Yes/No question, so pressing Enter by
    // habit deletes nothing.
    EXPECT_EQ(m_messages.Requests().last().type & MB_DEFMASK, MB_DEFBUTTON2);

    // The selection still names "A", since the No left everything in place. The same command with
    // Yes now removes it from both the view and the cache.
    m_messages.Answer(IDYES);
    page.OnDelete();
    EXPECT_EQ(view.values, (QStringList{"B", "C"}));
    EXPECT_EQ(ListTexts(16), (QStringList{"B", "C"}));

    m_config->m_bConfirmDeletePulldownItem = false;
    const qsizetype asked = m_messages.Requests().size();
    // "A" is no longer shown, so the selection has to move to a value that is still there.
    view.selected = "B";
    page.OnDelete();
    EXPECT_EQ(m_messages.Requests().size(), asked) << "no question with confirmation off";
    EXPECT_EQ(ListTexts(16), QStringList{"C"});

    // The confirmation setting is still off at this point, yet deleting everything asks each time.
    m_messages.Answer(IDNO);
    page.OnDeleteAll();
    EXPECT_EQ(ListTexts(16), QStringList{"C"});
    m_messages.Answer(IDYES);
    page.OnDeleteAll();
    EXPECT_TRUE(ListTexts(16).isEmpty());
    EXPECT_TRUE(view.values.isEmpty());
    // Both new questions come from deleting all, once answered No and once Yes. The single delete
    // in between added none.
    EXPECT_EQ(m_messages.Requests().size(), asked + 2);
}

TEST_P(PulldownEditorDb, ARefusedDeleteShowsTheValueAgain)
{
    AddValues(16, {"A", "B"});
    RefuseChanges(table_names::MakeTableName(table_names::kPulldownItems), "DELETE");
    // With confirmation off the delete goes straight to the database, so the refusal is the only
    // thing that can keep the value.
    m_config->m_bConfirmDeletePulldownItem = false;
    FakePageView view;
    PulldownListEditPage page(view, 16);
    page.FillList();
    view.selected = "A";
    page.OnDelete();
    EXPECT_EQ(view.values, (QStringList{"A", "B"}));
}

TEST_P(PulldownEditorDb, PageTitlesFollowTermsAndTheMetricSetting)
{
    // Only the first title follows this term; the second page keeps its title "Project".
    m_app.Terms().SetAssigned(99, "Customer");
    for (const bool metric : {true, false}) {
        m_config->m_bMetric = metric;
        // The pages are fetched again after each change of the setting, because the titles are
        // worked out in the call. List 69 stays at index 6 either way and only its title changes.
        const QVector<pulldown_content::Page> pages = pulldown_content::Pages();
        ASSERT_EQ(pages.size(), 11);
        EXPECT_EQ(pages[0].title, "Customer");
        EXPECT_EQ(pages[1].title, "Project");
        EXPECT_EQ(pages[6].listId, 69);
        EXPECT_EQ(pages[6].title, metric ? "Km" : "Miles");
    }
}

// ---- dependency editor ---------------------------------------------------------------------

/// The editor's tree as text: each node's text, its children in brackets.
QString Shape(const DepNode& node)
{
    // The node passed in is not printed itself, only what lies below it. A root with Acme, Web
    // below Acme and Sub below Web gives "Acme[Web[Sub]]"; a node without children gives an empty
    // text.
    QStringList parts;
    for (const auto& child : node.children)
        parts << child->text + (child->children.empty() ? QString() : "[" + Shape(*child) + "]");
    return parts.join(',');
}

/// The cache's tree as text, in the stored child order.
QString CacheShape(const CCTreeNode* node)
{
    // Takes the head of the sibling chain before following the next pointers, so that no sibling
    // is left out. Nothing is sorted here, which is what lets a test check the stored order.
    QStringList parts;
    for (const CCTreeNode* child = CPRecordTree::GetHeadSibling(node->pFirstChild); child;
         child = child->pNext) {
        parts << child->data->GetDisplayText() +
                     (child->pFirstChild ? "[" + CacheShape(child) + "]" : QString());
    }
    return parts.join(',');
}

// Finds a direct child by its exact text, or gives null. The parent keeps ownership, so the
// pointer is good only until that child is removed from the tree.
const DepNode* Child(const DepNode& node, const QString& text)
{
    for (const auto& child : node.children) {
        if (child->text == text)
            return child.get();
    }
    return nullptr;
}

QStringList ValueTexts(const PulldownDepEditor& editor)
{
    // The texts are in the same order as the editor's values, so an index found here can be passed
    // to SelectValue.
    QStringList texts;
    for (const DepValue& value : editor.Values())
        texts << value.text;
    return texts;
}

QStringList Enabled(const PulldownDepEditor& editor)
{
    using namespace pulldown_deps;
    const struct {
        int id;
        const char* name;
    } commands[] = {
        {kAddSelected, "add"},        {kAddAll, "addAll"},           {kRemoveNode, "remove"},
        {kEditTreeValue, "editTree"}, {kDeleteTreeValue, "delTree"}, {kExpandAll, "expand"},
        {kNewValue, "new"},           {kEditListValue, "editList"},  {kDeleteListValue, "delList"}};
    // Names follow the order of the table above, which the expected lists have to match. Comparing
    // the whole list catches a command that is wrongly on as well as one that is wrongly off.
    QStringList on;
    for (const auto& command : commands) {
        if (editor.IsEnabled(command.id))
            on << command.name;
    }
    return on;
}

TEST_P(PulldownEditorDb, DependencyCommandsFollowTheSelection)
{
    // One value per list is enough: row 0 and the first child are then the right ones at every
    // level of the walk.
    AddValues(16, {"Acme"});
    AddValues(17, {"Web"});
    AddValues(32, {"Sub"});
    AddValues(33, {"Design"});
    AddValues(34, {"50"});
    FakeDepView view;
    PulldownDepEditor editor(view, Cache(), pulldown_deps::kTimeMode);
    // The level shown is the list that can go below the selected node, and the root takes clients.
    // Without a selected value only adding all and creating a new one are possible, and the root
    // itself can be neither removed nor renamed.
    EXPECT_EQ(editor.ShownLevel(), 16);
    EXPECT_EQ(Enabled(editor), (QStringList{"addAll", "new"}));
    editor.SelectValue(0);
    EXPECT_EQ(Enabled(editor), (QStringList{"add", "addAll", "new", "editList", "delList"}));

    // Walk down one level at a time to the rate.
    const int levels[] = {17, 32, 33, 34, -1};
    const DepNode* node = &editor.Root();
    for (const int level : levels) {
        // The value must be selected before it is added, and the new node must be selected before
        // the next pass can go deeper. Under Acme list 17 is shown, under Web 32, under Sub 33,
        // under Design 34, and under the rate 50 nothing, given as -1.
        editor.SelectValue(0);
        editor.OnAddSelected();
        node = node->children.front().get();
        editor.Select(node);
        EXPECT_EQ(editor.ShownLevel(), level);
    }
    EXPECT_TRUE(editor.Values().isEmpty());
    EXPECT_EQ(editor.ValuesHeading(), QString());
    EXPECT_EQ(Enabled(editor), (QStringList{"remove", "editTree", "delTree"}));
    // Back on "Design", whose only rate already lies below it. No value is left to add, so both
    // add commands are off, while expanding is now on because the node has a child.
    editor.Select(node->parent);
    EXPECT_EQ(editor.ValuesHeading(), "Rate");
    EXPECT_EQ(Enabled(editor), (QStringList{"remove", "editTree", "delTree", "expand", "new"}));
}

TEST_P(PulldownEditorDb, ExpenseLevelsRunFromDescriptionToDistance)
{
    using pulldown_deps::GetNextListId;
    // Each pair holds a level and the list that comes below it, with 0 for the root and -1 for the
    // end. Time and expense both begin with 16 and 17; expense then goes on with 68, 70 and 69,
    // where time takes 32, 33 and 34.
    const int expense[][2] = {{0, 16}, {16, 17}, {17, 68}, {68, 70}, {70, 69}, {69, -1}};
    for (const auto& step : expense)
        EXPECT_EQ(GetNextListId(pulldown_deps::kExpenseMode, step[0]), step[1]) << step[0];
    EXPECT_EQ(GetNextListId(pulldown_deps::kTimeMode, 32), 33);
    EXPECT_EQ(GetNextListId(pulldown_deps::kTimeMode, 34), -1);
}

TEST_P(PulldownEditorDb, OkStoresChildrenInCaseInsensitiveOrderWithCaseBreakingTies)
{
    AddValues(16, {"Acme", "Other"});
    AddValues(17, {"beta", "Beta", "alpha", "Gamma", "Alpha"});
    FakeDepView view;
    PulldownDepEditor editor(view, Cache(), pulldown_deps::kTimeMode);
    editor.OnAddAll();
    editor.Select(Child(editor.Root(), "Acme"));
    editor.OnAddAll();
    editor.Select(Child(editor.Root(), "Other"));
    EXPECT_EQ(editor.Values().size(), 5) << "values under one client stay free under another";
    // The row is looked up after "Other" was selected, because the values offered depend on the
    // selected node.
    editor.SelectValue(static_cast<int>(ValueTexts(editor).indexOf("Gamma")));
    editor.OnAddSelected();
    ASSERT_TRUE(editor.IsModified());
    // Accept passes the edited tree to the cache, and the save after it writes that tree to the
    // database. Both are needed before another cache can load it.
    editor.Accept();
    ASSERT_TRUE(Cache().SaveDependencyTree(PulldownInfoCache::kTimeSeries));

    PulldownInfoCache reloaded;
    reloaded.ResetLists();
    ASSERT_TRUE(reloaded.Init());
    // "Alpha" and "alpha" are equal without regard to case, so case decides and the capital comes
    // first. Sorting by character code alone would give Alpha,Beta,Gamma,alpha,beta instead.
    EXPECT_EQ(CacheShape(reloaded.GetTree(PulldownInfoCache::kTimeSeries).GetRoot()),
              "Acme[Alpha,alpha,Beta,beta,Gamma],Other[Gamma]");
}

TEST_P(PulldownEditorDb, WithoutOkTheCacheTreeKeepsItsShape)
{
    AddValues(16, {"Acme"});
    FakeDepView view;
    {
        // The inner block ends the editor's life without Accept, as closing the window without OK
        // would. The editor works on its own tree, so its changes disappear with it.
        PulldownDepEditor editor(view, Cache(), pulldown_deps::kTimeMode);
        editor.OnAddAll();
        EXPECT_TRUE(editor.IsModified());
    }
    EXPECT_TRUE(Cache().GetTree(PulldownInfoCache::kTimeSeries).IsEmpty());
}

TEST_P(PulldownEditorDb, TheWindowShowsTheRootValuesAndListedValuesEachWithItsImage)
{
    AddValues(16, {"Acme", "Bolt"});
    CPulldownDepDlg dialog(nullptr, Cache(), pulldown_deps::kTimeMode);
    // Moving one of the two values into the tree leaves "Bolt" in the list, so the window has a
    // root, a tree value and a listed value to compare. The rules are called directly here, so the
    // window must be refreshed by hand.
    dialog.Rules().SelectValue(0);
    dialog.Rules().OnAddSelected();
    dialog.Refresh();
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("tree"));
    auto* values = dialog.findChild<QTreeWidget*>(QStringLiteral("values"));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(values, nullptr);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 1);
    ASSERT_EQ(values->topLevelItemCount(), 1);
    // Both sides are converted to one pixel format, so the comparisons depend on the picture and
    // not on how it is held in memory.
    const auto image = [](const QTreeWidgetItem* item, QIcon::Mode mode) {
        return item->icon(0).pixmap(16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage shown[] = {image(root, QIcon::Normal), image(root->child(0), QIcon::Normal),
                            image(values->topLevelItem(0), QIcon::Normal)};
    for (const QImage& one : shown)
        EXPECT_FALSE(one.isNull());
    EXPECT_NE(shown[0], shown[1]) << "the root looks unlike a value";
    EXPECT_NE(shown[1], shown[2]) << "a value in the tree looks unlike a listed one";
    EXPECT_NE(image(root, QIcon::Selected), shown[0]) << "the selected root has its own image";
    EXPECT_NE(image(root->child(0), QIcon::Selected), shown[1]);
}

TEST_P(PulldownEditorDb, RemovingANodeDropsItsSubtreeButKeepsTheValues)
{
    AddValues(16, {"Acme"});
    AddValues(17, {"Web"});
    AddValues(32, {"Sub"});
    FakeDepView view;
    PulldownDepEditor editor(view, Cache(), pulldown_deps::kTimeMode);
    editor.OnAddAll();
    editor.Select(Child(editor.Root(), "Acme"));
    editor.OnAddAll();
    // The pointer stays usable while children are added below the node, but removing the node ends
    // its life. After that the test looks only at the root and the selection.
    const DepNode* web = Child(*Child(editor.Root(), "Acme"), "Web");
    editor.Select(web);
    editor.OnAddAll();
    EXPECT_EQ(Shape(editor.Root()), "Acme[Web[Sub]]");
    editor.Select(web);
    editor.OnRemoveNode();
    EXPECT_EQ(Shape(editor.Root()), "Acme");
    // The selection moves to the parent of the removed node. "Web" is therefore offered again as a
    // value that can go below "Acme", and "Sub" is still in its own list although its node went
    // with the subtree.
    EXPECT_EQ(editor.Selected()->text, "Acme");
    EXPECT_EQ(ValueTexts(editor), QStringList{"Web"});
    EXPECT_EQ(ListTexts(32), QStringList{"Sub"});
}

TEST_P(PulldownEditorDb, DeletingAValueRemovesEveryNodeOfItUnderAnyParent)
{
    AddValues(16, {"Acme", "Other"});
    AddValues(17, {"Web", "Keep"});
    FakeDepView view;
    PulldownDepEditor editor(view, Cache(), pulldown_deps::kTimeMode);
    editor.OnAddAll();
    for (const char* client : {"Acme", "Other"}) {
        editor.Select(Child(editor.Root(), client));
        editor.OnAddAll();
    }
    // Only the node under "Other" is selected, yet the value itself is deleted, so the node under
    // "Acme" must go as well.
    editor.Select(Child(*Child(editor.Root(), "Other"), "Web"));
    editor.OnDeleteTreeValue();
    EXPECT_EQ(Shape(editor.Root()), "Acme[Keep],Other[Keep]");
    // The selected node was among those deleted, and the selection falls back to the root, not to
    // the parent as it does when a single node is removed.
    EXPECT_EQ(editor.Selected(), &editor.Root());
    EXPECT_EQ(ListTexts(17), QStringList{"Keep"});
}

TEST_P(PulldownEditorDb, RenamingATreeValueFollowsInTheTreeWithoutAStructuralChange)
{
    AddValues(16, {"Acme", "Beta"});
    FakeDepView view;
    PulldownDepEditor editor(view, Cache(), pulldown_deps::kTimeMode);
    editor.OnAddAll();
    editor.Accept();
    // The second editor starts from the tree that the first one accepted, so it begins unmodified
    // and the later check can only be about the rename.
    PulldownDepEditor editing(view, Cache(), pulldown_deps::kTimeMode);
    editing.Select(Child(editing.Root(), "Acme"));
    view.typed << "Zenith";
    m_messages.Answer(IDNO);
    editing.OnEditTreeValue();
    EXPECT_EQ(view.asked.last(), "Edit Client|Acme");
    // The renamed node moves to its sorted place behind "Beta", whereas the list keeps "Zenith"
    // where "Acme" stood, as the last check shows. A new text alone does not count as a change to
    // the tree.
    EXPECT_EQ(Shape(editing.Root()), "Beta,Zenith");
    EXPECT_FALSE(editing.IsModified());

    view.typed << "Beta";
    editing.Select(Child(editing.Root(), "Zenith"));
    editing.OnEditTreeValue();
    EXPECT_EQ(ListTexts(16), (QStringList{"Zenith", "Beta"})) << "a present value is refused";
}

TEST_P(PulldownEditorDb, NewValuesJoinTheListButNotTheTree)
{
    FakeDepView view;
    PulldownDepEditor editor(view, Cache(), pulldown_deps::kTimeMode);
    view.typed << "Acme";
    editor.OnNewValue();
    // The title names the list of the level shown, and the empty part after the bar means that the
    // prompt opened without a text.
    EXPECT_EQ(view.asked, QStringList{"New Client|"});
    EXPECT_EQ(ValueTexts(editor), QStringList{"Acme"});
    EXPECT_TRUE(editor.Root().children.empty());
    EXPECT_FALSE(editor.IsModified());
}

// Parameterized tests run only when their suite is instantiated, which this line does for both
// database engines.
HOURLOOM_BOTH_ENGINES(PulldownEditorDb);

} // namespace pulldown_editors_test
