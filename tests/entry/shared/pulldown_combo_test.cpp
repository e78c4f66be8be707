/*
 * Tests how pulldown values get into combos and lists, and how the modal picker returns one of
 * them. A test application object supplies the value lists, trees and terms, and some tests build
 * it without a cache to check the fallbacks. Combo tests prepare the widget first and then attach
 * signal spies, since filling and selecting must stay silent. Picker tests register a handler
 * before DoModal; it acts on the open dialog and copies what it saw into locals, which are checked
 * after the dialog closes.
 */
#include "entry/shared/pulldown_combo.h"
#include "entry/shared/pulldown_picker_dialog.h"
#include "platform/control_id.h"
#include "tests/entry/combo_entries.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_app_object.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using testsupport::TestAppObject;

namespace pulldown_combo_test {

// Reads column 0 of the top-level items only, which is where the picker's values stand.
QStringList Rows(const QTreeWidget& list)
{
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        rows << list.topLevelItem(i)->text(0);
    }
    return rows;
}

/// Counts every change signal of a combo, which the fill functions must not send.
struct ComboSignals {
    // Create it after the combo has been prepared: a QSignalSpy counts from its own construction,
    // so the setup changes stay out of the count.
    explicit ComboSignals(QComboBox* combo)
        : index(combo, &QComboBox::currentIndexChanged)
        , text(combo, &QComboBox::editTextChanged)
    {
    }
    // Both signals are added up because a fill can disturb the index, the edit text or both, and a
    // caller must see neither.
    qsizetype Count() const { return index.count() + text.count(); }
    QSignalSpy index;
    QSignalSpy text;
};

/// Clients Acme and Zeta; Acme's projects Alpha (tasks Design and Build) and Beta, in the
/// expense tree; and a client Omega that is in the list but not in the tree.
class DependencyTree : public testing::Test {
protected:
    // A null parent puts a node on the first level of tree 66. Items must be added before the
    // nodes that refer to them, and nodes before their children.
    void SetUp() override
    {
        CPRecord* acme = m_app.AddItem(16, "Acme");
        CPRecord* zeta = m_app.AddItem(16, "Zeta");
        m_app.AddItem(16, "Omega");
        CPRecord* alpha = m_app.AddItem(17, "Alpha");
        CPRecord* beta = m_app.AddItem(17, "Beta");
        CCTreeNode* acmeNode = m_app.AddNode(66, nullptr, acme);
        m_zetaNode = m_app.AddNode(66, nullptr, zeta);
        CCTreeNode* alphaNode = m_app.AddNode(66, acmeNode, alpha);
        m_app.AddNode(66, acmeNode, beta);
        m_app.AddNode(66, alphaNode, m_app.AddItem(68, "Design"));
        m_app.AddNode(66, alphaNode, m_app.AddItem(68, "Build"));
        // Needed for the typed text: setEditText has no effect on a combo that is not editable.
        m_combo.setEditable(true);
    }

    const CPRecordTree* Tree() { return &m_app.GetPulldownCache()->GetTree(66); }

    TestAppObject m_app;
    // Kept for two uses: a node without children, and a sibling that is not the first.
    CCTreeNode* m_zetaNode = nullptr;
    QComboBox m_combo;
};

TEST_F(DependencyTree, TheDependentComboListsTheChildrenReachedThroughThePath)
{
    // The path names the parents from the top down, and the children of the last one are listed:
    // {"Acme", "Alpha"} goes through Acme to Alpha and gives Design and Build. Each level must
    // match in full and in case. An empty level is not skipped, so {"Acme", ""} gives nothing
    // rather than Acme's projects.
    const struct {
        const char* what;
        QStringList path;
        QStringList expected;
    } cases[] = {
        {"first level", {}, {"Acme", "Zeta"}},
        {"projects of a client", {"Acme"}, {"Alpha", "Beta"}},
        {"third level", {"Acme", "Alpha"}, {"Design", "Build"}},
        {"a client without children", {"Zeta"}, {}},
        {"a client that is not in the tree", {"Omega"}, {}},
        {"letter case differs", {"acme"}, {}},
        {"a part of the value", {"Acm"}, {}},
        {"an empty level", {"Acme", ""}, {}},
        {"below a missing level", {"Nobody", "Alpha"}, {}},
    };
    for (const auto& c : cases) {
        m_combo.clear();
        // Old entries must go even when the path leads nowhere, or the combo would offer children
        // of an earlier parent.
        m_combo.addItems({"stale", "entries"});
        m_combo.setEditText("typed");
        ComboSignals spy(&m_combo);
        // The result is 1 even when nothing is listed, so it cannot be used to tell whether
        // children were found.
        EXPECT_EQ(FillDependentCombo(&m_combo, Tree(), c.path), 1) << c.what;
        EXPECT_EQ(entrytest::ComboEntries(m_combo), c.expected) << c.what;
        EXPECT_EQ(m_combo.currentIndex(), -1) << c.what;
        EXPECT_EQ(spy.Count(), 0) << c.what;
    }
}

