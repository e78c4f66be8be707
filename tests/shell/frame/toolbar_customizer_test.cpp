/*
 * Tests the toolbar customizer on its own and then through its dialog. The customizer keeps two
 * lists, the buttons on the bar and those still available, and passes successful changes to a host
 * that can also refuse them. A fake host records what reaches it, so the tests can compare the
 * customizer's lists with what the host was told. Resetting takes over the host's stored
 * arrangement, and ending hands the final one back.
 */
#include "shell/frame/toolbar_customizer.h"

#include "core/values/resource_strings.h"
#include "resources/string_ids.h"
#include "shell/options/customize_toolbar_dialog.h"
#include "tests/shell/toolbar_test_support.h"

#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

ToolbarButtonInfo Button(int command, int image)
{
    return {image, command, false, QStringLiteral("Command %1").arg(command)};
}

/// A host offering buttons 1 to 4 (and a separator, which the customizer must not list twice),
/// recording what reaches it.
class FakeHost : public ToolbarCustomizeHost {
public:
    bool GetButtonInfo(int index, ToolbarButtonInfo& info) const override
    {
        // There is no count to ask for, so false for an index past the last button marks the end
        // of the offer. The index must not be negative.
        if (index >= m_offered.size())
            return false;
        info = m_offered[index];
        return true;
    }
    // While floating is set, the host refuses insertions and deletions alike. Tests can set it
    // after the customizer exists.
    bool QueryInsert(int) const override { return !floating; }
    bool QueryDelete(int) const override { return !floating; }
    void ToolbarChange(const ToolbarButtons& buttons) override { changes.append(buttons); }
    ToolbarButtons Reset() override { return stored; }
    void EndCustomize(const ToolbarButtons& buttons) override { ended.append(buttons); }

    bool floating = false;
    ToolbarButtons stored;
    QList<ToolbarButtons> changes;
    QList<ToolbarButtons> ended;

private:
    ToolbarButtons m_offered = {Button(1, 0), Button(2, 1), kSeparatorButton, Button(3, 2),
                                Button(4, 3)};
};

QList<int> Commands(const ToolbarButtons& buttons)
{
    QList<int> commands;
    for (const ToolbarButtonInfo& button : buttons)
        commands << button.commandId;
    return commands;
}

/// The bar shows buttons 1, a separator and 3, without texts, as the bar gives them.
ToolbarButtons BarButtons()
{
    // The empty braces in the middle make a default entry, whose command id 0 is that of a
    // separator.
    return {{0, 1, false, {}}, {}, {2, 3, false, {}}};
}

TEST(ToolbarCustomizer, OffersASeparatorAndEveryButtonNotOnTheBar)
{
    FakeHost host;
    const ToolbarCustomizer customizer(host, BarButtons());
    // Of the offered 1 to 4, buttons 1 and 3 are on the bar, leaving 2 and 4. One separator,
    // command 0, comes first, and the one the host offers is not added again.
    EXPECT_EQ(Commands(customizer.Available()), (QList<int>{0, 2, 4}));
    EXPECT_EQ(customizer.Available()[1].text, QStringLiteral("Command 2"));
    // The bar supplied no text for button 3, so this text has to come from the host's offer.
    EXPECT_EQ(customizer.Current()[2].text, QStringLiteral("Command 3"));
    EXPECT_TRUE(host.changes.isEmpty());
}

