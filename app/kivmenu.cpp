// SPDX-License-Identifier: Zlib
// kivmenu: the picture menu on the emulated PC, in an SDL2 window or headless.
//
// The entry point sets up the machine from the command line; the options here say which menu
// file runs, where its pictures are and what it tells an author. The menu file is read and
// checked before any window opens, and so is every picture it names: a bad one is told line by
// line and nothing starts.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/escaped.h"
#include "app/idle_return.h"
#include "app/menu.h"
#include "app/menu_file.h"
#include "app/picture_check.h"
#include "app/screen_log.h"
#include "app/startup.h"
#include "kivlib/version.h"
#include "platform/host/host_input.h"
#include "platform/host/messages.h"
#include "platform/program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "kivmenu";

// Where the bundled pictures were looked for, in order, and the first of those that is a folder
// (empty when none is).
struct BundledPictures {
  std::vector<std::string> tried;
  std::string folder;
};

// The places of the bundled pictures: beside the program as installed, found from where the
// running program is, so that a tree copied or unpacked anywhere finds its own; and, for the
// program the build made, the source tree's, so that it runs before any install.
std::vector<fs::path> bundled_picture_places() {
  std::error_code error;
  const fs::path program_dir = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return {KIVMENU_PICTURES};  // nothing to go from but where the build had them
  std::vector<fs::path> places{(program_dir / KIVMENU_INSTALLED_PICTURES).lexically_normal()};
  if (fs::equivalent(program_dir, KIVMENU_BUILD_DIR, error)) places.emplace_back(KIVMENU_PICTURES);
  return places;
}

BundledPictures find_bundled_pictures() {
  BundledPictures bundled;
  for (const fs::path& place : bundled_picture_places()) {
    bundled.tried.push_back(place.string());
    std::error_code error;
    if (fs::is_directory(place, error)) {
      bundled.folder = place.string();
      break;
    }
  }
  return bundled;
}

