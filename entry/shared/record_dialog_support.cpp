/*
 * Moves dates between the filter's text, the record and the date control, and ties record combos
 * to their pulldown lists. No date is passed on as an invalid QDate in one direction and as a
 * reset CRecordDate in the other. The functions keep no state: combo texts and the pulldown cache
 * are looked up at each call, so a refill follows what the upper combos hold at that moment.
 */
#include "entry/shared/record_dialog_support.h"

#include "core/document/app_object.h"
#include "core/document/record_query.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/values/clock.h"
#include "core/values/locale_format.h"
#include "core/values/record_date.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "entry/shared/pulldown_combo.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <algorithm>

namespace record_dialog {

QDate NewRecordDate(const RecordQuery* filter)
{
    if (filter && (filter->m_nPeriodKind == RecordQuery::kToday ||
                   filter->m_nPeriodKind == RecordQuery::kOneDay)) {
        SystemTime day;
        if (ParseLocaleDate(filter->GetFromText(), day)) {
            const QDate date(day.wYear, day.wMonth, day.wDay);
            // Text can parse and still name no real day, so the calendar check comes before the
            // date is used; a failure falls through to today.
            if (date.isValid()) {
                return date;
            }
        }
    }
    return Today();
}

QDate CalendarDate(const CRecordDate& date)
{
    if (!date.IsSet()) {
        return {};
    }
    return QDate(date.Year(), date.Month(), date.Day());
}

void ReportRefusedDate(QWidget* owner, quint32 textId)
{
    AppMessageBox(owner, FormatText(GetResString(textId), {kDateRefusedError}),
                  GetResString(ids::IDS_ERROR), MB_ICONEXCLAMATION);
}

void ReadDateControl(CRecordDate& date, const QDate& shown)
{
    date.Reset();
    // QDate also accepts years before 1, so validity alone is not enough. A date turned down here
    // leaves the record's date unset.
    if (shown.isValid() && shown.year() >= 1) {
        date.Set(shown.month(), shown.day(), shown.year());
    }
}

void RefillDialogCombo(QComboBox* combo, int controlId, std::span<const ComboList> table,
                       std::span<const int> treeLevels, int series,
                       const std::function<QString(int controlId)>& textOf)
{
    const auto entry = std::find_if(table.begin(), table.end(), [controlId](const ComboList& e) {
        return e.controlId == controlId;
    });
    if (entry == table.end()) {
        return;
    }
    const auto level = std::find(treeLevels.begin(), treeLevels.end(), controlId);
    QStringList path;
    // Collects the texts above this combo, top first. With levels {A, B, C}, a refill of C passes
    // the texts of A and B, and a refill of A passes none. For a combo outside the levels, `level`
    // is the end, so the loop does not run and the series passed on is 0.
    for (auto above = treeLevels.begin(); above != level && level != treeLevels.end(); ++above) {
        path << textOf(*above);
    }
    RefillComboOnDropDown(combo, entry->listId, level != treeLevels.end() ? series : 0, path);
}

void AddValueIfNew(bool enabled, const QString& text, int listId)
{
    HourloomAppObject* app = GetAppObject();
    PulldownInfoCache* cache = app ? app->GetPulldownCache() : nullptr;
    if (!enabled || text.isEmpty() || !cache) {
        return;
    }
    if (cache->CheckValueInList(listId, text) == PulldownInfoCache::ValueNew) {
        cache->AddItem(text, listId, false);
    }
}

} // namespace record_dialog
