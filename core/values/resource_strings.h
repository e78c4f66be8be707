#pragma once

#include <QString>

class ResourceModule;

/// Makes `module` the process's resource module, from which texts are loaded. The program
/// does this once at start, before any text is asked for.
void SetResourceModule(const ResourceModule* module);

/// The current resource module; null until one is set.
const ResourceModule* GetResourceModule();

/// The text of a string-table id from the process-wide cache: loaded from the resource module
/// on first use, then kept unchanged until the process ends, so the returned reference stays
/// valid and the text never changes. An id without a text gives the empty text, cached too.
const QString& GetResString(quint32 id);

/// The same lookup, for callers that want the out-of-line form.
const QString& LoadResString(quint32 id);
