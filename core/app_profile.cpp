/*
 * Keeps one AppProfile pointer for the program, null until SetAppProfile installs one; it is not
 * owned.
 */
#include "core/app_profile.h"

#include <utility>

namespace {

AppProfile*& installed()
{
    static AppProfile* profile = nullptr;
    return profile;
}

} // namespace

AppProfile* GetAppProfile()
{
    return installed();
}

AppProfile* SetAppProfile(AppProfile* profile)
{
    return std::exchange(installed(), profile);
}