std::string joined(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

// The current folder, when it holds a menu file of its own or the bundled menu's first picture:
// the menu is run in its folder of pictures, as it always was. Empty when it holds neither.
std::string current_pictures() {
  std::error_code error;
  const std::string here = fs::current_path(error).string();
  if (error) return {};
  const app::MenuRead bundled = app::ReadBundledMenu();
  const bool first_picture =
      bundled.menu && fs::exists(bundled.menu->screens.front().picture, error);
  return first_picture || !app::FolderMenuFile(".").empty() ? here : std::string();
}

// The help of --pictures names the folder the menu would use without it, or where it looked.
std::string pictures_help(const BundledPictures& bundled, const std::string& current) {
  const std::string what =
      "folder of the menu's PCX pictures; its menu.toml, when it has\none, is the menu to run";
  if (!current.empty()) return what + " (default: the current folder,\n" + current + ")";
  if (!bundled.folder.empty())
    return what + " (default: the bundled set,\nin " + bundled.folder + ")";
  return what + " (needed: the bundled set is\nnot installed; looked in\n" +
         joined(bundled.tried, "\n") + ")";
}

platform::Program menu_program(const BundledPictures& bundled, const std::string& current) {
  return {
      kName,
      "The picture menu on an emulated 640x480x256 VESA PC: the bundled menu, or a menu\n"
      "file of one's own (--menu). Click a zone to open its screen, \"back\" zones to go\n"
      "back, and the exit zone to leave (status 0). A bad menu file, or a picture of it\n"
      "that cannot be shown, is told line by line and nothing starts (status 2). A picture\n"
      "that fails later leaves the screen as it was; kivmenu says so on stderr, once for\n"
      "each file.\n"
      "Keys in the window: Tab, Shift+Tab and the arrows go from zone to zone (the title\n"
      "names it), Enter or Space clicks, Escape clicks the zone that goes back.",
      {
          {"--menu", "FILE",
           "the menu to run: a TOML file of screens, their pictures and\n"
           "zones (default: the pictures folder's menu.toml, else the\n"
           "bundled menu); its pictures are looked up beside it unless\n"
           "--pictures is given"},
          {"--pictures", "DIR", pictures_help(bundled, current)},
          {"--trace", "",
           "print each picture shown, each picture that could not be\n"
           "shown, and each zone clicked to stderr; first the folder of\n"
           "the pictures, when it is the current one"},
          {"--show-zones", "",
           "outline the zones of each screen over the picture, each with\n"
           "its number on a tab above its top-left corner (in the window\n"
           "only; the pictures are not changed)"},
          // The kiosk's options.
          {"--kiosk", "",
           std::string("run unattended: fullscreen, the exit zone shows the first\n"
                       "screen again, closing the window is ignored, --idle-return\n"
                       "120 unless given; the operator ends it with ") +
               platform::KioskPolicy::kOperatorExit +
               ",\nSIGTERM or SIGINT (headless: the same, without the window)"},
          {"--idle-return", "SECONDS",
           "after SECONDS (1-86400) with no input, go back to the first\n"
           "screen"},
      },
      "No se ha podido inicializar",
  };
}

// The kiosk's: --idle-return's seconds, 120 with --kiosk alone, 0 (never) otherwise; -1 when
// the value is not a number of seconds from 1 to a day.
int idle_return_seconds(const platform::ProgramArguments& args) {
  const auto given = args.find("--idle-return");
  if (given == args.end()) return args.count("--kiosk") != 0 ? 120 : 0;
  char* end = nullptr;
  errno = 0;
  const long seconds = std::strtol(given->second.c_str(), &end, 10);
  const bool number = errno == 0 && end != given->second.c_str() && *end == '\0';
  return number && seconds >= 1 && seconds <= 86400 ? static_cast<int>(seconds) : -1;
}

// The kiosk's: the host keeps the window open and ends on the operator's chord; the menu does
// not end by its exit zone, and goes back after the idle time, the host woken for it.
void run_as_kiosk(const platform::ProgramArguments& args, platform::Host& host) {
  if (args.count("--kiosk") != 0) {
    host.set_policy(std::make_unique<platform::KioskPolicy>());
    app::UseKiosk(true);
  }
  const int seconds = idle_return_seconds(args);
  if (seconds > 0) {
    app::SetIdleReturn(int64_t{seconds} * 1'000'000'000,
                       [&host](int64_t at_ns) { host.wake_by(at_ns); });
  }
}

// The host takes the zones the menu reports for the screen it shows: a window's keys walk them
// and its title names the one under the pointer; with --show-zones it outlines them too. The
// page also tells each screen shown, by its title (else its id), and its text.
void report_screens_to(platform::Host& host, bool outlined) {
  host.outline_zones(outlined);
  app::SetZoneListener(
      [&host](const std::vector<app::ShownZone>& zones) { host.set_zones(app::HostZones(zones)); });
  app::SetScreenListener([&host](const app::MenuScreen& s) {
    host.show_screen(s.title.empty() ? s.id : s.title, s.text);
  });
}

// Where the menu's pictures may come from when no option names them.
struct DefaultPictures {
  BundledPictures bundled;
  std::string current;  // the current folder, when it holds pictures (current_pictures)
};

// The menu to run and the folder it reads its pictures from, chosen before the machine starts.
struct ChosenMenu {
  std::string pictures;
  bool current = false;  // the current folder, taken as no option named one
  app::MenuFile menu;
};

// --pictures, else the folder of --menu, else the current folder when it holds pictures, else
// the bundled folder (empty when not installed).
std::string pictures_folder(const platform::ProgramArguments& args,
                            const DefaultPictures& defaults) {
  if (const auto pictures = args.find("--pictures"); pictures != args.end())
    return pictures->second;
  if (const auto menu = args.find("--menu"); menu != args.end())
    return app::MenuFolder(menu->second);
  return defaults.current.empty() ? defaults.bundled.folder : defaults.current;
}

// Why the menu could not move into `folder`, or empty when it can.
std::string folder_fault(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  if (access(folder.c_str(), X_OK) != 0) return std::strerror(errno);
  return {};
}

// The menu's folder and every picture it names, before anything opens: a picture missing at
// start would leave its screen black with live zones.
int check_pictures(const std::string& path, const ChosenMenu& chosen) {
  if (const std::string fault = folder_fault(chosen.pictures); !fault.empty()) {
    platform::tell(kName, "cannot open the pictures folder " + chosen.pictures + ": " + fault);
    return platform::kProgramUsage;
  }
  const app::Diagnostics faults = app::CheckMenuPictures(chosen.menu, chosen.pictures);
  if (faults.faults.empty()) return 0;
  for (const std::string& error : faults.errors()) platform::tell(kName, error);
  platform::tell(kName, (path.empty() ? app::kBundledMenuName : path) + ": nothing was started");
  return platform::kProgramUsage;
}

// --menu, else the pictures folder's own menu.toml; empty for the bundled menu, built in.
std::string menu_file(const platform::ProgramArguments& args, const std::string& pictures) {
  if (const auto menu = args.find("--menu"); menu != args.end()) return menu->second;
  return app::FolderMenuFile(pictures);
}

int choose_menu(const platform::ProgramArguments& args, const DefaultPictures& defaults,
                ChosenMenu& chosen) {
  if (idle_return_seconds(args) < 0) {
    platform::tell(kName, "--idle-return takes a number of seconds from 1 to 86400, not \"" +
                              args.at("--idle-return") + "\"");
    return platform::kProgramUsage;
  }
  const BundledPictures& bundled = defaults.bundled;
  chosen.pictures = pictures_folder(args, defaults);
  chosen.current =
      !defaults.current.empty() && args.count("--pictures") == 0 && args.count("--menu") == 0;
  if (chosen.pictures.empty()) {
    platform::tell(kName, "the bundled pictures are not installed (looked in " +
                              joined(bundled.tried, ", ") + "): name a folder with --pictures DIR");
    return platform::kProgramFailed;
  }
  const std::string path = menu_file(args, chosen.pictures);
  app::MenuRead read = app::ReadMenuFileOrBundled(path);
  for (const std::string& error : read.errors()) platform::tell(kName, error);
  if (!read.menu) {
    platform::tell(kName, (path.empty() ? app::kBundledMenuName : path) + ": nothing was started");
    return platform::kProgramUsage;
  }
  chosen.menu = std::move(*read.menu);
  return check_pictures(path, chosen);
}

// The menu looks up its pictures in the current folder, as it always has.
int run_menu(const platform::ProgramArguments& args, ChosenMenu& chosen) {
  if (chdir(chosen.pictures.c_str()) != 0) {
    platform::tell(
        kName, "cannot open the pictures folder " + chosen.pictures + ": " + std::strerror(errno));
    return platform::kProgramUsage;
  }
  platform::Host& host = platform::program_host();
  host.set_language(chosen.menu.lang);
  app::UseMenu(std::move(chosen.menu));
  if (args.count("--trace") != 0) {
    if (chosen.current) {
      std::fprintf(stderr, "pictures from the current folder %s\n",
                   app::EscapeControls(chosen.pictures).c_str());
    }
    app::SetScreenLog(stderr);
  }
  report_screens_to(host, args.count("--show-zones") != 0);
  run_as_kiosk(args, host);
  return app::main();
}

// A kiosk's window is fullscreen; headless it has none.
std::vector<char*> with_kiosk_fullscreen(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const auto given = [&](const char* option) {
    return std::any_of(args.begin() + 1, args.end(),
                       [option](const char* arg) { return std::strcmp(arg, option) == 0; });
  };
  static char fullscreen[] = "--fullscreen";
  if (given("--kiosk") && !given("--headless") && !given("--help") && !given("-h")) {
    args.push_back(fullscreen);
  }
  args.push_back(nullptr);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> command_line = with_kiosk_fullscreen(argc, argv);
  argc = static_cast<int>(command_line.size()) - 1;
  argv = command_line.data();
  // Looked up first, as --help tells what was found.
  const DefaultPictures defaults{find_bundled_pictures(), current_pictures()};
  ChosenMenu chosen;
  platform::Program program = menu_program(defaults.bundled, defaults.current);
  program.version = KIVLIB_VERSION;
  program.check = [&](const platform::ProgramArguments& args) {
    return choose_menu(args, defaults, chosen);
  };
  return platform::run_program(argc, argv, program, [&](const platform::ProgramArguments& args) {
    return run_menu(args, chosen);
  });
}
