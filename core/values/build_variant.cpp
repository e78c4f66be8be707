/*
 * Holds the variant in one plain global; the last call wins.
 */
#include "core/values/build_variant.h"

namespace {

BuildVariant g_variant = BuildVariant::Desktop;

} // namespace

void SetBuildVariant(BuildVariant variant)
{
    g_variant = variant;
}

BuildVariant GetBuildVariant()
{
    return g_variant;
}
