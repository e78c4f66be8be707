#pragma once

/// Rounds a time of day's minutes to a step of the configuration's rounding settings.
class TimeRounder {
public:
    enum Mode { kNone = 0, kUp = 16, kNearest = 32 };

    /// A step outside 1..59 or minutes already on a step change nothing. Mode 16 rounds up, mode
    /// 32 to the nearest step (exactly half rounds down), mode 0 leaves the minutes. Minutes
    /// that reach 60 carry into `hours`, which may then reach 24.
    void RoundMinutes(int& hours, int& minutes, int step, int mode) const;
};
