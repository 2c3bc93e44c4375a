// SPDX-License-Identifier: Zlib
// The recorder of input scripts: what a user does in a window, written as a script that the
// headless back end plays back to the same screens.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

// Writes what the user does as an input script (platform/input_script.h): pointer moves in
// picture pixels, buttons, the keys the program got, and a snapshot step for each screenshot, with
// the machine time between them as waits. The script is written beside the file it goes to, through
// the safe writer (platform/host/safe_file.h), and takes its place only at finish(): until then an
// old script of that name stays whole. Each step is flushed as it is written, so that a full disk
// shows at once; after a step that could not be written, no more are, and finish() keeps the old
// script. The program finishes the recording however its run ends by itself: the program
// returning, the window closed, SIGTERM or SIGINT. A process killed outright (kill -9) or
// ended by the display going away leaves the old script as it was and no part of the new one.
class ScriptRecorder {
 public:
  // nullptr, with the reason in `error`, when `path` cannot be written or is there as anything
  // but a regular file (a FIFO, a device, a folder: refused before anything waits on it).
  // `heading` goes in the script's first line, as a comment: what made it and how to play it
  // back, say.
  static std::unique_ptr<ScriptRecorder> open(const std::string& path, const std::string& heading,
                                              std::string& error);
  // Gives up a recording never finished: the old script stays.
  ~ScriptRecorder();
  ScriptRecorder(const ScriptRecorder&) = delete;
  ScriptRecorder& operator=(const ScriptRecorder&) = delete;

  void move(int64_t at_ns, int x, int y);  // written only when the pixel changes
  void buttons(int64_t at_ns, uint8_t before, uint8_t after);
  void snapshot(int64_t at_ns, const std::string& name);
  // A key the program got (pc_keys.h): `type "C"` for one that types a printable character,
  // else `key NAME`; one the layout has no name for is left out.
  void key(int64_t at_ns, uint16_t key);

  // Puts the script in place of the file it goes to. False, with the reason in `error`, when a
  // step or the script's replacing the old file failed: the old file is then kept as it was.
  // Once only: later steps are not written.
  bool finish(std::string& error);

 private:
  ScriptRecorder(std::FILE* file, std::string path);
  void wait_until(int64_t at_ns);
  void line(const std::string& text);

  std::FILE* file_;  // nullptr once finished
  std::string path_;
  int failure_ = 0;         // errno of the first step that could not be written
  int64_t written_ms_ = 0;  // the script's clock after the last wait written
  int x_ = -1;
  int y_ = -1;
};

}  // namespace platform
