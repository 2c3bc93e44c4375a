// SPDX-License-Identifier: Zlib
// The program entry point as a program's main() calls it: each run is a process of its own
// (a fork of this one) whose main() returns what run_program returns, with its stdout and
// stderr read back.
#include "platform/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/sdl_backend.h"
#include "support/files.h"
#include "support/folders.h"

namespace {

using kivtest::contents;
using kivtest::SmallDisk;

namespace fs = std::filesystem;
using platform::REGS;

using Body = std::function<int(const platform::ProgramArguments&)>;

const platform::Program kProbe = {
    "probe",
    "A probe of the entry point.\nIt has two lines.",
    {{"--name", "TEXT", "a name\nover two lines"}, {"--loud", "", "a flag"}},
    "no screen here",
};

struct Ended {
  int status = -1;  // -1: ended by a signal
  std::string out;
  std::string err;
};

// A fresh empty folder, by its real path.
std::string fresh_dir(const std::string& name) {
  const std::string dir = testing::TempDir() + std::to_string(getpid()) + "_" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return fs::canonical(dir).string();
}

std::string write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

struct Conditions {
  std::string folder;          // where the program starts; empty: here
  bool no_display = false;     // DISPLAY and WAYLAND_DISPLAY unset
  bool ignore_sigint = false;  // as a shell starts a background job
  const platform::Program* program = &kProbe;
  // 1 or 2: that stream a pipe that nobody reads any more, with SIGPIPE ignored, as a parent
  // that ignores it passes it on; 0: none.
  int closed_pipe = 0;
};

// The program `body` started as "probe ARGS...", in `conditions`.
Ended run(const std::vector<std::string>& args, const Body& body,
          const Conditions& conditions = {}) {
  const std::string out = testing::TempDir() + std::to_string(getpid()) + "_probe_out";
  const std::string err = out + "_err";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen(out.c_str(), "w", stdout) == nullptr) _exit(120);
    if (std::freopen(err.c_str(), "w", stderr) == nullptr) _exit(121);
    if (!conditions.folder.empty() && chdir(conditions.folder.c_str()) != 0) _exit(122);
    if (conditions.no_display) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    std::signal(SIGINT, conditions.ignore_sigint ? SIG_IGN : SIG_DFL);
    int ends[2];
    if (conditions.closed_pipe != 0) {
      std::signal(SIGPIPE, SIG_IGN);
      if (pipe(ends) != 0 || dup2(ends[1], conditions.closed_pipe) < 0) _exit(123);
      close(ends[0]);
      close(ends[1]);
    }
    alarm(60);  // a run that hangs fails instead of holding the suite
    std::vector<char*> argv{const_cast<char*>("probe")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::exit(platform::run_program(static_cast<int>(argv.size()) - 1, argv.data(),
                                    *conditions.program, body));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(out), contents(err)};
}

// A body that says it ran and returns 0.
int ran(const platform::ProgramArguments&) {
  std::fputs("body ran", stdout);
  return 0;
}

uint16_t int10(uint16_t ax, uint16_t bx) {
  REGS r{};
  r.x.ax = ax;
  r.x.bx = bx;
  platform::int86(0x10, &r, &r);
  return r.x.ax;
}

REGS mouse(uint16_t service) {
  REGS r{};
  r.x.ax = service;
  platform::int86(0x33, &r, &r);
  return r;
}

// Sets the horizontal (service 7) or vertical (8) range of the pointer to 0 .. `max`.
void mouse_range(uint16_t service, uint16_t max) {
  REGS r{};
  r.x.ax = service;
  r.x.dx = max;
  platform::int86(0x33, &r, &r);
}

// Polls the mouse until the left button is down (forever, if it never is).
REGS wait_for_press() {
  for (;;) {
    const REGS r = mouse(3);
    if ((r.x.bx & 1) != 0) return r;
  }
}

