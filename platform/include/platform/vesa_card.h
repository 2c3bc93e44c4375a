// SPDX-License-Identifier: Zlib
// A VESA SVGA card: display memory, the 64 KB window at A000h and the modes it can show. The
// video BIOS (video_bios.h) drives it.
//
// The window is a fixed 64 KiB buffer: moving it (4F05h) writes the buffer back to display
// memory and loads the new position, so the address the program holds never changes, and no
// offset 0-FFFFh within it can reach outside memory the card owns. The part of a window that
// would lie past the end of display memory lands in a scratch page.
//
// There is one window at A000h for the whole process (display_window()). A card starts with a
// private window of its own and takes over the process-wide one when it is attached, which the
// machine does when it becomes the current one; so a machine built aside disturbs nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class VesaCard {
 public:
  static constexpr uint32_t kWindowBytes = 0x10000;

  struct ModeInfo {
    uint16_t number;
    uint16_t width;
    uint16_t height;
  };
  // The VESA modes the card knows; each is on offer when one page of it fits in its memory.
  static std::span<const ModeInfo> vesa_modes();

  VesaCard(uint32_t memory_bytes, uint16_t granularity_kb);
  VesaCard(const VesaCard&) = delete;
  VesaCard& operator=(const VesaCard&) = delete;

  // VESA mode `number` when it is on offer (one page of it fits in display memory), else null.
  const ModeInfo* find_vesa_mode(uint16_t number) const;
  // Whether a VESA mode set of `mode` fails though the mode is on offer (refuse_mode).
  bool refuses(uint16_t mode) const;
  // Shows `mode` (3, 13h, or a VESA mode) at `width` x `height` (0 in text mode), with the
  // window at position 0; `clear` wipes display memory first.
  void enter_mode(uint16_t mode, int width, int height, bool clear);
  // Makes the window show display memory from `position` (in granularity units) on; the caller
  // has checked that it lies inside display memory.
  void move_window(uint16_t position);

  // Makes display_window() this card's window, showing what its window showed until now.
  void attach_display_window();
  // The 64 KiB the program reads and writes: display_window() once attached.
  uint8_t* window() { return window_; }
  // Display memory (followed by the scratch page) with the window written back, so it shows
  // what the program drew.
  const std::vector<uint8_t>& memory();
  uint32_t memory_bytes() const { return memory_bytes_; }
  // A byte of display memory as the BIOS reaches it, leaving the window where the program put
  // it: through the window where it shows `address`, else in memory itself (which moves the
  // version). The caller keeps `address` inside display memory.
  uint8_t read_byte(uint32_t address) const;
  void write_byte(uint32_t address, uint8_t value);

  uint16_t mode() const { return mode_; }  // 3, 13h, or a VESA mode number
  int width() const { return width_; }     // of a graphics mode; 0 in text mode
  int height() const { return height_; }
  uint16_t window_position() const { return position_; }  // in granularity units
  uint16_t granularity_kb() const { return granularity_kb_; }
  // Where the window starts in display memory, in bytes.
  uint32_t window_base() const;
  // Changes whenever display memory may have changed other than through the window: a mode
  // set, the window moved. What the program writes through the window changes nothing here.
  uint64_t version() const { return version_; }

  // Changes the units of window positions; the window goes to position 0.
  void set_granularity(uint16_t kb);
  void refuse_mode(uint16_t mode);

 private:
  void flush_window();
  void load_window();

  std::vector<uint8_t> memory_;  // display memory followed by the scratch page
  uint32_t memory_bytes_;
  std::vector<uint8_t> own_window_;  // the window until the card is attached
  uint8_t* window_;
  uint16_t granularity_kb_;
  std::vector<uint16_t> refused_;
  uint16_t mode_ = 3;
  int width_ = 0;
  int height_ = 0;
  uint16_t position_ = 0;
  uint64_t version_ = 0;
};

}  // namespace platform
