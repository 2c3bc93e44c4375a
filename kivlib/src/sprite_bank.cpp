// SPDX-License-Identifier: Zlib
// The sprite bank and screen-block allocation.
//
// Record and table sizes were 16-bit quantities on the original machine: a size that would
// reach 64 KB wrapped to a small number and gave a block too short for what was later written
// into it. Such requests are refused here instead, with the operation's failure result.
#include "kivlib/sprite_bank.h"

#include <cstdlib>
#include <new>

#include "platform/dos.h"

namespace kivlib {

Spr** SpriteBank = nullptr;
uint16_t MaxSprite = 0;

namespace {

constexpr uint32_t kMaxAllocation = 0xFFFF;
constexpr uint32_t kSlotBytes = 4;     // a far pointer on the original machine
constexpr uint32_t kBlockHeader = 15;  // the whole Spr header, though pixels start at byte 13

[[noreturn]] void misuse() { platform::dos_exit(-1); }

}  // namespace

int16_t SetMaxSpriteBank(uint16_t N) {
  ClearSpriteBank();
  if (N == 0 || N * kSlotBytes > kMaxAllocation) return 0;
  auto* table = new (std::nothrow) Spr* [N] {};
  if (table == nullptr) return 0;
  SpriteBank = table;
  MaxSprite = static_cast<uint16_t>(N - 1);
  return 1;
}

uint16_t GetMaxSpriteBank() { return MaxSprite; }

void ClearSpriteBank() {
  if (SpriteBank == nullptr) return;
  for (uint32_t k = 0; k <= MaxSprite; ++k) std::free(SpriteBank[k]);
  delete[] SpriteBank;
  SpriteBank = nullptr;
}

void DelSprite(uint16_t N) {
  // Without a table no slot exists, so every number is out of range.
  if (N > MaxSprite || SpriteBank == nullptr) misuse();
  std::free(SpriteBank[N]);
  SpriteBank[N] = nullptr;
}

Spr* SpritePtr(uint16_t N) {
  if (N > MaxSprite || SpriteBank == nullptr) return nullptr;
  return SpriteBank[N];
}

void PushSprite(uint16_t N, Spr* S) {
  DelSprite(N);
  SpriteBank[N] = S;
}

Spr* ReserveBlock(uint16_t AX, uint16_t AY) {
  const uint32_t size = uint32_t{AX} * AY + kBlockHeader;
  if (size > kMaxAllocation) return nullptr;
  auto* block = static_cast<Spr*>(std::malloc(size));
  if (block == nullptr) return nullptr;
  // Type is never read, but a block pushed into the bank may be saved to a file: keep it defined.
  block->Type = 0;
  block->Size = size;
  block->AX = AX;
  block->AY = AY;
  block->HotX = 0;
  block->HotY = 0;
  return block;
}

namespace detail {

void reset_sprite_bank() {
  ClearSpriteBank();
  MaxSprite = 0;
}

}  // namespace detail

}  // namespace kivlib
