#pragma once

#include "exchange/csv/post_export_choice.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CPostExportDlg;
}

/// Asks, after an export has written records, what happens to them: nothing, delete, mark as
/// exported, move to the archive set, or mark and move. It opens with the last choice made with
/// OK. The caller reads `m_nAction` once `DoModal` has returned, whatever the result: after OK
/// the chosen action, after Cancel or closing the window "do nothing".
class CPostExportDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 275;
    enum Result { Ok = 1, Cancel = 2 };

    explicit CPostExportDlg(QWidget* parent = nullptr);
    ~CPostExportDlg() override;

    /// Initialises and runs the dialog; 1 for OK, 2 for Cancel or closing.
    int DoModal();

    /// Shows the remembered action, for the record set now shown.
    bool OnInitDialog();

    /// Unset (0) until the dialog has initialised.
    int m_nAction = 0;

    void done(int result) override;

private:
    void OnActionNothing();
    void OnActionDelete();
    void OnActionMarkExported();
    void OnActionMoveToArchive();
    void OnActionMarkAndMove();
    void Choose(PostExportAction action);
    /// Checks and enables the radio buttons as the choice says.
    void ShowChoice();

    std::unique_ptr<Ui::CPostExportDlg> m_ui;
    PostExportChoice m_choice;
};

/// Runs the dialog without a parent and returns the action to carry out once it has closed.
int RunPostExportDialog();
