#pragma once

// The calling thread's error information: a failing member leaves a description of the
// failure here for the caller, who takes it right after the call.

#include "day_control/com/com_base.h"

#include <QString>

#include <optional>

struct ErrorInfo {
    QUuid guid;     ///< the interface that failed; null when not said
    QString source; ///< the ProgID of the failing class; empty when it is not registered
    QString description;
    QString helpFile;
};

/// Replaces the thread's error information (nothing clears it).
HOURLOOM_COM_EXPORT void SetErrorInfo(std::optional<ErrorInfo> info);

/// Takes the thread's error information; it is cleared by taking it.
HOURLOOM_COM_EXPORT std::optional<ErrorInfo> GetErrorInfo();
