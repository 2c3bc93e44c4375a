// SPDX-License-Identifier: Zlib
#include "app/idle_return.h"

#include <utility>

#include "platform/machine.h"

namespace app {

namespace {

// Zero or less turns the idle return off: the due time is then neither updated nor looked at.
int64_t g_after_ns = 0;
int64_t g_due_ns = 0;
WakeListener g_wake;

int64_t Now() { return platform::machine().now_ns(); }

}  // namespace

void SetIdleReturn(int64_t after_ns, WakeListener wake) {
  g_after_ns = after_ns;
  g_wake = std::move(wake);
  // Starts the first period, so the listener just set hears its due time at once.
  NoteInput();
}

void NoteInput() {
  if (g_after_ns <= 0) return;
  g_due_ns = Now() + g_after_ns;
  if (g_wake) g_wake(g_due_ns);
}

bool IdleReturnDue() { return g_after_ns > 0 && Now() >= g_due_ns; }

}  // namespace app
