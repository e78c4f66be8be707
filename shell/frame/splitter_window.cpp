/*
 * Splits a window into one fixed widget (pane 0) and a stack of interchangeable views (pane 1).
 * CreateSplit has to come first; AddView then fills the stack and ShowView picks from it.
 * Orientation, hidden pane and sizes live in m_state, which LoadState and SaveState exchange with
 * the profile. Focus changes and mouse presses anywhere in the application lead to MakeActive, and
 * activeViewChanged goes out when the active view really differs.
 */
#include "shell/frame/splitter_window.h"

#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QEvent>
#include <QStackedWidget>

ST_SplitterWnd::ST_SplitterWnd(int splitterNumber, QWidget* parent)
    : QSplitter(parent)
    , m_splitterNumber(splitterNumber)
{
    // A pane becomes active when anything inside it takes the focus or a click, also a child
    // of a view (a list's viewport, an embedded editor), so both are watched application-wide.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_focusConnection =
            connect(app, &QApplication::focusChanged, this, &ST_SplitterWnd::OnFocusChanged);
        app->installEventFilter(this);
    }
}

ST_SplitterWnd::~ST_SplitterWnd()
{
    // The views are destroyed after this body; focus moving while they go must not reach a
    // half-destroyed splitter.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    disconnect(m_focusConnection);
}

// Works once: a second call returns false. When `pane0` yields nothing the splitter stays unbuilt
// and the call can be repeated; when `pane1` yields nothing the result is also false, but the
// split already stands.
bool ST_SplitterWnd::CreateSplit(const ViewFactory& pane0, const ViewFactory& pane1,
                                 bool sideBySide)
{
    if (m_firstPane || !pane0)
        return false;
    m_firstPane = pane0(this);
    if (!m_firstPane)
        return false;
    m_viewHolder = new QStackedWidget(this);
    addWidget(m_firstPane);
    addWidget(m_viewHolder);
    // Pane 0 keeps its size when the window grows or shrinks; pane 1 takes the rest.
    setStretchFactor(1, 1);
    m_state.SetSideBySide(sideBySide);
    ApplyOrientation();
    if (!pane1)
        return true;
    QWidget* view = pane1(m_viewHolder);
    if (!view)
        return false;
    // This view joins the stack but not m_views, so GetView and ShowView do not count it: the
    // first AddView still returns 0.
    m_viewHolder->addWidget(view);
    return true;
}

// The new view is shown at once, and its index is its place in the order of adding. Listeners hear
// of it just when pane 1 is the active pane.
int ST_SplitterWnd::AddView(int pane, const ViewFactory& factory)
{
    if (pane != 1 || !m_viewHolder || !factory)
        return -1;
    QWidget* view = factory(m_viewHolder);
    if (!view)
        return -1;
    m_viewHolder->addWidget(view);
    m_views.append(view);
    m_shownView = static_cast<int>(m_views.size()) - 1;
    m_viewHolder->setCurrentWidget(view);
    NotifyActiveView();
    return m_shownView;
}

QWidget* ST_SplitterWnd::GetView(int pane, int index) const
{
    if (pane != 1 || m_views.isEmpty())
        return nullptr;
    // -1 asks for the view after the shown one, wrapping round: with three views and index 2
    // shown, (2 + 1) % 3 gives 0.
    if (index == -1)
        index = (m_shownView + 1) % static_cast<int>(m_views.size());
    return index >= 0 && index < m_views.size() ? m_views[index] : nullptr;
}

void ST_SplitterWnd::ShowView(int pane, int index)
{
    if (pane != 1 || m_views.isEmpty())
        return;
    if (index == -1)
        index = (m_shownView + 1) % static_cast<int>(m_views.size());
    if (index < 0 || index >= m_views.size())
        return;
    m_shownView = index;
    // The stack changes first, so that SetActivePane focuses and announces the new view and not
    // the one it replaces.
    m_viewHolder->setCurrentWidget(m_views[index]);
    SetActivePane(1);
}

int ST_SplitterWnd::GetShownView(int pane) const
{
    return pane == 1 ? m_shownView : -1;
}

int ST_SplitterWnd::GetViewCount(int pane) const
{
    return pane == 1 ? static_cast<int>(m_views.size()) : 0;
}

// While pane 0 is hidden, asking for it gives the view shown in pane 1.
QWidget* ST_SplitterWnd::GetPaneWnd(int pane) const
{
    if (pane < 0 || pane > 1)
        return nullptr;
    if (pane == 0 && !IsPaneHidden(0))
        return m_firstPane;
    return m_viewHolder ? m_viewHolder->currentWidget() : nullptr;
}

void ST_SplitterWnd::TogglePane(int pane)
{
    if (!m_firstPane)
        return;
    switch (m_state.ToggleAction(pane)) {
    case SplitterPaneState::Toggle::Hide:
        HidePane(pane);
        break;
    case SplitterPaneState::Toggle::Show:
        ShowHiddenPane();
        break;
    case SplitterPaneState::Toggle::None:
        break;
    }
}

void ST_SplitterWnd::HidePane(int pane)
{
    // Has to precede SetHiddenPane, because sizes are no longer read once a pane counts as hidden;
    // these are the sizes ShowHiddenPane returns to.
    ReadSizes();
    m_state.SetHiddenPane(pane);
    // The other pane takes over before this one disappears: hiding pane 0 activates 1 - 0 = 1.
    if (m_activePane == pane)
        SetActivePane(1 - pane);
    PaneWidget(pane)->hide();
}

