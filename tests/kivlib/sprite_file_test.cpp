// SPDX-License-Identifier: Zlib
// Sprite files: the layout byte for byte, sprites and blocks that come back and draw the same,
// files that end the program before any slot changes, whatever is wrong with them, and saves
// that end it with the old file whole. Packed header fields are read through unary +: gtest
// binds its arguments by reference, and a reference to a packed field is misaligned.
#include "kivlib/sprite_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "kivlib/sprite_draw.h"
#include "support/files.h"
#include "support/folders.h"
#include "support/machine_fixture.h"

namespace {

using kivtest::contents;

using kivtest::exit_status;
using kivtest::Folder;
using kivtest::SmallDisk;

using namespace kivlib;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kW = 64;
constexpr uint16_t kH = 48;
constexpr uint8_t kBackground = 0xEE;

// The test picture: every fifth pixel along a diagonal pattern is colour 0, the rest differ.
uint8_t picture(int x, int y) {
  return (x * 7 + y * 3) % 5 == 0 ? 0 : static_cast<uint8_t>(1 + (x + y * 16) % 250);
}

void put_word(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void put_long(Bytes& b, uint32_t v) {
  put_word(b, static_cast<uint16_t>(v));
  put_word(b, static_cast<uint16_t>(v >> 16));
}

void set_word(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t long_at(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

void set_long(Bytes& b, size_t at, uint32_t v) {
  set_word(b, at, static_cast<uint16_t>(v));
  set_word(b, at + 2, static_cast<uint16_t>(v >> 16));
}

struct Seg {
  int16_t col, row;
  uint16_t n;
};

// A sprite record built by hand: header with the right Size and Itera, then the segments, the
// pixels of each numbered from 1.
Bytes sprite_record(uint16_t ax, uint16_t ay, const std::vector<Seg>& segs) {
  Bytes r(15, 0);
  set_word(r, 5, ax);
  set_word(r, 7, ay);
  set_word(r, 13, static_cast<uint16_t>(segs.size()));
  for (const Seg& s : segs) {
    put_word(r, static_cast<uint16_t>(s.col));
    put_word(r, static_cast<uint16_t>(s.row));
    put_word(r, s.n);
    for (uint16_t k = 0; k < s.n; ++k) r.push_back(static_cast<uint8_t>(k + 1));
  }
  set_long(r, 1, static_cast<uint32_t>(r.size()));
  return r;
}

// A file of type `type` counting `count` records, each preceded by its length.
Bytes sprite_file(const std::vector<Bytes>& records, int16_t count, uint16_t type = 1) {
  Bytes f;
  put_word(f, type);
  put_word(f, static_cast<uint16_t>(count));
  for (const Bytes& r : records) {
    put_long(f, static_cast<uint32_t>(r.size()));
    f.insert(f.end(), r.begin(), r.end());
  }
  return f;
}

Bytes sprite_file(const std::vector<Bytes>& records) {
  return sprite_file(records, static_cast<int16_t>(records.size()));
}

Bytes record_bytes(const Spr* s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s);
  return Bytes(p, p + s->Size);
}

// What the bank holds: the table, every slot's record and its bytes.
struct BankState {
  Spr** table;
  uint16_t max;
  std::vector<Spr*> slots;
  std::vector<Bytes> records;
  bool operator==(const BankState&) const = default;
};

BankState bank_state() {
  BankState s{SpriteBank, MaxSprite, {}, {}};
  if (SpriteBank == nullptr) return s;
  for (uint32_t k = 0; k <= MaxSprite; ++k) {
    s.slots.push_back(SpriteBank[k]);
    s.records.push_back(SpriteBank[k] ? record_bytes(SpriteBank[k]) : Bytes{});
  }
  return s;
}

// A damaged file and what is wrong with it.
struct Damage {
  const char* what;
  Bytes file;
};

class SpriteFileTest : public kivtest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    screen_ = &memory_screen(kW, kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) screen_->Lines[y][x] = picture(x, y);
    }
    ASSERT_EQ(SetMaxSpriteBank(6), 1);
    path_ = ::testing::TempDir() + "kivlib_sprite_file_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".spr";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    MachineTest::TearDown();
  }

