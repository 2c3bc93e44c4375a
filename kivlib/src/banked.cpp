// SPDX-License-Identifier: Zlib
// Runs of bytes between memory and the banked display memory, and their plain-memory
// counterparts.
//
// Display memory is reached only through the 64 KB window, so a run is cut at every bank end
// and each piece is moved by one block operation. Window offsets stay 16-bit and no piece runs
// past the window's end, whatever the offset and count.
#include "kivlib/banked.h"

#include <cstdlib>
#include <cstring>

namespace kivlib {

namespace {

constexpr uint32_t kBankBytes = 0x10000;

// Calls `move(window, done, length, bank_end)` for each piece of the `Count` bytes from linear
// offset `off` that lies within one bank, after selecting that bank; `done` counts the bytes of
// the earlier pieces, `bank_end` tells that the piece reaches the end of its bank. The first
// piece is always visited, so a count of 0 still selects the bank of `off`; a negative count
// moves nothing. A run ending exactly at a bank end does not select the next bank.
template <typename Move>
void for_each_bank_piece(int32_t off, int32_t Count, Move&& move) {
  auto position = static_cast<uint32_t>(off);
  uint32_t left = Count > 0 ? static_cast<uint32_t>(Count) : 0;
  uint32_t done = 0;
  do {
    const uint16_t BanOff = SelectBank(static_cast<int32_t>(position));
    uint8_t* Direc = StartVGA + BanOff;
    if (BanOff + left < kBankBytes) {
      move(Direc, done, left, false);
      left = 0;
    } else {
      const uint32_t aux = kBankBytes - BanOff;
      move(Direc, done, aux, true);
      left -= aux;
      position += aux;
      done += aux;
    }
  } while (left != 0);
}

// Block operations stay below 64 KB: a piece up to a bank end moves its first byte by itself.
template <typename Block>
void block_piece(uint32_t length, bool bank_end, Block&& block) {
  uint32_t first = 0;
  if (bank_end) {
    block(0, 1);
    first = 1;
  }
  block(first, length - first);
}

}  // namespace

void _fmemsetVESA(int32_t off, uint8_t Value, int32_t Count) {
  for_each_bank_piece(off, Count, [&](uint8_t* window, uint32_t, uint32_t length, bool end) {
    block_piece(length, end, [&](uint32_t at, uint32_t n) { std::memset(window + at, Value, n); });
  });
}

void _fmemcpyVESA(int32_t off, const uint8_t* source, int32_t Count) {
  for_each_bank_piece(off, Count, [&](uint8_t* window, uint32_t done, uint32_t length, bool end) {
    block_piece(length, end,
                [&](uint32_t at, uint32_t n) { std::memcpy(window + at, source + done + at, n); });
  });
}

void _fmemcpyFromVESA(uint8_t* destination, int32_t off, int32_t Count) {
  for_each_bank_piece(off, Count, [&](uint8_t* window, uint32_t done, uint32_t length, bool end) {
    block_piece(length, end, [&](uint32_t at, uint32_t n) {
      std::memcpy(destination + done + at, window + at, n);
    });
  });
}

void _fmemOPERATION_VESA(int32_t off, uint8_t Value, int32_t Count, PaintProc Proc) {
  for_each_bank_piece(off, Count, [&](uint8_t* window, uint32_t, uint32_t length, bool) {
    Proc(window, Value, static_cast<int32_t>(length));
  });
}

void _fmemOR_VESA(int32_t off, uint8_t Value, int32_t Count) {
  _fmemOPERATION_VESA(off, Value, Count, _fmemOR);
}

void _fmemXOR_VESA(int32_t off, uint8_t Value, int32_t Count) {
  _fmemOPERATION_VESA(off, Value, Count, _fmemXOR);
}

void _fmemAND_VESA(int32_t off, uint8_t Value, int32_t Count) {
  _fmemOPERATION_VESA(off, Value, Count, _fmemAND);
}

void _fmemPUT(uint8_t* Buffer, uint8_t Value, int32_t Count) {
  std::memset(Buffer, Value, static_cast<uint16_t>(Count));
}

void _fmemOR(uint8_t* Buffer, uint8_t Value, int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) Buffer[i] |= Value;
}

void _fmemXOR(uint8_t* Buffer, uint8_t Value, int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) Buffer[i] ^= Value;
}

void _fmemAND(uint8_t* Buffer, uint8_t Value, int32_t Count) {
  for (int32_t i = 0; i < Count; ++i) Buffer[i] &= Value;
}

void ScreenToVesa(Screen& so, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                  int16_t y3) {
  // A width below 1 (x2 < x1) copies nothing instead of a wrapped count.
  const int32_t width = int32_t{x2} - x1 + 1;
  const uint32_t z2 = width > 0 ? static_cast<uint32_t>(width) : 0;
  const auto destination = static_cast<uint32_t>(VesaOffset(x3, y3));
  auto bank = static_cast<uint16_t>(destination >> 16);
  // The offset within the bank wraps at 16 bits, as the window does.
  auto in_bank = static_cast<uint16_t>(destination);
  SetBank(bank);
  for (int32_t z = y1; z <= y2; ++z) {
    const uint8_t* row = so.Lines[z] + x1;
    if (in_bank + z2 > kBankBytes) {
      const uint32_t head = kBankBytes - in_bank;
      std::memcpy(StartVGA + in_bank, row, head);
      SetBank(++bank);
      std::memcpy(StartVGA, row + head, z2 - head);
      in_bank = static_cast<uint16_t>(in_bank + VgaOut_AX);
    } else {
      std::memcpy(StartVGA + in_bank, row, z2);
      const uint32_t next = uint32_t{in_bank} + VgaOut_AX;
      in_bank = static_cast<uint16_t>(next);
      if (next >= kBankBytes) SetBank(++bank);
    }
  }
  SetBank(0);
}

void ScreenCopy(Screen& Sc, Screen& Dt, int16_t Xo, int16_t Yo, int16_t Xo1, int16_t Yo1,
                int16_t Xd, int16_t Yd) {
  const auto rows = static_cast<uint16_t>(Yo1 - Yo + 1);
  const uint32_t width = static_cast<uint32_t>(std::abs(int32_t{Xo1} - Xo)) + 1;
  for (int32_t A = 0; A < rows; ++A) {
    const uint8_t* from = Sc.Lines[Yo + A] + Xo;
    uint8_t* to = Dt.Lines[Yd + A] + Xd;
    // Front to back, byte after byte, as a block copy between rows does.
    for (uint32_t i = 0; i < width; ++i) to[i] = from[i];
  }
}

}  // namespace kivlib
