// kivmenu: the picture menu on the emulated PC, in an SDL2 window or headless.
//
// The menu itself takes no arguments: the entry point sets up its machine from the command
// line, and the options here only say where its pictures are and what it tells an author.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/screen_log.h"
#include "app/startup.h"
#include "platform/program.h"
// Declarations only: the window's code is linked in when KIVMENU_HAVE_SDL is set.
#include "platform/sdl_backend.h"

namespace {

const platform::Program kMenu = {
    "kivmenu",
    "The picture menu on an emulated 640x480x256 VESA PC. Click a module, its text page,\n"
    "\"back\" zones, and the exit zone to leave (status 0). A picture that is missing or\n"
    "cannot be read leaves the screen as it was; kivmenu says so on stderr, once for each\n"
    "file.",
    {
        {"--pictures", "DIR", "folder with the 16 PCX pictures (default: the bundled set)"},
        {"--trace", "",
         "print each picture shown, each picture that could not be\n"
         "shown, and each zone clicked to stderr"},
        {"--show-zones", "",
         "outline the zones of each screen over the picture, each with\n"
         "its number on a tab above its top-left corner (in the window\n"
         "only; the pictures are not changed)"},
    },
    "No se ha podido inicializar",
};

// The window outlines the zones the menu reports for the screen it shows; headless there is
// nothing to outline them on.
void report_zones_to(platform::SdlBackend* window) {
#ifdef KIVMENU_HAVE_SDL
  if (window == nullptr) return;
  app::SetZoneListener([window](const std::vector<app::ShownZone>& zones) {
    std::vector<platform::SdlBackend::ZoneOutline> outlines;
    for (const app::ShownZone& z : zones) {
      outlines.push_back({z.rect.x, z.rect.y, z.rect.width, z.rect.height, z.number});
    }
    window->set_zones(std::move(outlines));
  });
#else
  (void)window;
#endif
}

// The menu looks up its pictures in the current folder, as it always has.
int run_menu(const platform::ProgramArguments& args) {
  const auto pictures = args.find("--pictures");
  const std::string folder = pictures == args.end() ? KIVMENU_PICTURES : pictures->second;
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "kivmenu: cannot open the pictures folder %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return platform::kProgramUsage;
  }
  if (args.count("--trace") != 0) app::SetScreenLog(stderr);
  if (args.count("--show-zones") != 0) report_zones_to(platform::program_window());
  return app::main();
}

}  // namespace

int main(int argc, char** argv) { return platform::run_program(argc, argv, kMenu, run_menu); }