// Sets mode 101h, fills display memory's first bank with colour `colour`, polls the mouse
// until a press and prints where it came.
int draw_and_wait(uint8_t colour) {
  mouse(0);
  mouse_range(7, 639 * 8);
  mouse_range(8, 479 * 8);
  if (int10(0x4F02, 0x0101) != 0x004F) return 9;
  uint8_t* window = platform::display_window();
  for (int i = 0; i < 0x10000; ++i) window[i] = colour;
  const REGS press = wait_for_press();
  std::printf("pressed at %d,%d\n", press.x.cx, press.x.dx);
  return 0;
}

// PNG width and height from its IHDR; 0, 0 when it is no PNG.
std::pair<int, int> png_size(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto be32 = [&](size_t at) {
    return (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
           (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
  };
  return {be32(16), be32(20)};
}

constexpr char kHint[] = "Try 'probe --help' for more.\n";

TEST(RunProgram, HelpShowsTheMachinesOptionsThenTheProgramsOwn) {
  const Ended r = run({"--headless", "--help"}, ran);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out.rfind("usage: probe [OPTIONS]\nA probe of the entry point.\nIt has two lines.\n", 0),
      0u)
      << r.out;
  size_t at = 0;
  for (const char* line :
       {"  --scale N         ", "  --fullscreen      ", "  --record FILE     ",
        "  --headless        ", "  --script FILE     ", "  --snapshots DIR   ",
        "  --trace-calls     ", "  --help            print this help and exit\n", "probe's own:\n",
        "  --name TEXT       a name\n                    over two lines\n",
        "  --loud            a flag\n", "key NAME (SDL's name: Return, Escape, A, Left, F1",
        "type \"TEXT\" | snapshot NAME.png", "ends the run with status 4", "probe-NNN.png",
        "opened; probe\nprints \"no screen here\" and ends with status 1.",
        "128 + N when ended by signal N: 143 for SIGTERM, 130 for SIGINT"}) {
    const size_t found = r.out.find(line, at);
    EXPECT_NE(found, std::string::npos) << "not in order: " << line;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(r.out.find("body ran"), std::string::npos);
  const Ended unknown = run({"--help", "--bogus"}, ran);
  EXPECT_EQ(unknown.status, platform::kProgramUsage);
  EXPECT_EQ(unknown.out, "");
}

// Each usage error: one line saying what is wrong, the hint, status 2, and the program not run.
TEST(RunProgram, UsageErrorsAreToldAndTheProgramIsNotRun) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--bogus"}, "unknown option or missing value: --bogus"},
      {{"pictures"}, "unknown option or missing value: pictures"},
      {{"--name"}, "unknown option or missing value: --name"},
      {{"--loud", "--script"}, "unknown option or missing value: --script"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 16"},
      {{"--scale", "17"}, "--scale takes a whole number from 1 to 16"},
      {{"--scale", "2x"}, "--scale takes a whole number from 1 to 16"},
      {{"--scale", ""}, "--scale takes a whole number from 1 to 16"},
      {{"--script", "run.txt"}, "--script and --snapshots go with --headless"},
      {{"--snapshots", "/tmp"}, "--script and --snapshots go with --headless"},
      {{"--headless"}, "--headless needs --script FILE: it has no other input"},
      {{"--headless", "--snapshots", "/tmp"},
       "--headless needs --script FILE: it has no other input"},
      {{"--headless", "--script", "run.txt", "--record", "r.txt"}, "--record goes with the window"},
  };
  for (const Case& c : cases) {
    const Ended r = run(c.args, ran);
    const std::string args = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, platform::kProgramUsage) << args;
    EXPECT_EQ(r.err, "probe: " + c.says + "\n" + kHint) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

// A script or snapshot folder that cannot serve is told in one line, before the program runs.
TEST(RunProgram, BadScriptsAndSnapshotFoldersAreRefusedBeforeTheRun) {
  const std::string dir = fresh_dir("program_bad_scripts");
  const std::string bad = write_file(dir + "/bad.txt", "wait 10\njump 3 4\n");
  const std::string empty = write_file(dir + "/empty.txt", "# nothing\n\n");
  const std::string snaps = write_file(dir + "/snaps.txt", "wait 10\nsnapshot a.png\n");
  const std::string file = write_file(dir + "/file", "x");
  const std::string fifo = dir + "/fifo";  // nothing ever writes to it
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--script", dir + "/none.txt"},
       "cannot read the script " + dir + "/none.txt: No such file or directory"},
      {{"--script", dir}, "cannot read the script " + dir + ": Is a directory"},
      {{"--script", fifo}, "cannot read the script " + fifo + ": not a regular file"},
      {{"--script", "/dev/zero"}, "cannot read the script /dev/zero: not a regular file"},
      {{"--script", bad},
       bad + ": line 2: unknown command 'jump' (move, move-units, down, up, click, key, type, wait "
             "or "
             "snapshot)"},
      {{"--script", empty}, "the script " + empty + " is empty: it has no steps"},
      {{"--script", snaps, "--snapshots", dir + "/shots/"},
       "cannot write snapshots in " + dir + "/shots/: No such file or directory"},
      {{"--script", snaps, "--snapshots", file},
       "cannot write snapshots in " + file + ": Not a directory"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ended r = run(args, ran);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, platform::kProgramUsage) << what;
    EXPECT_EQ(r.err, "probe: " + c.says + "\n") << what;
    EXPECT_EQ(r.out, "") << what;
  }
}