TEST_F(DependencyTree, ChildrenAreVisitedFromTheHeadWhereverTheChildLinkPoints)
{
    CCTreeNode* root = m_app.GetPulldownCache()->GetTree(66).GetRoot();
    // Makes the root's child link point at the second sibling. A walk that simply started there
    // and went forward would lose Acme, yet both clients must be listed and found.
    root->pFirstChild = m_zetaNode;
    EXPECT_EQ(FillDependentCombo(&m_combo, Tree(), {}), 1);
    EXPECT_EQ(entrytest::ComboEntries(m_combo), QStringList({"Acme", "Zeta"}));
    // A fatal check, because the next line follows the pointer.
    ASSERT_NE(FindDependencyChild(root, "Acme"), nullptr);
    EXPECT_EQ(FindDependencyChild(root, "Acme")->data->GetText(), "Acme");
}

TEST_F(DependencyTree, WithoutAComboOrTreeNothingIsListed)
{
    // Only the missing combo gives 0. With a combo but no tree, the call still clears the stale
    // entry and returns 1.
    EXPECT_EQ(FillDependentCombo(nullptr, Tree(), {}), 0);
    m_combo.addItem("stale");
    EXPECT_EQ(FillDependentCombo(&m_combo, nullptr, {"Acme"}), 1);
    EXPECT_EQ(m_combo.count(), 0);
    // A missing parent and a parent without children both give null, so callers can walk down a
    // path without testing first.
    EXPECT_EQ(FindDependencyChild(nullptr, "Acme"), nullptr);
    EXPECT_EQ(FindDependencyChild(m_zetaNode, "Acme"), nullptr);
}

TEST(FillPulldownCombo, AppendsTheListInCacheOrderKeepingWhatTheComboShows)
{
    TestAppObject app;
    // The values are not in alphabetical order, so any sorting during the fill would show.
    for (const char* text : {"Zulu", "Alpha", "Mike"}) {
        app.AddItem(71, text);
    }
    // An entry in another list, which must not turn up among those of list 71.
    app.AddItem(16, "Acme");
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem("... any");
    // Qt selects the first entry added to an empty combo, so the index is cleared before the typed
    // text is set.
    combo.setCurrentIndex(-1);
    combo.setEditText("typed");
    ComboSignals spy(&combo);

    EXPECT_TRUE(FillPulldownCombo(&combo, 71));
    EXPECT_EQ(entrytest::ComboEntries(combo), QStringList({"... any", "Zulu", "Alpha", "Mike"}));
    EXPECT_EQ(combo.currentText(), "typed");
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(spy.Count(), 0);

    // The harder case for keeping the selection: the first insertion into an empty combo would
    // make Qt select entry 0, and the fill has to undo that.
    QComboBox empty;
    empty.setEditable(true);
    EXPECT_TRUE(FillPulldownCombo(&empty, 71));
    EXPECT_EQ(empty.currentIndex(), -1) << "filling an empty combo selects nothing";
    EXPECT_EQ(empty.currentText(), "");
}

