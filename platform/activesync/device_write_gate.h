#pragma once

// Every write to the device passes this gate first. It checks that the device is still
// connected before each step that makes something lasting on it (creating or replacing a
// file, a commit); the rows written inside a transaction reach the device only with its
// commit, so a device pulled in between loses the transaction, as a real one would. A hook,
// set by tests, is asked before every write and can make it fail, fail for want of space, or
// pull the device there and then.

#include "platform/device/device.h"

#include <QString>

#include <functional>

enum class DeviceWriteKind {
    CreateFile,  // a new database file (the copy's temporary file)
    CreateTable, // a table made on the device
    AddField,    // a field added to a device table
    Insert,      // a row
    Update,      // a row
    Delete,      // a row
    Begin,       // a transaction begins
    Commit,      // a transaction ends
    ReplaceFile, // a file renamed over the device's database, or set aside
    RemoveFile,  // a file removed
};

struct DeviceWrite {
    DeviceWriteKind kind = DeviceWriteKind::Insert;
    /// The table or device file written.
    QString target;
    /// How many writes the gate let through before this one.
    int sequence = 0;
};

enum class DeviceWriteFault {
    None,       // the write goes ahead
    Fail,       // the write fails
    DiskFull,   // the write fails: the device is full
    Disconnect, // the device is pulled before the write
};

using DeviceWriteHook = std::function<DeviceWriteFault(const DeviceWrite&)>;

class DeviceWriteGate {
public:
    DeviceWriteGate(const Device& device, DeviceWriteHook hook);

    /// True when the write may go ahead; false, with the reason kept, when it must not.
    bool Allow(DeviceWriteKind kind, const QString& target);

    /// The remote-API error number of the last refusal (0 when none) and its sentence.
    quint32 Error() const { return m_error; }
    const QString& ErrorText() const { return m_errorText; }
    int Writes() const { return m_writes; }

private:
    bool Refuse(quint32 error, const QString& text);

    const Device& m_device;
    DeviceWriteHook m_hook;
    int m_writes = 0;
    quint32 m_error = 0;
    QString m_errorText;
};
