#pragma once

/// The configuration's presentation choices that value texts and pickers follow: the 24-hour
/// clock and metric distances. The configuration provides them once it is loaded; until then
/// they come from the locale, as the configuration itself takes them at start.
class DisplaySettings {
public:
    virtual ~DisplaySettings() = default;
    virtual bool Is24Hour() const = 0;
    virtual bool IsMetric() const = 0;
};

/// Makes `settings` the ones value texts follow; null returns to the locale's. The caller keeps
/// the object alive while it is set.
void SetDisplaySettings(const DisplaySettings* settings);
const DisplaySettings& CurrentDisplaySettings();