// The program's own options, in any order among the machine's, reach it as given (the last of
// two wins, a value may look like an option); those not given are absent. Its result is the
// exit status.
TEST(RunProgram, TheProgramsOwnOptionsReachItsBody) {
  const std::string dir = fresh_dir("program_own");
  const std::string script = write_file(dir + "/s.txt", "wait 10\n");
  const Body print_arguments = [](const platform::ProgramArguments& args) {
    for (const auto& [name, value] : args) std::printf("%s=%s;", name.c_str(), value.c_str());
    std::printf(
        "window=%s",
        dynamic_cast<platform::SdlBackend*>(&platform::program_host()) == nullptr ? "none" : "one");
    return 7;
  };
  struct Case {
    std::vector<std::string> args;
    std::string body_got;
  } cases[] = {
      {{"--headless", "--script", script}, ""},
      {{"--loud", "--headless", "--script", script}, "--loud=;"},
      {{"--name", "Ada", "--headless", "--loud", "--script", script, "--name", "Bea"},
       "--loud=;--name=Bea;"},
      {{"--headless", "--script", script, "--name", "--loud"}, "--name=--loud;"},
      {{"--name", "", "--headless", "--script", script}, "--name=;"},
  };
  for (const Case& c : cases) {
    const std::string what = testing::PrintToString(c.args);
    const Ended r = run(c.args, print_arguments);
    EXPECT_EQ(r.status, 7) << what << r.err;
    EXPECT_EQ(r.out, c.body_got + "window=none") << what;
    EXPECT_EQ(r.err, "") << what;
  }
}

// The script's moves and clicks reach the mouse driver at their times, and its snapshots land
// in the folder named from where the program started, even after the program moved elsewhere.
TEST(RunProgram, ScriptPlaysInputAndWritesSnapshots) {
  const std::string dir = fresh_dir("program_script");
  fs::create_directory(dir + "/shots");
  const std::string script = write_file(
      dir + "/s.txt", "wait 100\nsnapshot drawn.png\nmove 200 150\nclick left\nwait 100\n");
  const Body body = [](const platform::ProgramArguments&) {
    if (chdir("/") != 0) return 8;
    return draw_and_wait(4);
  };
  const Ended r = run({"--headless", "--script", "s.txt", "--snapshots", "shots"}, body, {dir});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "pressed at 1600,1200\n");  // driver units: 8 per pixel
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(png_size(contents(dir + "/shots/drawn.png")), std::make_pair(640, 480));
}

