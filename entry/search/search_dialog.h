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
/// with 1, Cancel with 2. The handheld shows its own full-screen template instead, whose shared
/// controls carry ids of their own; the rules keep addressing them by the desktop's ids.
class SearchDialog : public QDialog, public SearchDlgView {
    Q_OBJECT

public:
    /// `handheldTemplateId`: the handheld's template of the dialog.
    SearchDialog(QWidget* parent, int handheldTemplateId);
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

    /// The handheld's id of the control the rules call `desktopId` (the same id for most).
    static int HandheldCtlId(int desktopId);

protected:
    /// True when the dialog shows the handheld's template, which holds the criteria too.
    bool IsHandheldForm() const { return m_form != nullptr; }
    /// The empty widget above the shared controls that holds the dialog's own criteria.
    QWidget* CriteriaArea() const;
    /// Makes the editable combos of the text criteria keep typed text as typed.
    void PrepareTextCombos(std::initializer_list<int> controlIds);
    /// Connects the shared controls to `rules`, labels the dialog with the user's terms and
    /// shows the "... last" search.
    void Start(SearchDlg& rules, int dialogId);

private:
    /// The id the control the rules call `controlId` carries in this dialog's form.
    int FormId(int controlId) const;

    std::unique_ptr<Ui::SearchDialog> m_ui;
    QWidget* m_form = nullptr;
    int m_handheldTemplateId = 0;
    SearchDlg* m_rules = nullptr;
};