  void write_file(const Bytes& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  Bytes read_file() {
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void clear_screen() {
    for (int y = 0; y < kH; ++y) std::memset(screen_->Lines[y], kBackground, kW);
  }
  uint8_t at(int x, int y) const { return screen_->Lines[y][x]; }

  // Each slot 0..5 holds a small capture of its own, so that any change to the bank shows.
  void fill_bank() {
    for (uint16_t n = 0; n <= 5; ++n) {
      GetSprite(n, static_cast<int16_t>(n * 4), 1, static_cast<int16_t>(n * 4 + 2), 3, 0);
    }
  }

  // Each file ends the program when loaded from slot 1, and the bank stays as it was.
  void expect_refused(const std::vector<Damage>& cases) {
    fill_bank();
    const BankState before = bank_state();
    for (const Damage& c : cases) {
      SCOPED_TRACE(c.what);
      write_file(c.file);
      EXPECT_EQ(exit_status([&] { LoadSprite(path_.c_str(), 1); }), -1);
      EXPECT_EQ(bank_state(), before);
    }
  }

  Screen* screen_ = nullptr;
  std::string path_;
};

// A capture and where it came from: drawn with its hot spot at (px, py), pixel (x, y) of the
// rectangle lands at (px - hx + x - X, py - hy + y - Y) when it is not `trans`.
struct Capture {
  int16_t x, y, x1, y1, trans;
  int16_t hx, hy;
};

TEST_F(SpriteFileTest, SavedSpritesLoadIntoOtherSlotsAndDrawTheSame) {
  const Capture captures[] = {
      {3, 4, 20, 15, 0, 3, -2},   // colour 0 transparent, a hot spot off the corner
      {0, 0, 9, 4, -1, 0, 0},     // no transparent colour: one run per row
      {30, 30, 39, 35, 0, 0, 0},  // cleared below: no segments at all
  };
  for (int y = 30; y <= 35; ++y) std::memset(screen_->Lines[y] + 30, 0, 10);
  for (uint16_t k = 0; k < 3; ++k) {
    const Capture& c = captures[k];
    const auto slot = static_cast<uint16_t>(2 + k);
    GetSprite(slot, c.x, c.y, c.x1, c.y1, c.trans);
    SpritePtr(slot)->HotX = c.hx;
    SpritePtr(slot)->HotY = c.hy;
    SpritePtr(slot)->Type = static_cast<uint8_t>(0xA0 + k);
  }
  EXPECT_EQ(+SpritePtr(4)->Itera, 0);
  std::vector<Bytes> saved;
  for (uint16_t slot = 2; slot <= 4; ++slot) saved.push_back(record_bytes(SpritePtr(slot)));

  SaveSprite(path_.c_str(), 2, 4);
  EXPECT_EQ(read_file(), sprite_file(saved));

  ASSERT_EQ(SetMaxSpriteBank(6), 1);
  GetSprite(0, 0, 0, 3, 3, 0);  // replaced by the first record
  GetSprite(3, 0, 0, 3, 3, 0);  // outside the loaded range: kept
  GetSprite(5, 0, 0, 3, 3, 0);
  Spr* const kept3 = SpritePtr(3);
  Spr* const kept5 = SpritePtr(5);
  LoadSprite(path_.c_str(), 0);
  for (uint16_t slot = 0; slot < 3; ++slot) {
    ASSERT_NE(SpritePtr(slot), nullptr);
    EXPECT_EQ(record_bytes(SpritePtr(slot)), saved[slot]) << "slot " << slot;
  }
  EXPECT_EQ(SpritePtr(3), kept3);
  EXPECT_EQ(SpritePtr(5), kept5);

  // Drawn on a cleared screen, each shows exactly the opaque pixels of its rectangle.
  for (uint16_t slot = 0; slot < 3; ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    const Capture& c = captures[slot];
    const int px = 25, py = 20;
    clear_screen();
    PutSprite(slot, px, py);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const int sx = x - (px - c.hx) + c.x, sy = y - (py - c.hy) + c.y;
        const bool inside = sx >= c.x && sx <= c.x1 && sy >= c.y && sy <= c.y1;
        // The empty capture was taken over the cleared area, so it draws nothing.
        const bool opaque = inside && slot != 2 && picture(sx, sy) != c.trans;
        ASSERT_EQ(at(x, y), opaque ? picture(sx, sy) : kBackground) << "at " << x << ", " << y;
      }
    }
  }
}

