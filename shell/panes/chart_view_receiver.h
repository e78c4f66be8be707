#pragma once

#include "reporting/charts/chart_view.h"
#include "shell/base/frame_views.h"

/// The chart view as the main window's broadcast reaches it.
class ChartViewReceiver final : public CChartView, public UpdateReceiver {
public:
    using CChartView::CChartView;

    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override
    {
        CChartView::OnUpdate(sender, hint, ids);
    }
};
