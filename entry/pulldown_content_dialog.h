#pragma once

// The pulldown content editor: one page for each of the eleven pulldown lists in a tabbed
// dialog. The pages carry their own rules (PulldownListEditPage), so the sheet only holds
// them; every change is written at once and the sheet has nothing to apply or undo.

#include "entry/pulldown_list_edit_page.h"

#include <QDialog>
#include <QWidget>

#include <memory>

namespace Ui {
class PulldownContentDialog;
class PulldownListPage;
} // namespace Ui

/// One page: an edit for a new value, the list's values and the four buttons.
class PulldownListPageWidget : public QWidget, public PulldownListPageView {
    Q_OBJECT

public:
    PulldownListPageWidget(int listId, QWidget* parent = nullptr);
    ~PulldownListPageWidget() override;

    PulldownListEditPage& Rules() { return m_rules; }

    QWidget* Window() override { return window(); }
    QString NewValueText() const override;
    void SetNewValueText(const QString& text) override;
    int SelectedRow() const override;
    QString RowText(int row) const override;
    void SetValues(const QStringList& values) override;
    void RemoveRow(int row) override;
    void SetAddIsDefault(bool add) override;
    bool AskText(const QString& initial, QString& text) override;

private:
    std::unique_ptr<Ui::PulldownListPage> m_ui;
    PulldownListEditPage m_rules;
};

class CPulldownContentSheet : public QDialog {
    Q_OBJECT

public:
    explicit CPulldownContentSheet(QWidget* owner);
    ~CPulldownContentSheet() override;

    PulldownListPageWidget* Page(int index) const;
    int PageCount() const;

private:
    std::unique_ptr<Ui::PulldownContentDialog> m_ui;
};

/// Runs the sheet modally over `owner`; true when it was shown, whichever button closed it.
bool CreatePulldownContentSheet(QWidget* owner);
