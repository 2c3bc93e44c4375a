// SPDX-License-Identifier: Zlib
// kivmenu in a web page: the picture menu on the emulated PC, drawn on the page's canvas.
//
// The bundled menu and its pictures are preloaded into the virtual file system at /pictures, the
// example menus at /examples. Arguments: --trace prints each picture shown and each zone acted
// on to the console; --menu FILE runs another menu file. The page passes them for ?trace and
// ?menu=NAME. The back end is given the zones of each screen shown, for its
// keys and the page's screen reader.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/menu.h"
#include "app/screen_log.h"
#include "app/startup.h"
#include "platform/machine.h"
#include "platform/web_backend.h"

namespace {

namespace fs = std::filesystem;

// The bundled menu, and the examples' folders beside it (?menu=NAME: /examples/NAME).
constexpr const char* kBundledMenu = "/pictures/menu.toml";
constexpr const char* kExamples = "/examples";
// The status when the menu file cannot be run: the page then says it could not open the menu.
constexpr int kNoMenu = 2;

struct PageOptions {
  bool trace = false;
  std::string menu = kBundledMenu;
};

// The page passes --trace for ?trace and --menu FILE for ?menu=NAME.
PageOptions page_options(int argc, char** argv) {
  PageOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0) options.trace = true;
    if (std::strcmp(argv[i], "--menu") == 0 && i + 1 < argc) options.menu = argv[++i];
  }
  return options;
}

// The example menus the page holds (the folders of /examples with a menu file), their names
// in order as a message lists them.
std::string example_names() {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(kExamples, error)) {
    if (fs::is_regular_file(entry.path() / app::kMenuFileName, error)) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

// An example the page does not hold is told by its name, with the ones it does, rather than
// as a file that cannot be read: the visitor typed a name, not a path.
bool is_missing_example(const fs::path& path) {
  std::error_code error;
  return path.parent_path().parent_path() == kExamples && path.filename() == app::kMenuFileName &&
         !fs::exists(path, error);
}

// The menu file read and its folder made current, as the program does with its pictures folder;
// false, with why on stderr, when it cannot run.
bool use_menu(const std::string& path, platform::WebBackend& web) {
  if (is_missing_example(path)) {
    std::fprintf(stderr, "kivmenu: there is no example menu \"%s\" in this page; it has: %s\n",
                 fs::path(path).parent_path().filename().c_str(), example_names().c_str());
    return false;
  }
  app::MenuRead read = app::ReadMenuFile(path);
  for (const std::string& error : read.errors())
    std::fprintf(stderr, "kivmenu: %s\n", error.c_str());
  if (!read.menu) return false;
  const std::string folder = app::MenuFolder(path);
  if (chdir(folder.c_str()) != 0) {
    std::perror(("kivmenu: " + folder).c_str());
    return false;
  }
  web.set_language(read.menu->lang);
  app::UseMenu(std::move(*read.menu));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  auto backend = std::make_unique<platform::WebBackend>();
  platform::WebBackend& web = *backend;
  platform::Machine& machine = platform::install_machine(
      std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(backend)));
  const PageOptions options = page_options(argc, argv);
  if (!use_menu(options.menu, web)) return kNoMenu;
  if (options.trace) app::SetScreenLog(stderr);
  app::SetZoneListener(
      [&web](const std::vector<app::ShownZone>& zones) { web.set_zones(app::HostZones(zones)); });
  app::SetScreenListener([&web](const app::MenuScreen& s) {
    web.show_screen(s.title.empty() ? s.id : s.title, s.text);
  });
  const int status = app::main();
  web.flush(machine);
  // Once main has slept, the runtime drops what it returns; exit() still reaches the page.
  std::exit(status);
}
