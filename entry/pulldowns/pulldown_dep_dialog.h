#pragma once

// The pulldown dependency editor's window: the tree of the current record mode on the left,
// the next level's free values on the right, bound to PulldownDepEditor.

#include "entry/pulldowns/pulldown_dep_editor.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QVector>

#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class PulldownDepDialog;
}

class CPulldownDepDlg : public QDialog, public PulldownDepView {
    Q_OBJECT

public:
    static constexpr int kMinWidth = 700;
    static constexpr int kMinHeight = 330;
    /// The images of the editor's image list that its items show.
    static constexpr int kValueImage = 0;
    static constexpr int kListedValueImage = 1;
    static constexpr int kSelectedValueImage = 2;
    static constexpr int kRootImage = 4;
    static constexpr int kSelectedRootImage = 6;
    /// The handheld's form: its template, tree, value list and images.
    static constexpr int kDeviceDialogTemplate = 277;
    static constexpr int kDeviceTree = 1025;
    static constexpr int kDeviceValues = 1026;
    static constexpr int kDeviceImagesBitmap = 271;

    CPulldownDepDlg(QWidget* owner, PulldownInfoCache& cache, int mode);
    ~CPulldownDepDlg() override;

    PulldownDepEditor& Rules() { return *m_rules; }
    bool IsModified() const { return m_rules->IsModified(); }

    QWidget* Window() override { return this; }
    bool AskText(const QString& title, const QString& initial, QString& text) override;

    /// Shows the editor's state: the tree, the value list and the buttons' enabled states.
    void Refresh();

    void accept() override;
    void reject() override;

private:
    void Run(void (PulldownDepEditor::*operation)());
    void FillTree(QTreeWidgetItem* item, const DepNode& node);
    void FillValues();
    void UpdateButtons();
    void SavePosition();
    void RestorePosition();

    std::unique_ptr<Ui::PulldownDepDialog> m_ui;
    std::unique_ptr<PulldownDepEditor> m_rules;
    /// Built from the handheld's template.
    bool m_device = false;
    QTreeWidget* m_tree = nullptr;
    QTreeWidget* m_values = nullptr;
    /// The editor's command of each button.
    QHash<QPushButton*, int> m_commands;
    /// The editor's index of the value shown in each row of the value list.
    QVector<int> m_valueOrder;
    QHash<QTreeWidgetItem*, const DepNode*> m_nodes;
    QIcon m_rootIcon;
    QIcon m_nodeIcon;
    QIcon m_valueIcon;
};

/// Runs the editor over the cache's tree of the current record mode and stores that tree when
/// the editor changed its shape; a store that fails is reported.
void RunPulldownDependencies(QWidget* owner);
