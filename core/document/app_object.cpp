/*
 * Holds the process-wide pointer to the application object and carries changed terms from the
 * pulldown cache into the column captions. The other functions reach the object through
 * GetAppObject and test it for null, since nothing here creates or deletes it. A refresh runs in a
 * fixed order: terminology map, command map, column sets.
 */
#include "core/document/app_object.h"

#include "core/config/app_config.h"
#include "core/config/column_set.h"
#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/pulldowns/terminology_map.h"

#include <utility>

namespace {

// Returns a reference, so SetAppObject can exchange the pointer in place.
HourloomAppObject*& installed()
{
    static HourloomAppObject* app = nullptr;
    return app;
}

/// The column set takes the terms and renames its captions; true when that succeeded.
bool RenameColumns(CColSet* columns, const TerminologyMap* terms, bool metric)
{
    if (!columns)
        return false;
    // Must come first, as ApplyTerminology fails without a map; the set keeps this pointer, not a
    // copy.
    columns->SetTerminologyMap(terms);
    return columns->ApplyTerminology(metric);
}

} // namespace

HourloomAppObject* GetAppObject()
{
    return installed();
}

HourloomAppObject* SetAppObject(HourloomAppObject* app)
{
    return std::exchange(installed(), app);
}

CHourloomDoc* GetActiveRecordDoc()
{
    HourloomAppObject* app = GetAppObject();
    return app ? app->GetActiveDocument() : nullptr;
}

bool ApplyTermsToDialog(QWidget* dialog, int dialogId)
{
    HourloomAppObject* app = GetAppObject();
    if (app && app->GetPulldownCache() && app->GetTerminologyMap())
        app->GetTerminologyMap()->ApplyToDialog(dialog, dialogId);
    return true;
}

bool RenameColumnSets(const TerminologyMap* terms)
{
    CHLMAppCfg* config = GetAppCfg();
    if (!config)
        return false;
    for (CColSet* columns : {config->GetColSet(), config->GetTreeColSet()}) {
        // When the second set fails, the first keeps its new captions; nothing is rolled back.
        if (!RenameColumns(columns, terms, config->IsMetric()))
            return false;
    }
    return true;
}

bool RefreshTerminology()
{
    HourloomAppObject* app = GetAppObject();
    CHLMAppCfg* config = GetAppCfg();
    if (!app || !config || !app->GetPulldownCache() || !app->GetTerminologyMap())
        return false;
    TerminologyMap& terms = *app->GetTerminologyMap();
    // Reloaded before the two steps below, which are both handed this map.
    terms.LoadFromCache(app->GetPulldownCache());
    app->GetCommandInfoMap().Build(&terms);
    return RenameColumnSets(&terms);
}
