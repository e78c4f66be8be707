#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class CVOSrcMgr;

namespace Ui {
class UserPickerDialog;
}

/// The names of the users table that can be switched to: enabled accounts whose name can name
/// tables, in table order. Empty when the table is missing or cannot be read.
QStringList ReadPickableUserNames(CVOSrcMgr& manager);

/// The user picker: lists the users of the users table and returns the one the user activates
/// (one click, or Enter on the list). 1 with the name in the result; Cancel gives 2 and an
/// empty result.
class CUserPickerDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 165;
    static constexpr int kListId = 1017;
    enum Result { Ok = 1, Cancel = 2 };

    explicit CUserPickerDlg(QWidget* parent);
    ~CUserPickerDlg() override;

    /// The manager whose database holds the users table; set before DoModal.
    CVOSrcMgr* m_pSrcMgr = nullptr;
    /// The activated name after 1.
    QString m_strResult;

    int DoModal();

    /// Ends with 1 and the entry as the result when exactly one entry is selected; otherwise
    /// nothing happens.
    void ActivateSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();

    std::unique_ptr<Ui::UserPickerDialog> m_ui;
};
