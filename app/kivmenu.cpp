// kivmenu: the picture menu on the emulated PC, in an SDL2 window or headless.
//
// The menu itself takes no arguments; these options set up the machine it runs on.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/screen_log.h"
#include "app/startup.h"
#include "platform/headless.h"
#include "platform/input_script.h"
#include "platform/machine.h"
// Declarations only: the window's code is linked in when KIVMENU_HAVE_SDL is set.
#include "platform/sdl_backend.h"

namespace {

// Every way kivmenu ends, by exit status. The menu returns kDone or kFailed itself; the
// machine's back ends end it with the statuses they are given from here.
enum ExitStatus : int {
  kDone = 0,            // the exit zone, or the window closed
  kFailed = 1,          // start-up failed, the display went away, the window was destroyed
  kUsage = 2,           // bad options, script or snapshot folder
  kScriptEnded = 3,     // the script ended before the menu did
  kSnapshotFailed = 4,  // a snapshot could not be written
  kSignalBase = 128,    // + the signal that ended the run
};

constexpr char kProgram[] = "kivmenu";

struct Options {
  bool headless = false;
  std::string script;
  std::string snapshots;  // empty: the current folder
  int scale = 0;
  bool fullscreen = false;
  std::string pictures = KIVMENU_PICTURES;
  bool trace = false;
  bool show_zones = false;
  std::string record;
};

void usage(FILE* out) {
  std::fprintf(
      out,
      "usage: kivmenu [OPTIONS]\n"
      "The picture menu on an emulated 640x480x256 VESA PC. Click a module, its text page,\n"
      "\"back\" zones, and the exit zone to leave.\n"
      "\n"
      "  --pictures DIR    folder with the 16 PCX pictures (default: the bundled set)\n"
      "  --scale N         window pixels per picture pixel, 1 to 16 (default: the largest\n"
      "                    that fits the screen; a larger one is kept, with a warning)\n"
      "  --fullscreen      fill the screen, at the largest scale that fits it: --scale is\n"
      "                    ignored\n"
      "  --headless        no window: play an input script instead (needs --script)\n"
      "  --script FILE     the input script (with --headless; see below)\n"
      "  --snapshots DIR   the folder, which must exist, where the script's snapshots go\n"
      "                    (with --headless; default: the current folder)\n"
      "  --trace           print each picture shown, each picture that could not be\n"
      "                    shown, and each zone clicked to stderr\n"
      "  --show-zones      outline the zones of each screen over the picture, each with\n"
      "                    its number on a tab above its top-left corner (in the window\n"
      "                    only; the pictures are not changed)\n"
      "  --record FILE     write the moves and clicks in the window to FILE as an input\n"
      "                    script; --headless --script FILE plays them back\n"
      "  --help            this text\n"
      "\n"
      "Input script, one step a line, times in milliseconds of machine time:\n"
      "  move X Y | move-units X Y | down|up|click left|right|middle | wait MS |\n"
      "  snapshot NAME.png | # comment\n"
      "A script that ends while the menu still runs stops kivmenu with status %d.\n"
      "\n"
      "In the window, F12 saves the picture shown (without zone outlines) as kivmenu-NNN.png\n"
      "in the current folder (one that cannot be saved is told, and the menu goes on); while\n"
      "recording, the script takes a snapshot of that name there.\n"
      "Closing the window ends kivmenu as the exit zone does.\n"
      "\n"
      "A picture that is missing or cannot be read leaves the screen as it was; kivmenu\n"
      "says so on stderr, once for each file.\n"
      "\n"
      "No display: with DISPLAY and WAYLAND_DISPLAY unset the menu cannot set its graphics\n"
      "mode and prints \"No se ha podido inicializar\". SDL's video drivers that show\n"
      "nothing (offscreen, dummy) are used only when named in SDL_VIDEODRIVER.\n"
      "\n"
      "Exit status: %d after the exit zone or when the window is closed; %d when start-up\n"
      "failed (no display), the display went away, or the window was destroyed from\n"
      "outside (xdotool windowclose); %d for bad options, a bad or empty script, or a\n"
      "snapshot folder that cannot be written; %d when the script ended first; %d when a\n"
      "snapshot could not be written (the run ends there; an old file of that name is\n"
      "kept); %d + N when ended by signal N: %d for SIGTERM, %d for SIGINT, also in a\n"
      "background job, which starts with SIGINT ignored.\n",
      kScriptEnded, kDone, kFailed, kUsage, kScriptEnded, kSnapshotFailed, kSignalBase,
      kSignalBase + SIGTERM, kSignalBase + SIGINT);
}

bool parse_int(const char* text, int& value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < 1 || parsed > 16) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Returns false (after a message) when the options are wrong.
bool parse_options(int argc, char** argv, Options& o, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--trace") {
      o.trace = true;
    } else if (arg == "--show-zones") {
      o.show_zones = true;
    } else if (arg == "--record" && has_value) {
      o.record = argv[++i];
    } else if (arg == "--script" && has_value) {
      o.script = argv[++i];
    } else if (arg == "--snapshots" && has_value) {
      o.snapshots = argv[++i];
    } else if (arg == "--pictures" && has_value) {
      o.pictures = argv[++i];
    } else if (arg == "--scale" && has_value) {
      if (!parse_int(argv[++i], o.scale)) {
        std::fprintf(stderr, "kivmenu: --scale takes a whole number from 1 to 16\n");
        return false;
      }
    } else {
      std::fprintf(stderr, "kivmenu: unknown option or missing value: %s\n", arg.c_str());
      return false;
    }
  }
  if (!o.headless && (!o.script.empty() || !o.snapshots.empty())) {
    std::fprintf(stderr, "kivmenu: --script and --snapshots go with --headless\n");
    return false;
  }
  if (o.headless && o.script.empty()) {
    std::fprintf(stderr, "kivmenu: --headless needs --script FILE: it has no other input\n");
    return false;
  }
  if (o.headless && (o.show_zones || !o.record.empty())) {
    std::fprintf(stderr, "kivmenu: --show-zones and --record go with the window\n");
    return false;
  }
  if (!o.headless && o.fullscreen && o.scale > 0) {
    std::fprintf(stderr,
                 "kivmenu: --fullscreen takes the largest scale that fits the screen; "
                 "--scale %d is ignored\n",
                 o.scale);
  }
  return true;
}