TEST(FillPulldownCombo, NoCacheOrNoListLeavesTheComboAsItWas)
{
    // Declared outside the blocks so that the same combo, with its one entry, lives through all
    // the failing calls.
    QComboBox combo;
    combo.addItem("kept");
    {
        TestAppObject app;
        // List 500 does not exist and gives false, while list 72 exists without values and gives
        // true. The result tells about the list, not about entries added.
        EXPECT_FALSE(FillPulldownCombo(&combo, 500));
        EXPECT_TRUE(FillPulldownCombo(&combo, 72)) << "an empty list is a list";
    }
    {
        TestAppObject app(TestAppObject::WithoutCache);
        EXPECT_FALSE(FillPulldownCombo(&combo, 16));
    }
    // The application objects ended with their blocks, so this call runs with none at all.
    EXPECT_FALSE(FillPulldownCombo(&combo, 16)) << "no application object";
    EXPECT_EQ(entrytest::ComboEntries(combo), QStringList({"kept"}));
}

TEST(SelectComboText, SelectsAnEntryWithoutRegardToCaseElseKeepsTheTextAsTyped)
{
    // The whole text must match, but case may differ: "acme" selects entry 0 and shows its stored
    // spelling "Acme". "Beta" is only the start of "Beta Ltd", so it stays as typed with index -1.
    // An empty text leaves "before" in place.
    const struct {
        const char* text;
        int index;
        const char* shown;
    } cases[] = {
        {"acme", 0, "Acme"},    {"BETA LTD", 1, "Beta Ltd"}, {"Beta", -1, "Beta"},
        {"Gamma", -1, "Gamma"}, {"", -1, "before"},
    };
    for (const auto& c : cases) {
        QComboBox combo;
        combo.setEditable(true);
        combo.addItems({"Acme", "Beta Ltd"});
        combo.setCurrentIndex(-1);
        combo.setEditText("before");
        ComboSignals spy(&combo);
        // True is returned for unmatched and empty text too; whether an entry was found shows in
        // the index.
        EXPECT_TRUE(SelectComboText(&combo, c.text));
        EXPECT_EQ(combo.currentIndex(), c.index) << c.text;
        EXPECT_EQ(combo.currentText(), c.shown) << c.text;
        EXPECT_EQ(spy.Count(), 0) << c.text;
    }
}

TEST(FillPickerList, FlagCodesOfferAnyYesNoBeforeAnyListLookup)
{
    TestAppObject app;
    app.AddItem(99, "Customer"); // list 99 holds a term; code 99 still means the exported flag
    // These codes are decided before any list is consulted, which is why they give the same three
    // rows without a cache.
    for (const int code : {35, 36, 56, 57, 64, 65, 66, 99}) {
        QTreeWidget list;
        EXPECT_TRUE(FillPickerList(&list, code)) << code;
        EXPECT_EQ(Rows(list), QStringList({"... any", "yes", "no"})) << code;
    }
    TestAppObject noCache(TestAppObject::WithoutCache);
    QTreeWidget list;
    EXPECT_TRUE(FillPickerList(&list, 66));
    EXPECT_EQ(Rows(list), QStringList({"... any", "yes", "no"}));
}

TEST(FillPickerList, ListsOfferAnyFirstThenTheValues)
{
    TestAppObject app;
    app.AddItem(33, "Review");
    app.AddItem(33, "Draft");

    QTreeWidget list;
    // The row already present shows where new rows go: "... any" is put at the top, and the values
    // are appended after "earlier".
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{"earlier"}));
    EXPECT_TRUE(FillPickerList(&list, 33));
    EXPECT_EQ(Rows(list), QStringList({"... any", "earlier", "Review", "Draft"}));

    QTreeWidget empty;
    // List 32 has no values but is known, so "... any" is still offered.
    EXPECT_TRUE(FillPickerList(&empty, 32));
    EXPECT_EQ(Rows(empty), QStringList({"... any"}));

    QTreeWidget unknown;
    // When the lookup fails, not even "... any" is added, so the list stays untouched.
    EXPECT_FALSE(FillPickerList(&unknown, 500));
    EXPECT_EQ(unknown.topLevelItemCount(), 0);
    {
        TestAppObject noCache(TestAppObject::WithoutCache);
        EXPECT_FALSE(FillPickerList(&unknown, 33));
        EXPECT_EQ(unknown.topLevelItemCount(), 0);
    }
}

// The picker, run modally as its callers run it.

