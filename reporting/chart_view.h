#pragma once

#include <QWidget>

/// The chart view: the main window's view 2 of the main pane. While it is the active view the
/// close command is enabled, and closing goes back to the record list first.
class CChartView : public QWidget {
public:
    using QWidget::QWidget;
};
