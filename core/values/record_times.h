#pragma once

/// The start and end times of a time record as the record keeps them: hour 1 to 12, minute,
/// PM flag, and hour 50 for a time that is not set. The time record implements it; pickers and
/// texts reach a record's times through it.
class RecordTimes {
public:
    /// Which time of a record: the values callers pass as "which".
    enum Which { StartTime = 3, EndTime = 4 };
    static constexpr int kUnsetHour = 50;

    virtual ~RecordTimes() = default;
    /// True when the time is set (the hour is not 50).
    virtual bool GetStartTime(int& hour, int& minute, bool& pm) const = 0;
    virtual bool GetEndTime(int& hour, int& minute, bool& pm) const = 0;
    virtual void SetStartTime(int hour, int minute, bool pm) = 0;
    virtual void SetEndTime(int hour, int minute, bool pm) = 0;
};
