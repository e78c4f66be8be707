// The handheld's toolbar button choice: restoring it from the profile (stored, damaged or
// missing), writing it back, the edits of the "Button Options" dialog, and its cancel.

#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "platform/resource_library.h"
#include "shell/frame/toolbar_button_set.h"
#include "shell/options/button_options_dialog.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/scoped_slot.h"

#include <QHash>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

/// Integers in memory, installed as the program's profile while it lives.
class IntProfile : public AppProfile {
public:
    // Counts the call even when the entry is missing, so a test can tell how far a reader went
    // through the numbered entries.
    int GetProfileInt(const QString& section, const QString& entry, int fallback) const override
    {
        ++reads;
        return values.value(section + u'/' + entry, fallback);
    }
    bool WriteProfileInt(const QString& section, const QString& entry, int value) override
    {
        values.insert(section + u'/' + entry, value);
        return true;
    }
    // Strings and binary data are not kept: reads give the default or nothing, and writes report
    // failure.
    QString GetProfileString(const QString&, const QString&, const QString& d) const override
    {
        return d;
    }
    bool WriteProfileString(const QString&, const QString&, const QString&) override
    {
        return false;
    }
    std::optional<QByteArray> GetProfileBinary(const QString&, const QString&) const override
    {
        return std::nullopt;
    }
    bool WriteProfileBinary(const QString&, const QString&, const QByteArray&) override
    {
        return false;
    }

    // Keyed by section and entry joined with a slash, as in "MainToolBar/Button Options 4"; tests
    // also write here directly to plant damaged entries.
    QHash<QString, int> values;
    mutable int reads = 0;
    // Declared last, so the profile is installed once the map and the counter exist, and is taken
    // out before they are destroyed.
    testsupport::ScopedSlot<&SetAppProfile> installed{this};
};

// Builds a bar from command ids, where 0 stands for a separator. Separators use up no image: {1,
// 0, 2} gives command 1 image 0 and command 2 image 1.
ToolbarButtons Buttons(const QList<int>& commands)
{
    ToolbarButtons buttons;
    int image = 0;
    for (const int command : commands)
        buttons.append(command == 0 ? ToolbarButtonInfo{}
                                    : ToolbarButtonInfo{image++, command, false, QString()});
    return buttons;
}

// Reduces a list to its command ids for comparison; a separator comes out as 0, the same notation
// Buttons takes.
QList<int> Commands(const ToolbarButtons& buttons)
{
    QList<int> commands;
    for (const ToolbarButtonInfo& button : buttons)
        commands.append(button.commandId);
    return commands;
}

class ButtonOptions : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so
        // no test runs without its resources.
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_installed = std::make_unique<Installed>(m_library.Module());
        m_set.Attach(Buttons(m_bar), nullptr);
    }

    using Installed = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;
    ResourceLibrary m_library;
    // Declared after the library, so it is destroyed first and the module leaves the slot while
    // the library still exists.
    std::unique_ptr<Installed> m_installed;
    // The bar as loaded: 1, separator, 2, 3, separator, 4, separator, 5.
    const QList<int> m_bar = {1, 0, 2, 3, 0, 4, 0, 5};
    ToolbarButtonSet m_set;
};

