#pragma once

// The rules of the Chart style page of the report options: a chart looks like one of the
// built-in styles ("DEF:" and the style name) or like a chart template file ("CST:" and its
// path). Choosing a style empties the path and choosing a file clears the style, so at most one
// of the two is set; when both are, the style wins.

#include <QString>
#include <QStringList>

class ReportDefinition;

/// What the Chart style page's controls show.
struct ChartStyleControls {
    static constexpr int kDialogId = 281;
    static constexpr int kStyleListId = 1043;
    static constexpr int kPathId = 1067;
    static constexpr int kBrowseId = 1071;

    QStringList styles;
    /// -1 for no selection.
    int selected = -1;
    QString path;

    QString SelectedStyle() const;
};

class ChartStyleRules {
public:
    explicit ChartStyleRules(ReportDefinition& definition)
        : m_definition(definition)
    {
    }

    /// The built-in style names in table order, none selected.
    static void InitStyles(ChartStyleControls& controls);
    /// Definition to controls. A style text without a usable form becomes the default style
    /// in the definition first; a style name selects only the style of that whole name.
    void ShowStyle(ChartStyleControls& controls) const;
    /// Controls to definition; with neither a style nor a path, the default style.
    void ReadStyle(const ChartStyleControls& controls) const;

    static void OnStyleSelChange(ChartStyleControls& controls);
    /// A template file was chosen with Browse.
    static void OnBrowsed(ChartStyleControls& controls, const QString& path);

private:
    ReportDefinition& m_definition;
};
