/*
 * Finds a list's title by looking up its id in a fixed table and preferring the user's assigned
 * term over the default text. The distance list is handled before the table, since its title
 * depends on the unit setting.
 */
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
    int termFieldId;       ///< 0: the list has no term
    int deviceTermFieldId; ///< the field of the handheld's term; 0 for none
};

// Rows are matched by id, so their order does not matter. List 70 has no term fields and therefore
// keeps its default text.
constexpr ListTitle kTitles[] = {
    {16, ids::IDS_CLIENT, 99, 109},      {17, ids::IDS_PROJECT, 100, 110},
    {32, ids::IDS_SUBPROJECT, 101, 111}, {33, ids::IDS_TASK, 102, 112},
    {34, ids::IDS_RATE, 103, 113},       {68, ids::IDS_EXPENSE_DESCRIPTION, 121, 133},
    {70, ids::IDS_DISTANCE_RATE, 0, 0},  {71, ids::IDS_PAYMENT, 122, 134},
    {72, ids::IDS_CURRENCY, 104, 114},   {73, ids::IDS_AMOUNT, 105, 115},
};

} // namespace

QString PulldownListTitle(int listId, bool deviceTerms)
{
    if (listId == kDistanceList) {
        const CHLMAppCfg* config = GetAppCfg();
        // Miles is also the answer when there is no configuration.
        return GetResString(config && config->m_bMetric ? ids::IDS_KM : ids::IDS_MILES_25891);
    }
    for (const ListTitle& title : kTitles) {
        if (title.listId != listId) {
            continue;
        }
        HourloomAppObject* app = GetAppObject();
        const TerminologyMap* terms =
            app && app->GetPulldownCache() ? app->GetTerminologyMap() : nullptr;
        const int field = deviceTerms ? title.deviceTermFieldId : title.termFieldId;
        QString term;
        // List 17 looks up field 100 for the desktop and 110 for the handheld. A handheld term
        // that is not assigned falls back to the default text, not to the desktop's term.
        if (field && terms && terms->LookupAssignedTerm(term, field)) {
            return term;
        }
        return GetResString(title.defaultText);
    }
    return {};
}
