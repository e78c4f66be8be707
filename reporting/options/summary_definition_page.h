#pragma once

#include "core/widgets/property_sheet.h"
#include "reporting/options/summary_definition_rules.h"

#include <memory>

class QListWidget;
class ReportDefinition;

namespace Ui {
class SummaryDefinitionPage;
}

/// The Definition page of the report options: what a summary or chart groups by and adds up.
/// It can refuse to be left while a required list is empty; OK reads it without that test.
class CSumRptDefDlg : public PropertyPage {
public:
    /// The handheld's template of the page.
    static constexpr int kHandheldDialogId = 271;

    CSumRptDefDlg(QWidget* parent, ReportDefinition& definition, bool requireKeys,
                  bool requireSums);
    ~CSumRptDefDlg() override;

    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    void ReadLists();

    std::unique_ptr<Ui::SummaryDefinitionPage> m_ui;
    SummaryDefinitionRules m_rules;
};
