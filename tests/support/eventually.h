#pragma once

// Waiting in a test for what another process does, without hanging when it never comes.

#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace testenv {

/// Whether `condition` holds within `timeoutMs`, asked every 20 ms.
inline bool Eventually(const std::function<bool()>& condition, int timeoutMs = 15000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return condition();
}

} // namespace testenv