TEST_F(SpriteFileTest, CursorFileIsTypeCountSizeAndTheRecordAsInMemory) {
  GetSprite(1, 19, 10, 33, 28, 0);
  const Spr* cursor = SpritePtr(1);
  SaveSprite(path_.c_str(), 1, 1);
  const Bytes file = read_file();
  ASSERT_EQ(file.size(), 8 + cursor->Size);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{1, 0, 1, 0}));
  EXPECT_EQ(long_at(file, 4), +cursor->Size);
  EXPECT_EQ(Bytes(file.begin() + 8, file.end()), record_bytes(cursor));
  // The header's fields at their offsets, little-endian.
  EXPECT_EQ(long_at(file, 8 + 1), +cursor->Size);
  EXPECT_EQ(file[8 + 5] | file[8 + 6] << 8, 15);
  EXPECT_EQ(file[8 + 7] | file[8 + 8] << 8, 19);
  EXPECT_EQ(file[8 + 13] | file[8 + 14] << 8, +cursor->Itera);
}

TEST_F(SpriteFileTest, BlockHandedToTheBankComesBackWhole) {
  Spr* block = ReserveBlock(7, 5);
  ASSERT_NE(block, nullptr);
  GetBlock(block, 10, 12);
  PushSprite(5, block);
  SaveSprite(path_.c_str(), 5, 5);
  ASSERT_EQ(SetMaxSpriteBank(2), 1);
  LoadSprite(path_.c_str(), 1);
  Spr* loaded = SpritePtr(1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(+loaded->Size, 7u * 5u + 15u);
  clear_screen();
  PutBlock(loaded, 30, 40);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 30 && x < 37 && y >= 40 && y < 45;
      ASSERT_EQ(at(x, y), inside ? picture(x - 20, y - 28) : kBackground) << x << ", " << y;
    }
  }
}

TEST_F(SpriteFileTest, HandMadeSegmentsAtTheRectangleEdgesLoad) {
  // 5 x 3: a run ending on the right edge, one on the bottom row, one of no pixels.
  write_file(sprite_file({sprite_record(5, 3, {{2, 0, 3}, {0, 2, 5}, {5, 1, 0}})}));
  LoadSprite(path_.c_str(), 4);
  ASSERT_NE(SpritePtr(4), nullptr);
  clear_screen();
  PutSprite(4, 10, 10);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t want = kBackground;
      if (y == 10 && x >= 12 && x < 15) want = static_cast<uint8_t>(x - 11);
      if (y == 12 && x >= 10 && x < 15) want = static_cast<uint8_t>(x - 9);
      ASSERT_EQ(at(x, y), want) << x << ", " << y;
    }
  }
}

TEST_F(SpriteFileTest, EmptyRangeWritesACountOfZero) {
  fill_bank();
  SaveSprite(path_.c_str(), 3, 2);
  EXPECT_EQ(read_file(), (Bytes{1, 0, 0, 0}));
  const BankState before = bank_state();
  LoadSprite(path_.c_str(), 1);
  EXPECT_EQ(bank_state(), before);
  // From slot 0 the last slot works out as -1, far beyond the bank.
  EXPECT_EQ(exit_status([&] { LoadSprite(path_.c_str(), 0); }), -1);
  EXPECT_EQ(bank_state(), before);
}

TEST_F(SpriteFileTest, RangesThatDoNotFitTheBankEndTheProgramBeforeAnySlotChanges) {
  const Bytes one = sprite_record(2, 1, {{0, 0, 2}});
  write_file(sprite_file({one, one, one}));
  fill_bank();
  const BankState before = bank_state();
  for (int16_t primero : {int16_t{4}, int16_t{5}, int16_t{6}, int16_t{-1}, int16_t{-2}}) {
    EXPECT_EQ(exit_status([&] { LoadSprite(path_.c_str(), primero); }), -1) << primero;
    EXPECT_EQ(bank_state(), before) << primero;
  }
  LoadSprite(path_.c_str(), 3);  // slots 3 to 5 are the last that fit
  for (uint16_t slot = 3; slot <= 5; ++slot) EXPECT_EQ(record_bytes(SpritePtr(slot)), one);

  ClearSpriteBank();  // MaxSprite stays 5, but there are no slots
  EXPECT_EQ(exit_status([&] { LoadSprite(path_.c_str(), 0); }), -1);
  EXPECT_EQ(SpriteBank, nullptr);
}

