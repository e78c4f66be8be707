/*
 * Assembles the options sheet from an ordered list of pages and runs it. ReportOptionsPageOrder
 * derives the list from the report type and the wizard flag, and BuildReportOptionsSheet walks it,
 * fetching the texts and the factory of each page. The factories that need the definition capture
 * it by reference, so those pages edit the same object and it has to outlive the sheet. A new kind
 * of page needs a place in the order, a case in TextsOf and a case in FactoryOf.
 */
#include "reporting/options/report_options.h"

#include "core/document/report_definition.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/wizard_end_pages.h"
#include "reporting/options/chart_style_page.h"
#include "reporting/options/report_data_page.h"
#include "reporting/options/report_layout_page.h"
#include "reporting/options/report_options_sheet.h"
#include "reporting/options/report_save_page.h"
#include "reporting/options/report_sort_page.h"
#include "reporting/options/report_text_page.h"
#include "reporting/options/summary_definition_page.h"
#include "resources/string_ids.h"

namespace {

// String ids of one page. A headerTitle of 0 marks a page without a header, which
// BuildReportOptionsSheet tests before it sets one.
struct PageTexts {
    int title;
    int headerTitle;
    int headerSubtitle;
};

PageTexts TextsOf(ReportOptionsPage page)
{
    switch (page) {
    case ReportOptionsPage::Intro:
        return {ids::IDS_RPTOPT_PAGE_INTRO, 0, 0};
    case ReportOptionsPage::Data:
        return {ids::IDS_RPTOPT_PAGE_DATA, ids::IDS_RPTOPT_DATA_HEADER,
                ids::IDS_RPTOPT_DATA_SUBHEADER};
    case ReportOptionsPage::Sort:
        return {ids::IDS_RPTOPT_PAGE_SORT, ids::IDS_RPTOPT_SORT_HEADER,
                ids::IDS_RPTOPT_SORT_SUBHEADER};
    case ReportOptionsPage::ChartStyle:
        return {ids::IDS_RPTOPT_PAGE_CHART_STYLE, ids::IDS_RPTOPT_CHART_STYLE_HEADER,
                ids::IDS_RPTOPT_CHART_STYLE_SUBHEADER};
    case ReportOptionsPage::Definition:
        return {ids::IDS_RPTOPT_PAGE_DEFINITION, ids::IDS_RPTOPT_DEFINITION_HEADER,
                ids::IDS_RPTOPT_DEFINITION_SUBHEADER};
    case ReportOptionsPage::Layout:
        return {ids::IDS_RPTOPT_PAGE_LAYOUT, ids::IDS_RPTOPT_LAYOUT_HEADER,
                ids::IDS_RPTOPT_LAYOUT_SUBHEADER};
    case ReportOptionsPage::Text:
        return {ids::IDS_RPTOPT_PAGE_TEXT, ids::IDS_RPTOPT_TEXT_HEADER,
                ids::IDS_RPTOPT_TEXT_SUBHEADER};
    case ReportOptionsPage::SaveRestore:
        return {ids::IDS_RPTOPT_PAGE_SAVE_RESTORE, ids::IDS_RPTOPT_SAVE_RESTORE_HEADER,
                ids::IDS_RPTOPT_SAVE_RESTORE_SUBHEADER};
    case ReportOptionsPage::Completion:
        return {ids::IDS_RPTOPT_PAGE_COMPLETION, 0, 0};
    }
    // Reached only by a value outside the enumeration; all three ids are then 0.
    return {};
}

// Returns a function that creates the page under the parent it is given. The intro and completion
// pages take no definition, as they edit nothing in it.
PropertySheet::PageFactory FactoryOf(ReportOptionsPage page, ReportDefinition& definition)
{
    switch (page) {
    case ReportOptionsPage::Intro:
        return [](QWidget* parent) { return new CIntroPage(parent); };
    case ReportOptionsPage::Data:
        return [&definition](QWidget* parent) { return new CSumRptDataDlg(parent, definition); };
    case ReportOptionsPage::Sort:
        return [&definition](QWidget* parent) { return new CSumRptSortDlg(parent, definition); };
    case ReportOptionsPage::ChartStyle:
        return
            [&definition](QWidget* parent) { return new CSumRptChartStyleDlg(parent, definition); };
    case ReportOptionsPage::Definition: {
        // A summary needs both lists; a chart without keys plots one point per record.
        const bool requireKeys = definition.ReportType == ReportDefinition::kSummary;
        // requireKeys is captured by value because the local is gone once this function returns.
        // It is settled when the factory is made, so a later change of the report type does not
        // reach it.
        return [&definition, requireKeys](QWidget* parent) {
            return new CSumRptDefDlg(parent, definition, requireKeys, true);
        };
    }
    case ReportOptionsPage::Layout:
        return [&definition](QWidget* parent) { return new CSumRptLayoutDlg(parent, definition); };
    case ReportOptionsPage::Text:
        return [&definition](QWidget* parent) { return new CSumRptTextDlg(parent, definition); };
    case ReportOptionsPage::SaveRestore:
        return [&definition](QWidget* parent) { return new CSumRptSaveResDlg(parent, definition); };
    case ReportOptionsPage::Completion:
        return [](QWidget* parent) { return new CCompletion(parent); };
    }
    return {};
}

} // namespace

