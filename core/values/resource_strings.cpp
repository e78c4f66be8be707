/*
 * Looks up texts by number in the current resource module and keeps them in a process-wide map.
 * The module pointer and the map live in function-local statics, so they are ready whenever first
 * used, even during static initialization.
 */
#include "core/values/resource_strings.h"

#include "resources/resource_module.h"

#include <unordered_map>

namespace {

const ResourceModule*& currentModule()
{
    static const ResourceModule* module = nullptr;
    return module;
}

/// Node-based, so a cached text never moves once its entry exists; entries are never removed.
using ResStringCache = std::unordered_map<quint32, QString>;

ResStringCache& cache()
{
    static ResStringCache instance;
    return instance;
}

} // namespace

void SetResourceModule(const ResourceModule* module)
{
    currentModule() = module;
}

const ResourceModule* GetResourceModule()
{
    return currentModule();
}

const QString& GetResString(quint32 id)
{
    ResStringCache& texts = cache();
    if (const auto it = texts.find(id); it != texts.end()) {
        return it->second;
    }
    const ResourceModule* module = currentModule();
    // Without a module the empty text is cached, and setting a module later does not replace it.
    QString text = module ? module->LoadString(static_cast<int>(id)) : QString();
    return texts.emplace(id, std::move(text)).first->second;
}

const QString& LoadResString(quint32 id)
{
    return GetResString(id);
}
