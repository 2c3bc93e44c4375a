// SPDX-License-Identifier: Zlib
// The PCX header as the file stores it, field by field at the offsets of PcxHeader.
#pragma once

#include <cstdint>

#include "kivlib/vga_pcx.h"

namespace kivlib::detail {

// Reads the header fields from the first kPcxHeaderSize bytes of a file, as they are stored.
void DecodePcxHeader(const uint8_t* bytes, PcxHeader& Head);
// Writes the header fields as the first kPcxHeaderSize bytes of a file.
void EncodePcxHeader(const PcxHeader& Head, uint8_t* bytes);

}  // namespace kivlib::detail
