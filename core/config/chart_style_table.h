#pragma once

#include <QString>
#include <QStringList>

/// The built-in chart styles that the report options offer and the chart view applies: a name
/// from the string table and the chart control's chart type (gallery) number.
class ChartStyleTable {
public:
    /// The gallery number used when a name matches no style (the pie style).
    static constexpr int kDefaultGallery = 5;

    /// The first table of the process reads the style names from the string table.
    ChartStyleTable();

    /// The gallery number of the first style whose whole name equals `name`, without regard to
    /// case; `kDefaultGallery` when none does.
    int FindStyle(const QString& name) const;

    /// Empties `names` and appends the style names in table order.
    void GetNames(QStringList& names) const;

    /// The name of the default style.
    static QString GetDefaultName();
};
