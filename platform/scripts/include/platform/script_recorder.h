// The recorder of input scripts: what a user does in a window, written as a script that the
// headless back end plays back to the same screens.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

// Writes what the user does as an input script (platform/input_script.h): pointer moves in
// picture pixels, buttons, and a snapshot step for each screenshot, with the machine time
// between them as waits. Each step is flushed as it is written, so the script is complete up
// to the last step whichever way the program ends.
class ScriptRecorder {
 public:
  // nullptr, with the reason in `error`, when `path` cannot be written. `heading` goes in the
  // script's first line, as a comment: what made it and how to play it back, say.
  static std::unique_ptr<ScriptRecorder> open(const std::string& path, const std::string& heading,
                                              std::string& error);
  ~ScriptRecorder();
  ScriptRecorder(const ScriptRecorder&) = delete;
  ScriptRecorder& operator=(const ScriptRecorder&) = delete;

  void move(int64_t at_ns, int x, int y);  // written only when the pixel changes
  void buttons(int64_t at_ns, uint8_t before, uint8_t after);
  void snapshot(int64_t at_ns, const std::string& name);

 private:
  explicit ScriptRecorder(std::FILE* file);
  void wait_until(int64_t at_ns);
  void line(const std::string& text);

  std::FILE* file_;
  int64_t written_ms_ = 0;  // the script's clock after the last wait written
  int x_ = -1;
  int y_ = -1;
};

}  // namespace platform
