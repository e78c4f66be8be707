/*
 * Hands out the installed settings object, or a locale-backed fallback built on first use when
 * none is set.
 */
#include "core/values/display_settings.h"

#include "core/values/locale_format.h"

namespace {

/// The locale's own choices.
class LocaleDisplaySettings : public DisplaySettings {
public:
    bool Is24Hour() const override { return m_format.Get().Is24Hour(); }
    bool IsMetric() const override { return m_format.Get().IsMetric(); }

private:
    // Mutable because Get may rebuild the format inside the const queries.
    mutable LocaleFormatCache m_format;
};

const DisplaySettings* g_settings = nullptr;

} // namespace

void SetDisplaySettings(const DisplaySettings* settings)
{
    g_settings = settings;
}

const DisplaySettings& CurrentDisplaySettings()
{
    static const LocaleDisplaySettings localeSettings;
    return g_settings != nullptr ? *g_settings : localeSettings;
}
