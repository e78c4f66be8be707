/*
 * Decides before each device write whether it may go ahead. Allow asks the hook first, then checks
 * the connection for writes that are not rows, and counts the write only when both let it through.
 * A refusal keeps its error number and sentence, and a later success does not clear them, so read
 * them only after Allow returned false.
 */
#include "platform/activesync/device_write_gate.h"

#include "platform/activesync/remote_result.h"

namespace {

/// Rows are written inside a transaction: only its commit makes them lasting.
bool IsRowWrite(DeviceWriteKind kind)
{
    return kind == DeviceWriteKind::Insert || kind == DeviceWriteKind::Update ||
           kind == DeviceWriteKind::Delete;
}

} // namespace

DeviceWriteGate::DeviceWriteGate(const Device& device, DeviceWriteHook hook)
    : m_device(device)
    , m_hook(std::move(hook))
{
}

bool DeviceWriteGate::Refuse(quint32 error, const QString& text)
{
    m_error = error;
    m_errorText = text;
    return false;
}

bool DeviceWriteGate::Allow(DeviceWriteKind kind, const QString& target)
{
    // After two writes let through, the next is asked with sequence 2, and with 2 again if that
    // one was refused.
    const DeviceWrite write{kind, target, m_writes};
    switch (m_hook ? m_hook(write) : DeviceWriteFault::None) {
    case DeviceWriteFault::None:
        break;
    case DeviceWriteFault::Fail:
        return Refuse(rapi::kErrorAccessDenied,
                      QStringLiteral("Writing %1 to the device failed.").arg(target));
    case DeviceWriteFault::DiskFull:
        return Refuse(rapi::kErrorDiskFull, rapi::DescribeRemoteError(rapi::kErrorDiskFull));
    case DeviceWriteFault::Disconnect: {
        DeviceError error = DeviceError::None;
        m_device.SetConnected(false, error);
        return Refuse(rapi::kErrorDeviceNotConnected,
                      rapi::DescribeRemoteError(rapi::kErrorDeviceNotConnected));
    }
    }
    if (!IsRowWrite(kind)) {
        DeviceError error = DeviceError::None;
        // A connection state that cannot be read counts as not connected.
        if (!m_device.IsConnected(error).value_or(false))
            return Refuse(rapi::kErrorDeviceNotConnected,
                          rapi::DescribeRemoteError(rapi::kErrorDeviceNotConnected));
    }
    ++m_writes;
    return true;
}
