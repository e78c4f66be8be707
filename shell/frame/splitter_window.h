#pragma once

#include "shell/frame/splitter_pane_state.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSplitter>

#include <functional>

class QStackedWidget;

/// The two-pane splitter that fills the main window: pane 0 holds one view (the context tree),
/// pane 1 holds several registered views of which one is shown at a time (the record list, the
/// HTML report view, the chart view). The panes lie side by side or one above the other and can
/// switch at run time; either pane can be hidden; the pane sizes are kept in the profile.
///
/// The splitter also knows its active pane: the one whose view last took the focus or a mouse
/// click, or that was made active by showing a view in it. When the active pane is hidden, the
/// other pane becomes active. The main window routes commands to the active view.
class ST_SplitterWnd : public QSplitter {
    Q_OBJECT

public:
    /// Makes the view of a pane as a child of `parent`; null when it cannot be made.
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;

    /// `splitterNumber` names the profile entry ("Panes_%d"); the main window's is 0.
    explicit ST_SplitterWnd(int splitterNumber = 0, QWidget* parent = nullptr);
    /// The pane sizes are stored by the window's closing (SaveState), not here.
    ~ST_SplitterWnd() override;

    /// Creates the view of pane 0 and, when `pane1` is given, a first view of pane 1 (not a
    /// registered one), side by side or stacked. False when a view cannot be made or the
    /// splitter already has its panes.
    bool CreateSplit(const ViewFactory& pane0, const ViewFactory& pane1, bool sideBySide);

    /// Registers a new view for `pane` (only pane 1 takes registered views) and shows it in
    /// place of the view shown so far, which stays alive. Its index, or -1 when the view cannot
    /// be made or the pane takes none.
    int AddView(int pane, const ViewFactory& factory);

    /// The registered view `index` of `pane`; -1 is the view after the shown one, wrapping to
    /// the first. Null for an index that is not registered.
    QWidget* GetView(int pane, int index) const;

    /// Shows registered view `index` in `pane` (-1: the next one, wrapping) and makes the pane
    /// active unless it is hidden. An index that is not registered changes nothing.
    void ShowView(int pane, int index);

    /// Index of the registered view shown in `pane` (0 until one is shown); -1 for a pane that
    /// takes no registered views.
    int GetShownView(int pane) const;
    int GetViewCount(int pane) const;

    /// The window in the pane's place. While pane 0 is hidden the one place left holds pane 1's
    /// view, so both pane numbers give that view. Null when the place has no window.
    QWidget* GetPaneWnd(int pane) const;

    bool IsPaneHidden(int pane) const { return m_state.IsPaneHidden(pane); }
    bool IsSideBySide() const { return m_state.IsSideBySide(); }

    /// Hides `pane` when no pane is hidden, shows it again when it is the hidden one (with the
    /// sizes it had before, and without making it active), otherwise does nothing.
    void TogglePane(int pane);

    /// Side by side <-> stacked; the panes keep their sizes, which now measure the other way.
    void SwitchOrientation();

    /// Reads the saved pane sizes and hidden pane from the profile (bad text gives the
    /// default) and applies them.
    void LoadState();
    /// Stores the current pane sizes and hidden pane in the profile.
    void SaveState();

    /// Takes the panes' current and minimum sizes into the state, unless a pane is hidden.
    /// Before the splitter was first shown its panes have no real size, and the state keeps the
    /// sizes last loaded.
    void ReadSizes();

    const SplitterPaneState& State() const { return m_state; }

    /// The active pane's view, or null when no pane is active yet.
    QWidget* GetActivePane() const;
    /// 0 or 1, or -1 when no pane is active yet.
    int GetActivePaneIndex() const { return m_activePane; }
    /// Makes `pane` active and gives its view the focus; a hidden pane is not made active.
    void SetActivePane(int pane);

signals:
    /// The active view changed: another pane became active, or another view is shown in the
    /// active pane.
    void activeViewChanged(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* PaneWidget(int pane) const;
    int PaneContaining(const QWidget* widget) const;
    void HidePane(int pane);
    void ShowHiddenPane();
    void ApplyOrientation();
    void ApplySizes(int size0, int size1);
    void MakeActive(int pane);
    void NotifyActiveView();
    void OnFocusChanged(QWidget* previous, QWidget* now);

    SplitterPaneState m_state;
    int m_splitterNumber;
    QWidget* m_firstPane = nullptr;
    QStackedWidget* m_viewHolder = nullptr;
    QList<QWidget*> m_views;
    int m_shownView = 0;
    int m_activePane = -1;
    QPointer<QWidget> m_activeView;
    bool m_shown = false;
    QMetaObject::Connection m_focusConnection;
};
