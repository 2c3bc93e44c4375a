// SPDX-License-Identifier: Zlib
// The recorder of the window's input as a script; no SDL here.
#include "platform/script_recorder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/host/safe_file.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"

namespace platform {

namespace {

// The index is the bit number in the button masks: bit 0 is left, bit 1 right, bit 2 middle.
const char* const kButtonNames[3] = {"left", "right", "middle"};

}  // namespace

// A script goes to a regular file or to a name that is free: anything else is refused before
// anything opens it, as a FIFO would hold the program before the window opens.
std::unique_ptr<ScriptRecorder> ScriptRecorder::open(const std::string& path,
                                                     const std::string& heading,
                                                     std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    return nullptr;
  }
  std::FILE* file = open_replacement(path.c_str());
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<ScriptRecorder> recorder(new ScriptRecorder(file, path));
  recorder->line("# " + heading);
  return recorder;
}

ScriptRecorder::ScriptRecorder(std::FILE* file, std::string path)
    : file_(file), path_(std::move(path)) {}

ScriptRecorder::~ScriptRecorder() {
  if (file_ != nullptr) discard_replacement(file_);
}

bool ScriptRecorder::finish(std::string& error) {
  std::FILE* file = std::exchange(file_, nullptr);
  if (file == nullptr) return failure_ == 0;
  if (failure_ != 0) {
    discard_replacement(file);
  } else if (!commit_replacement(file)) {
    failure_ = errno;
  }
  if (failure_ == 0) return true;
  error = path_ + ": " + std::strerror(failure_) + "; an old file of that name is kept";
  return false;
}

// A repeated position writes nothing, not even a wait; the time that passed goes into the wait of
// the next step written.
void ScriptRecorder::move(int64_t at_ns, int x, int y) {
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  wait_until(at_ns);
  line("move " + std::to_string(x) + " " + std::to_string(y));
}

// Writes one step per changed bit: before 1 and after 2 give "up left", then "down right", with at
// most one wait ahead of both.
void ScriptRecorder::buttons(int64_t at_ns, uint8_t before, uint8_t after) {
  for (int b = 0; b < 3; ++b) {
    const int bit = 1 << b;
    if ((before & bit) == (after & bit)) continue;
    wait_until(at_ns);
    line(std::string((after & bit) != 0 ? "down " : "up ") + kButtonNames[b]);
  }
}

void ScriptRecorder::snapshot(int64_t at_ns, const std::string& name) {
  wait_until(at_ns);
  line("snapshot " + name);
}

void ScriptRecorder::key(int64_t at_ns, uint16_t key) {
  const auto ascii = static_cast<char>(key & 0xFF);
  if (pc_key_typing(ascii) == key) {
    wait_until(at_ns);
    const bool escaped = ascii == '"' || ascii == '\\';
    line(std::string("type \"") + (escaped ? "\\" : "") + ascii + "\"");
    return;
  }
  const std::string name = name_of_pc_key(key);
  if (name.empty()) return;
  wait_until(at_ns);
  line("key " + name);
}

// Steps land on whole milliseconds of machine time, never later than they happened.
void ScriptRecorder::wait_until(int64_t at_ns) {
  // The fraction is dropped, but each wait is counted from the total already written, so the error
  // never adds up: steps at 1.6 and 3.2 ms write "wait 1" and "wait 2".
  const int64_t at_ms = at_ns / kNsPerMs;
  if (at_ms <= written_ms_) return;
  line("wait " + std::to_string(at_ms - written_ms_));
  written_ms_ = at_ms;
}

void ScriptRecorder::line(const std::string& text) {
  if (file_ == nullptr || failure_ != 0) return;
  if (std::fprintf(file_, "%s\n", text.c_str()) < 0 || std::fflush(file_) != 0) failure_ = errno;
}

}  // namespace platform
