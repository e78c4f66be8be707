#pragma once

// Chart templates: a chart's look kept in a file of its own (JSON) that the chart view's
// toolbar saves and a "CST:" chart style loads: the chart type, the colours of the series (or
// of the pie's slices) in order, whether and where the legend shows, whether the axes show
// their grid, and the title's font.
//
//     {"format": "hourloom-chart-template", "version": 1, "chartType": 2,
//      "colours": ["#2a62c9", "#c8302c"], "legend": {"visible": true, "alignment": "bottom"},
//      "axisGrid": true, "titleFont": "Sans Serif,12,-1,5,700,0,0,0,0,0"}

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <optional>

class QChart;

struct ChartTemplate {
    int chartType = 5;
    QList<QColor> colours;
    bool legendVisible = true;
    Qt::Alignment legendAlignment = Qt::AlignBottom;
    bool axisGrid = true;
    std::optional<QFont> titleFont;

    /// The look of `chart` drawn as `chartType`.
    static ChartTemplate FromChart(const QChart& chart, int chartType);
    /// The template in `path`; nothing for a file that is missing, is not a template of this
    /// program (a Chart FX "*.chd" file among them) or is damaged.
    static std::optional<ChartTemplate> Load(const QString& path);
    /// Writes the template to `path`; false when the file could not be written.
    bool Save(const QString& path) const;
    /// Gives `chart` this look: colours in series order, legend, grid and title font. The
    /// chart type is the caller's to draw.
    void ApplyTo(QChart& chart) const;
};
