#pragma once

// Command, menu and dialog ids that the desktop and the handheld builds give different
// meanings. Code that uses one of them includes this header and gets its own build's names.

#ifdef HOURLOOM_HANDHELD
#include "resources/ids_handheld.h"
#else
#include "resources/ids_desktop.h"
#endif
