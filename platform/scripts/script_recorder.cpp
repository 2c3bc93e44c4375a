// The recorder of the window's input as a script; no SDL here.
#include "platform/script_recorder.h"

#include <cerrno>
#include <cstring>

#include "platform/machine.h"

namespace platform {

namespace {

// The index is the bit number in the button masks: bit 0 is left, bit 1 right, bit 2 middle.
const char* const kButtonNames[3] = {"left", "right", "middle"};

}  // namespace

std::unique_ptr<ScriptRecorder> ScriptRecorder::open(const std::string& path,
                                                     const std::string& heading,
                                                     std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<ScriptRecorder> recorder(new ScriptRecorder(file));
  recorder->line("# " + heading);
  return recorder;
}

ScriptRecorder::ScriptRecorder(std::FILE* file) : file_(file) {}

ScriptRecorder::~ScriptRecorder() { std::fclose(file_); }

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
  std::fprintf(file_, "%s\n", text.c_str());
  // Flushed line by line, so that a process killed midway still leaves every step recorded so far.
  std::fflush(file_);
}

}  // namespace platform
