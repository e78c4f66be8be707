#pragma once

#include "shell/options/keyboard_customizer.h"

#include <QDialog>

#include <memory>

class CCommandInfoMap;
class CKeyboardMgr;

namespace Ui {
class CCustomKeyboardDlg;
}

/// The keyboard customisation dialog: the user picks a context, a category and a command,
/// presses a key in the new-key field, and assigns it, removes one of the command's keys, or
/// resets the context to its default keys. The changes go straight into the keyboard manager's
/// current tables and stay, whether the dialog is closed with Close or Escape.
class CCustomKeyboardDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 283;

    CCustomKeyboardDlg(CKeyboardMgr& manager, const CCommandInfoMap* info, QWidget* parent);
    ~CCustomKeyboardDlg() override;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnContextChange();
    void OnCategoryChange();
    void ShowCommandKeys();
    void OnAssign();
    void OnRemove();
    void OnResetContext();
    /// Fills the lists from the customiser's selection.
    void FillLists();
    /// Brings the key display and the buttons up to date.
    void UpdateControls();

    std::unique_ptr<Ui::CCustomKeyboardDlg> m_ui;
    KeyboardCustomizer m_customizer;
};
