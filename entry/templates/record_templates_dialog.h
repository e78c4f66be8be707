#pragma once

#include "entry/templates/record_templates_rules.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QTreeWidget;

namespace Ui {
class TemplatesDialog;
}

/// The record templates dialog: the stored templates of one record kind under the "... blank"
/// entry, with New, Edit and Delete and the "always show templates" check box. In select mode
/// a click on an entry (or Enter on the list) fills the kind's working record from it and ends
/// the dialog with 1; every other ending gives 0.
class CTemplatesDlg : public QDialog, public TemplatesView {
    Q_OBJECT

public:
    /// `kind` 1 time or 2 expense; `selectMode` non-zero lets an entry be applied.
    CTemplatesDlg(QWidget* parent, int kind, int selectMode);
    ~CTemplatesDlg() override;

    /// Fills the list and runs the dialog: 1 only after an entry was applied, else 0.
    int DoModal();

    /// OK and Cancel only end the dialog: applying an entry is the one way to 1.
    void accept() override { done(0); }
    void reject() override { done(0); }

    // TemplatesView
    QWidget* Window() override { return this; }
    QString SelectedName() const override;
    void InsertAtTop(const QString& name) override;
    void RemoveSelected() override;
    int RunRecordDialog(int mode) override;
    int AskTemplateName(QString& name) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitDialog();
    void Apply();

    /// The desktop's form; null on the handheld.
    std::unique_ptr<Ui::TemplatesDialog> m_ui;
    TemplatesDlgRules m_rules;
    QTreeWidget* m_list = nullptr;
    QCheckBox* m_alwaysShow = nullptr;
};
