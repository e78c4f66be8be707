#pragma once

#include "resources/resource_module.h"

#include <QString>

/// A client's reference to the resource library, loaded by its file name from the program's
/// folder. Loading it again in the same process gives another reference to the same module;
/// each reference frees only itself, and the module stays until the last one is freed.
class ResourceLibrary {
public:
    ResourceLibrary() = default;
    ~ResourceLibrary();
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    /// Loads the library from `folder`, by default the folder of the running program.
    /// Returns false, with ErrorString() set, when it cannot be loaded or lacks its entry.
    bool Load(const QString& folder = {});
    void Unload();

    /// Null until loaded.
    const ResourceModule* Module() const { return m_module; }
    QString ErrorString() const { return m_error; }

private:
    void* m_handle = nullptr;
    const ResourceModule* m_module = nullptr;
    QString m_error;
};
