#pragma once

// Devices and helper processes for the installation tests.

#include "platform/device/device.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace installtest {

inline const QString kInstallFolder = QStringLiteral("\\Program Files\\Hourloom");
inline const QString kProgram = kInstallFolder + QStringLiteral("\\Hourloom.exe");
/// The build's program folder, with the built programs and the setup library.
inline const QString kProgramFolder = QStringLiteral(HOURLOOM_PROGRAM_FOLDER);

/// A new factory device in a scratch folder of its own, connected to the desktop.
Device MakeConnectedDevice(const QString& purpose);

/// The host path of `devicePath` on `device`; the test fails when the device refuses it.
QString HostPath(const Device& device, const QString& devicePath);

/// Writes `bytes` to `devicePath` on `device`, making the folders above it.
void WriteDeviceFile(const Device& device, const QString& devicePath, const QByteArray& bytes);

/// The setup probe (setup_probe.cpp) running with `arguments` until it ends or the object goes.
class Probe {
public:
    explicit Probe(const QStringList& arguments);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    /// Whether it printed "ready" within ten seconds.
    bool Ready() const { return m_ready; }
    bool Running() const { return m_process.state() != QProcess::NotRunning; }
    /// Whether it ended within `timeoutMs`.
    bool WaitForEnd(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }

private:
    QProcess m_process;
    bool m_ready = false;
};

} // namespace installtest
