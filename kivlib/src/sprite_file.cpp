// SPDX-License-Identifier: Zlib
// Sprite files.
//
//   offset 0  int16   file type, always 1
//   offset 2  int16   record count
//   offset 4          the records in slot order, each a uint32 copy of its Size followed by
//                     the record as it stands in memory: the 15-byte Spr header, then its data
//
// Numbers are little-endian. Records are written and read as raw bytes, which is the file's
// layout only on a little-endian host.
//
// A file is outside input, and the drawing code trusts a record's Size to be its allocation.
// So LoadSprite reads every record of the file and checks it before any slot changes: its size
// fits 16 bits and the header, agrees with the record's own Size, and the record either holds
// segments that all lie inside its Size and its AX x AY rectangle, or is a block (AX x AY
// pixels from byte 13) that was handed to the bank and saved with it. Only a regular file is
// read: a FIFO or a device could block the program or never end.
//
// SaveSprite checks the whole range before it touches the file, and replaces the file only once
// all of it is written: a bad range or a full disk ends the program with the old file whole.
//
// Either call ends the program with status -1 when it fails, as it always did, after one line
// on stderr naming the call, the file and the cause.
#include "kivlib/sprite_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/host/messages.h"
#include "platform/host/safe_file.h"

namespace kivlib {

static_assert(std::endian::native == std::endian::little,
              "sprite records are stored in files as they are in memory");

namespace {

constexpr int16_t kFileType = 1;
constexpr uint32_t kHeader = 15;
constexpr uint32_t kSegmentHeader = 6;
constexpr uint32_t kMaxRecord = 0xFFFF;  // a record is one allocation of 16-bit size

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

struct FreeRecord {
  void operator()(Spr* record) const { std::free(record); }
};
using Record = std::unique_ptr<Spr, FreeRecord>;

// The call at work and its file, for the line told when it fails (none without a file).
struct Call {
  const char* name;
  const char* file;

