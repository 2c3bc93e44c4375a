// SPDX-License-Identifier: Zlib
#include "platform/host/stop_signals.h"

#include "platform/machine.h"

namespace platform {

volatile std::sig_atomic_t detail::caught_stop_signal = 0;

namespace {

int g_stop_status_base = 0;

void note_stop_signal(int signal) { detail::caught_stop_signal = signal; }

}  // namespace

void catch_stop_signals(int status_base) {
  g_stop_status_base = status_base;
  struct sigaction action {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that may wait for ever, as opening a named pipe that nobody reads
  // does, gives way to the signal instead of hiding it.
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void end_if_stopped(Machine& machine) {
  if (stop_signal() != 0) machine.exit(g_stop_status_base + stop_signal());
}

}  // namespace platform
