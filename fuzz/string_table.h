#pragma once

// For fuzz programs whose code reads texts from the program's string table (date and number
// formats, the yes and no of flags): loads it from beside the fuzz program, as the program loads
// its own at start, so that the code runs on the texts it runs on in use.

#include "core/values/resource_strings.h"
#include "platform/resource_library.h"

#include <QCoreApplication>

namespace fuzz {

/// Makes the string table beside the program the process's; false when it cannot be loaded.
inline bool UseStringTable(int* argc, char*** argv)
{
    // The library is found in the program's folder, which the application object knows.
    static QCoreApplication application(*argc, *argv);
    static ResourceLibrary resources;
    if (!resources.Load()) {
        return false;
    }
    SetResourceModule(resources.Module());
    return true;
}

} // namespace fuzz
