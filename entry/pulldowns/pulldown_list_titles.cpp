#include "entry/pulldowns/pulldown_list_titles.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/pulldowns/terminology_map.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

namespace {

constexpr int kDistanceList = 69;

struct ListTitle {
    int listId;
    quint32 defaultText;
    int termFieldId; ///< 0: the list has no term
};

constexpr ListTitle kTitles[] = {
    {16, ids::IDS_CLIENT, 99},       {17, ids::IDS_PROJECT, 100},
    {32, ids::IDS_SUBPROJECT, 101},  {33, ids::IDS_TASK, 102},
    {34, ids::IDS_RATE, 103},        {68, ids::IDS_EXPENSE_DESCRIPTION, 121},
    {70, ids::IDS_DISTANCE_RATE, 0}, {71, ids::IDS_PAYMENT, 122},
    {72, ids::IDS_CURRENCY, 104},    {73, ids::IDS_AMOUNT, 105},
};

} // namespace

QString PulldownListTitle(int listId)
{
    if (listId == kDistanceList) {
        const CHLMAppCfg* config = GetAppCfg();
        return GetResString(config && config->m_bMetric ? ids::IDS_KM : ids::IDS_MILES_25891);
    }
    for (const ListTitle& title : kTitles) {
        if (title.listId != listId) {
            continue;
        }
        HourloomAppObject* app = GetAppObject();
        const TerminologyMap* terms =
            app && app->GetPulldownCache() ? app->GetTerminologyMap() : nullptr;
        QString term;
        if (title.termFieldId && terms && terms->LookupAssignedTerm(term, title.termFieldId)) {
            return term;
        }
        return GetResString(title.defaultText);
    }
    return {};
}
