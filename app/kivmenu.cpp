// kivmenu: the picture menu on the emulated PC, in an SDL2 window or headless.
//
// The menu itself takes no arguments: the entry point sets up its machine from the command
// line, and the options here only say where its pictures are and what it tells an author.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/screen_log.h"
#include "app/startup.h"
#include "platform/program.h"
// Declarations only: the window's code is linked in when KIVMENU_HAVE_SDL is set.
#include "platform/sdl_backend.h"

namespace {

namespace fs = std::filesystem;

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

// The help of --pictures names the folder the menu would use without it, or where it looked.
std::string pictures_help(const BundledPictures& bundled) {
  if (!bundled.folder.empty()) {
    return "folder with the 16 PCX pictures (default: the bundled set,\nin " + bundled.folder + ")";
  }
  return "folder with the 16 PCX pictures (needed: the bundled set is\nnot installed; looked in\n" +
         joined(bundled.tried, "\n") + ")";
}

platform::Program menu_program(const BundledPictures& bundled) {
  return {
      "kivmenu",
      "The picture menu on an emulated 640x480x256 VESA PC. Click a module, its text page,\n"
      "\"back\" zones, and the exit zone to leave (status 0). A picture that is missing or\n"
      "cannot be read leaves the screen as it was; kivmenu says so on stderr, once for each\n"
      "file.",
      {
          {"--pictures", "DIR", pictures_help(bundled)},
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
}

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
int run_menu(const platform::ProgramArguments& args, const BundledPictures& bundled) {
  const auto pictures = args.find("--pictures");
  if (pictures == args.end() && bundled.folder.empty()) {
    std::fprintf(stderr,
                 "kivmenu: the bundled pictures are not installed (looked in %s): name a "
                 "folder with --pictures DIR\n",
                 joined(bundled.tried, ", ").c_str());
    return platform::kProgramFailed;
  }
  const std::string folder = pictures == args.end() ? bundled.folder : pictures->second;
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

int main(int argc, char** argv) {
  // Looked up first, as --help tells what was found.
  const BundledPictures bundled = find_bundled_pictures();
  return platform::run_program(
      argc, argv, menu_program(bundled),
      [&bundled](const platform::ProgramArguments& args) { return run_menu(args, bundled); });
}