TEST(ToolbarCustomizer, ChangesReachTheHostAndMoveButtonsBetweenTheLists)
{
    FakeHost host;
    ToolbarCustomizer customizer(host, BarButtons());

    // The first argument is a row of the available list, the second the position on the bar. Row 2
    // of {0, 2, 4} is button 4.
    ASSERT_TRUE(customizer.Add(2, 0)); // button 4 before button 1
    EXPECT_EQ(Commands(customizer.Current()), (QList<int>{4, 1, 0, 3}));
    EXPECT_EQ(Commands(customizer.Available()), (QList<int>{0, 2}));
    ASSERT_TRUE(customizer.Add(0, 4)); // a separator at the end; it stays available
    EXPECT_EQ(Commands(customizer.Current()), (QList<int>{4, 1, 0, 3, 0}));
    EXPECT_EQ(Commands(customizer.Available()), (QList<int>{0, 2}));
    ASSERT_TRUE(customizer.Remove(1)); // button 1 goes back, in offered order
    EXPECT_EQ(Commands(customizer.Available()), (QList<int>{0, 1, 2}));
    // Removing button 1 left {4, 0, 3, 0}. Moving row 0 down gives {0, 4, 3, 0}, and moving row 3
    // up then gives {0, 4, 0, 3}.
    ASSERT_TRUE(customizer.MoveDown(0));
    ASSERT_TRUE(customizer.MoveUp(3));
    EXPECT_EQ(Commands(customizer.Current()), (QList<int>{0, 4, 0, 3}));

    // Two additions, one removal and two moves make five reports, one for each successful change.
    ASSERT_EQ(host.changes.size(), 5);
    EXPECT_EQ(host.changes.last(), customizer.Current());
    EXPECT_EQ(host.changes.first()[0].image, 3);
}

TEST(ToolbarCustomizer, RefusedOrOutOfRangeChangesChangeNothing)
{
    FakeHost host;
    ToolbarCustomizer customizer(host, BarButtons());
    EXPECT_FALSE(customizer.Add(3, 0)); // no such available button
    // The bar has three buttons, so positions 0 to 3 are valid for adding, 3 meaning the end.
    EXPECT_FALSE(customizer.Add(1, 4)); // past the end
    EXPECT_FALSE(customizer.Remove(3));
    EXPECT_FALSE(customizer.MoveUp(0));
    // The last button has nothing below it to change places with, just as the first has nothing
    // above.
    EXPECT_FALSE(customizer.MoveDown(2));

    // The host starts refusing only now, so its answer has to be asked for at the time of the
    // change, not remembered from construction.
    host.floating = true;
    EXPECT_FALSE(customizer.CanAdd(1, 0));
    EXPECT_FALSE(customizer.Add(1, 0));
    EXPECT_FALSE(customizer.Remove(0));
    EXPECT_FALSE(customizer.MoveDown(0));
    EXPECT_EQ(Commands(customizer.Current()), (QList<int>{1, 0, 3}));
    EXPECT_TRUE(host.changes.isEmpty());
}

TEST(ToolbarCustomizer, ResetTakesTheStoredArrangementAndEndStoresOnce)
{
    FakeHost host;
    host.stored = {{1, 2, false, {}}, {3, 4, false, {}}};
    ToolbarCustomizer customizer(host, BarButtons());
    customizer.Remove(0);
    customizer.Reset();
    EXPECT_EQ(Commands(customizer.Current()), (QList<int>{2, 4}));
    // The stored buttons carry no texts, so these are filled in from the offer after a reset too.
    EXPECT_EQ(customizer.Current()[1].text, QStringLiteral("Command 4"));
    EXPECT_EQ(Commands(customizer.Available()), (QList<int>{0, 1, 3}));
    // A reset is reported to the host as a change, like an edit.
    EXPECT_EQ(Commands(host.changes.last()), (QList<int>{2, 4}));

    customizer.End();
    // Ending twice must hand the arrangement over once, and afterwards further changes are
    // refused.
    customizer.End();
    ASSERT_EQ(host.ended.size(), 1);
    EXPECT_EQ(Commands(host.ended.first()), (QList<int>{2, 4}));
    EXPECT_FALSE(customizer.Remove(0));
}

/// The dialog over a customizer, as the window shows it.
class CustomizeDialogTest : public testing::Test {
protected:
    CustomizeDialogTest()
        : m_customizer(m_host, BarButtons())
        , m_dialog(m_customizer, [](int) { return QIcon(); })
    {
        m_dialog.show();
    }

