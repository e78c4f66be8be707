/*
 * Shows a calendar in which a range of days can be picked, and sends the picked range to the pane
 * host. Mouse input on the day grid is caught by eventFilter and fed to m_selection, while keys
 * arrive through the calendar's own signals; both end in OnSelect. In the other direction OnUpdate
 * marks the days of the current filter. m_selection holds the range being chosen and m_marked the
 * one last painted, and ShowSelection brings the second up to the first.
 */
#include "shell/panes/date_picker_pane.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/values/clock.h"
#include "platform/control_id.h"
#include "shell/base/program_menu.h"
#include "shell/panes/pane_host.h"

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

constexpr QSize kFallbackMinimum(210, 160);
// These carry no alpha byte; QColor ignores alpha when built from a QRgb, so they come out opaque.
constexpr QRgb kClassicBackground = 0x7AA1E6;
constexpr QRgb kClassicTitleBackground = 0xD6DFF7;
constexpr QRgb kClassicTitleText = 0x215DC6;

const RecordQuery& CurrentKindFilter(const CHourloomDoc& document)
{
    if (g_nRecordKind == kRecordKindTime)
        return document.GetTimeFilter();
    return document.GetExpenseFilter();
}

} // namespace

CDatePickerPane::CDatePickerPane(PaneHost& host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QString::number(kCalendarId));
    SetCtlId(m_calendar, kCalendarId);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    layout->addWidget(m_calendar);
    // Found by the object name Qt gives its internal day grid. Without it no filter is installed,
    // which matters because eventFilter and DayAt use m_dayTable unchecked.
    m_dayTable = m_calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (m_dayTable) {
        // The calendar selects single days only: presses and drags are taken here and turned
        // into the pane's range selection.
        static_cast<QTableView*>(m_dayTable)->viewport()->installEventFilter(this);
    }
    // Keys move a single selected day; Enter makes it the QuickNav range.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
        const QDate day = m_calendar->selectedDate();
        if (m_selection.Select({day, day}))
            ShowSelection();
    });
    // The signal's date is ignored: Enter sends the whole range, which may be longer than one day
    // after a filter was shown.
    connect(m_calendar, &QCalendarWidget::activated, this,
            [this](QDate) { OnSelect(m_selection.Range()); });
    ApplyColours();
    UpdateFont();
}

CDatePickerPane::~CDatePickerPane() = default;

void CDatePickerPane::ApplyColours()
{
    // Under the themed look the title keeps the style's own background, on which the light hot
    // colour reads; the classic look has a fixed set of blues.
    const bool themed = COfficeXPMenu::IsXPStyle();
    const QColor hot = COfficeXPMenu::GetXPHotColor();
    QPalette palette = m_calendar->palette();
    palette.setColor(QPalette::Window, themed ? hot : QColor(kClassicBackground));
    m_calendar->setPalette(palette);
    m_calendar->setAutoFillBackground(true);
    // The sheet is rebuilt whole, so no rule of the previous look survives a call. The classic
    // title text, for example, is written as "#215dc6".
    QString titleStyle = QStringLiteral("#qt_calendar_navigationbar QToolButton { color: %1; }")
                             .arg((themed ? hot : QColor(kClassicTitleText)).name());
    if (!themed)
        titleStyle += QStringLiteral("#qt_calendar_navigationbar { background-color: %1; }")
                          .arg(QColor(kClassicTitleBackground).name());
    m_calendar->setStyleSheet(titleStyle);
}

void CDatePickerPane::UpdateFont()
{
    m_calendar->setFont(PaneListFont());
    m_calendar->update();
}

QSize CDatePickerPane::minimumSizeHint() const
{
    const QSize calendar = m_calendar->minimumSizeHint();
    return calendar.isValid() ? calendar : kFallbackMinimum;
}

QSize CDatePickerPane::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(minimumSizeHint());
}

