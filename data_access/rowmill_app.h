#pragma once

#include "rowmill_export.h"

#include <QString>

#include <memory>

class ResourceLibrary;
class ResourceModule;

/// The library's module object: one instance, made when the library is loaded, which loads the
/// resource library for the library's own texts and frees it when the library is unloaded.
class ROWMILL_EXPORT CRowmillApp {
public:
    CRowmillApp();
    ~CRowmillApp();
    CRowmillApp(const CRowmillApp&) = delete;
    CRowmillApp& operator=(const CRowmillApp&) = delete;

    /// Loads the resource library from the folder of this library or, failing that, from the
    /// program's folder. False, with the reason in LoadError(), when neither holds it.
    bool InitInstance();
    /// Frees the resource library; always 0, the framework's exit code.
    int ExitInstance();

    /// The resource module the library's texts come from; null when loading failed.
    const ResourceModule* Module() const;
    QString LoadError() const { return m_loadError; }

    /// The library's one module object.
    static CRowmillApp& Instance();

private:
    std::unique_ptr<ResourceLibrary> m_resources;
    QString m_loadError;
};

/// The library's text of a string-table id from its own process-wide cache: loaded from the
/// resource library on first use and kept until the library is unloaded, so the reference stays
/// valid. An id without a text gives the empty text.
ROWMILL_EXPORT const QString& RowmillString(quint32 id);

/// How many texts the library's cache has loaded from the resource module so far.
ROWMILL_EXPORT int RowmillStringLoadCount();