// The ways the machine ends a program that is still running, with their statuses and words.
TEST(RunProgram, TheMachineEndsTheProgramWithItsStatuses) {
  const std::string dir = fresh_dir("program_statuses");
  fs::create_directory(dir + "/taken.png");
  const std::string short_script = write_file(dir + "/short.txt", "wait 100\nmove 10 10\n");
  const std::string text_mode = write_file(dir + "/text.txt", "snapshot early.png\nwait 100\n");
  const std::string taken = write_file(dir + "/taken.txt", "wait 100\nsnapshot taken.png\n");
  const Body never_pressed = [](const platform::ProgramArguments&) { return draw_and_wait(1); };
  struct Case {
    std::string script;
    int status;
    std::string says;
  } cases[] = {
      {short_script, platform::kProgramScriptEnded, "input script ended before the program did\n"},
      {text_mode, platform::kProgramSnapshotFailed,
       "snapshot " + dir + "/early.png not written: the display is in text mode\n"},
      {taken, platform::kProgramSnapshotFailed,
       "snapshot " + dir + "/taken.png not written: Is a directory\n"},
  };
  for (const Case& c : cases) {
    const Ended r = run({"--headless", "--script", c.script, "--snapshots", dir}, never_pressed);
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.err, c.says) << c.script;
    EXPECT_EQ(r.out, "") << c.script;
  }
}

// A program that ends before its script has played out: a snapshot never reached fails a run
// that would have ended with 0, named; the other steps left are told under --trace-calls alone.
TEST(RunProgram, StepsLeftWhenTheProgramEndsAreTold) {
  const std::string dir = fresh_dir("program_leftovers");
  const std::string snapshot = write_file(dir + "/snap.txt", "wait 100\nsnapshot late.png\n");
  const std::string moves = write_file(dir + "/moves.txt", "wait 100\nmove 5 5\nclick left\n");
  const Body at_once = [](const platform::ProgramArguments&) { return 0; };
  const Body failing = [](const platform::ProgramArguments&) { return 9; };
  const std::string untaken = "snapshot late.png not taken: the program ended first\n";
  const std::string unplayed = "input script: 3 input events not played: the program ended first\n";
  struct Case {
    std::vector<std::string> args;
    const Body* body;
    int status;
    std::string says;
  } cases[] = {
      {{"--script", snapshot}, &at_once, platform::kProgramSnapshotFailed, untaken},
      {{"--script", snapshot, "--trace-calls"},
       &at_once,
       platform::kProgramSnapshotFailed,
       untaken},
      {{"--script", snapshot}, &failing, 9, ""},
      {{"--script", moves}, &at_once, 0, ""},
      {{"--script", moves, "--trace-calls"}, &at_once, 0, unplayed},
  };
  for (Case& c : cases) {
    c.args.insert(c.args.begin(), "--headless");
    c.args.insert(c.args.end(), {"--snapshots", dir});
    const Ended r = run(c.args, *c.body);
    EXPECT_EQ(r.status, c.status) << c.args[2];
    EXPECT_EQ(r.err, c.says) << c.args[2];
  }
  EXPECT_FALSE(fs::exists(dir + "/late.png"));
}

// A stop signal that comes while the program runs ends it at its next platform call with
// 128 + the signal, SIGINT too when it was ignored at start; stdout written so far is kept.
TEST(RunProgram, StopSignalsEndTheRunWith128PlusTheSignal) {
  const std::string dir = fresh_dir("program_signals");
  const std::string script = write_file(dir + "/s.txt", "wait 100000\n");
  struct Case {
    int signal;
    bool ignore_sigint;
    int status;
  } cases[] = {{SIGTERM, false, 143}, {SIGINT, false, 130}, {SIGINT, true, 130}};
  for (const Case& c : cases) {
    const Body body = [&c](const platform::ProgramArguments&) {
      std::printf("before");
      raise(c.signal);
      mouse(3);
      std::printf(" after");
      return 0;
    };
    Conditions background;
    background.ignore_sigint = c.ignore_sigint;
    const Ended r = run({"--headless", "--script", script}, body, background);
    EXPECT_EQ(r.status, c.status) << c.signal << (c.ignore_sigint ? " ignored at start" : "");
    EXPECT_EQ(r.out, "before");
    EXPECT_EQ(r.err, "");
  }
}

