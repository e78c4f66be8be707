/*
 * Paints the main window's status strip and repaints it when a change concerns it. The bar passes
 * each hint to its elements, which are built on a context that reads the document, checked records
 * and tree path from the frame and the time format from the configuration. Painting goes through a
 * memory painter: a rounded panel first, then the items laid out over it.
 */
#include "shell/app_status_bar.h"

#include "core/config/app_config.h"
#include "shell/auto_paint.h"
#include "shell/main_frame.h"
#include "shell/memory_dc.h"
#include "shell/program_menu.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

namespace {

/// Space between the strip's edge and its white inside, and before each item.
constexpr int kInset = 5;

// Reads the frame on each call and keeps only a reference, so the frame must outlive it.
class FrameStatusContext : public AppStatusContext {
public:
    explicit FrameStatusContext(const CMainFrame& frame)
        : m_frame(frame)
    {
    }

    const CHourloomDoc* ActiveDocument() const override { return m_frame.GetActiveDocument(); }

    UnivDataRefCol CheckedRecordIds() const override
    {
        UnivDataRefCol ids;
        const CHourloomView* list = m_frame.RecordList();
        // A missing count is taken as zero, so the ids stay empty without a list or a checked row.
        if (list && m_frame.CheckedRecordCount().value_or(0) > 0)
            list->GetCheckedRecordGuids(ids);
        return ids;
    }

    bool GetTreeSelectionPath(QStringList& path) const override
    {
        return m_frame.GetTreeSelectionPath(path);
    }

    int TimeDisplayFormat() const override
    {
        const CHLMAppCfg* config = GetAppCfg();
        return config ? config->m_nTimeDisplayFormat : 0;
    }

private:
    const CMainFrame& m_frame;
};

QFont listFont()
{
    const CHLMAppCfg* config = GetAppCfg();
    return config ? config->m_font : QApplication::font();
}

} // namespace

std::unique_ptr<AppStatusContext> MakeFrameStatusContext(const CMainFrame& frame)
{
    return std::make_unique<FrameStatusContext>(frame);
}

// The elements are built from *m_context, so m_context must be declared before m_elements in the
// class.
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
    if (m_elements->OnUpdateHint(hint, ids))
        update();
    // Sent for every hint, even when the elements reported no change and nothing is repainted.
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
    CMemDC memory(target);
    QPainter& painter = memory.Painter();
    const Colours colours = BarColours(palette());
    const QRect client = rect();
    PaintRoundedPanel(painter, client, kInset, colours.frame, colours.inner);
    CAutoPaint items;
    // Items keep off both ends: a 200-pixel bar leaves them 190 pixels, starting at x 5.
    items.SetArea(client.adjusted(kInset, 0, -kInset, 0));
    items.SetGap(kInset);
    m_elements->Draw(items, colours.text);
    items.Paint(painter, 0);
    // Drawn last, so the sunken edge lies over the panel and the items.
    qDrawShadeRect(&painter, client, palette(), true, 1);
}
