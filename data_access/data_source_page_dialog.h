#pragma once

// The thin windows of the data-source dialogs' pages; the pages' rules are DbConfigurationDlg's.

#include "data_access/database_configuration_dialog.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DataSourcePageDialog;
}

/// The controls of the type and connection pages, by the numbers the rules address them by.
namespace data_source_controls {
/// Controls carry their number in this dynamic property.
inline constexpr char kCtlIdName[] = "ctlId";

enum : int {
    kCtlOk = 1,
    kCtlCancel = 2,
    kCtlBack = 3,
    kCtlPassword = 2016,
    kCtlDatabase = 2017,
    kCtlServer = 2018,
    kCtlTargetTable = 2019,
    kCtlTypeList = 2023,
    kCtlUser = 2024,
    kCtlDsn = 2025,
    kCtlInstanceOrDriver = 2026,
};
} // namespace data_source_controls

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// Tells the user which entry a page's OK found empty.
void ShowPagePrompt(const DbConfigurationDlg& logic, const DbConfigurationDlg::PagePrompt& prompt,
                    QDialog* dialog);

/// The controls of an Access page, wherever a dialog lays them out.
struct AccessPageWidgets {
    QLabel* typeLabel = nullptr;
    QLabel* folderLabel = nullptr;
    QLabel* fileNameLabel = nullptr;
    QLineEdit* folder = nullptr;
    QPushButton* chooseFolder = nullptr;
    QLineEdit* fileName = nullptr;
    QCheckBox* useExisting = nullptr;
    QLineEdit* existingPath = nullptr;
    QPushButton* browse = nullptr;
};

/// Binds an Access page's controls to its rules: the "existing file" check box, the folder
/// chooser and the file chooser. OK stays with the dialog, whose two forms read it differently.
class AccessPageBinding {
public:
    AccessPageBinding(DbConfigurationDlg& logic, QDialog* dialog, const AccessPageWidgets& widgets);

    /// Dialog start: the file and folder, the bold type line and labels, browsing disabled.
    void Start();
    bool UseExisting() const;
    QString TypedFileName() const;
    /// Tells the user to browse for the existing file.
    void AskToBrowse();

private:
    void ShowNewFile();
    void OnUseExisting(bool on);
    void OnChooseFolder();
    void OnBrowse();

    DbConfigurationDlg& m_logic;
    QDialog* m_dialog;
    AccessPageWidgets m_w;
};

class DataSourcePageDialog final : public QDialog {
public:
    DataSourcePageDialog(DbConfigurationDlg& logic, DbConfigurationDlg::Page page, QWidget* owner);
    ~DataSourcePageDialog() override;

    void reject() override;

private:
    void Start();
    void ShowOnlyPageControls();
    QString Typed(int ctlId) const;
    void OnOk();

    DbConfigurationDlg& m_logic;
    DbConfigurationDlg::Page m_page;
    std::unique_ptr<Ui::DataSourcePageDialog> m_ui;
};
