// SPDX-License-Identifier: Zlib
// The whole menu program run in-process on the current machine, as the tests and the soak do.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "app/menu.h"
#include "app/screen_log.h"
#include "app/startup.h"
#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace kivtest {

// The bundled menu, read from the source tree once.
inline const app::MenuFile& bundled_menu() {
  static const app::MenuFile menu = [] {
    app::MenuRead read = app::ReadMenuFile(KIVLIB_SOURCE_DIR "/pictures/menu.toml");
    if (!read.menu) {
      for (const std::string& error : read.errors()) std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    return *read.menu;
  }();
  return menu;
}

// Runs app::main on the bundled menu with its screen log going to `log` and returns its exit
// status, or the status the program ended itself with. The machine must already be current;
// its exits are caught.
inline int run_menu_program(std::FILE* log) {
  app::UseMenu(bundled_menu());
  platform::machine().catch_exits();
  kivlib::detail::reset_library();
  app::SetScreenLog(log);
  int status = 0;
  try {
    status = app::main();
  } catch (const platform::ExitRequest& e) {
    status = e.status;
  }
  app::SetScreenLog(nullptr);
  // The program keeps its cursor block to its end; a run in a process that goes on frees it.
  std::free(app::BackMouse);
  app::BackMouse = nullptr;
  kivlib::detail::reset_library();
  return status;
}

}  // namespace kivtest
