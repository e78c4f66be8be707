/*
 * Shows the active document's chart in a Qt chart view, with a toolbar to restyle, export or close
 * it. A refresh runs in a fixed order: the style step sets m_chartType and m_template, the data
 * step fills m_data, and FinishChart builds a new QChart from those three members. Because drawing
 * reads only this stored state, choosing another type in the toolbar redraws without generating
 * the data again. The view doesn't close itself; it emits closeRequested and leaves the switch to
 * whoever listens.
 */
#include "reporting/charts/chart_view.h"

#include "core/config/chart_style_table.h"
#include "core/document/app_object.h"
#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/document/update_hints.h"
#include "core/values/resource_strings.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "platform/control_id.h"
#include "platform/text_format.h"
#include "reporting/charts/chart_drawing.h"
#include "reporting/charts/chart_kinds.h"
#include "reporting/html/html_save_prompt.h"
#include "resources/string_ids.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLegend>
#include <QPainter>
#include <QSignalBlocker>
#include <QSvgGenerator>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kSvgSuffix = QStringLiteral("svg");
const QString kPngSuffix = QStringLiteral("png");
const QString kTemplateSuffix = QStringLiteral("hct");

} // namespace

CChartView::CChartView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("chartToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_styleBox = new QComboBox(m_toolBar);
    m_styleBox->setObjectName(QStringLiteral("chartStyle"));
    m_styleBox->setToolTip(GetResString(ids::IDS_CHART_STYLE));
    const ChartStyleTable styles;
    QStringList names;
    styles.GetNames(names);
    for (const QString& name : names) {
        // Box and type list grow together, so an entry's index is also the index of its chart
        // type. SetGallery and OnStyleChosen translate between the two by that index, so entries
        // must not be added to or sorted in one of them alone.
        m_styleBox->addItem(name);
        m_styleTypes.append(styles.FindStyle(name));
    }
    m_toolBar->addWidget(m_styleBox);
    // activated reports the user's choices only, not setCurrentIndex, so SetGallery can select an
    // entry without causing a redraw.
    connect(m_styleBox, &QComboBox::activated, this, &CChartView::OnStyleChosen);
    m_saveAction = m_toolBar->addAction(GetResString(ids::IDS_CHART_SAVE));
    m_saveAction->setObjectName(QStringLiteral("chartSave"));
    connect(m_saveAction, &QAction::triggered, this, &CChartView::OnSaveChart);
    m_saveTemplateAction = m_toolBar->addAction(GetResString(ids::IDS_CHART_SAVE_TEMPLATE));
    m_saveTemplateAction->setObjectName(QStringLiteral("chartSaveTemplate"));
    connect(m_saveTemplateAction, &QAction::triggered, this, &CChartView::OnSaveTemplate);
    m_toolBar->addSeparator();
    m_closeAction = m_toolBar->addAction(GetResString(ids::IDS_CHART_CLOSE));
    m_closeAction->setObjectName(QStringLiteral("chartClose"));
    connect(m_closeAction, &QAction::triggered, this, &CChartView::OnCloseChart);
    layout->addWidget(m_toolBar);

    m_chartView = new QChartView(this);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    SetCtlId(m_chartView, kChartCtlId);
    layout->addWidget(m_chartView, 1);

    // Needs the filled style box and type list, so it comes after the loop above.
    SetGallery(ChartStyleTable::kDefaultGallery);
}

CChartView::~CChartView() = default;

void CChartView::OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    emit updateReceived(sender, hint);
    if (hint == HINT_SHOW_CHART && sender != this && ids == nullptr) {
        RefreshChart();
    }
}

int CChartView::RefreshChart()
{
    ApplyChartStyle();
    const int generated = GenerateChart();
    // Runs after a failed generation too: m_data is empty by then, so the earlier chart is
    // replaced before the view asks to be closed.
    FinishChart();
    if (generated != 1) {
        emit closeRequested();
    }
    return 1;
}

// Null without a document or when its report is not a chart. The pointer leads into the document's
// own definition, so use it at once and don't store it.
const ReportDefinition* CChartView::ChartDefinition() const
{
    CHourloomDoc* document = GetActiveRecordDoc();
    if (!document || document->GetReportDefinition().ReportType != ReportDefinition::kChart) {
        return nullptr;
    }
    return &document->GetReportDefinition();
}

