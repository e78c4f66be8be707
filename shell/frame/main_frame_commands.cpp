// The main window's own commands and the route every command takes: the active view, the
// window, then the application.

#include "shell/frame/main_frame.h"

#include "core/config/app_config.h"
#include "core/records/record_mode.h"
#include "resources/command_ids.h"
#include "shell/base/command_actions.h"
#include "shell/context_tree/context_tree_view.h"
#include "shell/frame/frame_application.h"
#include "shell/frame/frame_tray.h"
#include "shell/frame/splitter_window.h"

#include <QTimer>

// The check mark asks isVisibleTo(this), which ignores whether the window itself is on screen, so
// a shown bar stays checked while the window is hidden. Both handlers keep the bare pointer, so
// `bar` must live as long as the command can run.
void CMainFrame::AddBarToggle(int commandId, QWidget* bar)
{
    m_commands.On(
        commandId, [bar](int) { bar->setVisible(!bar->isVisible()); },
        [this, bar](int, CommandUpdate& update) { update.checked = bar->isVisibleTo(this); });
}

// Registering touches no pane: the handlers read m_splitter and the other members only when a
// command runs or its state is asked for.
void CMainFrame::AddWindowCommands()
{
    using namespace ids;
    m_commands.On(ID_REFRESH, [this](int) { RefreshAll(); });
#ifdef HOURLOOM_HANDHELD
    // The View menu's Refresh; the action menus send ID_REFRESH.
    m_commands.On(ID_REFRESH_ALL, [this](int) { RefreshAll(); });
    AddExpandCollapseCommand();
#endif
    // Reloads only when a configuration exists and has the option set; otherwise the command runs
    // and does nothing.
    m_commands.On(ID_SYNC_REFRESH, [this](int) {
        const CHLMAppCfg* config = GetAppCfg();
        if (config && config->m_bRefreshAfterSync)
            RefreshAll();
    });
    // Exit closes the window as its close button does: the same questions and the same saving.
    m_commands.On(ID_APP_EXIT, [this](int) { close(); });
#ifndef HOURLOOM_HANDHELD
    m_commands.On(
        ID_TRAY_RESTORE, [this](int) { RestoreFromTray(); },
        [this](int, CommandUpdate& update) {
            update.enabled = tray_rules::RestoreEnabled(isMinimized(), isVisible());
        });
    m_commands.On(
        ID_TRAY_HIDE, [this](int) { HideToTray(); },
        [this](int, CommandUpdate& update) {
            update.enabled =
                tray_rules::HideEnabled(TrayIcon() != nullptr, isVisible(), isMinimized());
        });
#endif
    m_commands.On(
        ID_TOGGLE_CONTEXT_TREE, [this](int) { m_splitter->TogglePane(0); },
        [this](int, CommandUpdate& update) { update.checked = !m_splitter->IsPaneHidden(0); });
    // Builds the update handler for one orientation. With the panes side by side, split(true)
    // gives a checked item and split(false) an unchecked one; both are disabled while pane 0 is
    // hidden, as there is nothing to arrange.
    const auto split = [this](bool sideBySide) {
        return [this, sideBySide](int, CommandUpdate& update) {
            update.enabled = !m_splitter->IsPaneHidden(0);
            update.checked = m_splitter->IsSideBySide() == sideBySide;
            update.radio = true;
        };
    };
    // SwitchOrientation() takes no target, so the current orientation is compared first; choosing
    // the one already in use leaves the splitter alone.
    const auto switchTo = [this](bool sideBySide) {
        return [this, sideBySide](int) {
            if (m_splitter->IsSideBySide() != sideBySide)
                m_splitter->SwitchOrientation();
        };
    };
    m_commands.On(ID_SPLIT_HORIZONTAL, switchTo(false), split(false));
    m_commands.On(ID_SPLIT_VERTICAL, switchTo(true), split(true));
    // Reads the global mode at each update, so the check mark also follows a mode change that did
    // not come from these commands.
    const auto modeState = [](int kind, int set) {
        return [kind, set](int, CommandUpdate& update) {
            update.checked = g_nRecordKind == kind && g_nRecordSet == set;
        };
    };
    const struct {
        int command;
        int kind;
        int set;
    } modes[] = {
        {ID_MODE_TIME, kRecordKindTime, kRecordSetActive},
        {ID_MODE_EXPENSE, kRecordKindExpense, kRecordSetActive},
#ifndef HOURLOOM_HANDHELD
        // The handheld keeps no archive.
        {ID_MODE_TIME_ARCHIVE, kRecordKindTime, kRecordSetArchive},
        {ID_MODE_EXPENSE_ARCHIVE, kRecordKindExpense, kRecordSetArchive},
#endif
    };
    // `mode` is captured by value because the handlers outlive this local table.
    for (const auto& mode : modes) {
        m_commands.On(
            mode.command, [this, mode](int) { SwitchRecordMode(mode.kind, mode.set); },
            modeState(mode.kind, mode.set));
    }
    m_commands.On(
        ID_REPORT_CLOSE, [this](int) { OnCloseReportView(); },
        [this](int, CommandUpdate& update) { update.enabled = IsReportViewActive(); });
}

// Leaves the decision to the tree's own update handler instead of examining the selection here.
// Null also when pane 0 holds another kind of view.
CDataTreeView* CMainFrame::ExpandableTree() const
{
    if (!m_splitter || m_splitter->IsPaneHidden(0))
        return nullptr;
    auto* tree = dynamic_cast<CDataTreeView*>(m_splitter->GetPaneWnd(0));
    CommandUpdate update;
    return tree && tree->Commands().Update(ids::ID_EXPAND_COLLAPSE, update) && update.enabled
               ? tree
               : nullptr;
}

void CMainFrame::AddExpandCollapseCommand()
{
    // Works on the context tree's selected node whichever view is active, while the tree is
    // shown and that node has children.
    m_commands.On(
        ids::ID_EXPAND_COLLAPSE,
        [this](int id) {
            // Looked up again on running, since the selection or the pane may have changed after
            // the last state update.
            if (CDataTreeView* tree = ExpandableTree())
                tree->Commands().Execute(id);
        },
        [this](int, CommandUpdate& update) { update.enabled = ExpandableTree() != nullptr; });
}

// Built anew on each call, because the active pane can change between commands. The order is the
// route's order, so the view must stay first and the application last.
QList<const CommandTable*> CMainFrame::CommandTables() const
{
    // Until every bar and pane exists, no command is offered.
    if (!m_created)
        return {};
    QList<const CommandTable*> tables;
    // An active pane that is no CommandTarget adds nothing, which leaves the window's and the
    // application's tables.
    if (const auto* view = dynamic_cast<const CommandTarget*>(m_splitter->GetActivePane()))
        tables << &view->Commands();
    tables << &m_commands << &m_app.Commands();
    return tables;
}

QAction* CMainFrame::CommandAction(int commandId)
{
    return m_actions->Action(commandId);
}

void CMainFrame::UpdateCommandStates()
{
    m_actions->RefreshAll();
}

// Whether the command is enabled is decided when the timer fires, not now. With the window as the
// timer's context, a command still pending when the window is destroyed is dropped.
void CMainFrame::PostCommand(int commandId)
{
    QTimer::singleShot(0, this, [this, commandId] { ExecuteCommand(commandId); });
}

// The request is announced before the command runs, so listeners hear of refused commands too. The
// states are refreshed afterwards in either case, as a command can change what others depend on.
bool CMainFrame::ExecuteCommand(int commandId)
{
    emit commandRequested(commandId);
    const bool done = m_actions->Execute(commandId);
    UpdateCommandStates();
    return done;
}
