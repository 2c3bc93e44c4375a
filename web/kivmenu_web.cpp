// kivmenu in a web page: the picture menu on the emulated PC, drawn on the page's canvas.
//
// The bundled menu and its pictures are preloaded into the virtual file system at /pictures, the
// example menus at /examples. Arguments: --trace prints each picture shown and each zone acted
// on to the console; --menu FILE runs another menu file. The page passes them for ?trace and
// ?menu=NAME. The back end is given the zones of each screen shown, for its
// keys and the page's screen reader.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/menu.h"
#include "app/screen_log.h"
#include "app/startup.h"
#include "platform/machine.h"
#include "platform/web_backend.h"

namespace {

// The bundled menu, and the examples' folders beside it (?menu=NAME: /examples/NAME).
constexpr const char* kBundledMenu = "/pictures/menu.toml";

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

// The menu file read and its folder made current, as the program does with its pictures folder;
// false, with why on stderr, when it cannot run.
bool use_menu(const std::string& path) {
  app::MenuRead read = app::ReadMenuFile(path);
  for (const std::string& error : read.errors) std::fprintf(stderr, "kivmenu: %s\n", error.c_str());
  if (!read.menu) return false;
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  if (chdir(folder.c_str()) != 0) {
    std::perror(("kivmenu: " + folder).c_str());
    return false;
  }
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
  if (!use_menu(options.menu)) return 2;
  if (options.trace) app::SetScreenLog(stderr);
  app::SetZoneListener(
      [&web](const std::vector<app::ShownZone>& zones) { web.set_zones(app::HostZones(zones)); });
  const int status = app::main();
  web.flush(machine);
  // Once main has slept, the runtime drops what it returns; exit() still reaches the page.
  std::exit(status);
}
