#pragma once

#include "shell/base/frame_views.h"
#include "shell/panes/date_picker_rules.h"

#include <QWidget>

class PaneHost;
class QCalendarWidget;

/// The docking pane with the month calendar. It shows the dates of the current record kind's
/// filter at each full refresh, and a range the user selects in it becomes the window's
/// QuickNav date range. The calendar shows week numbers and selects up to 365 days.
class CDatePickerPane : public QWidget, public UpdateReceiver {
    Q_OBJECT

public:
    static constexpr int kCalendarId = 283;

    explicit CDatePickerPane(PaneHost& host, QWidget* parent = nullptr);
    ~CDatePickerPane() override;

    void OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override;
    /// Selects the filter's dates; the calendar stays as it is when they do not read or span
    /// more than 365 days.
    void ShowFilterDates(const RecordQuery& filter);
    /// Gives the calendar the configuration's list font, or Tahoma at 13 pixels.
    void UpdateFont();

    QCalendarWidget* Calendar() const { return m_calendar; }
    const CalendarRangeSelection& Selection() const { return m_selection; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    /// A change notice arrived.
    void updateReceived(QObject* sender, int hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyColours();
    /// The day of the calendar's cell under `position` of its day table, or an invalid date.
    QDate DayAt(const QPoint& position) const;
    /// Marks the selected days in the calendar, without telling anyone.
    void ShowSelection();
    /// A user's selection is the window's new QuickNav range.
    void OnSelect(const DayRange& range);

    PaneHost& m_host;
    QCalendarWidget* m_calendar = nullptr;
    QWidget* m_dayTable = nullptr;
    CalendarRangeSelection m_selection;
    DayRange m_marked;
};
