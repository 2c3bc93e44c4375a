// SPDX-License-Identifier: Zlib
// The checks behind the fuzz targets. Each takes any bytes and answers what the library did
// wrong with them, or "" when it held; the sanitizers catch what no answer can. The ordinary
// tests replay the kept inputs through the same checks (tests/kivlib/fuzz_regressions_test.cpp).
//
// Run parameters (sizes, positions, clip rectangles, write modes) are taken from the end of an
// input, so its front stays a whole file: a seed is a real file with a few bytes appended.
//
// The checks own the process's emulated machine: they set it up once, in mode 101h, with the
// exit hook that throws, so that the library's documented "end the program with -1" becomes an
// answer the check can judge instead of a lost process.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kivlib/kivlib.h"
#include "platform/input_script.h"
#include "platform/machine.h"
#include "support/screen_pixels.h"

namespace kivfuzz {

using Bytes = std::vector<uint8_t>;

// Parameters read from the end of an input, one byte at a time.
class Tail {
 public:
  Tail(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // A value in [lo, hi], from as many bytes as the range needs; lo once the input is used up.
  int32_t take(int32_t lo, int32_t hi) {
    const auto range = static_cast<uint32_t>(hi - lo);
    uint32_t value = 0;
    for (uint32_t bits = 0; bits < 32 && (range >> bits) != 0 && size_ > 0; bits += 8) {
      value = value << 8 | data_[--size_];
    }
    return lo + static_cast<int32_t>(value % (uint64_t{range} + 1));
  }
  int16_t take16(int32_t lo, int32_t hi) { return static_cast<int16_t>(take(lo, hi)); }

  // What is left in front: the file.
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// An in-memory file with a name, so that the calls that take file names read these bytes.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("kivfuzz", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {}
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const char* path() const { return path_.c_str(); }
  bool write(const uint8_t* data, size_t size) {
    return ftruncate(fd_, 0) == 0 && pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size);
  }
  Bytes read() const {
    Bytes bytes(static_cast<size_t>(std::max<off_t>(lseek(fd_, 0, SEEK_END), 0)));
    if (pread(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return {};
    return bytes;
  }

 private:
  int fd_;
  std::string path_;
};

// A memory screen released with the object.
struct MemoryScreen {
  MemoryScreen(uint16_t w, uint16_t h) { kivlib::NewScreen(screen, w, h); }
  ~MemoryScreen() { kivlib::ClearScreen(screen); }
  MemoryScreen(const MemoryScreen&) = delete;
  MemoryScreen& operator=(const MemoryScreen&) = delete;
  kivlib::Screen screen;
};

// Fills a memory screen, or the visible page, with a pattern no decode gives by chance.
inline void fill_backdrop(kivlib::Screen& s) {
  for (int y = 0; y < s.AY; ++y) {
    for (int x = 0; x < s.AX; ++x) {
      const auto c = static_cast<uint8_t>(x * 7 + y * 13 + 0x5A);
      if (s.Lines != nullptr) {
        s.Lines[y][x] = c;
      } else {
        *kivlib::VesaByte(int32_t{y} * s.AX + x) = c;
      }
    }
  }
}

// The 640x480 VESA real screen of the process's machine, set up on first use.
inline kivlib::Screen& vesa_screen() {
  static kivlib::Screen vesa;
  if (platform::machine().card().mode() != 0x101) {
    // Display memory for one 640x480 page and a little more: every byte of it is compared
    // after each run, and the fuzzer's speed is what finds faults.
    platform::MachineConfig config;
    config.display_memory_bytes = 512u << 10;
    platform::reset_headless_machine(config).catch_exits();
    kivlib::detail::reset_library();
    kivlib::InitGraphMode(kivlib::VESA640);
    kivlib::NewRealVesa(vesa);
    fill_backdrop(vesa);
  }
  return vesa;
}

// A 1x1 screen that is the output screen while a call that must put it back runs.
inline kivlib::Screen& bystander() {
  static MemoryScreen screen(1, 1);
  return screen.screen;
}

// Every pixel of a screen, copied into `into`, whose room is kept from run to run (a fresh
// display-sized buffer each time costs the fuzzer more than the run): the rows of a memory
// screen, or the whole display memory.
inline const Bytes& pixels_of(const kivlib::Screen& s, Bytes& into) {
  if (s.Lines == nullptr) {
    const Bytes& memory = platform::machine().card().memory();
    into.assign(memory.begin(), memory.end());
    return into;
  }
  kivtest::rows_into(s, into);
  return into;
}

inline Bytes pixels_of(const kivlib::Screen& s) {
  Bytes all;
  return pixels_of(s, all);
}

inline void take_clip(Tail& tail, kivlib::Screen& s) {
  const int16_t x = tail.take16(-4, s.AX + 4);
  const int16_t y = tail.take16(-4, s.AY + 4);
  const int16_t x1 = tail.take16(-4, s.AX + 4);
  const int16_t y1 = tail.take16(-4, s.AY + 4);
  kivlib::SetClip(s, x, y, x1, y1);
}

// "" when `after` equals `before` everywhere off the clip rectangle of `s`: off it on the
// visible rows, and past them (display memory beyond the visible page).
inline std::string changed_off_clip(const kivlib::Screen& s, const Bytes& before,
                                    const Bytes& after) {
  if (before.size() != after.size()) return "the screen changed size";
  const size_t w = s.AX;
  auto differs = [&](size_t from, size_t to) {
    return from < to && std::memcmp(before.data() + from, after.data() + from, to - from) != 0;
  };
  for (int y = 0; y < s.AY; ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    const bool clipped_row = y >= s.ClipY && y <= s.ClipY1 && s.ClipX <= s.ClipX1;
    const size_t left = clipped_row ? static_cast<size_t>(s.ClipX) : w;
    const size_t right = clipped_row ? static_cast<size_t>(s.ClipX1) + 1 : w;
    if (differs(row, row + left) || differs(row + right, row + w)) {
      return "a pixel off the clip rectangle changed on row " + std::to_string(y);
    }
  }
  if (differs(w * s.AY, after.size())) return "display memory past the visible page changed";
  return "";
}

// Runs `body`; a program end in it is a fault, since `body` allows none.
inline std::string no_exit(const std::function<std::string()>& body) {
  try {
    return body();
  } catch (const platform::ExitRequest& e) {
    return "the program ended with status " + std::to_string(e.status);
  }
}

// A palette no picture file gives by chance, as 6-bit levels.
inline void set_marked_palette() {
  for (int i = 0; i < 256; ++i) {
    kivlib::RGB256[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i + 21) % 64),
                         static_cast<uint8_t>((i + 42) % 64)};
  }
}

inline Bytes palette_bytes() {
  const auto* p = reinterpret_cast<const uint8_t*>(kivlib::RGB256);
  return {p, p + sizeof(kivlib::Paleta)};
}

// What RGB256 must hold after a load that answered `result`: the file's last 768 bytes as
// 6-bit levels after a success, the palette as it was after a failure.
inline std::string palette_fault(int16_t result, const uint8_t* data, size_t size,
                                 const Bytes& before) {
  if (result != -1 && result != 0) return "LoadPcx answered " + std::to_string(result);
  Bytes expected = before;
  if (result == -1) {
    if (size < kivlib::kPcxHeaderSize + kivlib::kPcxPaletteSize) {
      return "a file too short for a palette loaded";
    }
    expected.assign(data + size - kivlib::kPcxPaletteSize, data + size);
    for (uint8_t& level : expected) level = static_cast<uint8_t>(level >> 2);
  }
  return palette_bytes() == expected ? "" : "RGB256 is not what the file or the failure gives";
}

// GetPcxHeader reads the stored fields and works the size out from the window.
inline std::string header_fault(const MemoryFile& file, const uint8_t* data, size_t size) {
  kivlib::PcxHeader got;
  const int16_t result = kivlib::GetPcxHeader(file.path(), got);
  if (size < kivlib::kPcxHeaderSize) return result == 0 ? "" : "a short header was read";
  if (result != -1) return "a whole header was not read";
  kivlib::PcxHeader stored;
  kivlib::GetPcxHeaderMemory(data, size, stored);
  stored.Width = static_cast<uint16_t>(stored.X1 - stored.X + 1);
  stored.Heigth = static_cast<uint16_t>(stored.Y1 - stored.Y + 1);
  return std::memcmp(&got, &stored, sizeof got) == 0 ? "" : "the header differs from its bytes";
}

// Whether a row of the picture can land twice on one column: its pixels, and a run of up to 63
// from its last one, span more than the 65,536 columns that 16-bit positions tell apart.
inline bool rows_overlap_themselves(const uint8_t* data, size_t size) {
  if (size < kivlib::kPcxHeaderSize) return false;
  kivlib::PcxHeader head;
  kivlib::GetPcxHeaderMemory(data, size, head);
  const uint32_t width = static_cast<uint16_t>(head.X1 - head.X + 1);
  return width + 62 > 0x10000;
}

// Black twins of `like`, of its size and clip rectangle, loaded under G_PUT, which copies
// decoded rows whole, and under G_XOR, which draws each pixel and run through the write mode:
// on black, where each pixel is drawn once, both must leave the same pixels. (A pixel drawn
// twice is kept by G_PUT and undone by G_XOR.)
inline std::string copied_rows_fault(const uint8_t* data, size_t size, const kivlib::Screen& like,
                                     int16_t px, int16_t py) {
  if (rows_overlap_themselves(data, size)) return "";
  MemoryScreen put(like.AX, like.AY);
  MemoryScreen by_pixel(like.AX, like.AY);
  for (MemoryScreen* twin : {&put, &by_pixel}) {
    kivlib::Screen& s = twin->screen;
    for (int y = 0; y < s.AY; ++y) std::memset(s.Lines[y], 0, s.AX);
    s.ClipX = like.ClipX;
    s.ClipY = like.ClipY;
    s.ClipX1 = like.ClipX1;
    s.ClipY1 = like.ClipY1;
    kivlib::SetWriteMode(twin == &put ? kivlib::G_PUT : kivlib::G_XOR);
    kivlib::LoadPcxMemory(data, size, s, px, py);
  }
  kivlib::SetWriteMode(kivlib::G_PUT);
  if (pixels_of(put.screen) != pixels_of(by_pixel.screen)) {
    return "copied rows differ from drawing pixel by pixel";
  }
  return "";
}

// A picture loaded by name and from bytes into twin memory screens: same answer, same pixels,
// same palette, nothing drawn off the clip rectangle, the output screen put back; and rows
// copied whole under G_PUT as drawing pixel by pixel leaves them.
inline std::string CheckPcxMemory(const uint8_t* input, size_t input_size) {
  Tail tail(input, input_size);
  const auto w = static_cast<uint16_t>(tail.take(1, 96));
  const auto h = static_cast<uint16_t>(tail.take(1, 72));
  const int16_t px = tail.take16(-1 - w, 2 * w);
  const int16_t py = tail.take16(-1 - h, 2 * h);
  const auto mode = static_cast<kivlib::GfxMode>(tail.take(0, 3));
  MemoryScreen by_name(w, h);
  MemoryScreen by_bytes(w, h);
  take_clip(tail, by_name.screen);
  const uint8_t* data = tail.data();
  const size_t size = tail.size();
  return no_exit([&]() -> std::string {
    vesa_screen();
    static MemoryFile file;
    if (!file.write(data, size)) return "";  // the host is out of room, not the library
    if (std::string fault = header_fault(file, data, size); !fault.empty()) return fault;
    kivlib::Screen& a = by_name.screen;
    kivlib::Screen& b = by_bytes.screen;
    kivlib::SetClip(b, a.ClipX, a.ClipY, a.ClipX1, a.ClipY1);
    fill_backdrop(a);
    fill_backdrop(b);
    const Bytes backdrop = pixels_of(a);
    kivlib::SetOut(bystander());
    kivlib::SetWriteMode(mode);
    set_marked_palette();
    const Bytes palette = palette_bytes();
    const int16_t from_name = kivlib::LoadPcx(file.path(), a, px, py);
    const Bytes palette_by_name = palette_bytes();
    set_marked_palette();
    const int16_t from_bytes = kivlib::LoadPcxMemory(data, size, b, px, py);
    kivlib::SetWriteMode(kivlib::G_PUT);
    if (kivlib::GetOut() != &bystander()) return "the output screen was not put back";
    if (from_name != from_bytes) return "by name and from bytes answer differently";
    if (palette_by_name != palette_bytes()) return "by name and from bytes load other palettes";
    if (pixels_of(a) != pixels_of(b)) return "by name and from bytes draw differently";
    if (std::string fault = palette_fault(from_bytes, data, size, palette); !fault.empty()) {
      return fault;
    }
    if (std::string fault = changed_off_clip(a, backdrop, pixels_of(a)); !fault.empty()) {
      return fault;
    }
    return copied_rows_fault(data, size, a, px, py);
  });
}

// A picture loaded from bytes into the VESA real screen, through the bank window: nothing
// drawn off the clip rectangle nor past the visible page, the output screen put back.
inline std::string CheckPcxVesa(const uint8_t* input, size_t input_size) {
  Tail tail(input, input_size);
  const int16_t px = tail.take16(-700, 700);
  const int16_t py = tail.take16(-500, 500);
  const auto mode = static_cast<kivlib::GfxMode>(tail.take(0, 3));
  return no_exit([&]() -> std::string {
    kivlib::Screen& vesa = vesa_screen();
    take_clip(tail, vesa);
    static Bytes before;
    static Bytes after;
    pixels_of(vesa, before);
    kivlib::SetOut(bystander());
    kivlib::SetWriteMode(mode);
    set_marked_palette();
    const Bytes palette = palette_bytes();
    const int16_t result = kivlib::LoadPcxMemory(tail.data(), tail.size(), vesa, px, py);
    kivlib::SetWriteMode(kivlib::G_PUT);
    std::string fault = changed_off_clip(vesa, before, pixels_of(vesa, after));
    kivlib::ResetClip(vesa);
    if (kivlib::GetOut() != &bystander()) return "the output screen was not put back";
    if (!fault.empty()) return fault;
    return palette_fault(result, tail.data(), tail.size(), palette);
  });
}

// The slots a successful load filled: primero up to primero + count - 1 (16-bit).
struct Range {
  int32_t first;
  int32_t last;
  bool holds(int32_t k) const { return k >= first && k <= last; }
};

inline Range loaded_range(const uint8_t* data, int16_t primero) {
  const auto longitud = static_cast<int16_t>(data[2] | data[3] << 8);
  return {primero, static_cast<int16_t>(primero + longitud - 1)};
}

// Every slot off the range still holds its old record; every slot in it a new one.
inline std::string slots_fault(const std::vector<kivlib::Spr*>& old, const Range& range) {
  for (size_t k = 0; k < old.size(); ++k) {
    const kivlib::Spr* now = kivlib::SpritePtr(static_cast<uint16_t>(k));
    const bool fresh = range.holds(static_cast<int32_t>(k));
    if (fresh ? (now == nullptr || now == old[k]) : now != old[k]) {
      return "slot " + std::to_string(k) + (fresh ? " was not loaded" : " changed");
    }
  }
  return "";
}

// Saving the loaded range again gives back the front of the file, byte for byte.
inline std::string round_trip_fault(const uint8_t* data, size_t size, const Range& range) {
  MemoryFile file;
  kivlib::SaveSprite(file.path(), static_cast<int16_t>(range.first),
                     static_cast<int16_t>(range.last));
  const Bytes saved = file.read();
  if (saved.size() > size || !std::equal(saved.begin(), saved.end(), data)) {
    return "saving the loaded sprites does not give the file back";
  }
  return "";
}

// Positions and the effect parameter for drawing the loaded sprites.
struct Placement {
  int16_t x, y, fx2;
};

// Every way of drawing slot z that keeps inside the clip rectangle.
inline void draw_clipped(uint16_t z, const Placement& at, kivlib::Screen& source) {
  kivlib::PutSprite(z, at.x, at.y);
  kivlib::PutSprite(z, at.x, at.y, source);
  for (int16_t fx1 = 0; fx1 <= 4; ++fx1) kivlib::PutSprite(z, at.x, at.y, fx1, at.fx2);
  kivlib::PutBlock(kivlib::SpritePtr(z), at.x, at.y);
}

// Draws the range on `s`: the clipped ways first, which must keep to the clip rectangle, then
// the unclipped ones, which the sanitizers watch.
inline std::string draw_fault(kivlib::Screen& s, Tail& tail, const Range& range,
                              kivlib::Screen& source) {
  const Placement at{tail.take16(-40, s.AX + 40), tail.take16(-40, s.AY + 40),
                     tail.take16(-80, 80)};
  kivlib::SetOut(s);
  take_clip(tail, s);
  static Bytes before;
  static Bytes after;
  pixels_of(s, before);
  for (int32_t z = range.first; z <= range.last; ++z) {
    draw_clipped(static_cast<uint16_t>(z), at, source);
  }
  std::string fault = changed_off_clip(s, before, pixels_of(s, after));
  for (int32_t z = range.first; z <= range.last; ++z) {
    kivlib::FastPutSprite(static_cast<uint16_t>(z), at.x, at.y);
    kivlib::GetBlock(kivlib::SpritePtr(static_cast<uint16_t>(z)), at.x, at.y);
  }
  kivlib::ResetClip(s);
  return fault;
}

// A file the library wrote itself is never damaged: a sprite captured from `s` (rectangle and
// transparent colour from the input) into slot 0, saved and loaded back, ends nothing.
inline std::string own_file_fault(Tail& tail, kivlib::Screen& s) {
  kivlib::SetOut(s);
  const int16_t x = tail.take16(-8, s.AX);
  const int16_t y = tail.take16(-8, s.AY);
  const auto x1 = static_cast<int16_t>(x + tail.take(-1, 40));
  const auto y1 = static_cast<int16_t>(y + tail.take(-1, 40));
  kivlib::GetSprite(0, x, y, x1, y1, tail.take16(-1, 256));
  MemoryFile file;
  kivlib::SaveSprite(file.path(), 0, 0);
  const Bytes saved = file.read();
  try {
    kivlib::detail::LoadSpriteBytes(saved.data(), saved.size(), 0);
  } catch (const platform::ExitRequest&) {
    return "a file SaveSprite wrote was refused";
  }
  return "";
}

// A sprite file loaded into a bank whose slots all hold records: a damaged file ends the
// program with -1 before any slot changes; a good one fills its range only, saves back to
// the same bytes, every loaded sprite draws on a memory screen and on the VESA screen, and a
// sprite captured afterwards saves to a file that loads.
inline std::string CheckSpriteFile(const uint8_t* input, size_t input_size) {
  Tail tail(input, input_size);
  const auto slots = static_cast<uint16_t>(tail.take(1, 8));
  const int16_t primero = tail.take16(-2, 9);
  kivlib::Screen& vesa = vesa_screen();
  MemoryScreen memory(64, 48);
  MemoryScreen source(64, 48);
  fill_backdrop(memory.screen);
  const uint8_t* data = tail.data();
  const size_t size = tail.size();
  return no_exit([&]() -> std::string {
    kivlib::SetMaxSpriteBank(slots);
    std::vector<kivlib::Spr*> old(slots);
    for (uint16_t k = 0; k < slots; ++k) {
      old[k] = kivlib::ReserveBlock(1, 1);
      kivlib::PushSprite(k, old[k]);
    }
    std::string fault;
    bool ended = false;
    try {
      kivlib::detail::LoadSpriteBytes(data, size, primero);
    } catch (const platform::ExitRequest& e) {
      ended = true;
      if (e.status != -1)
        fault = "a sprite file ended the program with " + std::to_string(e.status);
    }
    if (ended) {
      if (fault.empty()) fault = slots_fault(old, Range{1, 0});
    } else {
      const Range range = loaded_range(data, primero);
      fault = slots_fault(old, range);
      if (fault.empty()) fault = round_trip_fault(data, size, range);
      if (fault.empty()) fault = draw_fault(memory.screen, tail, range, source.screen);
      if (fault.empty()) fault = draw_fault(vesa, tail, range, source.screen);
      if (fault.empty()) fault = own_file_fault(tail, memory.screen);
    }
    kivlib::ClearSpriteBank();
    return fault;
  });
}

inline bool printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A good script's steps in time order inside 24 hours, with pointer positions a driver can
// hold and snapshot names that stay in their folder.
inline std::string script_fault(const platform::InputScript& script) {
  constexpr int64_t kDayNs = 24LL * 60 * 60 * 1'000'000'000;
  if (script.end_ns < 0 || script.end_ns > kDayNs) return "the script runs past 24 hours";
  int64_t last = 0;
  for (const platform::InputEvent& e : script.events) {
    if (e.at_ns < last || e.at_ns > script.end_ns) return "events out of time order";
    last = e.at_ns;
    if (e.x < -32768 || e.x > 32767 || e.y < -32768 || e.y > 32767 || e.buttons > 7) {
      return "an event a mouse driver cannot report";
    }
  }
  last = 0;
  for (const platform::ScriptSnapshot& s : script.snapshots) {
    if (s.at_ns < last || s.at_ns > script.end_ns) return "snapshots out of time order";
    last = s.at_ns;
    if (s.name.empty() || s.name.front() == '.' || s.name.find('/') != std::string::npos ||
        !s.name.ends_with(".png")) {
      return "a snapshot name that leaves its folder or is not NAME.png";
    }
  }
  return "";
}

// Any bytes give a script or one printable message naming a line the text has.
inline std::string CheckInputScript(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::ScriptParse parse = platform::parse_input_script(text);
  if (parse.ok()) return parse.error.empty() ? script_fault(parse.script) : "an error on no line";
  const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
  if (parse.error_line < 1 || parse.error_line > lines) return "the error names no line of it";
  if (!parse.error.starts_with("line " + std::to_string(parse.error_line) + ": ")) {
    return "the error does not start with its line";
  }
  return printable(parse.error) ? "" : "the error holds bytes a terminal cannot show";
}

}  // namespace kivfuzz
