#pragma once

#include "core/widgets/property_sheet.h"

#include <memory>

class ReportDefinition;

namespace Ui {
class ReportLayoutPage;
}

/// The Layout page of the report options: the layout file of an advanced report, chosen or
/// newly designed. It cannot be left without a layout; OK reads it without that test.
class CSumRptLayoutDlg : public PropertyPage {
public:
    CSumRptLayoutDlg(QWidget* parent, ReportDefinition& definition);
    ~CSumRptLayoutDlg() override;

    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

private:
    void OnBrowse();
    void OnNew();

    std::unique_ptr<Ui::ReportLayoutPage> m_ui;
    ReportDefinition& m_definition;
};
