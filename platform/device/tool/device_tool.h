#pragma once

// The command line of hl-device, the tool that makes and inspects simulated devices:
//
//   hl-device create <root> [--factory] [--name <name>]
//   hl-device connect <root>
//   hl-device disconnect <root>
//   hl-device run <root> [--detach] <device path> [arguments...]
//   hl-device status <root>
//
// Exit codes: 0 done; 1 the device cannot be made, opened or changed, or status found a part
// of it that cannot be read; 2 the command line is wrong. "run" waits for the program and ends
// with its exit code; with --detach it watches the program's first moment and ends with 0 when
// it runs on (or ended with 0), else with the program's exit code, saying so; 126 when the
// device refuses to start it. A refused command changes nothing.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace device_tool {

enum ExitCode : int {
    kDone = 0,
    kFailed = 1,
    kUsage = 2,
    kRefused = 126,
};

/// The tool's command lines, as printed for a wrong one and for "--help".
const char* UsageText();

/// Runs the command line `arguments` (without the program's name), writing what it shows to
/// `out` and its messages to `err`, and gives the exit code. Device programs are taken from
/// below `hostProgramFolder` (see DeviceProcess).
int Run(const QStringList& arguments, QTextStream& out, QTextStream& err,
        const QString& hostProgramFolder);

} // namespace device_tool
