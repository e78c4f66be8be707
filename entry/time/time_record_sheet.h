#pragma once

// The handheld's time record entry: the time record dialog as a sheet of three full-screen pages,
// "Basic" (date, times, spans, stopwatch and the two option boxes), "Advanced" (client, project,
// subproject, task, billing and money) and "Note", driven by the time record dialog's rules.

#include "entry/shared/record_sheet.h"
#include "entry/time/time_record_rules.h"

#include <QList>

class CTRecord;
class QLabel;
class QPushButton;
class QTimer;

namespace time_sheet {
/// The page templates.
inline constexpr int kBasicPage = 279;
inline constexpr int kAdvancedPage = 280;
inline constexpr int kNotePage = 281;
/// The controls the pages hold under other ids than the dialog's.
inline constexpr record_sheet::IdPair kPageIds[] = {{time_dialog::kProject, 1057},
                                                    {time_dialog::kLockDuration, 1042},
                                                    {time_dialog::kEffective, 1030},
                                                    {time_dialog::kNote, 1080}};
} // namespace time_sheet

class TimeRecordSheet : public RecordSheetView<TimeRecordView> {
public:
    TimeRecordSheet(QWidget* parent, CTRecord& record, CTRecord& pickerScratch,
                    CTRecord& durationScratch, int mode, bool editsTemplate);
    ~TimeRecordSheet() override;

    TimeRecordDlgRules& Rules() { return m_rules; }

    /// The text of a control; the Basic page's time and span buttons widen to show theirs whole.
    void SetControlText(int controlId, const QString& text) override;

    // TimeRecordView
    void ShowControl(int controlId, bool show) override;
    void RepaintControl(int controlId) override;
    bool StartClockTimer(long& error) override;
    void StopClockTimer() override;
    int PickTime(CTRecord& scratch, int which, int variant) override;
    int EnterDuration(CTRecord& scratch, int hours, int minutes) override;

protected:
    /// A page's "cancel" lets go of a new record's stopwatch: the caller keeps no record for it.
    void AfterCancel() override;

private:
    void SetUpBasic(RecordSheetPage& page);
    void SetUpAdvanced(RecordSheetPage& page);
    void SetUpNote(RecordSheetPage& page);
    /// A button of the Basic page's rows of times and spans, with the caption above it and the
    /// width and the gap before the next button that the page's template gives.
    struct TimeButton {
        QPushButton* button = nullptr;
        QLabel* caption = nullptr;
        int width = 0;
        int gap = 0;
    };
    /// Finds the rows' buttons and their captions on the Basic page.
    void FindTimeButtons(RecordSheetPage& page);
    /// Lays each row out from its first button's place: every button as wide as its text needs
    /// and at least as the template's, its caption over it, the template's gaps between them.
    void FitTimeButtons();

    TimeRecordDlgRules m_rules;
    QTimer* m_clock;
    QList<QList<TimeButton>> m_timeRows;
};

/// Runs the time record sheet over the program's working time record in `mode` (1 to 7); a
/// template being edited gets no stopwatch. 1 when it closed with its "ok", 2 after a page's
/// "cancel" or when it could not be made.
int RunTimeRecordSheet(QWidget* parent, int mode, bool editsTemplate = false);
