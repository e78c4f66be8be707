/*
 * Chooses the pane font anew at each call, so a changed configuration font reaches callers that
 * ask again.
 */
#include "shell/base/frame_views.h"

#include "core/config/app_config.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

QFont PaneListFont()
{
    if (const CHLMAppCfg* config = GetAppCfg())
        return config->m_font;
    QFont font(GetResString(ids::IDS_TAHOMA_23322));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}