QTreeWidget* PickList(QDialog* dialog)
{
    return FindCtl<QTreeWidget>(dialog, PulldownPickerDlg::kListId);
}

// The rectangle is in viewport coordinates, so the events go to the viewport and not to the tree
// widget itself. The row must be visible, or its rectangle is empty.
void ClickRow(QTreeWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseMove(list->viewport(), rect.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

/// What the picker showed when it opened.
struct Shown {
    QString title;
    QString heading;
    QStringList rows;
    bool everyRowHasAnImage = false;
    bool listHasFocus = false;
};

// Copies everything out while the dialog is open, so the checks after DoModal need no widget
// pointers. Call it before any click that closes the dialog.
Shown Look(QDialog* dialog)
{
    Shown shown;
    QTreeWidget* list = PickList(dialog);
    shown.title = dialog->windowTitle();
    shown.heading = list->headerItem()->text(0);
    shown.rows = Rows(*list);
    // Starts false for an empty list; otherwise a list without rows would pass as having an image
    // in every row.
    shown.everyRowHasAnImage = list->topLevelItemCount() > 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        shown.everyRowHasAnImage &= !list->topLevelItem(i)->icon(0).isNull();
    }
    // Asks the dialog for its own focus child, which does not require the window to be active on
    // the desktop.
    shown.listHasFocus = dialog->focusWidget() == list;
    return shown;
}

class PickerDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // Term 99 is what a picker with field id 99 shows as heading and, with " Picker" added, as
        // title.
        m_app.Terms().SetAssigned(99, "Customer");
        for (const char* client : {"Acme", "Bolt", "Crane"}) {
            m_app.AddItem(16, client);
        }
    }

    TestAppObject m_app;
};

TEST_F(PickerDialog, OneClickPicksTheClickedValueInPulldownMode)
{
    PulldownPickerDlg picker(nullptr, PulldownPickerDlg::PulldownMode);
    // The field id decides the wording and the list id the values, so the two can differ.
    picker.SetFieldId(99);
    picker.SetListId(16);
    Shown shown;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        shown = Look(dialog);
        // Row 0 is "... any", which makes row 2 "Bolt", the second client.
        ClickRow(PickList(dialog), 2);
    });
    EXPECT_EQ(picker.DoModal(), PulldownPickerDlg::Ok);
    EXPECT_EQ(picker.m_strResult, "Bolt");
    EXPECT_EQ(shown.title, "Customer Picker");
    EXPECT_EQ(shown.heading, "Customer");
    EXPECT_EQ(shown.rows, QStringList({"... any", "Acme", "Bolt", "Crane"}));
    EXPECT_TRUE(shown.everyRowHasAnImage);
    EXPECT_TRUE(shown.listHasFocus);
}

TEST_F(PickerDialog, EnterOnTheListPicksTheEntryTheKeyboardMovedTo)
{
    PulldownPickerDlg picker(nullptr, PulldownPickerDlg::PulldownMode);
    picker.SetFieldId(145);
    // As a list id, 99 is a flag code, so the picker offers any, yes and no.
    picker.SetListId(99);
    QStringList rows;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        QTreeWidget* list = PickList(dialog);
        rows = Rows(*list);
        // The list opens at row 0, so two steps down pass "yes" and reach "no" in row 2.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(picker.DoModal(), PulldownPickerDlg::Ok);
    EXPECT_EQ(rows, QStringList({"... any", "yes", "no"}));
    EXPECT_EQ(picker.m_strResult, "no");
}

TEST_F(PickerDialog, StringListModeOffersTheCallersNamesUnderItsTitle)
{
    PulldownPickerDlg picker(nullptr, PulldownPickerDlg::StringListMode);
    picker.m_strTitle = "Report";
    // A long name is cut to 512 characters, never through a surrogate pair.
    const QString longName = QString(511, 'n') + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
    picker.m_strList = {"Monthly", "Weekly", longName};
    Shown shown;
    QIcon valueIcon;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        shown = Look(dialog);
        ClickRow(PickList(dialog), 2);
    });
    EXPECT_EQ(picker.DoModal(), PulldownPickerDlg::Ok);
    // The cut moves back to 511 to leave the pair out whole. It applies to the result only; the
    // row shows the full name.
    EXPECT_EQ(picker.m_strResult, QString(511, 'n'));
    EXPECT_EQ(shown.title, "Report Picker");
    EXPECT_EQ(shown.heading, "Report");
    // This mode adds no "... any" row, so row 2 is the third name.
    EXPECT_EQ(shown.rows, QStringList({"Monthly", "Weekly", longName}));
    EXPECT_TRUE(shown.everyRowHasAnImage);
}

