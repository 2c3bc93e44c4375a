// SPDX-License-Identifier: Zlib
// The PCX file header, stored field by field, multi-byte values little-endian:
//
//    0 ID             1    4 X    2    12 HDpi      2    65 NPlanos       1   72 Heigth   2
//    1 Version        1    6 Y    2    14 VDpi      2    66 BytesPerLine  2   74 Nothing  54
//    2 Encoding       1    8 X1   2    16 ColorMap  48   68 PaletteInfo   2
//    3 BitsPerPixel   1   10 Y1   2    64 Reservado 1    70 Width         2
//
// Only the window X, Y, X1, Y1 matters on reading; the picture is placed by the caller.
#include "detail/pcx_header.h"

#include <algorithm>
#include <type_traits>

#include "kivlib/vga_pcx.h"

namespace kivlib {

namespace {

// Calls `visit(offset, field)` for every header field in file order.
template <typename Header, typename Visit>
void each_field(Header& h, Visit visit) {
  visit(0, h.ID);
  visit(1, h.Version);
  visit(2, h.Encoding);
  visit(3, h.BitsPerPixel);
  visit(4, h.X);
  visit(6, h.Y);
  visit(8, h.X1);
  visit(10, h.Y1);
  visit(12, h.HDpi);
  visit(14, h.VDpi);
  visit(16, h.ColorMap);
  visit(64, h.Reservado);
  visit(65, h.NPlanos);
  visit(66, h.BytesPerLine);
  visit(68, h.PaletteInfo);
  visit(70, h.Width);
  visit(72, h.Heigth);
  visit(74, h.Nothing);
}

// Width and height of the window, in the 16-bit arithmetic of the stored fields.
void work_out_size(PcxHeader& Head) {
  Head.Width = static_cast<uint16_t>(Head.X1 - Head.X + 1);
  Head.Heigth = static_cast<uint16_t>(Head.Y1 - Head.Y + 1);
}

// One axis of the window: its far edge at or after its near one, or just before it (empty).
bool edges_ok(uint16_t near, uint16_t far) {
  return far >= near || static_cast<uint16_t>(far + 1) == near;
}

}  // namespace

int16_t GetPcxHeaderMemory(const uint8_t* data, size_t size, PcxHeader& Head) {
  if (size < kPcxHeaderSize) return 0;
  detail::DecodePcxHeader(data, Head);
  work_out_size(Head);
  return -1;
}

bool PcxWindowOk(const PcxHeader& Head) {
  return edges_ok(Head.X, Head.X1) && edges_ok(Head.Y, Head.Y1);
}

namespace detail {

void DecodePcxHeader(const uint8_t* bytes, PcxHeader& Head) {
  each_field(Head, [bytes](size_t at, auto& field) {
    using Field = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_array_v<Field>) {
      std::copy(bytes + at, bytes + at + sizeof field, field);
    } else if constexpr (sizeof(Field) == 2) {
      field = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    } else {
      field = bytes[at];
    }
  });
}

void EncodePcxHeader(const PcxHeader& Head, uint8_t* bytes) {
  each_field(Head, [bytes](size_t at, const auto& field) {
    using Field = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_array_v<Field>) {
      std::copy(field, field + sizeof field, bytes + at);
    } else if constexpr (sizeof(Field) == 2) {
      bytes[at] = static_cast<uint8_t>(field);
      bytes[at + 1] = static_cast<uint8_t>(field >> 8);
    } else {
      bytes[at] = field;
    }
  });
}

}  // namespace detail

}  // namespace kivlib