    // Inside the tests of this fixture, this member hides the free function of the same name that
    // makes button descriptions.
    QPushButton* Button(const char* name) const
    {
        return m_dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // The order of these members matters: the customizer is built on the host and the dialog on
    // the customizer, so each must exist before the next and outlive it.
    FakeHost m_host;
    ToolbarCustomizer m_customizer;
    CCustomizeToolbarDlg m_dialog;
};

TEST_F(CustomizeDialogTest, ListsShowTextsSeparatorsAndAnEmptyLastRow)
{
    QListWidget* available = m_dialog.AvailableList();
    QListWidget* current = m_dialog.CurrentList();
    ASSERT_EQ(available->count(), 3);
    EXPECT_EQ(available->item(0)->text(), GetResString(ids::IDS_SEPARATOR));
    EXPECT_EQ(available->item(2)->text(), QStringLiteral("Command 4"));
    // Three buttons on the bar plus the empty last row, which stands for the position after the
    // last button.
    ASSERT_EQ(current->count(), 4);
    EXPECT_EQ(current->item(1)->text(), GetResString(ids::IDS_SEPARATOR));
    EXPECT_TRUE(current->item(3)->text().isEmpty());
    EXPECT_FALSE(Button("moveUpButton")->isEnabled()); // the first row is selected
}

TEST_F(CustomizeDialogTest, ButtonsAddRemoveAndMoveTheSelectedRows)
{
    m_dialog.AvailableList()->setCurrentRow(2);
    m_dialog.CurrentList()->setCurrentRow(3); // the empty row: add at the end
    QTest::mouseClick(Button("addButton"), Qt::LeftButton);
    EXPECT_EQ(Commands(m_customizer.Current()), (QList<int>{1, 0, 3, 4}));
    EXPECT_EQ(m_dialog.CurrentList()->count(), 5);

    // The added button 4 now sits in row 3, just before the empty row.
    m_dialog.CurrentList()->setCurrentRow(3);
    QTest::mouseClick(Button("moveUpButton"), Qt::LeftButton);
    EXPECT_EQ(Commands(m_customizer.Current()), (QList<int>{1, 0, 4, 3}));
    EXPECT_EQ(m_dialog.CurrentList()->currentRow(), 2); // the selection follows the button

    m_dialog.CurrentList()->setCurrentRow(4);
    EXPECT_FALSE(Button("removeButton")->isEnabled()); // the empty row cannot be removed
    m_dialog.CurrentList()->setCurrentRow(0);
    QTest::mouseClick(Button("removeButton"), Qt::LeftButton);
    EXPECT_EQ(Commands(m_customizer.Current()), (QList<int>{0, 4, 3}));
    // With button 4 on the bar, the available list is the separator, 1 and 2, so the removed
    // button appears in row 1, in offered order.
    EXPECT_EQ(m_dialog.AvailableList()->item(1)->text(), QStringLiteral("Command 1"));
    // The three clicks each reported one change; selecting rows reports none.
    EXPECT_EQ(m_host.changes.size(), 3);
}

TEST_F(CustomizeDialogTest, ResetShowsTheStoredArrangementAndCloseEndsTheCustomisation)
{
    m_host.stored = {{3, 4, false, {}}};
    QTest::mouseClick(Button("resetButton"), Qt::LeftButton);
    // One stored button and the empty last row.
    ASSERT_EQ(m_dialog.CurrentList()->count(), 2);
    EXPECT_EQ(m_dialog.CurrentList()->item(0)->text(), QStringLiteral("Command 4"));

    QTest::mouseClick(Button("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(m_dialog.isVisible());
    // Closing the dialog is what ends the customisation, and the host receives the final
    // arrangement once.
    ASSERT_EQ(m_host.ended.size(), 1);
    EXPECT_EQ(Commands(m_host.ended.first()), (QList<int>{4}));
}

} // namespace
