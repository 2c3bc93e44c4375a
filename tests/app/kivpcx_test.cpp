// The kivpcx authoring tool as authors run it: PNG to PCX and back, info on the stored PCX
// files, check on damaged picture sets, templates.
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef KIVPCX_BINARY

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kivlib/kivlib.h"
#include "tools/pcx_file.h"
#include "tools/picture_art.h"
#include "tools/png_image.h"

namespace {

namespace fs = std::filesystem;

// The status stays -1 when the tool could not be started or was ended by a signal, so it never
// matches the 0, 1 or 2 that the tests expect.
struct Result {
  int status = -1;
  std::string out;  // stdout and stderr together
};

// Runs the tool through the shell and waits for it to end. The arguments go in unquoted, so a path
// with a space in it would be split in two.
Result kivpcx(const std::string& args) {
  const std::string command = KIVPCX_BINARY " " + args + " 2>&1";
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  // Reads until the tool closes its output, and only then calls pclose: a tool with much to say
  // would otherwise block on a full pipe or lose its last lines.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.out.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Gives each test an empty folder of its own. The process id and the test's name are both in the
// folder's name, so tests running at the same time do not meet in one folder.
class KivpcxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("kivpcx_" + std::to_string(getpid()) + "_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed skips TearDown, and process ids come round again, so an old folder of
    // this name may still be there.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // Nothing but `names` is left in the folder: no temporary or half-written file.
  void expect_only(std::initializer_list<const char*> names) const {
    // The loop catches files that should not be there, the count those that are missing; names in
    // a folder are unique, so together they prove the exact set.
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      ++count;
      EXPECT_NE(std::find(names.begin(), names.end(), entry.path().filename().string()),
                names.end())
          << entry.path();
    }
    EXPECT_EQ(count, names.size());
  }

  fs::path dir_;
};

// A picture whose 256 indices and palette are known in advance, for tests that compare them value
// by value.
tools::PngImage indexed_picture(int width, int height) {
  tools::PngImage image;
  image.width = width;
  image.height = height;
  image.indexed = true;
  image.colours = 256;
  // Three neighbours share an index and each row starts 7 further on, wrapping at 256: x = 10, y =
  // 40 gives 3 + 280 = 283, stored as 27.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(static_cast<uint8_t>((x / 3 + y * 7) & 255));
  }
  for (int i = 0; i < 768; ++i) {
    // Level 37 becomes 148 | 2 = 150, and 150 >> 2 is 37 again. Only values widened this way
    // survive the trip through 6-bit levels unchanged, which the round-trip test relies on.
    const int level = (i * 37) % 64;  // a 6-bit level, widened as the menu shows it
    image.palette[i] = static_cast<uint8_t>((level << 2) | (level >> 4));
  }
  return image;
}

// Two smooth gradients and a wave: far more than 256 colours.
tools::PngImage true_colour_picture() {
  // Here a pixel is three bytes, red, green and blue, not one index, and no palette is filled in.
  tools::PngImage image;
  image.width = 640;
  image.height = 480;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The scaling reaches exactly 255 at the last column and row; the wave on blue peaks at 128
      // + 63 * 2 = 254, so no channel wraps.
      image.pixels.push_back(static_cast<uint8_t>(x * 255 / 639));
      image.pixels.push_back(static_cast<uint8_t>(y * 255 / 479));
      image.pixels.push_back(static_cast<uint8_t>(128 + ((x + y) % 64) * 2));
    }
  }
  return image;
}

// A failed ASSERT leaves only this helper, not the test that called it, which then goes on without
// the file.
void write(const std::string& path, const tools::PngImage& image) {
  std::string error;
  ASSERT_TRUE(tools::write_png(path, image, error)) << error;
}

TEST_F(KivpcxTest, HelpAndBadArguments) {
  const Result help = kivpcx("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"info", "to-png", "from-png", "check", "template"}) {
    const Result r = kivpcx(std::string(command) + " --help");
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(has(r.out, std::string("usage: kivpcx ") + command)) << r.out;
    EXPECT_TRUE(has(help.out, command));
  }
  // Status 2 is for a command line that makes no sense; the tests below expect 1 when the command
  // is right but its files are not.
  for (const char* args : {"", "bogus", "info", "to-png a.pcx", "from-png a b c", "check",
                           "from-png --fast a.png b.pcx", "template"}) {
    EXPECT_EQ(kivpcx(args).status, 2) << args;
  }
}

