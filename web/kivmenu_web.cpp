// kivmenu in a web page: the picture menu on the emulated PC, drawn on the page's canvas.
//
// The pictures are preloaded into the virtual file system at kPictures. The one argument,
// --trace, prints each picture shown and each zone acted on to the console; the page passes it
// when its address has ?trace.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "app/screen_log.h"
#include "app/startup.h"
#include "platform/machine.h"
#include "platform/web_backend.h"

namespace {

constexpr const char* kPictures = "/pictures";

}  // namespace

int main(int argc, char** argv) {
  auto backend = std::make_unique<platform::WebBackend>();
  platform::WebBackend& web = *backend;
  platform::Machine& machine = platform::install_machine(
      std::make_unique<platform::Machine>(platform::MachineConfig{}, std::move(backend)));
  if (chdir(kPictures) != 0) {
    std::perror("kivmenu: the pictures are missing");
    return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--trace") == 0) app::SetScreenLog(stderr);
  const int status = app::main();
  web.flush(machine);
  // Once main has slept, the runtime drops what it returns; exit() still reaches the page.
  std::exit(status);
}
