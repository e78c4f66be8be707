#pragma once

#include "entry/search/search_dialog_rules.h"

#include <QDialog>

#include <initializer_list>
#include <memory>

class QComboBox;

namespace Ui {
class SearchDialog;
}

/// The window the two search dialogs share: their criteria on top (set up by each dialog in
/// `CriteriaArea`), then the dates and period, the match switches and the saved searches with
/// their buttons, OK and Cancel. It binds the shared controls to the dialog's rules; OK ends it
/// with 1, Cancel with 2.
class SearchDialog : public QDialog, public SearchDlgView {
    Q_OBJECT

public:
    explicit SearchDialog(QWidget* parent);
    ~SearchDialog() override;

    void accept() override;
    void reject() override;

    // SearchDlgView
    QWidget* Window() override { return this; }
    QComboBox* Combo(int controlId) const override;
    void SetCheckState(int controlId, Qt::CheckState state) override;
    Qt::CheckState CheckState(int controlId) const override;
    void EnableControl(int controlId, bool enable) override;
    void SetDate(int controlId, const QDate& date) override;
    QDate Date(int controlId) const override;
    void EnableDateControls(bool byDate) override;
    bool AskSearchName(QString& name) override;

protected:
    /// The empty widget above the shared controls that holds the dialog's own criteria.
    QWidget* CriteriaArea() const;
    /// Makes the editable combos of the text criteria keep typed text as typed.
    void PrepareTextCombos(std::initializer_list<int> controlIds);
    /// Connects the shared controls to `rules`, labels the dialog with the user's terms and
    /// shows the "... last" search.
    void Start(SearchDlg& rules, int dialogId);

private:
    std::unique_ptr<Ui::SearchDialog> m_ui;
    SearchDlg* m_rules = nullptr;
};
