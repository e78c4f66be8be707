#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class QuickenExportDlg;
}

/// The options of the last Quicken export: amounts under "T" (else "U"), amounts positive
/// (else with a "-").
inline bool QuickenUseTLetter = true;
inline bool QuickenPositiveAmounts = true;

/// Asks how a Quicken file writes its amounts: under the letter T or U, and positive or
/// negative. It opens with T, and positive for time records, negative for expenses.
class QuickenExportDlg : public QDialog {
    Q_OBJECT

public:
    enum Result { Ok = 1, Cancel = 2 };

    QuickenExportDlg(QWidget* owner, bool timeMode);
    ~QuickenExportDlg() override;

    /// 1 after OK, with the two options stored; 2 after Cancel.
    int DoModal();

private:
    void OnOk();

    std::unique_ptr<Ui::QuickenExportDlg> m_ui;
};
