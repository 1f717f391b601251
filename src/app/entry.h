#pragma once

namespace m4::app {

// The player's entry point: parses the command line, starts, runs and stops the
// game, and returns the process exit code.
int RunPlayer(int argc, char** argv);

}  // namespace m4::app
