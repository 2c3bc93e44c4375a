// SPDX-License-Identifier: Zlib
// Input scripts for the headless back end: timed pointer moves, buttons and snapshots, written
// as text, one step a line.
//
//   # a comment (also after a step)    blank lines are skipped
//   move X Y            pointer to pixel (X, Y), that is driver units (8X, 8Y); X, Y -4096-4095
//   move-units X Y      pointer to driver units (X, Y); -32768-32767
//   down BUTTON         BUTTON is left, right or middle
//   up BUTTON
//   click BUTTON        down, 50 ms later up
//   key NAME            a key pressed, into the BIOS's type-ahead buffer: SDL's name of it
//                       ("Return", "Escape", "A", "Left", "F1", "-"), after any of "Shift+",
//                       "Ctrl+" and "Alt+" ("Ctrl+C")
//   type "TEXT"         each character of TEXT (printable ASCII; \" and \\ for " and \) a key,
//                       each 20 ms after the one before
//   wait MS             let MS milliseconds of machine time pass (0-86400000)
//   snapshot NAME.png   write the picture as NAME.png into the snapshot folder; NAME is made
//                       of letters, digits, '.', '_' and '-'
//
// Steps happen in order at machine time: the script's clock starts at 0 with the machine and
// only `wait`, `click` and `type` move it on; all steps in between happen at the same moment,
// but for a press of a button released less than 10 ms before (`click left` then `down left`):
// that one comes 10 ms after the release, and the script's clock with it, so that the program
// sees the button up in between and both presses. A script may not run past 24
// hours of machine time.
//
// Example: let the program start, click at pixel (100, 50), look at the result.
//
//   wait 2000
//   move 100 50
//   click left
//   wait 500
//   snapshot after_click.png
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/png_snapshot.h"

namespace platform {

struct ScriptSnapshot {
  int64_t at_ns;
  std::string name;
};

struct InputScript {
  std::vector<InputEvent> events;  // in time order; buttons as whole masks
  std::vector<ScriptSnapshot> snapshots;
  int64_t end_ns = 0;  // machine time of the last step
};

struct ScriptParse {
  InputScript script;
  int error_line = 0;  // 1-based; 0 when the script is good
  std::string error;   // "line N: what is wrong", empty when the script is good

  bool ok() const { return error_line == 0; }
};

// Reads a script; any bytes at all give either a script or an error naming the first bad line.
ScriptParse parse_input_script(std::string_view text);

// The program's exit statuses for the ways a script ends it.
struct ScriptExits {
  int ended;            // the script ended before the program did
  int snapshot_failed;  // a snapshot could not be written
};

// How the player writes a snapshot: `write` makes the file (false when it cannot), `why_not` says
// why it just failed, for a message. Natively PNG files; a build with no PNG writer passes its own.
struct SnapshotWriter {
  bool (*write)(const std::string& path, const Frame& frame);
  const char* (*why_not)(const Frame& frame);
};

// The headless back end playing a script: its input goes through a HeadlessBackend, its
// snapshots are written when machine time reaches them. A snapshot that cannot be written is
// told on stderr and ends the program with `snapshot_failed`: what the script was run for is
// lost. Once every step has been played and the program has spent kGraceNs more waiting on a
// still mouse, a key or a BIOS wait, the script cannot be what the program waits for: it says so on
// stderr and ends the program with `ended`.
class ScriptedBackend : public Backend, public Host {
 public:
  static constexpr int64_t kGraceNs = 5'000'000'000;

  ScriptedBackend(const InputScript& script, std::string snapshot_dir, ScriptExits exits,
                  SnapshotWriter writer = {write_png, why_png_not_written});

  void tick(Machine& machine) override;
  void idle(Machine& machine) override;
  void rest_until(Machine& machine, int64_t ns) override;

  // The program has ended with `status`. When that is 0, a snapshot never reached is told on
  // stderr, named, and the run ends with `snapshot_failed` instead: what the script was run for
  // is missing; the other steps left are told when `tell_steps`. Returns the status to end with.
  int finish(int status, bool tell_steps) const;

 private:
  void take_due_snapshots(Machine& machine);
  // Ticked when the next step or snapshot falls due, not after every call.
  void plan_next_tick();
  bool played(const Machine& machine) const;  // every step delivered and machine time past the end
  // The program has waited `ns` more after the last step: past kGraceNs the script has ended.
  void waited_after_end(Machine& machine, int64_t ns);

  HeadlessBackend input_;
  std::vector<ScriptSnapshot> snapshots_;
  size_t next_snapshot_ = 0;
  int64_t end_ns_;
  std::string snapshot_dir_;
  ScriptExits exits_;
  SnapshotWriter writer_;
  int64_t waited_after_end_ns_ = 0;  // machine time spent in idle() since the last step
};

}  // namespace platform
