// SPDX-License-Identifier: Zlib
// Runs a tool as a user would from a shell, for the tests of the tools.
#pragma once

#include <string>

#include "support/run_command.h"

namespace tools_test {

using Result = kivtest::CommandResult;  // stdout and stderr together in `out`

// `program` with `args`, split and quoted by the shell.
inline Result run_tool(const std::string& program, const std::string& args) {
  return kivtest::run_command(program + " " + args + " 2>&1");
}

}  // namespace tools_test