void CDatePickerPane::OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    // Emitted before the test below, so listeners also hear of notices the pane itself ignores.
    emit updateReceived(sender, hint);
    if (ids || hint != HINT_REFRESH_ALL)
        return;
    UpdateFont();
    if (const CHLMAppCfg* config = GetAppCfg()) {
        // A setting that maps to no weekday leaves the calendar's first day as it is.
        if (const auto firstDay = CalendarFirstDayOfWeek(config->m_nFirstDayOfWeek))
            m_calendar->setFirstDayOfWeek(*firstDay);
    }
    if (const CHourloomDoc* document = m_host.GetActiveDocument())
        ShowFilterDates(CurrentKindFilter(*document));
}

void CDatePickerPane::ShowFilterDates(const RecordQuery& filter)
{
    const std::optional<DayRange> range = FilterDayRange(filter, Today());
    if (!range || !m_selection.Select(*range))
        return;
    // Unblocked, setSelectedDate would fire selectionChanged, whose handler selects a single day:
    // a filter from the 3rd to the 9th would shrink to the 3rd.
    const QSignalBlocker blocker(m_calendar);
    m_calendar->setSelectedDate(range->first);
    ShowSelection();
}

void CDatePickerPane::ShowSelection()
{
    // The old days must be reset before m_marked is overwritten, or their highlight would stay. An
    // invalid first day, as when nothing is marked, skips the loop; Qt takes a null date here as a
    // request to clear all formats.
    for (QDate day = m_marked.first; day.isValid() && day <= m_marked.last; day = day.addDays(1))
        m_calendar->setDateTextFormat(day, QTextCharFormat());
    m_marked = m_selection.Range();
    QTextCharFormat selected;
    selected.setBackground(palette().highlight());
    selected.setForeground(palette().highlightedText());
    for (QDate day = m_marked.first; day.isValid() && day <= m_marked.last; day = day.addDays(1))
        m_calendar->setDateTextFormat(day, selected);
}

QDate CDatePickerPane::DayAt(const QPoint& position) const
{
    const auto* table = static_cast<const QTableView*>(m_dayTable);
    const QModelIndex cell = table->indexAt(position);
    bool number = false;
    const int day = cell.data().toInt(&number);
    if (!cell.isValid() || !number)
        return {};
    // The number alone does not fix the date: the grid also shows days of the neighbouring months,
    // so a 30 can stand in the first row too. Week numbers also parse as numbers, hence the column
    // and header settings are passed along.
    return CalendarCellDate(
        cell.row(), cell.column(), day, m_calendar->yearShown(), m_calendar->monthShown(),
        m_calendar->horizontalHeaderFormat() != QCalendarWidget::NoHorizontalHeader,
        m_calendar->verticalHeaderFormat() == QCalendarWidget::ISOWeekNumbers);
}

bool CDatePickerPane::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // During a move button() is empty and buttons() tells whether the left one is held; on release
    // it is the other way round, so both are tested.
    if (mouse->button() != Qt::LeftButton && !(mouse->buttons() & Qt::LeftButton))
        return QWidget::eventFilter(watched, event);
    const QDate day = DayAt(mouse->position().toPoint());
    if (type == QEvent::MouseMove) {
        m_selection.DragTo(day);
        ShowSelection();
        return true;
    }
    // Qt reports the second press of a double click as MouseButtonDblClick, so it starts a
    // selection like a plain press.
    if (type != QEvent::MouseButtonRelease) {
        m_dayTable->setFocus(Qt::MouseFocusReason);
        m_selection.Press(day, mouse->modifiers().testFlag(Qt::ShiftModifier));
        ShowSelection();
        return true;
    }
    if (const std::optional<DayRange> range = m_selection.Release()) {
        // The range is sent even when the button comes up off a day; only the calendar's own date,
        // from which keys move on, then stays put.
        if (day.isValid()) {
            const QSignalBlocker blocker(m_calendar);
            m_calendar->setSelectedDate(day);
        }
        OnSelect(*range);
    }
    return true;
}

void CDatePickerPane::OnSelect(const DayRange& range)
{
    if (!range.first.isValid())
        return;
    // Both ends are starts of days: the 3rd to the 5th goes out as the start of the 3rd and the
    // start of the 5th, not the end of the 5th.
    m_host.SelectQuickNavRange(range.first.startOfDay(), range.last.startOfDay());
}

#include "moc_date_picker_pane.cpp"
