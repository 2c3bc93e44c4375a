// Runs a tool as a user would from a shell, for the tests of the tools.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace tools_test {

struct Result {
  int status = -1;  // the exit status; -1 when the tool did not exit by itself
  std::string out;  // stdout and stderr together
};

// `program` with `args`, split and quoted by the shell.
inline Result run_tool(const std::string& program, const std::string& args) {
  const std::string command = program + " " + args + " 2>&1";
  Result result;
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

}  // namespace tools_test
