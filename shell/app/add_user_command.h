#pragma once

// The administrator's command line for the users table: `Hourloom --add-user NAME` asks for
// the new user's password twice on the terminal, without echo, and stores its salted hash.

#include <optional>

/// The exit code of the add-user command when the arguments ask for it; nothing otherwise (the
/// program then starts as usual). Runs without a window.
std::optional<int> RunAddUserCommand(int argc, char** argv);
