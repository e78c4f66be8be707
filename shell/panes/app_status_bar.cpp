/*
 * Turns change notices into repaints of the information strip. AppStatusElements decides whether a
 * notice matters and supplies the items, CAutoPaint lays them out, and this widget contributes the
 * frame, the colours and the memory painter.
 */
#include "shell/panes/app_status_bar.h"

#include "core/config/app_config.h"
#include "shell/base/program_menu.h"
#include "shell/panes/auto_paint.h"
#include "shell/panes/memory_dc.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

namespace {

/// Space between the strip's edge and its white inside, and before each item.
constexpr int kInset = 5;

// Without a configuration the application's font is used.
QFont listFont()
{
    const CHLMAppCfg* config = GetAppCfg();
    return config ? config->m_font : QApplication::font();
}

} // namespace

// The context must be initialised before the elements built on it, so their order in the class
// matters.
CAppStatusBar::CAppStatusBar(std::unique_ptr<AppStatusContext> context, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_elements(std::make_unique<AppStatusElements>(*m_context, listFont()))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Every paint covers the whole bar: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CAppStatusBar::~CAppStatusBar() = default;

void CAppStatusBar::OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    // Repaints only if an element reports a change, while the signal below goes out for every
    // notice.
    if (m_elements->OnUpdateHint(hint, ids))
        update();
    emit updateReceived(sender, hint);
}

void CAppStatusBar::RefreshAll()
{
    m_elements->RefreshAll();
    update();
}

CAppStatusBar::Colours CAppStatusBar::BarColours(const QPalette& palette)
{
    if (COfficeXPMenu::IsXPStyle()) {
        return {COfficeXPMenu::GetXPHotColor(), palette.color(QPalette::Base),
                palette.color(QPalette::Text)};
    }
    return {QColor(122, 161, 230), Qt::white, QColor(33, 93, 198)};
}

void CAppStatusBar::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    // Declared after `target`, so it is destroyed first, while that painter still exists.
    CMemDC memory(target);
    QPainter& painter = memory.Painter();
    const Colours colours = BarColours(palette());
    const QRect client = rect();
    PaintRoundedPanel(painter, client, kInset, colours.frame, colours.inner);
    CAutoPaint items;
    items.SetArea(client.adjusted(kInset, 0, -kInset, 0));
    items.SetGap(kInset);
    m_elements->Draw(items, colours.text);
    items.Paint(painter, 0);
    // Drawn last so that the sunken edge lies on top of the panel.
    qDrawShadeRect(&painter, client, palette(), true, 1);
}

#include "moc_app_status_bar.cpp"
