/*
 * Keeps error information in a thread_local slot that starts empty; taking it leaves nullopt for
 * the next reader.
 */
#include "day_control/com/error_info.h"

namespace {

std::optional<ErrorInfo>& threadErrorInfo()
{
    thread_local std::optional<ErrorInfo> info;
    return info;
}

} // namespace

void SetErrorInfo(std::optional<ErrorInfo> info)
{
    threadErrorInfo() = std::move(info);
}

std::optional<ErrorInfo> GetErrorInfo()
{
    return std::exchange(threadErrorInfo(), std::nullopt);
}
