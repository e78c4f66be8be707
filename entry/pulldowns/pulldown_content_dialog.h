#pragma once

// The pulldown content editor: a property sheet with one page for each of the eleven pulldown
// lists. The pages carry their own rules (PulldownListEditPage), so the sheet only holds them;
// every change is written at once and the sheet has nothing to apply or undo.

#include "entry/pulldowns/pulldown_list_edit_page.h"

#include "core/widgets/property_sheet.h"

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ui {
class PulldownListPage;
} // namespace Ui

/// One page: an edit for a new value, the list's values and the four buttons.
class PulldownListPageWidget : public PropertyPage, public PulldownListPageView {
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
    /// The handheld's page: built from its template, its list sorted.
    bool m_sorted = false;
    QLineEdit* m_newValue = nullptr;
    QListWidget* m_values = nullptr;
    QPushButton* m_addButton = nullptr;
};

/// The sheet; a page is built, and its list filled, when it is first shown.
class CPulldownContentSheet : public PropertySheet {
    Q_OBJECT

public:
    explicit CPulldownContentSheet(QWidget* owner);

    /// The page at `index`, or null while it has not been shown.
    PulldownListPageWidget* ListPage(int index) const;
};

/// Runs the sheet modally over `owner`; true when it was shown, whichever button closed it.
bool CreatePulldownContentSheet(QWidget* owner);
