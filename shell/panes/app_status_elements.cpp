/*
 * Works out the four pieces of content on the information bar and hands them to a paint list.
 * Change notices enter through OnUpdateHint, which recomputes, clears or ignores; each element
 * pulls what it needs from AppStatusContext or the global record kind and set, and keeps the
 * result. Draw only turns kept results into paint items, so nothing shows until an update has run.
 */
#include "shell/panes/app_status_elements.h"

#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "resources/ids_desktop.h"
#include "resources/string_ids.h"
#include "shell/panes/app_status_stats.h"
#include "shell/panes/auto_paint.h"

namespace {

/// The colour of bitmap 271 that is drawn as transparent: pure red.
const QColor kIconMask(255, 0, 0);

} // namespace

void BarElement::AddIconAndText(CAutoPaint& paint, int icon, const QString& text,
                                const QColor& textColour) const
{
    // Tested before the icon is added, so an element without text leaves no lone icon in the row.
    if (text.isEmpty())
        return;
    if (m_showIcon) {
        paint.Add(CAutoPaintObject(ids::IDB_STATUS_ICONS, icon, status_icons::kSize,
                                   status_icons::kSize, kIconMask));
    }
    CAutoPaintObject item;
    item.text = text;
    item.colour = textColour;
    item.font = m_font;
    paint.Add(item);
}

void TextBarElement::Draw(CAutoPaint& paint, const QColor& textColour) const
{
    AddIconAndText(paint, m_nIcon, m_strText, textColour);
}

void BarElementMode::Update(const AppStatusContext&)
{
    Clear();
    const bool archive = g_nRecordSet == kRecordSetArchive;
    if (g_nRecordKind == kRecordKindTime) {
        m_nIcon = archive ? status_icons::kTimeArchive : status_icons::kTime;
        m_strText = GetResString(archive ? ids::IDS_TIME_ARCHIVE_23217 : ids::IDS_TIME);
    } else {
        m_nIcon = archive ? status_icons::kExpenseArchive : status_icons::kExpense;
        m_strText = GetResString(archive ? ids::IDS_EXPENSE_ARCHIVE_23077 : ids::IDS_EXPENSE_23062);
    }
}

void BarElementQueryInfo::Update(const AppStatusContext& context)
{
    // Runs before the document check, so the old description goes away when no document is active.
    Clear();
    const CHourloomDoc* document = context.ActiveDocument();
    if (!document)
        return;
    m_nIcon = status_icons::kFilter;
    m_strText = g_nRecordKind == kRecordKindTime ? document->GetTimeFilter().GetDescription()
                                                 : document->GetExpenseFilter().GetDescription();
}

// Defaulted here and not in the header, where SetStats is only declared: unique_ptr needs the
// complete type to delete it.
BarElementSetStats::BarElementSetStats() = default;
BarElementSetStats::~BarElementSetStats() = default;

void BarElementSetStats::Clear()
{
    if (!m_stats)
        return;
    m_stats->m_strCount.clear();
    m_stats->m_strTotals.clear();
}

void BarElementSetStats::Update(const AppStatusContext& context)
{
    Clear();
    // A fresh object each time, because the record kind and the time format may have changed since
    // the last update; without a document it stays null and Draw adds nothing.
    m_stats.reset();
    const CHourloomDoc* document = context.ActiveDocument();
    if (!document)
        return;
    if (g_nRecordKind == kRecordKindTime)
        m_stats = std::make_unique<TimeSetStats>(context.TimeDisplayFormat());
    else
        m_stats = std::make_unique<ExpSetStats>();
    m_stats->Compute(SelectStatsRecords(*document, context.CheckedRecordIds()));
}

void BarElementSetStats::Draw(CAutoPaint& paint, const QColor& textColour) const
{
    if (!m_stats)
        return;
    // Each pair is dropped on its own: records without amounts or times give a count but empty
    // totals, and then only the count is shown.
    AddIconAndText(paint, m_stats->m_nCountIcon, m_stats->m_strCount, textColour);
    AddIconAndText(paint, m_stats->m_nTotalsIcon, m_stats->m_strTotals, textColour);
}

void BarElementTreeTrace::Update(const AppStatusContext& context)
{
    Clear();
    m_nIcon = status_icons::kTreePath;
    QStringList path;
    if (context.GetTreeSelectionPath(path) && !path.isEmpty())
        m_strText = path.join(GetResString(ids::IDS_BACKSLASH_23014));
}

AppStatusElements::AppStatusElements(const AppStatusContext& context, const QFont& listFont)
    : m_context(context)
{
    QFont bold = listFont;
    bold.setWeight(QFont::Bold);
    m_mode.SetFont(bold);
    for (BarElement* element : Elements()) {
        // The mode already has its bold copy; setting the plain font here would replace it.
        if (element != &m_mode)
            element->SetFont(listFont);
        element->ShowIcon(true);
    }
}

AppStatusElements::~AppStatusElements() = default;

QList<BarElement*> AppStatusElements::Elements() const
{
    // The cast lets the const Draw share this list with the updating methods. Its order is the
    // order on the bar.
    auto* self = const_cast<AppStatusElements*>(this);
    return {&self->m_mode, &self->m_queryInfo, &self->m_setStats, &self->m_treeTrace};
}

bool AppStatusElements::OnUpdateHint(int hint, const VORecPtrCol* ids)
{
    // A notice that carries records matters only for the three hints named here; the same hints
    // without records fall to the default below and change nothing.
    if (ids) {
        if (hint != HINT_RECORDS_ADDED && hint != HINT_RECORDS_CHANGED &&
            hint != HINT_RECORDS_REMOVED)
            return false;
        RefreshAll();
        return true;
    }
    switch (hint) {
    case HINT_REFRESH_ALL:
        RefreshAll();
        return true;
    case HINT_RECORDS_UNLOADED:
        ClearAll();
        return false;
    // Of the four elements only the statistics read the checked rows.
    case HINT_CHECKS_CHANGED:
        m_setStats.Update(m_context);
        return true;
    default:
        return false;
    }
}

void AppStatusElements::RefreshAll()
{
    for (BarElement* element : Elements())
        element->Update(m_context);
}

void AppStatusElements::ClearAll()
{
    for (BarElement* element : Elements())
        element->Clear();
}

void AppStatusElements::Draw(CAutoPaint& paint, const QColor& textColour) const
{
    for (const BarElement* element : Elements())
        element->Draw(paint, textColour);
}
