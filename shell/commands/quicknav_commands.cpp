/*
 * Connects the QuickNav buttons to the filter of the current record kind. A handler copies that
 * filter, changes the copy through the functions of quicknav_filters and hands it back to the
 * frame, so a change that is refused leaves the shown records alone. The record kind is read when
 * a command runs or is updated, not when it is registered, so one registration serves both kinds.
 * The registered functions hold the frame by reference, which must therefore outlive the command
 * table.
 */
#include "shell/commands/quicknav_commands.h"

#include "core/document/document.h"
#include "core/document/record_filters.h"
#include "core/records/record_mode.h"
#include "core/values/locale_format.h"
#include "core/widgets/date_popup.h"
#include "entry/shared/pulldown_picker_dialog.h"
#include "resources/command_ids.h"
#include "shell/commands/quicknav_filters.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/toolbar_dropdown.h"
#include "shell/frame/wrap_fixed_toolbar.h"

namespace {

/// Copies the current kind's filter, lets `edit` change it and applies it when `edit` says so.
template <class Edit>
void EditFilter(CMainFrame& frame, Edit edit)
{
    CHourloomDoc* document = frame.GetActiveDocument();
    if (!document)
        return;
    // A kind other than time is handled as expense. The copy is dropped when `edit` returns false,
    // and the frame is then not told anything.
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter = document->GetTimeFilter();
        if (edit(filter))
            frame.ApplyTimeFilter(filter);
    } else {
        ExpenseRecordFilter filter = document->GetExpenseFilter();
        if (edit(filter))
            frame.ApplyExpenseFilter(filter);
    }
}

/// Whether the current kind's filter narrows by the field of a field command.
bool FieldActive(const CMainFrame& frame, const QuickNavField& field)
{
    const CHourloomDoc* document = frame.GetActiveDocument();
    if (!document)
        return false;
    // The field is 0 when the kind lacks it; neither look-up knows 0, so the result is then false.
    const int fieldId = QuickNavFieldOf(field, g_nRecordKind);
    return g_nRecordKind == kRecordKindTime
               ? IsQuickNavCriterionActive(document->GetTimeFilter(), fieldId)
               : IsQuickNavCriterionActive(document->GetExpenseFilter(), fieldId);
}

// The handler differs per period, but the check mark has one rule: the button is ticked while the
// frame reports its period kind.
void AddPeriod(CommandTable& table, CMainFrame& frame, int commandId, int kind,
               CommandTable::Handler handler)
{
    table.On(commandId, std::move(handler), [&frame, kind](int, CommandUpdate& update) {
        update.checked = frame.IsQuickNavPeriod(kind);
    });
}

} // namespace

