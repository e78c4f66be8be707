/*
 * Lets the user pick a chart style or browse for a template file, and carries the choice to and
 * from the report definition. The widgets are mirrored in `m_controls`: Collect reads them into
 * it, a ChartStyleRules call changes or stores it, and Present writes it back where the widgets
 * must follow. Collect has to come before the rule, or the rule would work on outdated input.
 */
#include "reporting/options/chart_style_page.h"

#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_chart_style_page.h"

#include <QFileDialog>
#include <QSignalBlocker>

namespace {

/// A filter of the string table ("description$pattern$...$$") as the file dialog takes it.
QString DialogFilter(const QString& table)
{
    // Parts are taken in pairs, and a last part without a partner is dropped. "Charts$*.abc$All
    // (*.*)$*.*$$" becomes "Charts (*.abc);;All (*.*)".
    const QStringList parts = table.split(QLatin1Char('$'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        filters << (description.contains(QLatin1Char('('))
                        ? description
                        : QStringLiteral("%1 (%2)").arg(description, parts[i + 1]));
    }
    return filters.join(QStringLiteral(";;"));
}

QString OpenFile(QWidget* owner, const QString& filter)
{
    // The path is empty when the user cancels, and it is passed on in that form as well.
    const QString path = QFileDialog::getOpenFileName(
        owner, QString(), OpenStartFolder(file_purpose::kChartTemplates), filter);
    RememberFileFolder(file_purpose::kChartTemplates, path);
    return path;
}

} // namespace

CSumRptChartStyleDlg::CSumRptChartStyleDlg(QWidget* parent, ReportDefinition& definition)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::ChartStylePage>())
    , m_rules(definition)
    , m_prompt(&OpenFile)
{
    m_ui->setupUi(this);
    SetCtlId(this, ChartStyleControls::kDialogId);
    SetCtlId(m_ui->styleCombo, ChartStyleControls::kStyleListId);
    SetCtlId(m_ui->pathEdit, ChartStyleControls::kPathId);
    SetCtlId(m_ui->browseButton, ChartStyleControls::kBrowseId);

    // Only the user changes the selection while signals flow: the page's own updates block them.
    connect(m_ui->styleCombo, &QComboBox::currentIndexChanged, this, [this] {
        Collect();
        ChartStyleRules::OnStyleSelChange(m_controls);
        Present();
    });
    connect(m_ui->browseButton, &QPushButton::clicked, this, &CSumRptChartStyleDlg::OnBrowse);

    ChartStyleRules::InitStyles(m_controls);
    m_ui->styleCombo->addItems(m_controls.styles);
    Present();
}

// Defined here because unique_ptr needs the complete Ui::ChartStylePage to delete it.
CSumRptChartStyleDlg::~CSumRptChartStyleDlg() = default;

void CSumRptChartStyleDlg::OnSetActive()
{
    Collect();
    m_rules.ShowStyle(m_controls);
    Present();
}

// Stores the page's state in the definition when the page is left or applied; it never refuses.
bool CSumRptChartStyleDlg::OnKillActive()
{
    Collect();
    m_rules.ReadStyle(m_controls);
    return true;
}

bool CSumRptChartStyleDlg::OnApply()
{
    return OnKillActive();
}

void CSumRptChartStyleDlg::OnBrowse()
{
    const QString path =
        m_prompt(this, DialogFilter(GetResString(ids::IDS_CHART_TEMPLATE_OPEN_FILTER)));
    // Read after the dialog has closed, so the rule sees the current widgets together with the
    // chosen path.
    Collect();
    ChartStyleRules::OnBrowsed(m_controls, path);
    Present();
}

void CSumRptChartStyleDlg::Collect()
{
    m_controls.selected = m_ui->styleCombo->currentIndex();
    m_controls.path = m_ui->pathEdit->text();
}

void CSumRptChartStyleDlg::Present()
{
    // Without the blocker, setting a different index would run the selection handler, which calls
    // Present again.
    const QSignalBlocker quiet(m_ui->styleCombo);
    m_ui->styleCombo->setCurrentIndex(m_controls.selected);
    m_ui->pathEdit->setText(m_controls.path);
}
