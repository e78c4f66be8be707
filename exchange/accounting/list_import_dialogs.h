#pragma once

// The review dialogs of the QuickBooks and Timeslips list imports: the user names a list file,
// loads it, looks at what it holds, and takes it with OK, which needs a loaded list.

#include "exchange/accounting/quickbooks_list_reader.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

namespace Ui {
class QuickBooksListImportDlg;
class TimeslipsListImportDlg;
} // namespace Ui

class QuickBooksListImportDlg : public QDialog {
    Q_OBJECT

public:
    enum Result { Ok = 1, Cancel = 2 };

    explicit QuickBooksListImportDlg(QWidget* owner);
    ~QuickBooksListImportDlg() override;

    int DoModal();
    /// Reads the named file into the lists and the view; a file that fails to read is reported
    /// with its fault and leaves both empty.
    void LoadList();

    QList<CQuickBooksSchemaObject> Definitions;
    QList<CQuickBooksObject> Elements;

private:
    void OnOk();
    void OnBrowse();

    std::unique_ptr<Ui::QuickBooksListImportDlg> m_ui;
};

class TimeslipsListImportDlg : public QDialog {
    Q_OBJECT

public:
    enum Result { Ok = 1, Cancel = 2 };

    explicit TimeslipsListImportDlg(QWidget* owner);
    ~TimeslipsListImportDlg() override;

    int DoModal();
    void LoadList();

    QStringList Names;

private:
    void OnOk();
    void OnBrowse();

    std::unique_ptr<Ui::TimeslipsListImportDlg> m_ui;
};