void AddQuickNavCommands(CommandTable& table, CMainFrame& frame)
{
    using namespace ids;
    const std::pair<int, int> periods[] = {{ID_QUICKNAV_TODAY, RecordQuery::kToday},
                                           {ID_QUICKNAV_WEEK, RecordQuery::kWeek},
                                           {ID_QUICKNAV_TWO_WEEKS, RecordQuery::kTwoWeeks},
                                           {ID_QUICKNAV_MONTH, RecordQuery::kMonth}};
    for (const auto& [command, kind] : periods) {
        AddPeriod(table, frame, command, kind, [&frame, kind](int) {
            // A result other than 1 from SetPeriod leaves the current filter in force.
            EditFilter(frame, [kind](RecordQuery& filter) { return filter.SetPeriod(kind) == 1; });
        });
    }
    AddPeriod(table, frame, ID_QUICKNAV_ALL, RecordQuery::kAll, [&frame](int) {
        EditFilter(frame, [](RecordQuery& filter) {
            SetQuickNavAll(filter);
            return true;
        });
    });
    AddPeriod(table, frame, ID_QUICKNAV_FIND_DAY, RecordQuery::kOneDay,
              [&frame](int) { SelectQuickNavDay(frame, std::nullopt); });

    // Stepping back or forward is disabled for freely chosen dates and for "All".
    const auto shiftable = [&frame](int, CommandUpdate& update) {
        update.enabled = !frame.IsQuickNavPeriod(RecordQuery::kByDates) &&
                         !frame.IsQuickNavPeriod(RecordQuery::kAll);
    };
    for (const bool forward : {false, true}) {
        table.On(
            forward ? ID_QUICKNAV_FORWARD : ID_QUICKNAV_BACK,
            [&frame, forward](int) {
                EditFilter(frame, [forward](RecordQuery& filter) {
                    return filter.ShiftPeriod(forward) == 1;
                });
            },
            shiftable);
    }
    table.On(ID_QUICKNAV_RESET, [&frame](int) {
        // Generic, unlike the period edits: the reset is overloaded on the concrete filter type,
        // and a RecordQuery reference would match neither overload.
        EditFilter(frame, [](auto& filter) {
            ResetQuickNavCriteria(filter);
            return true;
        });
    });

    for (const int command :
         {ID_QUICKNAV_PICK_CLIENT, ID_QUICKNAV_PICK_PROJECT, ID_QUICKNAV_PICK_SUBPROJECT,
          ID_QUICKNAV_PICK_TASK, ID_QUICKNAV_PICK_DESCRIPTION, ID_QUICKNAV_PICK_PAYMENT,
          ID_QUICKNAV_BILLABLE, ID_QUICKNAV_BILLED, ID_QUICKNAV_REIMBURSABLE,
          ID_QUICKNAV_REIMBURSED, ID_QUICKNAV_RECEIPT, ID_QUICKNAV_EXPORTED}) {
        // Points into a constant table, so the handlers may keep it. Each command listed above has
        // a row there; one added without a row would give null, which both handlers dereference.
        const QuickNavField* field = FindQuickNavField(command);
        table.On(
            command,
            [&frame, field](int) {
                // A field of 0 means that the current kind lacks it, and no picker opens.
                if (const int fieldId = QuickNavFieldOf(*field, g_nRecordKind))
                    ApplyFieldFilter(frame, fieldId);
            },
            [&frame, field](int, CommandUpdate& update) {
                update.enabled = IsQuickNavFieldEnabled(*field, g_nRecordKind);
                // A disabled button is also shown unticked.
                update.checked = update.enabled && FieldActive(frame, *field);
            });
    }
}

void SelectQuickNavDay(CMainFrame& frame, const std::optional<QString>& day)
{
    // Date texts of the filters are kept to 63 characters.
    constexpr int kMaxDayText = 63;
    QString text;
    if (day) {
        text = day->left(kMaxDayText);
    } else {
        DatePopupDlg popup(&frame);
        // The drop-down position is in screen coordinates, while the pop-up is placed relative to
        // the frame.
        const QPoint below = frame.mapFromGlobal(
            DropDownMenuPosition(*frame.QuickNavToolBar(), ids::ID_QUICKNAV_FIND_DAY));
        popup.SetPosition(below.x(), below.y());
        if (popup.DoModal() != DatePopupDlg::Picked)
            return;
        static LocaleFormatCache format;
        text = format.Get().FormatDate(popup.Month(), popup.Day(), popup.Year()).left(kMaxDayText);
    }
    frame.EditCurrentFilter([&text](RecordQuery& filter) { filter.SetDay(text); });
}

void ApplyFieldFilter(CMainFrame& frame, int fieldId)
{
    // A term of 0 marks a field that QuickNav does not filter, so there is no title and no picker
    // to show.
    const int term = QuickNavPickerTerm(fieldId);
    if (term == 0)
        return;
    PulldownPickerDlg picker(&frame, PulldownPickerDlg::PulldownMode);
    picker.SetListId(fieldId);
    picker.SetFieldId(term);
    // An empty result counts as no pick, even after OK.
    if (picker.DoModal() != PulldownPickerDlg::Ok || picker.m_strResult.isEmpty())
        return;
    if (g_nRecordKind == kRecordKindTime) {
        TimeRecordFilter filter = frame.Document().GetTimeFilter();
        // False means that the choice did not fit the field; the copy is then discarded instead of
        // applied.
        if (SetQuickNavCriterion(filter, fieldId, picker.m_strResult))
            frame.ApplyTimeFilter(filter);
    } else {
        ExpenseRecordFilter filter = frame.Document().GetExpenseFilter();
        if (SetQuickNavCriterion(filter, fieldId, picker.m_strResult))
            frame.ApplyExpenseFilter(filter);
    }
}
