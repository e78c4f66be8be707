#pragma once

#include "shell/base/frame_views.h"
#include "shell/panes/app_status_elements.h"

#include <QWidget>

#include <memory>

/// The information bar above the record views: in one rounded, framed strip it shows the
/// record kind and set, the current filter, the count and totals of the checked rows (or of
/// every visible record) and the context tree's selected path. It recomputes on the change
/// notices that concern it and repaints the whole strip off-screen.
class CAppStatusBar : public QWidget, public UpdateReceiver {
    Q_OBJECT

public:
    static constexpr int kHeight = 32;

    /// The bar's colours: the frame, the inside of the strip and the texts.
    struct Colours {
        QColor frame;
        QColor inner;
        QColor text;
    };

    CAppStatusBar(std::unique_ptr<AppStatusContext> context, QWidget* parent = nullptr);
    ~CAppStatusBar() override;

    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;
    /// Updates every element, then repaints.
    void RefreshAll();

    const AppStatusElements& Elements() const { return *m_elements; }
    /// The colours of the menus' look: themed, or the classic blues.
    static Colours BarColours(const QPalette& palette);

signals:
    /// A change notice arrived.
    void updateReceived(QObject* sender, int hint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<AppStatusContext> m_context;
    std::unique_ptr<AppStatusElements> m_elements;
};
