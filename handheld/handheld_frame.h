#pragma once

// The handheld program's screen: a fixed 240 x 320 window titled with the product name. From
// the top: the title strip, the main toolbar (toolbar 128), the context tree over the record
// list of the current mode, the information bar, and the menu bar 128 with its six buttons,
// each opening one pop-up of the main menu. A tap-and-hold (or right click) on the list opens
// its action menu (104), on the tree its action menu (135).
//
// Commands without a handler here are shown disabled: this frame handles the mode switches,
// Refresh, the synchronisation reload (1045) and Exit (57665).

#include <QHash>
#include <QString>
#include <QWidget>

class CVOSrcMgr;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QTreeWidget;
struct MenuItemResource;

inline constexpr int kHandheldScreenWidth = 240;
inline constexpr int kHandheldScreenHeight = 320;

class HandheldFrame : public QWidget {
    Q_OBJECT

public:
    explicit HandheldFrame(CVOSrcMgr& manager, QWidget* parent = nullptr);

    /// Reads the records of the current mode from the database into the list and the tree.
    void RefreshAll();
    /// Runs the command `id` as its menu item or button would; false when it has no handler.
    bool RunCommand(int id);
    /// Restored when hidden, raised and activated.
    void BringToFront();

    /// 1 for time records, 2 for expense records.
    int Mode() const { return m_mode; }
    int RecordCount() const;
    QTreeWidget* RecordList() const { return m_list; }
    QTreeWidget* ContextTree() const { return m_tree; }
    QList<QToolButton*> MenuBarButtons() const { return m_menuButtons; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* MakeTitleStrip();
    QWidget* MakeToolbar();
    QWidget* MakeMenuBar();
    void FillMenu(QMenu& menu, const QList<MenuItemResource>& items);
    QAction* CommandAction(int id, const QString& text);
    void ShowPopup(int menuId, const QPoint& globalPoint);
    void UpdateCommandStates();

    CVOSrcMgr& m_manager;
    int m_mode = 1;
    QTreeWidget* m_tree = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_infoBar = nullptr;
    QList<QToolButton*> m_menuButtons;
    QHash<int, QAction*> m_actions;
};