// With no display the program is not run: its own message on stdout (none when it has none),
// the reason on stderr (no display, or a build without the window), status 1. The window's
// options are taken as they are given.
TEST(RunProgram, NoDisplayTellsTheProgramsMessageAndDoesNotRunIt) {
  platform::Program quiet = kProbe;
  quiet.no_display_message.clear();
  struct Case {
    const platform::Program* program;
    std::vector<std::string> args;
    std::string out;
    std::string err_starts;
  } cases[] = {
      {&kProbe, {}, "no screen here", "probe: "},
      {&quiet, {"--scale", "2"}, "", "probe: "},
      {&kProbe,
       {"--fullscreen", "--scale", "3"},
       "no screen here",
       "probe: --fullscreen takes the largest scale that fits the screen; --scale 3 is "
       "ignored\nprobe: "},
  };
  for (const Case& c : cases) {
    Conditions no_display;
    no_display.no_display = true;
    no_display.program = c.program;
    const Ended r = run(c.args, ran, no_display);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(r.status, platform::kProgramFailed) << what;
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.err.rfind(c.err_starts, 0), 0u) << what << ": " << r.err;
    const std::string why = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    EXPECT_TRUE(why.starts_with("probe: no display (") ||
                why == "probe: built without the window back end; try --headless\n")
        << r.err;
    EXPECT_TRUE(why.ends_with("; try --headless\n")) << r.err;
  }
}

// Each call of the program, one line on stderr as it is made, in order with what the program
// itself writes there; nothing without the option.
TEST(RunProgram, TraceCallsPrintsEachCallAsItIsMade) {
  const std::string dir = fresh_dir("program_trace");
  const std::string script = write_file(dir + "/s.txt", "wait 10\n");
  const Body body = [](const platform::ProgramArguments&) {
    int10(0x4F02, 0x0101);
    std::fputs("between\n", stderr);
    platform::outportb(0x3C8, 5);
    platform::inportb(0x3C6);
    mouse(3);
    return 0;
  };
  const std::string calls =
      "int 10h ax=4F02 bx=0101 cx=0000 dx=0000\n"
      "between\n"
      "out 3C8h, 05\n"
      "in 3C6h = FF\n"
      "int 33h ax=0003 bx=0000 cx=0000 dx=0000\n";
  const Ended traced = run({"--headless", "--script", script, "--trace-calls"}, body);
  EXPECT_EQ(traced.status, 0);
  EXPECT_EQ(traced.err, calls);
  const Ended quiet = run({"--headless", "--script", script}, body);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "between\n");
}

// Watching the calls changes nothing the program sees: the same script gives the same output
// and the same snapshot, byte for byte, and the calls end where the machine ended the run.
TEST(RunProgram, TraceCallsLeavesTheRunAsItWas) {
  const std::string dir = fresh_dir("program_trace_same");
  const std::string script =
      write_file(dir + "/s.txt", "wait 100\nmove 30 40\nclick left\nsnapshot after.png\n");
  const Body body = [](const platform::ProgramArguments&) {
    draw_and_wait(2);
    for (;;) mouse(3);  // until the script has ended
    return 0;
  };
  const std::vector<std::string> args = {"--headless", "--script", script, "--snapshots", dir};
  const Ended plain = run(args, body);
  const std::string plain_png = contents(dir + "/after.png");
  std::vector<std::string> traced_args = args;
  traced_args.push_back("--trace-calls");
  const Ended traced = run(traced_args, body);
  EXPECT_EQ(plain.status, platform::kProgramScriptEnded);
  EXPECT_EQ(traced.status, plain.status);
  EXPECT_EQ(traced.out, plain.out);
  EXPECT_EQ(plain.out, "pressed at 240,320\n");
  EXPECT_EQ(png_size(plain_png), std::make_pair(640, 480));
  EXPECT_EQ(contents(dir + "/after.png"), plain_png);
  const std::string ended = "input script ended before the program did\n";
  ASSERT_GT(traced.err.size(), ended.size());
  EXPECT_EQ(traced.err.substr(traced.err.size() - ended.size()), ended);
  EXPECT_EQ(traced.err.rfind("int 33h ax=0000 bx=0000 cx=0000 dx=0000\n", 0), 0u);
}