// 5 x 3 with two runs: Size 15 + 9 + 10 = 34, not the 30 of a 5 x 3 block.
Bytes sound_record() { return sprite_record(5, 3, {{0, 0, 3}, {1, 2, 4}}); }

// One entry of a file: the record size, then the record's bytes.
Bytes entry(uint32_t outer, const Bytes& record) {
  Bytes e;
  put_long(e, outer);
  e.insert(e.end(), record.begin(), record.end());
  return e;
}

TEST_F(SpriteFileTest, FilesThatAreNotSpriteFilesEndTheProgram) {
  const Bytes whole = sprite_file({sound_record()});
  expect_refused({
      {"no bytes", {}},
      {"one byte", {1}},
      {"type word only", {1, 0}},
      {"type 0", sprite_file({sound_record()}, 1, 0)},
      {"type 2", sprite_file({sound_record()}, 1, 2)},
      {"ends inside the record size", Bytes(whole.begin(), whole.begin() + 6)},
      {"fewer records than counted", sprite_file({sound_record()}, 2)},
  });
  std::remove(path_.c_str());
  EXPECT_EQ(exit_status([&] { LoadSprite(path_.c_str(), 1); }), -1) << "no file";
}

TEST_F(SpriteFileTest, DamagedRecordsEndTheProgramBeforeAnySlotChanges) {
  const Bytes good = sound_record();
  const auto n = static_cast<uint32_t>(good.size());
  const size_t seg1 = 15, seg2 = 15 + 9;  // where the two segments start
  auto with_word = [&](size_t at, uint16_t v) {
    Bytes r = good;
    set_word(r, at, v);
    return entry(n, r);
  };
  auto with_size = [&](uint32_t outer, uint32_t size) {
    Bytes r = good;
    set_long(r, 1, size);
    return entry(outer, r);
  };
  const std::vector<Damage> records = {
      {"ends inside the header", entry(n, Bytes(good.begin(), good.begin() + 10))},
      {"ends inside the data", entry(n, Bytes(good.begin(), good.end() - 1))},
      {"record size 0", entry(0, {})},
      {"record size below the header", entry(14, Bytes(good.begin(), good.begin() + 14))},
      {"record size of 64 KB or more", with_size(0x10000 + n, 0x10000 + n)},
      {"Size below the record size", with_size(n, n - 1)},
      {"Size above the record size", with_size(n, n + 1)},
      {"more segments than the record holds", with_word(13, 3)},
      {"segment pixels past the record", with_word(seg2 + 4, 5)},
      {"negative column", with_word(seg1, 0xFFFF)},
      {"negative row", with_word(seg2 + 2, 0xFFFF)},
      {"row below the rectangle", with_word(seg2 + 2, 3)},
      {"run past the right edge", with_word(seg2, 2)},
      {"run from far past the right edge", with_word(seg1, 0x7FFF)},
      {"rectangle of no rows", with_word(7, 0)},
      {"rectangle of no columns", with_word(5, 0)},
  };
  // Each damaged record comes second: the sound one before it must not reach the bank either.
  std::vector<Damage> cases;
  for (const Damage& r : records) {
    Bytes file = sprite_file({good}, 2);
    file.insert(file.end(), r.file.begin(), r.file.end());
    cases.push_back({r.what, file});
  }
  expect_refused(cases);
}

TEST_F(SpriteFileTest, SavingEmptySlotsOrSlotsBeyondTheBankEndsTheProgramAndKeepsTheFile) {
  fill_bank();
  SaveSprite(path_.c_str(), 0, 5);
  const Bytes saved = read_file();
  DelSprite(3);
  struct Case {
    int16_t primero, ultimo;
  };
  for (const Case& c : {Case{3, 3}, Case{2, 4}, Case{4, 6}, Case{6, 6}, Case{-1, 0}}) {
    EXPECT_EQ(exit_status([&] { SaveSprite(path_.c_str(), c.primero, c.ultimo); }), -1)
        << c.primero << ".." << c.ultimo;
    EXPECT_EQ(read_file(), saved) << c.primero << ".." << c.ultimo;
  }
  const std::string no_folder = ::testing::TempDir() + "kivlib_no_such_folder/x.spr";
  EXPECT_EQ(exit_status([&] { SaveSprite(no_folder.c_str(), 0, 0); }), -1);
  ClearSpriteBank();
  EXPECT_EQ(exit_status([&] { SaveSprite(path_.c_str(), 0, 0); }), -1);
}

