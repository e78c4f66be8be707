#pragma once

#include "entry/search_dialog_rules.h"

#include <QDialog>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;

/// The window the two search dialogs share: their criteria on top (added by each dialog), then
/// the dates and period, the match switches and the saved searches with their buttons, OK and
/// Cancel. It binds the shared controls to the dialog's rules; OK ends it with 1, Cancel with 2.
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
    /// Adds a row of the criteria: a label that takes a term and its control (which keeps its
    /// own ids when `controlId` is 0).
    void AddCriterion(int labelId, const QString& label, QWidget* control, int controlId);
    /// A text criterion's row: its label's id, the label's text before the user's terms
    /// replace it, and the id of its editable combo.
    struct TextCriterion {
        int labelId;
        int labelTextId;
        int controlId;
    };
    void AddTextCriteria(std::initializer_list<TextCriterion> rows);
    /// An editable combo for a text criterion.
    QComboBox* NewTextCombo();
    /// A three-state box for a flag criterion, in the row of boxes below the texts.
    QCheckBox* AddFlagBox(int controlId, const QString& text);
    /// Connects the shared controls to `rules`, labels the dialog with the user's terms and
    /// shows the "... last" search.
    void Start(SearchDlg& rules, int dialogId);

private:
    void BuildSharedControls();

    SearchDlg* m_rules = nullptr;
    QGridLayout* m_criteria;
    QGridLayout* m_flags;
};