TEST_F(KivpcxTest, IndexedPngKeepsItsIndicesAndPaletteBothWays) {
  const tools::PngImage original = indexed_picture(640, 480);
  write(file("in.png"), original);
  ASSERT_EQ(kivpcx("from-png " + file("in.png") + " " + file("pic.pcx")).status, 0);

  tools::OwnedScreen pcx;
  std::string error;
  // Loading also sets kivlib::RGB256, which the palette check below reads, so no other picture may
  // be loaded in between.
  ASSERT_TRUE(tools::load_pcx(file("pic.pcx"), pcx, error)) << error;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // ASSERT rather than EXPECT: a shifted picture stops at its first wrong pixel instead of
      // reporting up to 307200 of them.
      ASSERT_EQ(pcx.at(x, y), original.pixels[y * 640 + x]) << x << "," << y;
    }
  }
  // RGB256 holds 6-bit levels, hence the shift. Only red is compared here; the palette read back
  // from out.png covers the three channels.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(kivlib::RGB256[i].red, original.palette[i * 3] >> 2);

  ASSERT_EQ(kivpcx("to-png " + file("pic.pcx") + " " + file("out.png")).status, 0);
  tools::PngImage back;
  ASSERT_TRUE(tools::read_png(file("out.png"), back, error)) << error;
  EXPECT_TRUE(back.indexed);
  // Equal colours would not be enough: the indices themselves must come back, so neither direction
  // may renumber or sort the palette.
  EXPECT_EQ(back.pixels, original.pixels);
  EXPECT_EQ(back.palette, original.palette);
  expect_only({"in.png", "pic.pcx", "out.png"});
}

TEST_F(KivpcxTest, TrueColourPngIsQuantisedCloseToTheOriginal) {
  const tools::PngImage original = true_colour_picture();
  write(file("in.png"), original);
  // The second pass writes over q.pcx and q.png from the first, so both commands must accept an
  // output that exists.
  for (const char* flags : {"", "--dither "}) {
    ASSERT_EQ(
        kivpcx(std::string("from-png ") + flags + file("in.png") + " " + file("q.pcx")).status, 0);
    ASSERT_EQ(kivpcx("to-png " + file("q.pcx") + " " + file("q.png")).status, 0);
    tools::PngImage back;
    std::string error;
    ASSERT_TRUE(tools::read_png(file("q.png"), back, error)) << error;
    double total = 0;
    for (size_t i = 0; i < back.pixels.size(); ++i) {
      for (int c = 0; c < 3; ++c) {
        // The picture read back gives an index to look up in its palette, the original gives the
        // channel directly. The bytes are promoted to int, so the difference can go below zero
        // before abs.
        total += std::abs(back.palette[back.pixels[i] * 3 + c] - original.pixels[i * 3 + c]);
      }
    }
    // 256 colours for a picture that fills a cube of colours: about 8 levels off on average.
    // A palette out of step with the indices would be near 80.
    EXPECT_LT(total / (back.pixels.size() * 3.0), 12.0) << flags;
  }
}

TEST_F(KivpcxTest, RefusesWhatCannotBecomeAMenuPictureAndLeavesNothingBehind) {
  write(file("small.png"), indexed_picture(320, 200));
  std::FILE* f = std::fopen(file("broken.png").c_str(), "wb");
  // The signature is right and what follows is not, so the refusal has to come from decoding, not
  // from a look at the first bytes.
  std::fputs("\x89PNG\r\n\x1a\n not really", f);
  std::fclose(f);
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"from-png " + file("small.png") + " " + file("out.pcx"),
       "320x200: a menu picture is 640x480"},
      {"from-png " + file("broken.png") + " " + file("out.pcx"), "broken.png"},
      {"from-png " + file("none.png") + " " + file("out.pcx"), "No such file"},
      {"to-png " + file("broken.png") + " " + file("out.png"), "broken.png"},
      {"info " + file("none.pcx"), "No such file"},
  };
  for (const Case& c : cases) {
    const Result r = kivpcx(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_TRUE(has(r.out, c.says)) << c.args << ": " << r.out;
  }
  // A good picture this time, so only the missing output folder can make the command fail.
  write(file("in.png"), indexed_picture(640, 480));
  EXPECT_EQ(kivpcx("from-png " + file("in.png") + " " + file("no/such/folder.pcx")).status, 1);
  expect_only({"small.png", "broken.png", "in.png"});
}

