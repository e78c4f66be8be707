#pragma once

// The writer of Timeslips import files: one line of twelve tab-ended fields per record, no
// header, every line ending in CR LF.

#include <QList>
#include <QString>

class CERecord;
class CTRecord;

/// One line's values in file order; the duration goes as hours and minutes, the billable flag
/// as "Billable" or "Do Not Bill".
struct TimeslipsLine {
    QString kind;
    QString project;
    QString client;
    QString task;
    QString note;
    QString date;
    int hours = 0;
    int minutes = 0;
    QString startTime;
    QString amount;
    bool billable = false;
    QString rate;
    QString rateKind;
};

class TimeslipsDataBridge {
public:
    virtual ~TimeslipsDataBridge() = default;
    bool FormatTimeslipsLine(QString& line, const TimeslipsLine& values) const;
};

/// The line values of a time record: "Time", its effective duration, start time (empty when
/// unset), rate and "Hourly".
TimeslipsLine TimeslipsLineOf(const CTRecord& record);
/// The line values of an expense record: "Expense", 00:00, its amount, no rate.
TimeslipsLine TimeslipsLineOf(const CERecord& record);

class CVORec;

/// The whole Timeslips file of `records`, one line per time or expense record.
QString TimeslipsFileText(const TimeslipsDataBridge& writer, const QList<const CVORec*>& records);