// The snapshot folder as an absolute path, since the menu runs in the pictures folder.
std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = getcwd(nullptr, 0);
  std::string full = cwd == nullptr ? path : path == "." ? cwd : std::string(cwd) + "/" + path;
  std::free(cwd);
  return full;
}

// The whole of a script file; false, with errno telling why, when it cannot be read. Longer
// than any recorded session: a script this size is not one (say, /dev/zero).
constexpr size_t kLongestScript = 64 << 20;
bool read_script_file(const std::string& path, std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char block[1 << 16];
  size_t got = 0;
  while (text.size() <= kLongestScript && (got = std::fread(block, 1, sizeof block, file)) > 0) {
    text.append(block, got);
  }
  const int error = std::ferror(file) != 0 ? errno : text.size() > kLongestScript ? EFBIG : 0;
  std::fclose(file);
  errno = error;
  return error == 0;
}

bool load_script(const std::string& path, platform::InputScript& script) {
  std::string text;
  if (!read_script_file(path, text)) {
    std::fprintf(stderr, "kivmenu: cannot read the script %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  platform::ScriptParse parsed = platform::parse_input_script(text);
  if (!parsed.ok()) {
    std::fprintf(stderr, "kivmenu: %s: %s\n", path.c_str(), parsed.error.c_str());
    return false;
  }
  script = std::move(parsed.script);
  if (script.events.empty() && script.snapshots.empty() && script.end_ns == 0) {
    std::fprintf(stderr, "kivmenu: the script %s is empty: it has no steps\n", path.c_str());
    return false;
  }
  return true;
}

// A folder the script's snapshots can be written in, checked before the run: else each one
// would fail on its own, with the menu already on its way.
bool snapshot_folder_ok(const std::string& dir) {
  struct stat status {};
  int error = 0;
  if (stat(dir.c_str(), &status) != 0) {
    error = errno;
  } else if (!S_ISDIR(status.st_mode)) {
    error = ENOTDIR;
  } else if (access(dir.c_str(), W_OK | X_OK) != 0) {
    error = errno;
  }
  if (error != 0) {
    std::fprintf(stderr, "kivmenu: cannot write snapshots in %s: %s\n", dir.c_str(),
                 std::strerror(error));
  }
  return error == 0;
}

#ifdef KIVMENU_HAVE_SDL
bool open_recorder(const std::string& path, std::unique_ptr<platform::ScriptRecorder>& recorder) {
  std::string error;
  recorder =
      platform::ScriptRecorder::open(path,
                                     std::string("recorded by ") + kProgram + "; play it with " +
                                         kProgram + " --headless --script FILE",
                                     error);
  if (!recorder) std::fprintf(stderr, "kivmenu: cannot record: %s\n", error.c_str());
  return recorder != nullptr;
}
#else
bool open_recorder(const std::string&, std::unique_ptr<platform::ScriptRecorder>&) {
  std::fputs("kivmenu: built without the window back end: nothing to record\n", stderr);
  return false;
}
#endif

// A machine whose VESA modes all fail: what a PC without a usable display would do, so the
// menu reports its start-up failure as it always has.
void install_displayless_machine() {
  platform::MachineConfig config;
  for (const platform::VesaCard::ModeInfo& mode : platform::VesaCard::vesa_modes()) {
    config.refused_modes.push_back(mode.number);
  }
  platform::reset_headless_machine(config);
}

#ifdef KIVMENU_HAVE_SDL
// The window outlines the zones the menu reports for the screen it shows.
void report_zones_to(platform::SdlBackend* window) {
  app::SetZoneListener([window](const std::vector<app::ShownZone>& zones) {
    std::vector<platform::SdlBackend::ZoneOutline> outlines;
    for (const app::ShownZone& z : zones) {
      outlines.push_back({z.rect.x, z.rect.y, z.rect.width, z.rect.height, z.number});
    }
    window->set_zones(std::move(outlines));
  });
}
#endif

// `recorder` and `here` (the user's folder) come from before the move to the pictures folder.
bool set_up_window(const Options& o, std::unique_ptr<platform::ScriptRecorder>& recorder,
                   const std::string& here) {
#ifdef KIVMENU_HAVE_SDL
  platform::SdlOptions sdl;
  sdl.program = kProgram;
  sdl.title = kProgram;
  sdl.scale = o.scale;
  sdl.fullscreen = o.fullscreen;
  sdl.show_zones = o.show_zones;
  sdl.screenshot_dir = here;
  std::string error;
  std::unique_ptr<platform::SdlBackend> window =
      platform::SdlBackend::open(sdl, {kDone, kFailed}, error);
  if (window) {
    if (recorder) window->record_to(std::move(recorder));
    if (o.show_zones) report_zones_to(window.get());
    platform::install_machine(
        std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(window)));
    return true;
  }
  std::fprintf(stderr, "kivmenu: no display (%s); try --headless\n", error.c_str());
#else
  (void)o;
  (void)recorder;
  (void)here;
  std::fputs("kivmenu: built without the window back end; try --headless\n", stderr);
#endif
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool help = false;
  if (!parse_options(argc, argv, o, help)) {
    usage(stderr);
    return kUsage;
  }
  if (help) {
    usage(stdout);
    return kDone;
  }
  platform::InputScript script;
  if (o.headless && !load_script(o.script, script)) return kUsage;
  const std::string snapshot_dir = o.snapshots.empty() ? "." : o.snapshots;
  if (!script.snapshots.empty() && !snapshot_folder_ok(snapshot_dir)) return kUsage;
  const std::string snapshots = absolute(snapshot_dir);
  std::unique_ptr<platform::ScriptRecorder> recorder;
  if (!o.record.empty() && !open_recorder(o.record, recorder)) return kUsage;
  const std::string here = absolute(".");
  if (chdir(o.pictures.c_str()) != 0) {
    std::fprintf(stderr, "kivmenu: cannot open the pictures folder %s: %s\n", o.pictures.c_str(),
                 std::strerror(errno));
    return kUsage;
  }
  if (o.headless) {
    platform::install_machine(std::make_unique<platform::Machine>(
        platform::MachineConfig{},
        std::make_unique<platform::ScriptedBackend>(
            script, snapshots, platform::ScriptExits{kScriptEnded, kSnapshotFailed})));
  } else if (!set_up_window(o, recorder, here)) {
    install_displayless_machine();
  }
  if (o.trace) app::SetScreenLog(stderr);
  platform::catch_stop_signals(kSignalBase);
  const int status = app::main();
  std::fflush(stdout);
  return status;
}
