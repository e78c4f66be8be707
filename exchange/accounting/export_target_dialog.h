#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class ExportTargetDlg;
}

/// Asks for the file of a QuickBooks or Timeslips export. The QuickBooks Timer export also
/// shows the Timer header values for this file, the transaction export shows them disabled,
/// and the Timeslips export has the file name alone.
class ExportTargetDlg : public QDialog {
    Q_OBJECT

public:
    enum Mode { TimerExport = 0, TransactionExport = 1, TimeslipsExport = 2 };
    enum Result { Ok = 1, Cancel = 2 };

    ExportTargetDlg(QWidget* owner, int mode);
    ~ExportTargetDlg() override;

    /// Shows the values, runs the dialog and, after OK, reads them back: 1 OK, 2 Cancel.
    int DoModal();

    QString FileName;
    QString Ver;
    QString Rel;
    QString CompanyName;
    QString CompanyCreateTime;
    QString ImportedBefore;
    QString FromTimer;
    const int Mode;

private:
    void OnInitDialog();
    /// OK with a file name ends the dialog; without one it stays open. A relative name is
    /// taken in the documents folder; an existing file is replaced only after the user agreed.
    void OnOk();
    void OnBrowse();

    std::unique_ptr<Ui::ExportTargetDlg> m_ui;
    /// The existing file the user agreed to replace when choosing it with Browse.
    QString m_agreedFile;
};
