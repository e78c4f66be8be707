/*
 * Captures the look of a finished chart (part colours, legend, grid, title font), stores it as a
 * small JSON file and puts it onto another chart. Capturing and applying walk the coloured parts
 * through the same helper, so a colour's position in the list is all that ties it to a part.
 * Loading either yields a complete look or nothing, filling absent optional entries with defaults.
 * The chart type is only carried along: applying a look does not change how the series are drawn.
 */
#include "reporting/charts/chart_template.h"

#include "platform/file_writing.h"

#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QSaveFile>
#include <QXYSeries>

#include <array>
#include <functional>
#include <utility>

namespace {

// Load compares both values exactly, so changing either one makes it refuse the files saved
// before.
const QString kFormat = QStringLiteral("hourloom-chart-template");
constexpr int kVersion = 1;
/// Far more than a template needs; a larger file is not one.
constexpr qint64 kLargestFile = 1 << 20;

constexpr std::array<std::pair<Qt::AlignmentFlag, const char*>, 4> kAlignments = {{
    {Qt::AlignTop, "top"},
    {Qt::AlignBottom, "bottom"},
    {Qt::AlignLeft, "left"},
    {Qt::AlignRight, "right"},
}};

/// Runs `visit` on each coloured part of the chart in order: every bar set of the bar series,
/// every slice of the pies, every other series; `visit` gets the part's colour and a setter.
void ForEachColouredPart(
    QChart& chart, const std::function<void(QColor, const std::function<void(QColor)>&)>& visit)
{
    // The order of this walk decides which colour goes to which part when a look is applied, so
    // changing it would shift the colours of saved templates.
    for (QAbstractSeries* series : chart.series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets())
                visit(set->color(), [set](QColor colour) { set->setColor(colour); });
        } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            for (QPieSlice* slice : pie->slices())
                visit(slice->color(), [slice](QColor colour) { slice->setColor(colour); });
        } else if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            visit(area->color(), [area](QColor colour) { area->setColor(colour); });
        } else if (auto* xy = qobject_cast<QXYSeries*>(series)) {
            visit(xy->color(), [xy](QColor colour) { xy->setColor(colour); });
        }
    }
}

} // namespace

ChartTemplate ChartTemplate::FromChart(const QChart& chart, int chartType)
{
    ChartTemplate look;
    look.chartType = chartType;
    // The const_cast is needed only because the helper also offers setters; this visitor ignores
    // them and leaves the chart unchanged.
    ForEachColouredPart(const_cast<QChart&>(chart),
                        [&look](QColor colour, const auto&) { look.colours.append(colour); });
    look.legendVisible = chart.legend()->isVisible();
    look.legendAlignment = chart.legend()->alignment();
    const QList<QAbstractAxis*> axes = chart.axes();
    // The first axis speaks for all of them. A chart without axes, such as a pie, records true, so
    // its look keeps the grid on when applied to a chart that has axes.
    look.axisGrid = axes.isEmpty() || axes.first()->isGridLineVisible();
    look.titleFont = chart.titleFont();
    return look;
}

std::optional<ChartTemplate> ChartTemplate::Load(const QString& path)
{
    QFile file(path);
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || root.value("format").toString() != kFormat ||
        root.value("version").toInt() != kVersion || !root.value("chartType").isDouble())
        return std::nullopt;
    ChartTemplate look;
    // A number that is not whole, such as 2.5, passes the isDouble check above but becomes 0 here.
    look.chartType = root.value("chartType").toInt();
    for (const QJsonValue& value : root.value("colours").toArray()) {
        const QColor colour = QColor::fromString(value.toString());
        // One unreadable colour rejects the whole file, since skipping it would move every later
        // colour to another part.
        if (!colour.isValid())
            return std::nullopt;
        look.colours.append(colour);
    }
    const QJsonObject legend = root.value("legend").toObject();
    look.legendVisible = legend.value("visible").toBool(true);
    // A missing alignment means bottom, while a text not in kAlignments refuses the file.
    const QString alignment = legend.value("alignment").toString(QStringLiteral("bottom"));
    bool known = false;
    for (const auto& [flag, name] : kAlignments) {
        if (alignment == QLatin1StringView(name)) {
            look.legendAlignment = flag;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    look.axisGrid = root.value("axisGrid").toBool(true);
    if (const QString font = root.value("titleFont").toString(); !font.isEmpty()) {
        QFont title;
        if (!title.fromString(font))
            return std::nullopt;
        look.titleFont = title;
    }
    return look;
}

bool ChartTemplate::Save(const QString& path) const
{
    QJsonObject root;
    root.insert("format", kFormat);
    root.insert("version", kVersion);
    root.insert("chartType", chartType);
    QJsonArray colourNames;
    // Opaque colours are written as #RRGGBB; others keep their alpha in front, so red with alpha
    // 128 becomes #ff0000 with 80 before it: #80ff0000.
    for (const QColor& colour : colours)
        colourNames.append(colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb));
    root.insert("colours", colourNames);
    QString alignment = QStringLiteral("bottom");
    for (const auto& [flag, name] : kAlignments) {
        if (legendAlignment.testFlag(flag))
            alignment = QLatin1StringView(name);
    }
    root.insert("legend", QJsonObject{{"visible", legendVisible}, {"alignment", alignment}});
    root.insert("axisGrid", axisGrid);
    if (titleFont)
        root.insert("titleFont", titleFont->toString());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an earlier template intact.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           WriteAndCommitSaveFile(file, QJsonDocument(root).toJson());
}

void ChartTemplate::ApplyTo(QChart& chart) const
{
    // An empty list leaves the chart's own colours and keeps the remainder below from dividing by
    // zero.
    if (!colours.isEmpty()) {
        qsizetype next = 0;
        ForEachColouredPart(chart, [this, &next](QColor, const auto& setColour) {
            // Colours repeat when the chart has more parts than the look: with 3 colours, 5 parts
            // get 0, 1, 2, 0, 1.
            setColour(colours.at(next++ % colours.size()));
        });
    }
    chart.legend()->setVisible(legendVisible);
    chart.legend()->setAlignment(legendAlignment);
    for (QAbstractAxis* axis : chart.axes())
        axis->setGridLineVisible(axisGrid);
    if (titleFont)
        chart.setTitleFont(*titleFont);
}
