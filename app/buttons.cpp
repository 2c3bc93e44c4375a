// SPDX-License-Identifier: Zlib
#include "app/buttons.h"

#include "kivlib/kivlib.h"

namespace app {

namespace {
// Screens nest, and only the innermost one polls: one flag serves them all.
bool g_seen_up = true;
}  // namespace

uint8_t Buttons() {
  const uint8_t state = kivlib::Kmouse();
  if (state == 0) g_seen_up = true;
  return state;
}

void IgnoreHeldButtons() { g_seen_up = false; }

bool Pressed() { return Buttons() != 0 && g_seen_up; }

}  // namespace app
