#pragma once

#include "core/widgets/property_sheet.h"
#include "reporting/options/report_sort_rules.h"

#include <QIcon>

#include <memory>

class QListWidget;
class ReportDefinition;

namespace Ui {
class ReportSortPage;
}

/// The Sort page of the report options: the sort keys in priority order; a checked key sorts
/// descending and shows the descending picture.
class CSumRptSortDlg : public PropertyPage {
public:
    /// The handheld's template of the page.
    static constexpr int kHandheldDialogId = 285;

    CSumRptSortDlg(QWidget* parent, ReportDefinition& definition);
    ~CSumRptSortDlg() override;

    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

    /// The picture of a key's direction.
    static QIcon DirectionIcon(bool descending);

private:
    template <typename Rule>
    void Act(Rule rule, QListWidget* focus);
    void Collect();
    void Present();

    std::unique_ptr<Ui::ReportSortPage> m_ui;
    SortPageRules m_rules;
    SortPageLists m_lists;
};
