// SPDX-License-Identifier: Zlib
// Every public name of the library, in namespace kivlib.
#pragma once

#include "kivlib/banked.h"
#include "kivlib/class/collect.h"
#include "kivlib/class/list.h"
#include "kivlib/class/stack.h"
#include "kivlib/class/tobject.h"
#include "kivlib/class/trect.h"
#include "kivlib/dpmint.h"
#include "kivlib/fill.h"
#include "kivlib/mouse.h"
#include "kivlib/paletas.h"
#include "kivlib/palette_builders.h"
#include "kivlib/pixels.h"
#include "kivlib/shapes.h"
#include "kivlib/tipos.h"
#include "kivlib/version.h"
#include "kivlib/vga_pcx.h"
#include "kivlib/vga_spr.h"
#include "kivlib/vgabase.h"
#include "kivlib/zonas.h"

namespace kivlib::detail {
// Puts every module's state back as at program load, so each test starts clean.
void reset_library();
}  // namespace kivlib::detail
