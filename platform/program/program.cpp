// SPDX-License-Identifier: Zlib
// The entry point of every program: the machine's options, the machine they ask for, and the
// run of the program on it.
#include "platform/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/host/messages.h"
#include "platform/host/safe_file.h"
#include "platform/host/stop_signals.h"
#include "platform/input_script.h"
#include "platform/machine.h"
#include "platform/script_recorder.h"
// Declarations only: the window's code is linked in when KIVLIB_PROGRAM_HAVE_SDL is set, the
// page's when KIVLIB_PROGRAM_HAVE_WEB is.
#ifdef KIVLIB_PROGRAM_HAVE_SDL
#include "platform/sdl_backend.h"
#elif defined(KIVLIB_PROGRAM_HAVE_WEB)
#include "platform/web_backend.h"
#endif

namespace platform {

namespace {

Host* g_host = nullptr;                // the back end the program runs on, owned by the machine
ScriptedBackend* g_player = nullptr;   // the script's player under --headless, the same
bool g_trace_calls = false;            // --trace-calls: the script's leftover steps told too
ScriptRecorder* g_recorder = nullptr;  // its recording under --record, owned by the window

struct MachineOptions {
  bool headless = false;
  std::string script;
  std::string snapshots;  // empty: the current folder
  int scale = 0;
  bool fullscreen = false;
  std::string record;
  bool trace_calls = false;
};

struct CommandLine {
  MachineOptions machine;
  ProgramArguments own;
  bool help = false;
  bool version = false;
};

// ---- help ----

// "  --name VALUE      help", the help's further lines under its first.
void print_option(FILE* out, const ProgramOption& option) {
  constexpr int kHelpColumn = 20;
  const std::string head = "  " + option.name + (option.value.empty() ? "" : " " + option.value);
  std::fputs(head.c_str(), out);
  int column = static_cast<int>(head.size());
  size_t start = 0;
  while (start <= option.help.size()) {
    const size_t end = std::min(option.help.find('\n', start), option.help.size());
    if (column >= kHelpColumn - 1) {
      std::fputc('\n', out);
      column = 0;
    }
    std::fprintf(out, "%*s%.*s\n", kHelpColumn - column, "", static_cast<int>(end - start),
                 option.help.c_str() + start);
    column = 0;
    start = end + 1;
  }
}

const std::vector<ProgramOption>& machine_options() {
  static const std::vector<ProgramOption> options = {
      {"--scale", "N",
       "window pixels per picture pixel, 1 to 16 (default: the largest\n"
       "that fits the screen; a larger one is kept, with a warning)"},
      {"--fullscreen", "",
       "fill the screen, at the largest scale that fits it: --scale is\nignored"},
      {"--record", "FILE",
       "write the moves and clicks in the window to FILE as an input\n"
       "script, put in place when the run ends (an old FILE is kept\n"
       "until then); --headless --script FILE plays them back"},
      {"--headless", "", "no window: play an input script instead (needs --script)"},
      {"--script", "FILE", "the input script (with --headless; see below)"},
      {"--snapshots", "DIR",
       "the folder, which must exist, where the script's snapshots go\n"
       "(with --headless; default: the current folder)"},
      {"--trace-calls", "",
       "print each int 10h and 33h call and each port access of the\n"
       "program to stderr, one line each, as it is made"},
      {"--help", "", "print this help and exit"},
      {"--version", "", "print the program's name and version"},
  };
  return options;
}

void usage(FILE* out, const Program& program) {
  const char* name = program.name.c_str();
  const std::string tells = program.no_display_message.empty()
                                ? ""
                                : "prints \"" + program.no_display_message + "\" and ";
  std::fprintf(out, "usage: %s [OPTIONS]\n%s\n\nThe machine:\n", name, program.summary.c_str());
  for (const ProgramOption& option : machine_options()) print_option(out, option);
  if (!program.options.empty()) std::fprintf(out, "\n%s's own:\n", name);
  for (const ProgramOption& option : program.options) print_option(out, option);
  std::fprintf(
      out,
      "\n"
      "Input script, one step a line, times in milliseconds of machine time:\n"
      "  move X Y | move-units X Y | down|up|click left|right|middle | wait MS |\n"
      "  key NAME (SDL's name: Return, Escape, A, Left, F1; Shift+, Ctrl+, Alt+ before it) |\n"
      "  type \"TEXT\" | snapshot NAME.png | # comment\n"
      "A snapshot the program ends before is told and ends the run with status %d;\n"
      "--trace-calls also tells the other steps left.\n"
      "A script that ends while %s still runs stops it with status %d.\n"
      "\n"
      "In the window, F12 saves the picture shown (without zone outlines) as %s-NNN.png\n"
      "in the current folder (one that cannot be saved is told, and %s goes on); while\n"
      "recording, the script takes a snapshot of that name there.\n"
      "Closing the window ends %s with status %d.\n"
      "\n"
      "No display: with DISPLAY and WAYLAND_DISPLAY unset no window can be opened; %s\n"
      "%sends with status %d.\n"
      "SDL's video drivers that show nothing (offscreen, dummy) are used only when named in\n"
      "SDL_VIDEODRIVER.\n"
      "\n"
      "Exit status: %s's own when it ends by itself; %d when the window is closed; %d when\n"
      "start-up failed (no display), the display went away, the window was destroyed\n"
      "from outside (xdotool windowclose), or the recording, the trace or the output\n"
      "could not be written; %d for bad options, a bad or empty script, or a\n"
      "snapshot folder that cannot be written; %d when the script ended first; %d when a\n"
      "snapshot could not be written (the run ends there; an old file of that name is\n"
      "kept); %d + N when ended by signal N: %d for SIGTERM, %d for SIGINT, also in a\n"
      "background job, which starts with SIGINT ignored.\n",
      kProgramSnapshotFailed, name, kProgramScriptEnded, name, name, name, kProgramDone, name,
      tells.c_str(), kProgramFailed, name, kProgramDone, kProgramFailed, kProgramUsage,
      kProgramScriptEnded, kProgramSnapshotFailed, kProgramSignalBase, kProgramSignalBase + SIGTERM,
      kProgramSignalBase + SIGINT);
}

// ---- the command line ----

bool parse_scale(const std::string& text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < 1 || parsed > 16) return false;
  value = static_cast<int>(parsed);
  return true;
}

const ProgramOption* own_option(const Program& program, const std::string& name) {
  for (const ProgramOption& option : program.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Takes argv[i] (and its value, moving i on); what is wrong with it, empty when nothing is.
std::string take_argument(const Program& program, int argc, char** argv, int& i,
                          CommandLine& line) {
  MachineOptions& m = line.machine;
  const std::map<std::string, bool*> flags = {
      {"--help", &line.help},          {"-h", &line.help},
      {"--version", &line.version},    {"--headless", &m.headless},
      {"--fullscreen", &m.fullscreen}, {"--trace-calls", &m.trace_calls}};
  const std::map<std::string, std::string*> values = {
      {"--script", &m.script}, {"--snapshots", &m.snapshots}, {"--record", &m.record}};
  const std::string arg = argv[i];
  const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
  const std::string missing = "unknown option or missing value: " + arg;
  if (const auto flag = flags.find(arg); flag != flags.end()) {
    *flag->second = true;
  } else if (const auto taken = values.find(arg); taken != values.end()) {
    if (value == nullptr) return missing;
    *taken->second = argv[++i];
  } else if (arg == "--scale") {
    if (value == nullptr) return missing;
    if (!parse_scale(argv[++i], m.scale)) return "--scale takes a whole number from 1 to 16";
  } else if (const ProgramOption* own = own_option(program, arg); own != nullptr) {
    if (!own->value.empty() && value == nullptr) return missing;
    line.own[arg] = own->value.empty() ? "" : argv[++i];
  } else {
    return missing;
  }
  return "";
}

// The machine's options that go together; false (after the message) when they do not. One
// that overrides another is told, and the run goes on.
bool options_agree(const Program& program, const MachineOptions& m) {
  if (!m.headless && (!m.script.empty() || !m.snapshots.empty())) {
    tell(program.name, "--script and --snapshots go with --headless");
    return false;
  }
  if (m.headless && m.script.empty()) {
    tell(program.name, "--headless needs --script FILE: it has no other input");
    return false;
  }
  if (m.headless && !m.record.empty()) {
    tell(program.name, "--record goes with the window");
    return false;
  }
  if (!m.headless && m.fullscreen && m.scale > 0) {
    tell(program.name, "--fullscreen takes the largest scale that fits the screen; --scale " +
                           std::to_string(m.scale) + " is ignored");
  }
  return true;
}

// False (after the message) when the command line is wrong. --help is answered whatever
// else the options say, once each of them is known.
bool parse(int argc, char** argv, const Program& program, CommandLine& line) {
  for (int i = 1; i < argc; ++i) {
    const std::string wrong = take_argument(program, argc, argv, i, line);
    if (!wrong.empty()) {
      tell(program.name, wrong);
      return false;
    }
  }
  return line.help || line.version || options_agree(program, line.machine);
}

// ---- the headless machine ----

// `path` as an absolute path: the program may move to another folder once it runs.
std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = getcwd(nullptr, 0);
  std::string full = cwd == nullptr ? path : path == "." ? cwd : std::string(cwd) + "/" + path;
  std::free(cwd);
  return full;
}

// Longer than any recorded session: a script this size is not one.
constexpr size_t kLongestScript = 64 << 20;

// A script is read only from a regular file: a FIFO that nothing writes to would hold the run
// before it starts, and a device such as /dev/zero never ends.
bool load_script(const Program& program, const std::string& path, InputScript& script) {
  std::string text;
  if (!read_regular_file(path.c_str(), kLongestScript, text)) {
    tell(program.name, "cannot read the script " + path + ": " +
                           (errno == EINVAL ? "not a regular file" : std::strerror(errno)));
    return false;
  }
  ScriptParse parsed = parse_input_script(text);
  if (!parsed.ok()) {
    tell(program.name, path + ": " + parsed.error);
    return false;
  }
  script = std::move(parsed.script);
  if (script.events.empty() && script.snapshots.empty() && script.end_ns == 0) {
    tell(program.name, "the script " + path + " is empty: it has no steps");
    return false;
  }
  return true;
}

// A folder the script's snapshots can be written in, checked before the run: else each one
// would fail on its own, with the program already on its way.
bool snapshot_folder_ok(const Program& program, const std::string& dir) {
  struct stat status {};
  int error = 0;
  if (stat(dir.c_str(), &status) != 0) {
    error = errno;
  } else if (!S_ISDIR(status.st_mode)) {
    error = ENOTDIR;
  } else if (access(dir.c_str(), W_OK | X_OK) != 0) {
    error = errno;
  }
  if (error != 0)
    tell(program.name, "cannot write snapshots in " + dir + ": " + std::strerror(error));
  return error == 0;
}

#ifdef KIVLIB_PROGRAM_HAVE_PNG
constexpr SnapshotWriter kSnapshots{write_png, why_png_not_written};
#else
// A build with no PNG writer (the page) plays scripts but takes no snapshots.
bool no_snapshot(const std::string&, const Frame&) { return false; }
const char* why_no_snapshot(const Frame&) { return "this build writes no PNG snapshots"; }
constexpr SnapshotWriter kSnapshots{no_snapshot, why_no_snapshot};
#endif

// The script's player; nullptr (after the message) when the script or its folder is wrong.
std::unique_ptr<Backend> open_script(const Program& program, const MachineOptions& m) {
  InputScript script;
  if (!load_script(program, m.script, script)) return nullptr;
  const std::string dir = m.snapshots.empty() ? "." : m.snapshots;
  if (!script.snapshots.empty() && !snapshot_folder_ok(program, dir)) return nullptr;
  auto player = std::make_unique<ScriptedBackend>(
      script, absolute(dir), ScriptExits{kProgramScriptEnded, kProgramSnapshotFailed}, kSnapshots);
  g_host = player.get();
  g_player = player.get();
  return player;
}

// ---- the window ----

#ifndef KIVLIB_PROGRAM_HAVE_WEB
// Why there is no window, on stderr, and the program's own message on stdout.
void tell_no_display(const Program& program, const std::string& why) {
  tell(program.name, why + "; try --headless");
  std::fputs(program.no_display_message.c_str(), stdout);
}
#endif

#ifdef KIVLIB_PROGRAM_HAVE_SDL
bool open_recorder(const Program& program, const std::string& path,
                   std::unique_ptr<ScriptRecorder>& recorder) {
  std::string error;
  recorder = ScriptRecorder::open(path,
                                  "recorded by " + program.name + "; play it with " + program.name +
                                      " --headless --script FILE",
                                  error);
  if (!recorder) tell(program.name, "cannot record: " + error);
  return recorder != nullptr;
}

// The window; nullptr (after the messages) with the status to end with when it cannot be had.
std::unique_ptr<Backend> open_window(const Program& program, const MachineOptions& m, int& status) {
  std::unique_ptr<ScriptRecorder> recorder;
  if (!m.record.empty() && !open_recorder(program, m.record, recorder)) {
    status = kProgramUsage;
    return nullptr;
  }
  SdlOptions sdl;
  sdl.program = program.name;
  sdl.title = program.name;
  sdl.scale = m.scale;
  sdl.fullscreen = m.fullscreen;
  sdl.screenshot_dir = absolute(".");
  std::string error;
  std::unique_ptr<SdlBackend> window = SdlBackend::open(sdl, {kProgramDone, kProgramFailed}, error);
  if (!window) {
    tell_no_display(program, "no display (" + error + ")");
    status = kProgramFailed;
    return nullptr;
  }
  g_recorder = recorder.get();
  if (recorder) window->record_to(std::move(recorder));
  g_host = window.get();
  return window;
}
#elif defined(KIVLIB_PROGRAM_HAVE_WEB)
WebBackend* g_page = nullptr;  // the page's canvas, in a build for the browser

// In the browser the page's canvas is the window; the window's own options do nothing there.
std::unique_ptr<Backend> open_window(const Program&, const MachineOptions&, int&) {
  auto page = std::make_unique<WebBackend>();
  g_page = page.get();
  g_host = page.get();
  return page;
}
#else
std::unique_ptr<Backend> open_window(const Program& program, const MachineOptions&, int& status) {
  tell_no_display(program, "built without the window back end");
  status = kProgramFailed;
  return nullptr;
}
#endif

// ---- the run ----

// Prints what the machine traced since the last call. A trace that cannot be written (stderr a
// closed pipe, with SIGPIPE ignored) ends the run: the trace is what was asked for.
void print_trace(const Program& program, Machine& machine) {
  bool written = true;
  for (const TraceEvent& event : machine.trace()) {
    written = written && std::fprintf(stderr, "%s\n", to_string(event).c_str()) >= 0;
  }
  machine.trace().clear();
  if (written && std::fflush(stderr) == 0) return;
  tell(program.name, std::string("cannot write the call trace: ") + std::strerror(errno));
  machine.exit(kProgramFailed);
}

// Stands between the machine and its back end under --trace-calls. Ticked after every call,
// it prints what the machine traced since, then lets the back end work when that falls due, so
// the calls come out in order with what the program and the back end print themselves.
class CallPrinter : public Backend {
 public:
  CallPrinter(const Program& program, std::unique_ptr<Backend> inner)
      : program_(program), inner_(std::move(inner)) {}

  void tick(Machine& machine) override {
    print_trace(program_, machine);
    if (machine.now_ns() >= inner_->next_tick_ns() || stop_signal() != 0) inner_->tick(machine);
  }
  void idle(Machine& machine) override {
    print_trace(program_, machine);
    inner_->idle(machine);
  }
  void rest_until(Machine& machine, int64_t ns) override {
    print_trace(program_, machine);
    inner_->rest_until(machine, ns);
  }

 private:
  const Program& program_;
  std::unique_ptr<Backend> inner_;
};

// What the run writes besides the program's own files, made whole however the run ends by
// itself: the recording put in place, stdout flushed. A failure is told, and a run that would
// have ended well ends with kProgramFailed instead.
int finish_run(const Program& program, int status) {
  if (g_player != nullptr) status = g_player->finish(status, g_trace_calls);
  bool whole = true;
  std::string error;
  if (g_recorder != nullptr && !g_recorder->finish(error)) {
    tell(program.name, "cannot record: " + error);
    whole = false;
  }
  // A write that failed before this flush has left its mark but not its reason.
  const int output = std::fflush(stdout) != 0 ? errno : std::ferror(stdout) != 0 ? EIO : 0;
  if (output != 0) {
    tell(program.name, std::string("cannot write the output: ") + std::strerror(output));
    whole = false;
  }
  return whole || status != kProgramDone ? status : kProgramFailed;
}

// The back end the options ask for; nullptr (after the messages) with the status to end with.
std::unique_ptr<Backend> open_backend(const Program& program, const MachineOptions& m,
                                      int& status) {
  if (!m.headless) return open_window(program, m, status);
  status = kProgramUsage;
  return open_script(program, m);
}

}  // namespace

int run_program(int argc, char** argv, const Program& program,
                const std::function<int(const ProgramArguments&)>& body) {
  CommandLine line;
  if (!parse(argc, argv, program, line)) {
    std::fprintf(stderr, "Try '%s --help' for more.\n", program.name.c_str());
    return kProgramUsage;
  }
  if (line.help) {
    usage(stdout, program);
    return kProgramDone;
  }
  if (line.version) {
    std::printf("%s%s%s\n", program.name.c_str(), program.version.empty() ? "" : " ",
                program.version.c_str());
    return kProgramDone;
  }
  if (program.check) {
    if (const int refused = program.check(line.own); refused != 0) return refused;
  }
  int status = kProgramFailed;
  std::unique_ptr<Backend> backend = open_backend(program, line.machine, status);
  if (!backend) return status;
  if (line.machine.trace_calls) {
    backend = std::make_unique<CallPrinter>(program, std::move(backend));
  }
  Machine& machine =
      install_machine(std::make_unique<Machine>(MachineConfig{}, std::move(backend)));
  machine.set_tracing(line.machine.trace_calls);
  g_trace_calls = line.machine.trace_calls;
  // The window, the script or a signal ends the run from inside the body's calls.
  machine.set_exit_hook([&program](int ended) { std::exit(finish_run(program, ended)); });
  catch_stop_signals(kProgramSignalBase);
  status = body(line.own);
  if (line.machine.trace_calls) print_trace(program, platform::machine());
  status = finish_run(program, status);
#ifdef KIVLIB_PROGRAM_HAVE_WEB
  // The last picture drawn before the page takes over. Once the program has slept, the runtime
  // drops what main returns; exit() still takes the status to the page.
  if (g_page != nullptr) g_page->flush(machine);
  std::exit(status);
#endif
  return status;
}

Host& program_host() {
  static Host nowhere;
  return g_host != nullptr ? *g_host : nowhere;
}

}  // namespace platform
