#pragma once

// What the files of the configuration share: its warning message and the result code of a
// registry failure.

#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "platform/registry_profile.h"

#include <QString>

namespace app_config_parts {

inline void ShowWarning(const QString& text, int captionId)
{
    AppMessageBox(nullptr, text, GetResString(captionId), MB_OK | MB_ICONEXCLAMATION);
}

inline long ErrorCode(RegistryError error)
{
    return static_cast<long>(error);
}

} // namespace app_config_parts
