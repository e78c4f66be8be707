#pragma once

#include "core/records/record_id_lists.h"
#include "reporting/charts/chart_data.h"
#include "reporting/charts/chart_template.h"

#include <QWidget>

class QAction;
class QChart;
class QChartView;
class QComboBox;
class QKeyEvent;
class QToolBar;
class ReportDefinition;

/// The chart view: the main window's view 2 of the main pane. On the chart hint it draws the
/// active document's chart definition: the style first, then the data, then the legend that
/// suits the chart type. Its toolbar switches the chart type for the chart on screen, saves the
/// chart as a PNG or SVG file, and closes the view (also Escape). A chart that could not be
/// made closes the view too, so the record list comes back.
class CChartView : public QWidget {
    Q_OBJECT

public:
    /// The chart's child id, as the record list and HTML views have theirs.
    static constexpr int kChartCtlId = 103;

    explicit CChartView(QWidget* parent = nullptr);
    ~CChartView() override;

    /// Regenerates on the chart hint when another view (or no view) sent it without a record
    /// list; everything else is ignored.
    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids);

    /// Style, data and legend from the active document's definition; always 1. A chart that
    /// could not be made asks for the view to close.
    int RefreshChart();
    /// Applies the definition's chart style when it is a chart definition: the style's chart
    /// type, or a template's type and look; a template that cannot be read (missing, damaged, or
    /// a Chart FX file) is reported and the default type drawn. 0 for a definition that is not
    /// a chart (nothing changes), else 1.
    int ApplyChartStyle();
    /// The chart type the chart is drawn as from now on, with the built-in look.
    int SetGallery(int chartType);
    /// The chart data of the definition; the chart stays hidden while they are made and when
    /// they could not be. 1 when there is a chart.
    int GenerateChart();
    /// Draws the data as the current chart type, with the legend that suits the type.
    void FinishChart();
    /// Hides the legend and asks for the view to close.
    void OnCloseChart();

    /// Writes the chart as shown to `path`: SVG for a ".svg" name, else PNG. False when the
    /// file could not be written.
    bool SaveChart(const QString& path) const;
    /// Asks for a file and saves the chart there; tells the user when it fails.
    void OnSaveChart();
    /// Asks for a file and saves the chart's look there as a chart template, which a "CST:"
    /// chart style then loads; tells the user when it fails.
    void OnSaveTemplate();
    /// The template whose look the chart is drawn with; none for a built-in style.
    const std::optional<ChartTemplate>& Template() const { return m_template; }

    int ChartType() const { return m_chartType; }
    const ChartData& Data() const { return m_data; }
    /// The chart on screen; null before the first chart.
    QChart* Chart() const;
    bool IsChartShown() const;

signals:
    /// A change notice arrived, whether or not the view acts on it.
    void updateReceived(QObject* sender, int hint);
    /// The view wants the main pane to show the record list again.
    void closeRequested();

protected:
    /// Escape closes the view, as the close button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    const ReportDefinition* ChartDefinition() const;
    void OnStyleChosen(int index);

    QToolBar* m_toolBar = nullptr;
    QComboBox* m_styleBox = nullptr;
    QAction* m_saveAction = nullptr;
    QAction* m_saveTemplateAction = nullptr;
    QAction* m_closeAction = nullptr;
    QChartView* m_chartView = nullptr;
    QList<int> m_styleTypes; ///< the chart type of each entry of the style box
    int m_chartType = 5;
    std::optional<ChartTemplate> m_template;
    ChartData m_data;
};