// A trace or an output that can no longer be written ends the run with a message and status 1,
// not with the status of a run that went well: a trace on a closed pipe ends it at once, before
// the program has ended; a lost stdout is told when the run ends.
TEST(RunProgram, OutputThatCannotBeWrittenEndsTheRunWithStatus1) {
  const std::string dir = fresh_dir("program_closed_pipe");
  const std::string script = write_file(dir + "/s.txt", "wait 1000\n");
  const Body body = [](const platform::ProgramArguments&) {
    for (int i = 0; i < 100; ++i) platform::inportb(0x3DA);
    std::printf("the body ended\n");
    return 0;
  };
  struct Case {
    const char* what;
    int closed_pipe;
    std::string out, err;
  } cases[] = {
      {"the trace on stderr", 2, "", ""},
      {"stdout", 1, "", "probe: cannot write the output: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Conditions closed;
    closed.closed_pipe = c.closed_pipe;
    const Ended r = run({"--headless", "--script", script, "--trace-calls"}, body, closed);
    EXPECT_EQ(r.status, platform::kProgramFailed);
    EXPECT_EQ(r.out, c.out);
    if (c.closed_pipe == 1) {
      EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
    }
  }
}

// --record takes a regular file or a free name: a FIFO, which would hold the program before
// its window opened, or a folder is refused at once with status 2, display or none.
TEST(RunProgram, RecordRefusesWhatIsNoRegularFile) {
  const std::string dir = fresh_dir("program_record_fifo");
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir}) {
    SCOPED_TRACE(path);
    const Ended r = run({"--record", path}, ran);
    if (r.err.find("built without the window") != std::string::npos) {
      GTEST_SKIP() << "no window back end: nothing to record";
    }
    EXPECT_EQ(r.status, platform::kProgramUsage);
    EXPECT_EQ(r.err, "probe: cannot record: " + path + ": not a regular file\n");
    EXPECT_EQ(r.out, "");
  }
}

// A recording takes the place of an old script only when the run ends, whole; on a full disk
// the old script stays, the failure is told and the run ends with status 1. A run ended by
// SIGTERM keeps its recording as one that ends by itself does.
TEST(RunProgram, RecordingsReplaceTheOldScriptOnlyWhenWhole) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
  const std::string path = disk / "recorded.txt";
  const Body draw = [](const platform::ProgramArguments&) {
    int10(0x4F02, 0x0101);
    return 0;
  };
  const Body stopped = [](const platform::ProgramArguments&) {
    raise(SIGTERM);
    for (;;) mouse(3);
    return 0;
  };
  struct Case {
    const char* what;
    bool full;
    const Body* body;
    int status;
  } cases[] = {
      {"a full disk", true, &draw, platform::kProgramFailed},
      {"room on the disk", false, &draw, 0},
      {"room on the disk, ended by SIGTERM", false, &stopped, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, "the old script\n");
    if (c.full) disk.fill();
    const Ended r = run({"--record", path}, *c.body);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.full) {
      EXPECT_EQ(r.err, "probe: cannot record: " + path +
                           ": No space left on device; an old file of that name is kept\n");
      EXPECT_EQ(contents(path), "the old script\n");
      EXPECT_EQ(disk.names(), (std::set<std::string>{"filler", "recorded.txt"}));
      fs::remove(disk / "filler");
    } else {
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(contents(path).starts_with("# recorded by probe")) << contents(path);
      EXPECT_EQ(disk.names(), std::set<std::string>{"recorded.txt"});
    }
  }
}

// In a window the program's host is the window, at the scale asked for, titled
// with its name; closing it is the program's to do by returning.
TEST(RunProgram, WindowIsThereForTheProgram) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const Body body = [](const platform::ProgramArguments&) {
    auto* window = dynamic_cast<platform::SdlBackend*>(&platform::program_host());
    if (window == nullptr) return 5;
    int10(0x4F02, 0x0101);
    for (int poll = 0; poll < 100'000 && window->scale() != 2; ++poll) mouse(3);  // a frame shown
    std::printf("scale %d", window->scale());
    return 0;
  };
  const Ended r = run({"--scale", "2"}, body);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "scale 2");
  EXPECT_EQ(r.err, "");
}

}  // namespace