// A chart run as a wizard gets Intro, Data, Sort, ChartStyle, Definition, SaveRestore and
// Completion. An advanced report on a tabbed sheet gets Data, Sort, Layout and SaveRestore.
QList<ReportOptionsPage> ReportOptionsPageOrder(qint32 reportType, bool wizard)
{
    QList<ReportOptionsPage> pages;
    if (wizard)
        pages << ReportOptionsPage::Intro;
    pages << ReportOptionsPage::Data << ReportOptionsPage::Sort;
    if (reportType == ReportDefinition::kChart)
        pages << ReportOptionsPage::ChartStyle;
    if (reportType == ReportDefinition::kSummary || reportType == ReportDefinition::kChart)
        pages << ReportOptionsPage::Definition;
    // Layout and Text exclude each other, and a chart gets neither. A summary passes the test
    // above and this one too, so it has both Definition and Text.
    if (reportType == ReportDefinition::kAdvanced)
        pages << ReportOptionsPage::Layout;
    else if (reportType != ReportDefinition::kChart)
        pages << ReportOptionsPage::Text;
    pages << ReportOptionsPage::SaveRestore;
    if (wizard)
        pages << ReportOptionsPage::Completion;
    return pages;
}

std::unique_ptr<PropertySheet>
BuildReportOptionsSheet(QWidget* parent, ReportDefinition& definition, int startPage, bool wizard)
{
    // The handheld has no wizards: new reports too get the plain sheet, whose pages carry no
    // header texts.
    const bool handheld = GetBuildVariant() == BuildVariant::Handheld;
    // The flag is lowered before it chooses the sheet style and the page order, so the handheld
    // gets neither the wizard style nor the intro and completion pages.
    wizard = wizard && !handheld;
    auto sheet = std::make_unique<PropertySheet>(parent, GetResString(ids::IDS_REPORT_OPTIONS),
                                                 wizard ? PropertySheet::Style::Wizard
                                                        : PropertySheet::Style::Tabbed);
    const QList<ReportOptionsPage> pages = ReportOptionsPageOrder(definition.ReportType, wizard);
    // Pages are added in list order, one per step, so the index i also serves as the page's number
    // in SetPageHeader.
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const PageTexts texts = TextsOf(pages[i]);
        sheet->AddPage(GetResString(texts.title), FactoryOf(pages[i], definition));
        if (texts.headerTitle != 0 && !handheld)
            sheet->SetPageHeader(static_cast<int>(i), GetResString(texts.headerTitle),
                                 GetResString(texts.headerSubtitle));
    }
    if (wizard)
        SetProgramWizardBitmaps(*sheet);
    // The number counts over the pages just added. In a wizard the intro shifts each later page by
    // one, so the same number opens a different page than on the tabbed sheet.
    sheet->SetStartPage(startPage);
    return sheet;
}

int ShowReportOptions(QWidget* parent, ReportDefinition& definition, int startPage, int wizard)
{
    const std::unique_ptr<PropertySheet> sheet =
        BuildReportOptionsSheet(parent, definition, startPage, wizard != 0);
    // Any result other than Cancel counts as accepted. The pages write into the definition
    // themselves, so nothing is copied back here.
    return sheet->DoModal() == PropertySheet::Cancel ? 0 : 1;
}
