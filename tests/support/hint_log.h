#pragma once

#include "core/document/update_hints.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>

/// The name of a hint's constant, so that expected notices read as the code sends them; the
/// number for a hint without one.
inline QString HintName(int hint)
{
    switch (hint) {
    case HINT_RECORDS_ADDED:
        return QStringLiteral("HINT_RECORDS_ADDED");
    case HINT_RECORDS_CHANGED:
        return QStringLiteral("HINT_RECORDS_CHANGED");
    case HINT_RECORDS_REMOVED:
        return QStringLiteral("HINT_RECORDS_REMOVED");
    case HINT_TIMER_STARTED:
        return QStringLiteral("HINT_TIMER_STARTED");
    case HINT_TIMER_PAUSED:
        return QStringLiteral("HINT_TIMER_PAUSED");
    case HINT_TIMER_STOPPED:
        return QStringLiteral("HINT_TIMER_STOPPED");
    case HINT_REFRESH_ALL:
        return QStringLiteral("HINT_REFRESH_ALL");
    case HINT_SHOW_REPORT:
        return QStringLiteral("HINT_SHOW_REPORT");
    case HINT_SHOW_CHART:
        return QStringLiteral("HINT_SHOW_CHART");
    case HINT_RECORDS_UNLOADED:
        return QStringLiteral("HINT_RECORDS_UNLOADED");
    case HINT_RECORD_SELECTED:
        return QStringLiteral("HINT_RECORD_SELECTED");
    case HINT_CHECKS_CHANGED:
        return QStringLiteral("HINT_CHECKS_CHANGED");
    case HINT_RECORDS_REMOVING:
        return QStringLiteral("HINT_RECORDS_REMOVING");
    case HINT_RECORDS_CHANGING:
        return QStringLiteral("HINT_RECORDS_CHANGING");
    default:
        return QString::number(hint);
    }
}

/// Stands in for the main frame's broadcast: records every notice as "<hint name> <ids joined
/// by commas>", and a notice to the document's views alone as "views <hint name>". Every notice
/// comes from no sender, and the views' notice carries no identifiers.
class HintLog : public UpdateBroadcast {
public:
    void BroadcastUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override
    {
        EXPECT_EQ(sender, nullptr);
        notices << HintName(hint) + (ids ? u' ' + ids->join(u',') : QString());
    }
    void UpdateAllViews(QObject* sender, int hint, const VORecPtrCol* ids) override
    {
        EXPECT_EQ(sender, nullptr);
        EXPECT_EQ(ids, nullptr);
        notices << "views " + HintName(hint);
    }
    QStringList Take() { return std::exchange(notices, {}); }

    QStringList notices;
};
