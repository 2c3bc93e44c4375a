// SPDX-License-Identifier: Zlib
// Runs a shell command as a user would type it, for the tests of the programs.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace kivtest {

struct CommandResult {
  int status = -1;  // the exit status; -1 when the command did not exit by itself
  std::string out;  // what it wrote on stdout (the command's own redirections decide the rest)
};

inline CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.out.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kivtest
