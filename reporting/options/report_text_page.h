/*
 * Declares the page that carries the report's three free texts between the definition and its line
 * edits.
 */
#pragma once

#include "core/widgets/property_sheet.h"

#include <memory>

class ReportDefinition;

namespace Ui {
class ReportTextPage;
}

/// The Text page of the report options: the report's title, header and footer.
class CSumRptTextDlg : public PropertyPage {
public:
    static constexpr int kDialogId = 272;
    static constexpr int kTitleId = 1028;
    static constexpr int kHeaderId = 1029;
    static constexpr int kFooterId = 1030;

    CSumRptTextDlg(QWidget* parent, ReportDefinition& definition);
    ~CSumRptTextDlg() override;

    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

protected:
    // Watches the line edits for focus on the handheld.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::ReportTextPage> m_ui;
    // Held by reference and written when the page is left or applied, so it must outlive the page.
    ReportDefinition& m_definition;
};
