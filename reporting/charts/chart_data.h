#pragma once

// The data of a chart: one series per "Summarize fields" column and one point per record (a
// record chart, when the definition has no "Summarize by" columns) or per group of records with
// equal key texts (a summary chart, grouped as the summary report groups them). Built without a
// window; the chart view hands it to the chart. Every text in it is cut as the other views cut a
// long text (ShownText): the charts library measures each text again and again as it lays the
// chart out, which takes minutes and gigabytes for a client name of millions of characters.

#include "core/document/record_sort.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CHourloomDoc;
class ProgressWindow;
class QWidget;
class ReportDefinition;

struct ChartData {
    /// The legend text of each series, as shown.
    QStringList seriesNames;
    /// The category label of each point, as shown: groups whose whole key texts differ stay
    /// apart even when their labels are cut alike.
    QStringList labels;
    /// values[s][p]: point p of series s; every series has one value per label.
    QList<QList<double>> values;
    /// Set for built-in styles only, as shown: a template chart keeps its own title and axis.
    QString title;
    std::optional<double> axisMaximum;

    bool IsEmpty() const { return labels.isEmpty(); }
};

/// The value-axis maximum for a largest value `x`: 10 to the power of (the base-10 logarithm of
/// `x` truncated toward zero, plus 1), at least 1; 10 when `x` is 0 or less.
double AxisMaxPowerOfTen(double x);

/// One point per record, in the order of `records`: the values of the definition's sum
/// columns, the label from the record's date and pulldown texts. With `builtInStyle`, the title
/// and the axis maximum too. False when the user cancelled in `progress` (which may be null).
bool GenerateRecordChart(const SortableRecCol& records, const ReportDefinition& definition,
                         bool builtInStyle, ProgressWindow* progress, ChartData& data);

/// One point per group of records with equal key texts, in the order of the groups' first
/// records. With `builtInStyle`, the title and the axis maximum too. False when the user
/// cancelled in `progress` (which may be null).
bool GenerateSummaryChart(const SortableRecCol& records, const ReportDefinition& definition,
                          bool builtInStyle, ProgressWindow* progress, ChartData& data);

/// The chart of the document's definition over its `RecordGuids`, under a progress window
/// owned by `owner`. 1 with `data` filled; 0 when there is no document, the definition has no
/// sum column (the user is told), a record is no longer there (nothing is said) or the user
/// cancelled (the user is told).
int GenerateChartData(QWidget* owner, const CHourloomDoc* document,
                      const ReportDefinition& definition, ChartData& data);