TEST_F(ButtonOptions, RestoreTakesTheStoredButtonsOrHidesTheDefaults)
{
    // Stored ids decide both the selection and the order; the bar's other buttons go to the hidden
    // list in bar order, so {5, 0, 1} leaves {2, 3, 4}. Defaults are hidden from the back, so {2,
    // 3} gives {3, 2}. Hiding 5 leaves the separator before it at the end of the bar.
    const struct {
        const char* name;
        QList<int> stored;
        QList<int> defaults;
        bool changed;
        QList<int> visible;
        QList<int> hidden;
    } cases[] = {
        {"nothing stored, no defaults", {}, {}, false, {1, 0, 2, 3, 0, 4, 0, 5}, {}},
        // From the last button back; the separators left side by side become one.
        {"defaults", {}, {2, 3}, true, {1, 0, 4, 0, 5}, {3, 2}},
        {"the first button is never hidden", {}, {1, 5}, true, {1, 0, 2, 3, 0, 4, 0}, {5}},
        {"stored order with a separator", {5, 0, 1}, {2}, true, {5, 0, 1}, {2, 3, 4}},
        {"unknown and repeated ids skipped", {9, 1, 1, 40000}, {}, true, {1}, {2, 3, 4, 5}},
        {"only unknown ids", {9}, {}, true, {}, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        // A new set for each case, because Restore rearranges the lists it works on.
        ToolbarButtonSet set;
        set.Attach(Buttons(m_bar), nullptr);
        // The result tells whether the bar differs from the loaded one. It is true even when the
        // stored ids are all unknown, which leaves no button visible.
        EXPECT_EQ(set.Restore(c.stored, c.defaults), c.changed) << c.name;
        EXPECT_EQ(Commands(set.Visible()), c.visible) << c.name;
        EXPECT_EQ(Commands(set.Hidden()), c.hidden) << c.name;
        // Each button of the bar is in exactly one of the lists.
        for (const int command : {1, 2, 3, 4, 5})
            EXPECT_EQ(
                Commands(set.Visible()).count(command) + Commands(set.Hidden()).count(command), 1)
                << c.name << " " << command;
    }
}

TEST_F(ButtonOptions, TheProfileHoldsTheShownButtonsUpToAnEndMark)
{
    // Must live through the Save and ReadStoredIds calls below, which reach it through the
    // installed slot and not as an argument.
    IntProfile profile;
    const QString section = QStringLiteral("MainToolBar");
    const QString name = QStringLiteral("Button Options");
    EXPECT_EQ(ToolbarButtonSet::EntryName(name, 3), QStringLiteral("Button Options 3"));
    // Six buttons, then four: the end mark after the fourth hides the two left behind.
    ASSERT_TRUE(m_set.Restore({1, 2, 3, 0, 4, 5}, {}));
    ASSERT_TRUE(m_set.Save(section, name));
    ASSERT_TRUE(m_set.Restore({5, 4, 0, 3}, {}));
    // The first save wrote entries 0 to 5 and -1 at 6. This one writes 5, 4, 0, 3 at 0 to 3 and -1
    // at 4, so entry 5 still holds the old 5.
    ASSERT_TRUE(m_set.Save(section, name));
    EXPECT_EQ(ToolbarButtonSet::ReadStoredIds(section, name), (QList<int>{5, 4, 0, 3}));
    EXPECT_EQ(profile.values.value(section + QStringLiteral("/Button Options 4")), -1);
    EXPECT_EQ(profile.values.value(section + QStringLiteral("/Button Options 5")), 5)
        << "left behind, unread";

    // Damaged entries: no end mark stops at the first missing entry; 10,000 are read no
    // further than the bound.
    const QString other = QStringLiteral("NavToolBar");
    for (int position = 0; position < 3; ++position)
        profile.values.insert(other + u'/' + ToolbarButtonSet::EntryName(name, position), 4);
    // Repeated ids are returned as stored; it is Restore that drops them.
    EXPECT_EQ(ToolbarButtonSet::ReadStoredIds(other, name), (QList<int>{4, 4, 4}));
    // Zero is a valid stored value, a separator, so nothing in these entries ends the reading
    // before the bound does.
    for (int position = 0; position < 10000; ++position)
        profile.values.insert(other + u'/' + ToolbarButtonSet::EntryName(name, position), 0);
    // Forget the reads made so far, so that the count covers the next call alone.
    profile.reads = 0;
    EXPECT_EQ(ToolbarButtonSet::ReadStoredIds(other, name).size(),
              ToolbarButtonSet::kMaxStoredButtons);
    EXPECT_EQ(profile.reads, ToolbarButtonSet::kMaxStoredButtons);
}

TEST_F(ButtonOptions, EditsMoveButtonsBetweenTheListsAndOrderThem)
{
    ASSERT_TRUE(m_set.Restore({1, 2}, {}));
    // Hidden: 3, 4, 5 (rows 1 to 3; row 0 offers a separator, as often as asked).
    EXPECT_TRUE(m_set.ShowHidden(0));
    EXPECT_TRUE(m_set.ShowHidden(0));
    // Row 2 is the second hidden button, 4, because row 0 is the separator and does not go away
    // when used.
    EXPECT_TRUE(m_set.ShowHidden(2));
    // Only 3 and 5 are still hidden, so the last valid row is 2.
    EXPECT_FALSE(m_set.ShowHidden(3));
    EXPECT_FALSE(m_set.ShowHidden(-1));
    EXPECT_EQ(Commands(m_set.Visible()), (QList<int>{1, 2, 0, 0, 4}));
    EXPECT_EQ(Commands(m_set.Hidden()), (QList<int>{3, 5}));
    // The visible list has no extra row: index 2 is the first of the two separators. It is dropped
    // and does not join the hidden list.
    EXPECT_TRUE(m_set.HideVisible(2)); // a separator goes away
    // Command 1 goes to the end of the hidden list, not back to its place in the bar, hence {3, 5,
    // 1}.
    EXPECT_TRUE(m_set.HideVisible(0));
    EXPECT_FALSE(m_set.HideVisible(3));
    EXPECT_EQ(Commands(m_set.Visible()), (QList<int>{2, 0, 4}));
    EXPECT_EQ(Commands(m_set.Hidden()), (QList<int>{3, 5, 1}));
    EXPECT_FALSE(m_set.MoveUp(0));
    EXPECT_FALSE(m_set.MoveDown(2));
    // {2, 0, 4} becomes {2, 4, 0}, and the next move makes it {4, 2, 0}.
    EXPECT_TRUE(m_set.MoveUp(2));
    EXPECT_TRUE(m_set.MoveDown(0));
    EXPECT_EQ(Commands(m_set.Visible()), (QList<int>{4, 2, 0}));
    // The ids to store are the visible ones with the end mark -1 added; a separator in last place
    // is kept.
    EXPECT_EQ(m_set.StoredIds(), (QList<int>{4, 2, 0, -1}));
}

TEST_F(ButtonOptions, TheDialogHandsBackItsEditsOnOkAndNothingOnCancel)
{
    ASSERT_TRUE(m_set.Restore({1, 2}, {}));
    const ToolbarButtonSet before = m_set;
    const auto texts = [](int command) { return QStringLiteral("Command %1").arg(command); };
    // The same edits serve the cancelled and the accepted run, so both must start from visible {1,
    // 2} and hidden {3, 4, 5}. A failed ASSERT leaves only this lambda, and the caller still
    // closes the dialog.
    const auto edit = [](QDialog* dialog) {
        auto* hidden = FindCtl<QTreeWidget>(dialog, 1006);
        auto* visible = FindCtl<QTreeWidget>(dialog, 1048);
        ASSERT_TRUE(hidden && visible);
        // The separator row and the three hidden buttons.
        ASSERT_EQ(hidden->topLevelItemCount(), 4);
        EXPECT_EQ(hidden->topLevelItem(0)->text(0), QStringLiteral("----------"));
        EXPECT_EQ(hidden->topLevelItem(1)->text(0), QStringLiteral("Command 3"));
        hidden->setCurrentItem(hidden->topLevelItem(1));
        FindCtl<QPushButton>(dialog, 1046)->click();
        ASSERT_EQ(visible->topLevelItemCount(), 3);
        EXPECT_EQ(visible->topLevelItem(2)->text(0), QStringLiteral("Command 3"));
        // The button just shown stays selected, so the next click moves it without another
        // selection: {1, 2, 3} becomes {1, 3, 2}.
        EXPECT_EQ(visible->currentItem(), visible->topLevelItem(2));
        FindCtl<QPushButton>(dialog, 1007)->click();
        EXPECT_EQ(visible->topLevelItem(1)->text(0), QStringLiteral("Command 3"));
        visible->setCurrentItem(visible->topLevelItem(0));
        // Hides the selected first row, command 1, which leaves {3, 2} visible.
        FindCtl<QPushButton>(dialog, 1004)->click();
        EXPECT_EQ(hidden->topLevelItem(hidden->topLevelItemCount() - 1)->text(0),
                  QStringLiteral("Command 1"));
    };
    {
        // The block ends this handler's life before the one for the accepted run is created.
        const testsupport::NextModalDialog cancel([&](QDialog* dialog) {
            edit(dialog);
            FindCtl<QPushButton>(dialog, 2)->click();
        });
        EXPECT_EQ(RunButtonOptionsDialog(m_set, {}, texts, nullptr), 0);
    }
    // The edits were made in full before the cancel, so equality shows that they did not reach the
    // caller's set.
    EXPECT_EQ(m_set, before);
    const testsupport::NextModalDialog ok([&](QDialog* dialog) {
        edit(dialog);
        dialog->findChild<QToolButton*>(QStringLiteral("ok"))->click();
    });
    EXPECT_EQ(RunButtonOptionsDialog(m_set, {}, texts, nullptr), 1);
    EXPECT_EQ(Commands(m_set.Visible()), (QList<int>{3, 2}));
    EXPECT_EQ(Commands(m_set.Hidden()), (QList<int>{4, 5, 1}));
}

} // namespace