TEST_F(KivpcxTest, InfoWarnsOnTheStoredFilesThatNeedIt) {
  struct Case {
    const char* file;
    const char* code;  // expected warning, or "" for none
    bool exact;
  } cases[] = {
      {"crafted/ok8x3.pcx", "", true},
      {"generated/odd37x11.npbm.pcx", "", true},
      {"crafted/padded_bpl8_w7.pcx", "padded-rows", false},
      {"generated/odd37x11.pil.pcx", "padded-rows", false},
      {"crafted/no_marker.pcx", "no-marker", false},
      {"generated/odd37x11.npbm-offset.pcx", "window", true},
      {"crafted/truncated_raster.pcx", "truncated", false},
      {"crafted/header_only.pcx", "truncated", false},
      {"crafted/run_crosses_row.pcx", "run-crosses-row", false},
      {"crafted/xmax_lt_xmin.pcx", "window", false},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(KIVLIB_SOURCE_DIR) + "/tests/fixtures/pcx/" + c.file;
    // A damaged file is still a successful info: it exits with 0 and reports the damage as
    // warnings. "exact" is separate from them, as the npbm-offset file shows with a warning and
    // true.
    const Result json = kivpcx("info --json " + path);
    EXPECT_EQ(json.status, 0) << c.file;
    EXPECT_TRUE(has(json.out, std::string("\"exact\": ") + (c.exact ? "true" : "false")))
        << c.file << ": " << json.out;
    // Without an expected code the list must be empty; with one, that code must be in it, and
    // others may stand beside it.
    if (*c.code == 0) {
      EXPECT_TRUE(has(json.out, "\"warnings\": []")) << json.out;
    } else {
      EXPECT_TRUE(has(json.out, std::string("\"code\": \"") + c.code + "\"")) << json.out;
    }
    const Result text = kivpcx("info " + path);
    EXPECT_EQ(has(text.out, "warning:"), *c.code != 0) << text.out;
  }
}

// Rewrites `name` in `dir` after `change` drew on it (the output screen is the picture).
void redraw(const std::string& dir, const char* name, void (*change)()) {
  tools::OwnedScreen picture;
  std::string error;
  ASSERT_TRUE(tools::load_pcx(dir + "/" + name, picture, error)) << error;
  // Box and PutByte take no screen, so the output has to be set before `change` draws.
  kivlib::SetOut(picture.get());
  change();
  ASSERT_TRUE(tools::save_pcx(dir + "/" + name, picture.get(), error)) << error;
}

// A folder made by `template`, then damaged one way per case.
TEST_F(KivpcxTest, CheckPassesTemplatesAndNamesEachKindOfDamage) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string good = file("good");
  fs::create_directories(good);
  ASSERT_EQ(kivpcx("template " + good).status, 0);
  const Result ok = kivpcx("check " + good);
  EXPECT_EQ(ok.status, 0) << ok.out;
  // The folder is full now, and template must refuse it rather than overwrite pictures an author
  // may have edited.
  const Result again = kivpcx("template " + good);
  EXPECT_EQ(again.status, 1);
  EXPECT_TRUE(has(again.out, "exists")) << again.out;

  struct Case {
    const char* name;
    void (*damage)(const std::string& dir);
    const char* says;
  };
  // The cursor cases work on either side of one border: the first blanks the box from (19,10) to
  // (33,28), the second sets a pixel at (35,29), two columns right of its corner and one row
  // below.
  const Case cases[] = {
      {"missing", [](const std::string& d) { fs::remove(d + "/t_6155.pcx"); },
       "t_6155.pcx: missing"},
      {"wrong_size",
       [](const std::string& d) {
         tools::OwnedScreen small;
         ASSERT_TRUE(small.create(320, 200));
         std::string error;
         ASSERT_TRUE(tools::save_pcx(d + "/_4.pcx", small.get(), error));
       },
       "_4.pcx: 320x200, the menu needs 640x480"},
      {"undecodable", [](const std::string& d) { fs::resize_file(d + "/_ltext.pcx", 2000); },
       "_ltext.pcx: cannot be decoded"},
      {"no_cursor_image",
       [](const std::string& d) { redraw(d, "mu.pcx", [] { kivlib::Box(19, 10, 33, 28, 0); }); },
       "mu.pcx: no cursor image"},
      {"colour_around_cursor",
       [](const std::string& d) { redraw(d, "mu.pcx", [] { kivlib::PutByte(35, 29, 5); }); },
       "mu.pcx: 1 pixels not of colour 0 around the cursor image (first at (35,29))"},
  };
  for (const Case& c : cases) {
    const std::string bad = file(c.name);
    // Every case starts from a new copy, so damage does not add up.
    fs::copy(good, bad);
    c.damage(bad);
    const Result r = kivpcx("check " + bad);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_TRUE(has(r.out, c.says)) << c.name << ": " << r.out;
    // One line of output means one complaint: the damage must not set off further messages about
    // the same or other pictures.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.name << ": " << r.out;
  }
}

}  // namespace

#else

// Keeps the suite visible as skipped where the tool is not built, instead of letting it vanish
// from the results.
TEST(Kivpcx, NotBuilt) { GTEST_SKIP() << "kivpcx needs libpng, FreeType and libimagequant"; }

#endif
