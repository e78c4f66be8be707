/*
 * Checks how a command is looked up through several tables asked in a fixed order, and how the
 * actions built on such a route follow it. Most tests register handlers in the two tables of a
 * Route, then ask for the state or run the command and read the log to see who answered.
 */
#include "shell/base/command_actions.h"
#include "shell/base/command_table.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int kCommand = 500;

/// A view's table and the window's table, asked in that order, with a log of what ran.
struct Route {
    CommandTable view;
    CommandTable frame;
    QStringList ran;
    // The route holds `this`, as the handlers made by Log do, so a Route must stay where it was
    // built.
    CommandRoute route{[this] { return QList<const CommandTable*>{&view, &frame}; }};

    CommandTable::Handler Log(const QString& who)
    {
        return [this, who](int) { ran << who; };
    }
};

TEST(CommandRoute, TheFirstTableWithAHandlerRunsTheCommand)
{
    Route r;
    r.view.On(kCommand, r.Log("view"));
    r.frame.On(kCommand, r.Log("frame"));
    EXPECT_TRUE(r.route.State(kCommand).enabled);
    EXPECT_TRUE(r.route.Execute(kCommand));
    EXPECT_EQ(r.ran, QStringList{"view"});
}

// State and execution are looked up separately. The view has only an update handler, which decides
// the state, so the frame's own handler never gets to disable the command; the run still falls
// through to the frame.
TEST(CommandRoute, TheFirstUpdateHandlerDecidesTheState)
{
    Route r;
    r.view.OnUpdate(kCommand, [](int, CommandUpdate& update) { update.checked = true; });
    r.frame.On(kCommand, r.Log("frame"),
               [](int, CommandUpdate& update) { update.enabled = false; });
    const CommandUpdate state = r.route.State(kCommand);
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.checked, true);
    EXPECT_TRUE(r.route.Execute(kCommand));
    EXPECT_EQ(r.ran, QStringList{"frame"});
}

TEST(CommandRoute, DisabledOrUnhandledCommandsDoNotRun)
{
    Route r;
    r.frame.OnUpdate(kCommand, [](int, CommandUpdate& update) { update.enabled = true; });
    // An update handler cannot enable a command that no table runs.
    EXPECT_FALSE(r.route.State(kCommand).enabled);
    EXPECT_FALSE(r.route.Execute(kCommand));

    r.view.On(kCommand + 1, r.Log("view"),
              [](int, CommandUpdate& update) { update.enabled = false; });
    EXPECT_FALSE(r.route.Execute(kCommand + 1));
    EXPECT_TRUE(r.ran.isEmpty());
}

TEST(CommandActions, OneActionPerCommandFollowsItsUpdateHandler)
{
    Route r;
    bool checked = false;
    r.frame.On(kCommand, r.Log("frame"),
               [&checked](int, CommandUpdate& update) { update.checked = checked; });
    CommandActions actions(r.route);
    QAction* action = actions.Action(kCommand);
    EXPECT_EQ(actions.Action(kCommand), action);
    EXPECT_EQ(CommandActions::CommandId(action), kCommand);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_FALSE(action->isChecked());
    checked = true;
    // The handler reads `checked` by reference, but the action takes over the new value only at
    // the refresh.
    actions.RefreshAll();
    EXPECT_TRUE(action->isChecked());

    QSignalSpy executed(&actions, &CommandActions::executed);
    action->trigger();
    EXPECT_EQ(r.ran, QStringList{"frame"});
    EXPECT_EQ(executed.count(), 1);
    // An unhandled command still gets an action, a disabled one.
    EXPECT_FALSE(actions.Action(kCommand + 7)->isEnabled());
}

} // namespace