int CChartView::ApplyChartStyle()
{
    const ReportDefinition* definition = ChartDefinition();
    if (!definition) {
        return 0;
    }
    const QString style = NormalizedChartStyle(definition->ChartStyle);
    // Dropped before the new style is examined, so that a built-in style, or a template that fails
    // to load, doesn't inherit the previous template's look.
    m_template.reset();
    if (IsTemplateChartStyle(style)) {
        m_template = ChartTemplate::Load(ChartStyleValue(style));
        if (m_template) {
            // Only the type is taken over here; the colours, legend, grid and font are applied in
            // FinishChart, once there is a new chart to apply them to.
            SetGallery(m_template->chartType);
            return 1;
        }
        AppMessageBox(
            this,
            FormatText(GetResString(ids::IDS_CHART_TEMPLATE_MISSING), {ChartStyleValue(style)}),
            GetResString(ids::IDS_CHART_TEMPLATE_CAPTION), MB_OK | MB_ICONEXCLAMATION);
        SetGallery(ChartStyleTable::kDefaultGallery);
    } else {
        SetGallery(ChartStyleTable().FindStyle(ChartStyleValue(style)));
    }
    return 1;
}

int CChartView::SetGallery(int chartType)
{
    m_chartType = chartType;
    const QSignalBlocker blocker(m_styleBox);
    // A type without an entry in the box gives -1, which clears the selection; the chart is still
    // drawn as that type.
    m_styleBox->setCurrentIndex(static_cast<int>(m_styleTypes.indexOf(chartType)));
    return 1;
}

int CChartView::GenerateChart()
{
    m_chartView->hide();
    CHourloomDoc* document = GetActiveRecordDoc();
    const int generated =
        document ? GenerateChartData(this, document, document->GetReportDefinition(), m_data) : 0;
    if (generated != 1) {
        // Throws away whatever the failed run left as well as the data of an earlier chart, so
        // FinishChart can't draw either.
        m_data = ChartData();
        return 0;
    }
    m_chartView->show();
    return 1;
}

void CChartView::FinishChart()
{
    std::unique_ptr<QChart> chart = BuildChart(m_data, m_chartType);
    if (m_template)
        m_template->ApplyTo(*chart);
    // setChart makes the view the owner of the new chart and hands the old one back to the caller.
    // The old chart is therefore fetched first and deleted only once the view has stopped using
    // it.
    QChart* previous = m_chartView->chart();
    m_chartView->setChart(chart.release());
    delete previous;
}

QChart* CChartView::Chart() const
{
    return m_chartView->chart();
}

bool CChartView::IsChartShown() const
{
    // isHidden asks about the chart's own hide() and show() only. isVisible would also be false
    // whenever a parent, such as the whole view, is off screen.
    return !m_chartView->isHidden();
}

void CChartView::OnStyleChosen(int index)
{
    if (index >= 0 && index < m_styleTypes.size()) {
        SetGallery(m_styleTypes[index]);
        FinishChart();
    }
}

void CChartView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        OnCloseChart();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CChartView::OnCloseChart()
{
    if (QChart* chart = Chart()) {
        chart->legend()->hide();
    }
    emit closeRequested();
}

bool CChartView::SaveChart(const QString& path) const
{
    // The picture gets the size of the chart on screen: a view of 800 by 600 gives an image of 800
    // by 600 pixels. A zero width or height fails before the file is touched.
    const QSize size = m_chartView->size();
    if (size.isEmpty()) {
        return false;
    }
    // Only the last suffix counts, in either case: "hours.SVG" is written as SVG, "hours.svg.png"
    // as PNG.
    if (QFileInfo(path).suffix().compare(kSvgSuffix, Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        QPainter painter;
        if (!painter.begin(&svg)) {
            return false;
        }
        m_chartView->render(&painter, QRectF(QPointF(0, 0), size));
        // The generator writes its document when painting ends, so end() has to come before the
        // look at the file's size. A file that is absent or empty counts as a failure.
        return painter.end() && QFileInfo(path).size() > 0;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it needs a background before the chart is painted
    // over it.
    image.fill(Qt::white);
    QPainter painter(&image);
    m_chartView->render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image.save(path, "PNG");
}

void CChartView::OnSaveChart()
{
    QString path;
    if (!AskSaveFile(this, path, GetResString(ids::IDS_CHART_SAVE_FILTER), kPngSuffix,
                     file_purpose::kCharts)) {
        return;
    }
    if (!SaveChart(path)) {
        AppMessageBox(this, FormatText(GetResString(ids::IDS_CHART_SAVE_FAILED), {path}),
                      std::nullopt, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CChartView::OnSaveTemplate()
{
    QChart* chart = Chart();
    QString path;
    if (!chart || !AskSaveFile(this, path, GetResString(ids::IDS_CHART_TEMPLATE_FILTER),
                               kTemplateSuffix, file_purpose::kChartTemplates)) {
        return;
    }
    // Takes the look and type of the chart on screen, so a type picked in the toolbar is saved
    // rather than the one in the definition.
    if (!ChartTemplate::FromChart(*chart, m_chartType).Save(path)) {
        AppMessageBox(this, FormatText(GetResString(ids::IDS_CHART_TEMPLATE_SAVE_FAILED), {path}),
                      std::nullopt, MB_OK | MB_ICONEXCLAMATION);
    }
}

#include "moc_chart_view.cpp"