  [[noreturn]] void fail(const std::string& cause) const {
    if (file != nullptr) platform::tell("kivlib", std::string(name) + ": " + file + ": " + cause);
    platform::dos_exit(-1);
  }
  [[noreturn]] void fail_with_errno(const char* what) const {
    fail(std::string(what) + ": " + std::strerror(errno));
  }
};

int16_t wrap16(int32_t value) { return static_cast<int16_t>(value); }

File open_for_reading(const Call& call) {
  File file(platform::open_regular_file(call.file));
  if (file == nullptr) call.fail_with_errno("cannot be read");
  return file;
}

void write_word(std::FILE* file, uint16_t value) {
  std::fputc(value & 0xFF, file);
  std::fputc(value >> 8, file);
}

void write_long(std::FILE* file, uint32_t value) {
  write_word(file, static_cast<uint16_t>(value));
  write_word(file, static_cast<uint16_t>(value >> 16));
}

// Reads n bytes; a file that ends before them is damaged.
void read_exactly(const Call& call, std::FILE* file, void* into, size_t n) {
  if (std::fread(into, 1, n, file) != n) call.fail("damaged: it ends inside its records");
}

uint16_t read_word(const Call& call, std::FILE* file) {
  uint8_t b[2];
  read_exactly(call, file, b, sizeof b);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t read_long(const Call& call, std::FILE* file) {
  const uint32_t low = read_word(call, file);
  return low | uint32_t{read_word(call, file)} << 16;
}

uint16_t word_at(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// Every one of the Itera segments lies inside the record's Size and its AX x AY rectangle.
bool segments_fit(const Spr& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  uint32_t at = kHeader;
  for (uint32_t k = 0; k < record.Itera; ++k) {
    if (record.Size - at < kSegmentHeader) return false;
    const auto col = static_cast<int16_t>(word_at(bytes + at));
    const auto row = static_cast<int16_t>(word_at(bytes + at + 2));
    const uint16_t n = word_at(bytes + at + 4);
    at += kSegmentHeader;
    if (record.Size - at < n) return false;
    if (col < 0 || row < 0 || row >= record.AY || int32_t{col} + n > record.AX) return false;
    at += n;
  }
  return true;
}

// A block's Size is AX x AY + 15; its pixels, from byte 13, are not segments.
bool is_block(const Spr& record) {
  return uint32_t{record.AX} * record.AY + kHeader == record.Size;
}

// The next record of the file, checked whole.
Record read_record(const Call& call, std::FILE* file) {
  const uint32_t size = read_long(call, file);
  if (size < kHeader || size > kMaxRecord) call.fail("damaged: a record's size is out of range");
  Record record(static_cast<Spr*>(std::malloc(size)));
  if (record == nullptr) call.fail("out of memory");
  read_exactly(call, file, record.get(), size);
  if (record->Size != size || !(segments_fit(*record) || is_block(*record))) {
    call.fail("damaged: a record does not hold what its header says");
  }
  return record;
}

// The slot exists, as DelSprite requires.
bool slot_exists(int32_t z) {
  return SpriteBank != nullptr && static_cast<uint16_t>(z) <= MaxSprite;
}

// The record in slot z, which must be in the bank and filled.
const Spr& saved_record(const Call& call, int32_t z) {
  const Spr* record = SpritePtr(static_cast<uint16_t>(z));
  if (record == nullptr) call.fail("slot " + std::to_string(z) + " is empty or not in the bank");
  return *record;
}

// LoadSprite on an open stream: every record is read and checked before any slot changes.
void load_from(const Call& call, File file, int16_t primero) {
  if (static_cast<int16_t>(read_word(call, file.get())) != kFileType) {
    call.fail("not a sprite file");
  }
  const auto longitud = static_cast<int16_t>(read_word(call, file.get()));
  const int16_t ultimo = wrap16(primero + longitud - 1);
  bool fits = static_cast<uint16_t>(ultimo) <= MaxSprite;
  for (int32_t z = primero; fits && z <= ultimo; ++z) fits = slot_exists(z);
  if (!fits) {
    call.fail(std::to_string(longitud) + " records do not fit the bank from slot " +
              std::to_string(primero));
  }
  std::vector<Record> records;
  for (int32_t z = primero; z <= ultimo; ++z) records.push_back(read_record(call, file.get()));
  file.reset();
  for (int32_t z = primero; z <= ultimo; ++z) {
    PushSprite(static_cast<uint16_t>(z), records[static_cast<size_t>(z - primero)].release());
  }
}

}  // namespace

void SaveSprite(const char* nombre, int16_t primero, int16_t ultimo) {
  const Call call{"SaveSprite", nombre};
  const int16_t longitud = wrap16(ultimo - primero + 1);
  // The counters are wider than the slot numbers so that a range ending at 32767 ends.
  std::vector<const Spr*> records;
  for (int32_t z = primero; z <= ultimo; ++z) records.push_back(&saved_record(call, z));
  std::FILE* file = platform::open_replacement(nombre);
  if (file == nullptr) call.fail_with_errno("cannot be written");
  write_word(file, static_cast<uint16_t>(kFileType));
  write_word(file, static_cast<uint16_t>(longitud));
  for (const Spr* record : records) {
    write_long(file, record->Size);
    std::fwrite(record, 1, record->Size & kMaxRecord, file);
  }
  if (!platform::commit_replacement(file)) call.fail_with_errno("cannot be written whole");
}

void LoadSprite(const char* nombre, int16_t primero) {
  const Call call{"LoadSprite", nombre};
  load_from(call, open_for_reading(call), primero);
}

namespace detail {

void LoadSpriteBytes(const uint8_t* data, size_t size, int16_t primero) {
  // A read-only memory stream goes through the very reads a file does; it never writes.
  // Bytes in memory are the fuzzers' and the tests': a line for each of millions of damaged
  // inputs would only fill their logs.
  const Call call{"LoadSprite", nullptr};
  File file(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
  if (file == nullptr) call.fail_with_errno("cannot be read");
  load_from(call, std::move(file), primero);
}

}  // namespace detail

}  // namespace kivlib
