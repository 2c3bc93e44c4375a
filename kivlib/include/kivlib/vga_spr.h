// SPDX-License-Identifier: Zlib
// Sprites: the bank, capture and drawing, screen blocks.
#pragma once

#include "kivlib/sprite_bank.h"
#include "kivlib/sprite_draw.h"
#include "kivlib/sprite_file.h"
