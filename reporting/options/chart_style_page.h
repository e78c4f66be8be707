#pragma once

#include "core/widgets/property_sheet.h"
#include "reporting/options/chart_style_rules.h"

#include <functional>
#include <memory>

class ReportDefinition;

namespace Ui {
class ChartStylePage;
}

/// The Chart style page of the report options: a built-in chart style or a chart template
/// file.
class CSumRptChartStyleDlg : public PropertyPage {
public:
    /// Asks for a template file to open; an empty path when the user cancelled.
    using FilePrompt = std::function<QString(QWidget* owner, const QString& filter)>;

    CSumRptChartStyleDlg(QWidget* parent, ReportDefinition& definition);
    ~CSumRptChartStyleDlg() override;

    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

    /// Replaces the open-file dialog of Browse (tests answer it without a window).
    void SetFilePrompt(FilePrompt prompt) { m_prompt = std::move(prompt); }

private:
    void OnBrowse();
    void Collect();
    void Present();

    std::unique_ptr<Ui::ChartStylePage> m_ui;
    ChartStyleRules m_rules;
    ChartStyleControls m_controls;
    FilePrompt m_prompt;
};
