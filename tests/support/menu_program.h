// The whole menu program run in-process on the current machine, as the tests and the soak do.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "app/screen_log.h"
#include "app/startup.h"
#include "kivlib/kivlib.h"
#include "platform/machine.h"

namespace kivtest {

// Runs app::main with its screen log going to `log` and returns its exit status, or the status
// the program ended itself with. The machine must already be current; its exits are caught.
inline int run_menu_program(std::FILE* log) {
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
