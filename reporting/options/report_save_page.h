#pragma once

#include "core/widgets/property_sheet.h"
#include "reporting/options/report_save_rules.h"

#include <memory>

class ReportDefinition;

namespace Ui {
class ReportSavePage;
}

/// The Save/Restore page of the report options: the named definitions of the definition's
/// section. It writes nothing when it is left.
class CSumRptSaveResDlg : public PropertyPage, public SaveRestoreView {
public:
    CSumRptSaveResDlg(QWidget* parent, ReportDefinition& definition);
    ~CSumRptSaveResDlg() override;

    // SaveRestoreView
    QWidget* Window() override { return this; }
    bool AskName(const QString& initial, QString& name) override;

private:
    template <typename Rule>
    void Act(Rule rule);
    void Present();

    std::unique_ptr<Ui::ReportSavePage> m_ui;
    SaveRestoreRules m_rules;
    SaveRestoreList m_list;
};
