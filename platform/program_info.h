#pragma once

// "--help" and "--version", the two requests every program on the desktop side answers the same
// way: given as the only argument, the program prints its usage or its name and version on
// standard output and ends with 0, before it makes an application object, opens a window,
// reads its settings or reaches a device.

#include <optional>

/// The project's version, as the package carries it.
const char* ProgramVersion();

/// Exit code 0 once `--help` (prints `usage`) or `--version` (prints `program` and the version)
/// was answered; nothing for every other command line, which the program then reads as usual.
std::optional<int> AnswerInfoRequest(int argc, char** argv, const char* program, const char* usage);
