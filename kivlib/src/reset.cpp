// SPDX-License-Identifier: Zlib
// One call that puts the whole library back as at program load.
#include "kivlib/kivlib.h"

namespace kivlib::detail {

void reset_library() {
  reset_vgabase();
  reset_pixels();
  reset_mouse();
  reset_paletas();
  reset_sprite_bank();
}

}  // namespace kivlib::detail
