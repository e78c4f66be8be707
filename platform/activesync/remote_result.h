#pragma once

// The results of the remote calls: the error numbers of the desktop link's remote API (those of
// the system it talks to) and the 32-bit result codes made from them. Callers compare them and
// show the reason with DescribeRemoteError.

#include <QString>
#include <QtGlobal>

namespace rapi {

inline constexpr quint32 kErrorSuccess = 0;
inline constexpr quint32 kErrorFileNotFound = 2;
inline constexpr quint32 kErrorPathNotFound = 3;
inline constexpr quint32 kErrorAccessDenied = 5;
inline constexpr quint32 kErrorInvalidHandle = 6;
inline constexpr quint32 kErrorNotReady = 21; // no session: CeRapiInit did not succeed
inline constexpr quint32 kErrorSharingViolation = 32;
inline constexpr quint32 kErrorFileExists = 80;
inline constexpr quint32 kErrorInvalidParameter = 87;
inline constexpr quint32 kErrorDiskFull = 112;
inline constexpr quint32 kErrorDirNotEmpty = 145;
inline constexpr quint32 kErrorBadPathName = 161;
inline constexpr quint32 kErrorAlreadyExists = 183;
inline constexpr quint32 kErrorBadExeFormat = 193;
inline constexpr quint32 kErrorMoreData = 234;
inline constexpr quint32 kErrorNoMoreItems = 259;
inline constexpr quint32 kErrorDeviceNotConnected = 1167;
inline constexpr quint32 kErrorBadDatabase = 1009;

/// The 32-bit result code of an error number: 0 for success, else the failure code with the
/// number in its low 16 bits.
constexpr qint32 ResultFromError(quint32 error)
{
    return error == 0 ? 0 : static_cast<qint32>((error & 0xFFFFu) | 0x80070000u);
}

inline constexpr qint32 kOk = 0;
inline constexpr qint32 kFail = static_cast<qint32>(0x80004005u);
inline constexpr qint32 kInvalidArgument = static_cast<qint32>(0x80070057u);
inline constexpr qint32 kAccessDeniedResult = ResultFromError(kErrorAccessDenied);
/// What every call answers while the device is not connected.
inline constexpr qint32 kNotConnected = ResultFromError(kErrorDeviceNotConnected);

/// The attributes of a device file.
inline constexpr quint32 kInvalidFileAttributes = 0xFFFFFFFFu;
inline constexpr quint32 kFileAttributeReadOnly = 0x01;
inline constexpr quint32 kFileAttributeDirectory = 0x10;
inline constexpr quint32 kFileAttributeNormal = 0x80;

/// One sentence for an error number or a result code, for messages.
QString DescribeRemoteError(quint32 error);
QString DescribeRemoteResult(qint32 result);

} // namespace rapi
