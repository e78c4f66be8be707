#pragma once

#include "entry/expense/expense_record_rules.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ExpenseRecordDialog;
}

/// The expense record dialog window: its controls bound to `ExpenseRecordDlgRules`. It edits the
/// record it is given in place and stores nothing; OK ends it with 1 and Cancel with 2.
class ExpenseRecordDialog : public QDialog, public ExpenseRecordView {
    Q_OBJECT

public:
    ExpenseRecordDialog(QWidget* parent, CERecord& record, int mode);
    ~ExpenseRecordDialog() override;

    ExpenseRecordDlgRules& Rules() { return m_rules; }

    void accept() override;
    void reject() override;

    // ExpenseRecordView
    QWidget* Window() override { return this; }
    void SetControlText(int controlId, const QString& text) override;
    QString ControlText(int controlId) const override;
    void EnableControl(int controlId, bool enable) override;
    void SetChecked(int controlId, bool checked) override;
    bool IsChecked(int controlId) const override;
    void FocusControl(int controlId) override;
    QComboBox* Combo(int controlId) override;
    bool SetDate(const QDate& date) override;
    QDate Date() const override;
    int RunDistanceDlg(DistanceDlg& dialog) override;
    int RunQuickBooksDlg(QuickBooksTransactionDlg& dialog) override;

private:
    void ConnectControls();

    std::unique_ptr<Ui::ExpenseRecordDialog> m_ui;
    ExpenseRecordDlgRules m_rules;
};

/// Runs the expense record dialog modally over the program's working expense record in `mode`
/// (1 from a template, 2 edit, 3 new). 1 after OK, 2 after Cancel (or when the program has no
/// working record).
int ShowExpenseRecordDlg(QWidget* parent, int mode);