TEST_F(SpriteFileTest, AFailedWriteEndsTheProgramAndKeepsTheOldFile) {
  EXPECT_EQ(exit_status([&] { SaveSprite("/dev/full", 0, 0); }), -1) << "nothing saved";

  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
  // A 40 KB file fits the 64 KB disk once, but not twice: its replacement cannot be written.
  Spr* big = ReserveBlock(200, 200);
  ASSERT_NE(big, nullptr);
  std::memset(reinterpret_cast<uint8_t*>(big) + 13, 0x5A, 200 * 200);
  PushSprite(2, big);
  const std::string path = disk / "big.spr";
  SaveSprite(path.c_str(), 2, 2);
  const std::string saved = contents(path);
  ASSERT_EQ(saved.size(), 8u + 200 * 200 + 15);
  EXPECT_EQ(exit_status([&] { SaveSprite(path.c_str(), 2, 2); }), -1);
  EXPECT_EQ(contents(path), saved);
  EXPECT_EQ(disk.names(), std::set<std::string>{"big.spr"});
}

TEST_F(SpriteFileTest, OnlyRegularFilesAreLoaded) {
  const Bytes file = sprite_file({sound_record()});
  Folder folder;
  const std::string fifo = folder / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fill_bank();
  const BankState before = bank_state();
  {
    // A FIFO holding a whole sprite file, kept open for writing: read, it would load.
    const int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    const int status = exit_status([&] { LoadSprite(fifo.c_str(), 1); });
    close(writer);
    ASSERT_EQ(status, -1) << "a FIFO holding a sprite file";
    EXPECT_EQ(bank_state(), before);
  }
  // Nothing writes to the FIFO now: opening it for reading the usual way would wait forever.
  for (const std::string& path : {fifo, folder.path(), std::string("/dev/zero")}) {
    EXPECT_EQ(exit_status([&] { LoadSprite(path.c_str(), 1); }), -1) << path;
    EXPECT_EQ(bank_state(), before) << path;
  }
}

}  // namespace

// What a failed sprite-file call tells before it ends the program: one line naming the call,
// the file and the cause, with the status unchanged.
TEST_F(SpriteFileTest, AFailureTellsTheCallTheFileAndTheCauseOnOneLine) {
  fill_bank();
  const Bytes good = sound_record();
  struct Case {
    const char* call;
    Bytes file;  // written at path_ before the call; empty: no file there
    const char* cause;
  };
  const Case cases[] = {
      {"LoadSprite", {}, "cannot be read: No such file or directory"},
      {"LoadSprite", {2, 0, 1, 0}, "not a sprite file"},
      {"LoadSprite", sprite_file({good}, 2), "damaged: it ends inside its records"},
      {"LoadSprite", sprite_file({good}, 9), "9 records do not fit the bank from slot 1"},
      {"LoadSprite", {1, 0, 1, 0, 3, 0, 0, 0}, "damaged: a record's size is out of range"},
      {"SaveSprite", {}, "slot 6 is empty or not in the bank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    std::remove(path_.c_str());
    if (!c.file.empty()) write_file(c.file);
    ::testing::internal::CaptureStderr();
    const int status = exit_status([&] {
      if (std::string(c.call) == "LoadSprite")
        LoadSprite(path_.c_str(), 1);
      else
        SaveSprite(path_.c_str(), 5, 6);
    });
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, -1);
    EXPECT_EQ(told, "kivlib: " + std::string(c.call) + ": " + path_ + ": " + c.cause + "\n");
  }
  // Bytes in memory (the fuzzers') end the same way, told nothing.
  const uint8_t not_a_file[] = {2, 0, 1, 0};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(exit_status([&] { detail::LoadSpriteBytes(not_a_file, sizeof not_a_file, 1); }), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}
