/*
 * Holds the one program-wide pointer to the installed broadcast, without owning it, and passes
 * notices on to it with a null sender.
 */
#include "core/document/update_hints.h"

#include <utility>

namespace {

UpdateBroadcast* g_mainFrameBroadcast = nullptr;

} // namespace

UpdateBroadcast* SetMainFrameBroadcast(UpdateBroadcast* broadcast)
{
    return std::exchange(g_mainFrameBroadcast, broadcast);
}

UpdateBroadcast* GetMainFrameBroadcast()
{
    return g_mainFrameBroadcast;
}

void BroadcastToMainFrame(int hint, const VORecPtrCol* ids)
{
    if (g_mainFrameBroadcast) {
        g_mainFrameBroadcast->BroadcastUpdate(nullptr, hint, ids);
    }
}
