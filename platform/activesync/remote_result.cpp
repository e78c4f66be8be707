/*
 * Turns remote error numbers and 32-bit result codes into one sentence for messages. A result code
 * that wraps an error number is unwrapped and worded by the same switch as a bare number, so both
 * forms read alike. Codes outside that pattern are shown in hexadecimal.
 */
#include "platform/activesync/remote_result.h"

namespace rapi {

QString DescribeRemoteError(quint32 error)
{
    switch (error) {
    case kErrorSuccess:
        return QStringLiteral("The operation completed successfully.");
    case kErrorFileNotFound:
        return QStringLiteral("The system cannot find the file specified.");
    case kErrorPathNotFound:
        return QStringLiteral("The system cannot find the path specified.");
    case kErrorAccessDenied:
        return QStringLiteral("Access is denied.");
    case kErrorInvalidHandle:
        return QStringLiteral("The handle is invalid.");
    case kErrorNotReady:
        return QStringLiteral("The device is not ready: no remote session was started.");
    case kErrorSharingViolation:
        return QStringLiteral("The file is being used by another program.");
    case kErrorFileExists:
    case kErrorAlreadyExists:
        return QStringLiteral("The file already exists.");
    case kErrorInvalidParameter:
        return QStringLiteral("The parameter is incorrect.");
    case kErrorDiskFull:
        return QStringLiteral("There is not enough space on the device.");
    case kErrorDirNotEmpty:
        return QStringLiteral("The folder is not empty.");
    case kErrorBadPathName:
        return QStringLiteral("The device refuses the path.");
    case kErrorBadExeFormat:
        return QStringLiteral("The file is not a program of the device.");
    case kErrorMoreData:
        return QStringLiteral("More data is available than the buffer holds.");
    case kErrorNoMoreItems:
        return QStringLiteral("No more data is available.");
    case kErrorDeviceNotConnected:
        return QStringLiteral("The device is not connected.");
    case kErrorBadDatabase:
        return QStringLiteral("The registry or database is damaged.");
    default:
        // A number without its own case still shows its value, so 5000 gives "Error 5000."
        return QStringLiteral("Error %1.").arg(error);
    }
}

QString DescribeRemoteResult(qint32 result)
{
    // Failure codes are negative as qint32; the unsigned form lets the mask compare plain bits and
    // prints without a minus sign.
    const quint32 code = static_cast<quint32>(result);
    // The high half 0x8007 marks a code built by ResultFromError. For example, kInvalidArgument,
    // 0x80070057, leaves 0x57, which is 87, "The parameter is incorrect."
    if ((code & 0xFFFF0000u) == 0x80070000u)
        return DescribeRemoteError(code & 0xFFFFu);
    // Zero lacks the 0x8007 mark, so without this test success would read as an unspecified error.
    if (result == kOk)
        return DescribeRemoteError(kErrorSuccess);
    return QStringLiteral("Unspecified error 0x%1.").arg(code, 8, 16, QLatin1Char('0'));
}

} // namespace rapi
