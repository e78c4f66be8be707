#pragma once

#include "core/update_hints.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>

/// Stands in for the main frame's broadcast: records every notice as "<hint> <ids joined by
/// commas>", and a notice to the document's views alone as "views <hint>". Every notice comes
/// from no sender, and the views' notice carries no identifiers.
class HintLog : public UpdateBroadcast {
public:
    void BroadcastUpdate(QObject* sender, int hint, const VORecPtrCol* ids) override
    {
        EXPECT_EQ(sender, nullptr);
        notices << QString::number(hint) + (ids ? u' ' + ids->join(u',') : QString());
    }
    void UpdateAllViews(QObject* sender, int hint, const VORecPtrCol* ids) override
    {
        EXPECT_EQ(sender, nullptr);
        EXPECT_EQ(ids, nullptr);
        notices << "views " + QString::number(hint);
    }
    QStringList Take() { return std::exchange(notices, {}); }

    QStringList notices;
};
