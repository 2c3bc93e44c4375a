// SPDX-License-Identifier: Zlib
// The entry point of a program on the emulated PC: it reads the command line, chooses and sets
// up the machine the program runs on, runs the program and gives back its exit status, the same
// way for every program.
//
//   int main(int argc, char** argv) {
//     return platform::run_program(argc, argv, {"hello", "Draws a box.", {}, ""},
//                                  [](const platform::ProgramArguments&) {
//       kivlib::InitGraphMode(kivlib::VESA640);  // ... draw, poll the mouse ...
//       return 0;
//     });
//   }
//
// THE MACHINE'S OPTIONS, read by run_program (NAME is Program::name):
//
//   (none)            an SDL2 window titled NAME, at the largest scale that fits the screen.
//                     F12 saves the picture shown as NAME-NNN.png in the current folder.
//   --scale N         window pixels per picture pixel, 1 to 16
//   --fullscreen      the whole screen, at the largest scale that fits it (--scale is ignored,
//                     with a warning)
//   --record FILE     the user's moves and clicks in the window written as an input script
//                     (platform/input_script.h) beside FILE, step by step, and put in place
//                     of FILE when the run ends (the program returning, the window closed,
//                     SIGTERM, SIGINT): until then an old FILE stays whole, and so it does
//                     when the script cannot be written (a full disk: told, status 1) or the
//                     process is killed outright. FILE must be a regular file or a free name
//   --headless        no window: the input script is the only input (needs --script), and
//                     machine time never waits for the host's
//   --script FILE     the input script, with --headless
//   --snapshots DIR   where the script's snapshots go, with --headless (default: the current
//                     folder); checked before the program runs when the script takes any
//   --trace-calls     each int 10h and 33h call and each port access of the program, one line
//                     on stderr as it is made ("int 10h ax=4F02 bx=0101 cx=0000 dx=0000",
//                     "in 3DAh = 09", "out 3C9h, 3F"), in order with everything else on stderr
//   --help, -h        the help on stdout: Program::summary, the machine's options, the
//                     program's, the script format, the statuses; answered whatever else the
//                     options say, once each of them is known
//
// An option of the program's own (Program::options) is told apart by its name and reaches the
// program in ProgramArguments; the machine's names cannot be taken. Every option may come in
// any order; one given twice keeps its last value. A build without the window back end runs
// headless only: a run in the window is then a run without a display (see below). In a build
// for the browser (emscripten, with the web back end) the window is the page's canvas: the
// window's options do nothing there, scripts take no snapshots (no PNG writer), and the status
// reaches the page through exit().
//
// EXIT STATUSES (ProgramStatus): the program's own result when it returns; kProgramDone when
// the user closes the window; kProgramFailed when no window can be opened (no display: DISPLAY
// and WAYLAND_DISPLAY unset, or a build without the window), when the display goes away or the
// window is destroyed from outside, and in place of kProgramDone when the recording, the call
// trace or stdout could not be written (told on stderr; a trace that cannot be written ends the
// run at once); kProgramUsage for bad options, an unreadable, bad or empty script, a snapshot
// folder or a --record file that cannot be written or is no regular file, before anything runs;
// kProgramScriptEnded when the script's last step has been played and the program still waits
// on the mouse (ScriptedBackend::kGraceNs later); kProgramSnapshotFailed when a snapshot cannot
// be written (the run ends there, an old file of that name kept whole) or the program ended 0
// before a snapshot step (told, named); kProgramSignalBase + N
// when ended by SIGTERM or SIGINT (SIGINT even when ignored at start, as in a background job).
//
// MESSAGES: one line on stderr for each fault, "NAME: what" (but for the script's own:
// "snapshot FILE not written: why", "input script ended before the program did"); a usage
// error adds a line that points to --help. The program's stdout is its own: run_program writes
// there only the help and Program::no_display_message.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace platform {

// Every way a program run through run_program ends, by exit status.
enum ProgramStatus : int {
  kProgramDone = 0,            // the program returned 0, or the window was closed
  kProgramFailed = 1,          // start-up failed, the display went away, the window was destroyed
  kProgramUsage = 2,           // bad options, script or snapshot folder
  kProgramScriptEnded = 3,     // the input script ended before the program did
  kProgramSnapshotFailed = 4,  // a snapshot could not be written
  kProgramSignalBase = 128,    // + the signal (SIGTERM, SIGINT) that ended the run
};

// The program's own options as given: name -> value ("" for a flag). Absent when not given.
using ProgramArguments = std::map<std::string, std::string>;

// An option of the program's own, shown in --help after the machine's.
struct ProgramOption {
  std::string name;   // "--pictures"
  std::string value;  // what it takes, for the help ("DIR"); empty: a flag
  std::string help;   // its help text, lines separated by '\n'
};

struct Program {
  std::string name;     // "kivmenu": window title, "NAME: ..." messages, F12's NAME-NNN.png
  std::string summary;  // the first lines of --help, '\n'-separated
  std::vector<ProgramOption> options;  // the program's own
  // Printed on stdout when no window can be opened (kivmenu: "No se ha podido inicializar");
  // empty: nothing on stdout, the reason on stderr only.
  std::string no_display_message;
  // Run with the program's own options after they are read and before any machine is set up
  // (no window opened yet): a non-zero result ends the run with that status, as a bad file the
  // program needs is told before anything shows. None: nothing to check.
  std::function<int(const ProgramArguments&)> check = nullptr;
  // What --version prints after the name, GNU style ("kivmenu 0.1.0").
  std::string version = {};
};

// Parses argv for the machine's options and the program's own, sets up the machine (the SDL2
// window, or headless playing an input script), catches SIGTERM/SIGINT, runs `body` and returns
// the exit status to return from main(): body's own result, or one of ProgramStatus.
// `body` runs at most once, on the machine chosen, in the folder run_program was called in;
// it is not run for --help, a usage error or when no window can be opened (then
// no_display_message goes to stdout with no line end, the reason to stderr, and the result is
// kProgramFailed). The window, the script or a signal may end the process from inside body's
// platform calls with one of ProgramStatus, stdout flushed. Call it once per process.
int run_program(int argc, char** argv, const Program& program,
                const std::function<int(const ProgramArguments&)>& body);

// The host the program runs on, whichever the options chose, for what the program tells it:
// the zones the window's keys walk and its title names (set_zones()), outlined when the program
// asks (outline_zones(), as kivmenu's --show-zones does). Headless, and before body, a host that
// does nothing with them.
Host& program_host();

}  // namespace platform