TEST_F(PickerDialog, PulldownValuesAndCallersNamesShowDifferentImages)
{
    QImage images[2];
    // The mode is also the index into images. Both sources are set each time, so the mode alone
    // decides which one is shown.
    for (const int mode : {0, 1}) {
        PulldownPickerDlg picker(nullptr, mode);
        picker.SetFieldId(99);
        picker.SetListId(16);
        picker.m_strList = {"Monthly"};
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            images[mode] = PickList(dialog)->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
            testsupport::Reject(dialog);
        });
        EXPECT_EQ(picker.DoModal(), PulldownPickerDlg::Cancel);
    }
    ASSERT_FALSE(images[0].isNull());
    EXPECT_NE(images[0], images[1]);
}

TEST_F(PickerDialog, NothingIsPickedWhileSeveralEntriesAreSelected)
{
    PulldownPickerDlg picker(nullptr, PulldownPickerDlg::PulldownMode);
    picker.SetFieldId(99);
    picker.SetListId(16);
    bool stayedOpen = false;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        QTreeWidget* list = PickList(dialog);
        // Selects the rows directly, which gives two selected entries without a click that would
        // already pick one.
        list->topLevelItem(1)->setSelected(true);
        list->topLevelItem(2)->setSelected(true);
        QTest::keyClick(list, Qt::Key_Return);
        // Must be read before the dialog is rejected. Enter with two rows selected neither closes
        // the dialog nor sets a result.
        stayedOpen = dialog->isVisible();
        testsupport::Reject(dialog);
    });
    EXPECT_EQ(picker.DoModal(), PulldownPickerDlg::Cancel);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(picker.m_strResult, "");
}

TEST_F(PickerDialog, TheSelectedEntryIsDrawnHighlighted)
{
    PulldownPickerDlg picker(nullptr, PulldownPickerDlg::PulldownMode);
    picker.SetFieldId(99);
    picker.SetListId(16);
    int highlighted = 0;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        QTreeWidget* list = PickList(dialog);
        list->setCurrentItem(list->topLevelItem(2));
        const QRect row = list->visualItemRect(list->topLevelItem(2));
        const QImage image = list->viewport()->grab(row).toImage();
        const QRgb highlight = list->palette().color(QPalette::Highlight).rgb();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Each pixel that exactly equals the palette's highlight colour adds 1. One is
                // enough, since text and image cover part of the row.
                highlighted += image.pixel(x, y) == highlight;
            }
        }
        testsupport::Reject(dialog);
    });
    picker.DoModal();
    EXPECT_GT(highlighted, 0) << "the row's style must still paint the selection";
}

// Without a cache the assigned terms are out of reach, so the heading falls back to "Item" and the
// title is built from it. The failed list lookup leaves the picker empty, without "... any", but
// it still opens and can be cancelled.
TEST(PickerWithoutCache, ShowsTheItemHeadingAndOffersNothingForAList)
{
    TestAppObject app(TestAppObject::WithoutCache);
    PulldownPickerDlg picker(nullptr, PulldownPickerDlg::PulldownMode);
    picker.SetFieldId(99);
    picker.SetListId(16);
    Shown shown;
    const testsupport::NextModalDialog next([&](QDialog* dialog) {
        shown = Look(dialog);
        testsupport::Reject(dialog);
    });
    EXPECT_EQ(picker.DoModal(), PulldownPickerDlg::Cancel);
    EXPECT_EQ(shown.heading, "Item");
    EXPECT_EQ(shown.title, "Item Picker");
    EXPECT_TRUE(shown.rows.isEmpty());
    EXPECT_EQ(picker.m_strResult, "");
}

} // namespace pulldown_combo_test