void ST_SplitterWnd::ShowHiddenPane()
{
    const int pane = m_state.HiddenPane();
    m_state.SetHiddenPane(-1);
    PaneWidget(pane)->show();
    ApplySizes(m_state.Size(0), m_state.Size(1));
}

void ST_SplitterWnd::SwitchOrientation()
{
    // The splitter keeps each pane's size across the turn, so widths become heights.
    m_state.SwitchOrientation();
    ApplyOrientation();
}

// Needs CreateSplit and the orientation beforehand, since the orientation selects which saved
// hidden index applies. Hiding comes last, after the sizes are in m_state, so that showing the
// pane again restores them.
void ST_SplitterWnd::LoadState()
{
    const QString defaultText = GetResString(ids::IDS_1_150_1_150);
    const QString text = ProfileString(SplitterProfileSection(),
                                       SplitterProfileEntry(m_splitterNumber), defaultText);
    const SplitterSavedPanes saved = ParseSplitterPanes(text).value_or(DefaultSplitterPanes());
    m_state.SetSizes(saved.size0, saved.size1);
    ApplyOrientation();
    ApplySizes(saved.size0, saved.size1);
    const int hidden = m_state.IsSideBySide() ? saved.hiddenColumn : saved.hiddenRow;
    if (hidden >= 0)
        TogglePane(hidden);
}

// With a pane hidden, or before the splitter was ever shown, ReadSizes changes nothing and the
// sizes kept in m_state are written.
void ST_SplitterWnd::SaveState()
{
    ReadSizes();
    WriteProfileString(SplitterProfileSection(), SplitterProfileEntry(m_splitterNumber),
                       FormatSplitterPanes(m_state.Saved()));
}

void ST_SplitterWnd::ReadSizes()
{
    // Before the first show the layout has given the panes no real sizes, and reading them would
    // replace the loaded ones.
    if (!m_shown || m_state.HiddenPane() != -1 || count() != 2)
        return;
    const QList<int> current = sizes();
    const auto minimum = [this](int pane) {
        const QWidget* widget = PaneWidget(pane);
        return m_state.IsSideBySide() ? widget->minimumWidth() : widget->minimumHeight();
    };
    m_state.ReadSizes({current[0], current[1]}, {minimum(0), minimum(1)});
}

QWidget* ST_SplitterWnd::GetActivePane() const
{
    if (m_activePane == 0)
        return m_firstPane;
    if (m_activePane == 1 && m_viewHolder)
        return m_viewHolder->currentWidget();
    return nullptr;
}

void ST_SplitterWnd::SetActivePane(int pane)
{
    if (!PaneWidget(pane) || IsPaneHidden(pane))
        return;
    // Activated before the focus moves: the focus change calls MakeActive again, which then finds
    // the same view and stays silent.
    MakeActive(pane);
    if (QWidget* view = GetActivePane())
        view->setFocus(Qt::OtherFocusReason);
}

// Sees the presses of the whole application and passes each one on. The widget test guards the
// cast, as windows that are not widgets receive presses too.
bool ST_SplitterWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const int pane = PaneContaining(static_cast<QWidget*>(watched));
        if (pane >= 0)
            MakeActive(pane);
    }
    return QSplitter::eventFilter(watched, event);
}

void ST_SplitterWnd::showEvent(QShowEvent* event)
{
    m_shown = true;
    QSplitter::showEvent(event);
}

QWidget* ST_SplitterWnd::PaneWidget(int pane) const
{
    if (pane == 0)
        return m_firstPane;
    if (pane == 1)
        return m_viewHolder;
    return nullptr;
}

int ST_SplitterWnd::PaneContaining(const QWidget* widget) const
{
    for (int pane = 0; pane < 2; ++pane) {
        const QWidget* paneWidget = PaneWidget(pane);
        // isAncestorOf stops at window borders, so a dialog opened from a view does not count as
        // part of its pane.
        if (paneWidget && (widget == paneWidget || paneWidget->isAncestorOf(widget)))
            return pane;
    }
    return -1;
}

void ST_SplitterWnd::ApplyOrientation()
{
    const bool sideBySide = m_state.IsSideBySide();
    setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
    for (int pane = 0; pane < 2; ++pane) {
        if (QWidget* widget = PaneWidget(pane)) {
            const int minimum = m_state.MinSize(pane);
            // The minimum applies along the split and is 0 across it: a minimum of 10 gives 10 x 0
            // side by side and 0 x 10 stacked.
            widget->setMinimumSize(sideBySide ? QSize(minimum, 0) : QSize(0, minimum));
        }
    }
}

void ST_SplitterWnd::ApplySizes(int size0, int size1)
{
    // -1 is a size not known yet: the layout then shares the room out by itself.
    if (size0 >= 0 && size1 >= 0 && count() == 2)
        setSizes({size0, size1});
}

void ST_SplitterWnd::MakeActive(int pane)
{
    m_activePane = pane;
    NotifyActiveView();
}

void ST_SplitterWnd::NotifyActiveView()
{
    QWidget* view = GetActivePane();
    if (view == m_activeView.data())
        return;
    // Stored before the signal, so a slot that leads back here with the same view does not emit
    // again.
    m_activeView = view;
    emit activeViewChanged(view);
}

// Focus that leaves the application or goes to a widget outside both panes keeps the last active
// pane.
void ST_SplitterWnd::OnFocusChanged(QWidget* /*previous*/, QWidget* now)
{
    const int pane = now ? PaneContaining(now) : -1;
    if (pane >= 0)
        MakeActive(pane);
}

#include "moc_splitter_window.cpp"
