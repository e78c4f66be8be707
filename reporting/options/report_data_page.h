#pragma once

#include "core/widgets/property_sheet.h"
#include "reporting/options/report_data_rules.h"

#include <memory>

class ReportDefinition;

namespace Ui {
class ReportDataPage;
}

/// The Data page of the report options: which records the report runs on.
class CSumRptDataDlg : public PropertyPage {
public:
    /// The handheld's template of the page.
    static constexpr int kHandheldDialogId = 270;

    CSumRptDataDlg(QWidget* parent, ReportDefinition& definition);
    ~CSumRptDataDlg() override;

    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    /// Runs a rule on the controls as they stand and shows the outcome.
    template <typename Rule>
    void Act(Rule rule);
    void Collect();
    void Present();

    std::unique_ptr<Ui::ReportDataPage> m_ui;
    DataPageRules m_rules;
    DataPageControls m_controls;
};
