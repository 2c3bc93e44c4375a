// SPDX-License-Identifier: Zlib
// The kivpcx authoring tool as authors run it: PNG to PCX and back, info on the stored PCX
// files, check on menu files and damaged picture sets, templates.
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef KIVPCX_BINARY

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kivlib/kivlib.h"
#include "kivlib/version.h"
#include "platform/vga_dac.h"
#include "support/files.h"
#include "tools/into_folder_cases.h"
#include "tools/menu_set.h"
#include "tools/pcx_file.h"
#include "tools/picture_art.h"
#include "tools/png_image.h"
#include "tools/quantise.h"
#include "tools/run_tool.h"

namespace {

using kivtest::contents;

namespace fs = std::filesystem;

using tools_test::Result;

Result kivpcx(const std::string& args) { return tools_test::run_tool(KIVPCX_BINARY, args); }

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class KivpcxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("kivpcx_" + std::to_string(getpid()) + "_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // A folder `name` holding the templates of the bundled menu's 16 pictures.
  std::string templates(const std::string& name) const {
    const std::string folder = file(name);
    fs::create_directories(folder);
    EXPECT_EQ(kivpcx("template " + folder).status, 0);
    return folder;
  }
  // Nothing but `names` is left in the folder: no temporary or half-written file.
  void expect_only(std::initializer_list<const char*> names) const { expect_only_in(dir_, names); }
  static void expect_only_in(const fs::path& folder, std::initializer_list<const char*> names) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      ++count;
      EXPECT_NE(std::find(names.begin(), names.end(), entry.path().filename().string()),
                names.end())
          << entry.path();
    }
    EXPECT_EQ(count, names.size());
  }

  fs::path dir_;
};

tools::PngImage indexed_picture(int width, int height) {
  tools::PngImage image;
  image.width = width;
  image.height = height;
  image.indexed = true;
  image.colours = 256;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(static_cast<uint8_t>((x / 3 + y * 7) & 255));
  }
  for (int i = 0; i < 768; ++i) {
    const int level = (i * 37) % 64;  // a 6-bit level, widened as the menu shows it
    image.palette[i] = static_cast<uint8_t>((level << 2) | (level >> 4));
  }
  return image;
}

// Two smooth gradients and a wave: far more than 256 colours.
tools::PngImage true_colour_picture() {
  tools::PngImage image;
  image.width = 640;
  image.height = 480;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      image.pixels.push_back(static_cast<uint8_t>(x * 255 / 639));
      image.pixels.push_back(static_cast<uint8_t>(y * 255 / 479));
      image.pixels.push_back(static_cast<uint8_t>(128 + ((x + y) % 64) * 2));
    }
  }
  return image;
}

// Random colour numbers, which no compression shrinks: far larger files than a drawing.
tools::PngImage noise_picture() {
  tools::PngImage image = indexed_picture(640, 480);
  uint32_t seed = 12345;
  for (uint8_t& p : image.pixels) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<uint8_t>(seed >> 24);
  }
  return image;
}

void write(const std::string& path, const tools::PngImage& image) {
  std::string error;
  ASSERT_TRUE(tools::write_png(path, image, error)) << error;
}

TEST_F(KivpcxTest, HelpAndBadArguments) {
  const Result help = kivpcx("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(has(help.out, "kivpcx --version")) << help.out;
  const Result version = kivpcx("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("kivpcx ") + KIVLIB_VERSION + "\n");
  for (const char* command : {"info", "to-png", "from-png", "check", "template"}) {
    const Result r = kivpcx(std::string(command) + " --help");
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(has(r.out, std::string("usage: kivpcx ") + command)) << r.out;
    EXPECT_TRUE(has(help.out, command));
  }
  for (const char* args :
       {"", "bogus", "info", "to-png a.pcx", "from-png a b c", "check", "check a.toml b.toml",
        "check a.toml --pictures", "template --menu", "from-png --fast a.png b.pcx", "template",
        "from-png --colour0 12345 a.png b.pcx", "from-png --colour0 fffffg a.png b.pcx",
        "from-png a.png b.pcx --palette-of",
        "from-png --colour0 ffffff --palette-of m.pcx a.png b.pcx", "from-png --shared",
        "from-png --shared out", "from-png --shared out --palette-of m.pcx a.png b.png"}) {
    EXPECT_EQ(kivpcx(args).status, 2) << args;
  }
}

TEST_F(KivpcxTest, IndexedPngKeepsItsIndicesAndPaletteBothWays) {
  const tools::PngImage original = indexed_picture(640, 480);
  write(file("in.png"), original);
  ASSERT_EQ(kivpcx("from-png " + file("in.png") + " " + file("pic.pcx")).status, 0);

  tools::OwnedScreen pcx;
  std::string error;
  ASSERT_TRUE(tools::load_pcx(file("pic.pcx"), pcx, error)) << error;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(pcx.at(x, y), original.pixels[y * 640 + x]) << x << "," << y;
    }
  }
  for (int i = 0; i < 256; ++i) EXPECT_EQ(kivlib::RGB256[i].red, original.palette[i * 3] >> 2);

  ASSERT_EQ(kivpcx("to-png " + file("pic.pcx") + " " + file("out.png")).status, 0);
  tools::PngImage back;
  ASSERT_TRUE(tools::read_png(file("out.png"), back, error)) << error;
  EXPECT_TRUE(back.indexed);
  EXPECT_EQ(back.pixels, original.pixels);
  EXPECT_EQ(back.palette, original.palette);

  // Colour 0 named: the first entry of that colour and colour 0 trade numbers.
  ASSERT_EQ(kivpcx("from-png --colour0 ae41d7 " + file("in.png") + " " + file("pic.pcx")).status,
            0);
  ASSERT_TRUE(tools::load_pcx(file("pic.pcx"), pcx, error)) << error;
  EXPECT_EQ(kivlib::RGB256[0].red, 43);
  EXPECT_EQ(kivlib::RGB256[5].red, original.palette[0] >> 2);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t was = original.pixels[y * 640 + x];
      ASSERT_EQ(pcx.at(x, y), was == 5 ? 0 : was == 0 ? 5 : was) << x << "," << y;
    }
  }
  expect_only({"in.png", "pic.pcx", "out.png"});
}

TEST_F(KivpcxTest, TrueColourPngIsQuantisedCloseToTheOriginal) {
  const tools::PngImage original = true_colour_picture();
  write(file("in.png"), original);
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
  write(file("in.png"), indexed_picture(640, 480));
  write(file("png.pcx"), indexed_picture(640, 480));
  std::FILE* f = std::fopen(file("broken.png").c_str(), "wb");
  std::fputs("\x89PNG\r\n\x1a\n not really", f);
  std::fclose(f);
  f = std::fopen(file("text.pcx").c_str(), "wb");
  std::fputs("640x480, honestly\n", f);
  std::fclose(f);
  // Nothing writes to the FIFO: opening it to read would wait forever.
  ASSERT_EQ(mkfifo(file("fifo").c_str(), 0644), 0);
  fs::create_directory(file("folder"));
  struct Case {
    std::string args;
    std::string says;
  } cases[] = {
      {"from-png " + file("small.png") + " " + file("out.pcx"),
       "320x200: a menu picture is 640x480"},
      {"from-png " + file("broken.png") + " " + file("out.pcx"), "broken.png"},
      {"from-png " + file("none.png") + " " + file("out.pcx"), "No such file"},
      {"to-png " + file("broken.png") + " " + file("out.png"), "broken.png"},
      {"info " + file("none.pcx"), "No such file"},
      {"info " + file("png.pcx"), "not a PCX file but a PNG file"},
      {"info --json " + file("text.pcx"), "\"error\": \"not a PCX file"},
      {"to-png " + file("png.pcx") + " " + file("out.png"), "png.pcx: not a PCX file"},
      {"from-png --colour0 123456 " + file("in.png") + " " + file("out.pcx"),
       "in.png: no colour 123456 in its palette"},
      {"from-png --palette-of " + file("text.pcx") + " " + file("in.png") + " " + file("out.pcx"),
       "text.pcx: not a PCX file"},
      {"info " + file("folder"), "folder:\n  error: is a folder\n"},
      {"info --json " + file("fifo"), "\"error\": \"is not a regular file but a FIFO\""},
      {"to-png " + file("fifo") + " " + file("out.png"), "fifo: is not a regular file but a FIFO"},
      {"from-png " + file("fifo") + " " + file("out.pcx"),
       "fifo: is not a regular file but a FIFO"},
      {"from-png --palette-of " + file("fifo") + " " + file("in.png") + " " + file("out.pcx"),
       "fifo: is not a regular file but a FIFO"},
      {"template --font " + file("fifo") + " " + file("folder"),
       "fifo: is not a regular file but a FIFO"},
      {"template " + file("none"), "kivpcx: " + file("none") + ": no such folder\n"},
      {"template " + file("in.png"), "kivpcx: " + file("in.png") + ": not a folder\n"},
  };
  for (const Case& c : cases) {
    const Result r = kivpcx(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_TRUE(has(r.out, c.says)) << c.args << ": " << r.out;
  }
  EXPECT_EQ(kivpcx("from-png " + file("in.png") + " " + file("no/such/folder.pcx")).status, 1);
  expect_only({"small.png", "png.pcx", "broken.png", "text.pcx", "in.png", "fifo", "folder"});
  EXPECT_TRUE(fs::is_empty(file("folder")));
}

// Outputs are authors' picture files: a link is written through to the file it names, which
// keeps its permissions, and anything that is not a regular file is refused before a byte is
// written, and left as it was.
TEST_F(KivpcxTest, WritesOnlyPictureFilesThroughLinksKeepingTheirMode) {
  write(file("in.png"), indexed_picture(640, 480));
  ASSERT_EQ(kivpcx("from-png " + file("in.png") + " " + file("in.pcx")).status, 0);
  ASSERT_EQ(mkfifo(file("fifo").c_str(), 0644), 0);
  fs::create_directory(file("folder"));
  // A device node like /dev/null, made here so that a fault cannot harm the real one; making
  // one needs root.
  const bool device = mknod(file("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Writer {
    const char* command;
    const char* input;
    const char* output;
  } writers[] = {{"from-png", "in.png", "out.pcx"}, {"to-png", "in.pcx", "out.png"}};
  for (const Writer& w : writers) {
    const std::string run = std::string(w.command) + " " + file(w.input) + " ";
    ASSERT_EQ(kivpcx(run + file(std::string("plain-") + w.output)).status, 0) << w.command;
    const std::string target = file(std::string("target-") + w.output);
    std::ofstream(target) << "the old picture";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(fs::path(target).filename(), file(w.output));
    const Result linked = kivpcx(run + file(w.output));
    EXPECT_EQ(linked.status, 0) << w.command << ": " << linked.out;
    EXPECT_TRUE(fs::is_symlink(file(w.output))) << w.command;
    EXPECT_TRUE(contents(target) == contents(file(std::string("plain-") + w.output))) << w.command;
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << w.command;

    struct NoFile {
      const char* name;
      const char* says;
      bool made;
    } no_files[] = {{"fifo", "is not a regular file but a FIFO", true},
                    {"folder", "is a folder", true},
                    {"device", "is not a regular file but a device", device}};
    for (const NoFile& n : no_files) {
      if (!n.made) continue;
      const Result r = kivpcx(run + file(n.name));
      EXPECT_EQ(r.status, 1) << w.command << " " << n.name;
      EXPECT_TRUE(has(r.out, file(n.name) + ": " + n.says)) << w.command << ": " << r.out;
    }
  }
  EXPECT_TRUE(fs::is_fifo(file("fifo")));
  EXPECT_TRUE(fs::is_empty(file("folder")));
  if (device) {
    EXPECT_TRUE(fs::is_character_file(file("device")));
  }
  fs::remove(file("device"));
  expect_only({"in.png", "in.pcx", "fifo", "folder", "plain-out.pcx", "plain-out.png",
               "target-out.pcx", "target-out.png", "out.pcx", "out.png"});
}

// A small file system of our own, filled up by the writes of a test; unmounted at the end.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::string dir) : dir_(std::move(dir)) {
    fs::create_directory(dir_);
    mounted_ =
        std::system(("mount -t tmpfs -o size=64k tmpfs " + dir_ + " 2>/dev/null").c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_ && std::system(("umount " + dir_).c_str()) != 0) ADD_FAILURE() << "umount";
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

// A disk that fills up during the write: the old file stays whole, nothing else is left, and
// the message is the system's own reason.
TEST_F(KivpcxTest, FullDiskKeepsTheOldFileAndSaysWhy) {
  const std::string full = file("full");
  const SmallFileSystem small(full);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  write(file("noise.png"), noise_picture());
  ASSERT_EQ(kivpcx("from-png " + file("noise.png") + " " + file("noise.pcx")).status, 0);
  tools::PngImage flat = indexed_picture(640, 480);
  std::fill(flat.pixels.begin(), flat.pixels.end(), 0);
  write(file("flat.png"), flat);
  // Old files of a few kilobytes: the new ones, hundreds, find no room.
  ASSERT_EQ(kivpcx("from-png " + file("flat.png") + " " + full + "/old.pcx").status, 0);
  ASSERT_EQ(kivpcx("to-png " + full + "/old.pcx " + full + "/old.png").status, 0);
  struct Case {
    std::string args;
    std::string output;
  } cases[] = {
      {"from-png " + file("noise.png") + " " + full + "/old.pcx", full + "/old.pcx"},
      {"to-png " + file("noise.pcx") + " " + full + "/old.png", full + "/old.png"},
  };
  for (const Case& c : cases) {
    const std::string old = contents(c.output);
    const Result r = kivpcx(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.out, "kivpcx: " + c.output + ": No space left on device\n") << c.args;
    EXPECT_TRUE(contents(c.output) == old) << c.args;
  }
  expect_only_in(full, {"old.pcx", "old.png"});
}

// File names are bytes; in JSON each byte that is not part of valid UTF-8 becomes U+FFFD, and
// the output parses whatever the names.
TEST_F(KivpcxTest, InfoJsonIsValidForAnyFileName) {
  if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "no python3";
  struct Case {
    const char* name;
    const char* parsed;  // the name as Python's json.dumps gives it back
    bool exists;
  } cases[] = {
      {"plain.pcx", R"("plain.pcx")", true},
      {"caf\xc3\xa9.pcx", R"("caf\u00e9.pcx")", true},
      {"smile\xf0\x9f\x98\x80.pcx", R"("smile\ud83d\ude00.pcx")", true},
      {"quote\"back\\slash\ttab.pcx", R"("quote\"back\\slash\ttab.pcx")", true},
      {"latin1-\xff.pcx", R"("latin1-\ufffd.pcx")", true},
      {"cut-\xc3.pcx", R"("cut-\ufffd.pcx")", true},
      {"overlong-\xc0\xaf.pcx", R"("overlong-\ufffd\ufffd.pcx")", true},
      {"surrogate-\xed\xa0\x80.pcx", R"("surrogate-\ufffd\ufffd\ufffd.pcx")", true},
      {"beyond-\xf4\x90\x80\x80.pcx", R"("beyond-\ufffd\ufffd\ufffd\ufffd.pcx")", true},
      {"missing-\xfe.pcx", R"("missing-\ufffd.pcx")", false},
  };
  std::string args = "info --json";
  std::string expected;
  for (const Case& c : cases) {
    if (c.exists) {
      fs::copy_file(std::string(KIVLIB_SOURCE_DIR) + "/tests/fixtures/pcx/crafted/ok8x3.pcx",
                    file(c.name));
    }
    args += " '" + file(c.name) + "'";
    expected += std::string(c.parsed) + "\n";
  }
  const Result r = kivpcx(args +
                          " | python3 -c 'import json, os, sys\n"
                          "for e in json.loads(sys.stdin.buffer.read().decode()): "
                          "print(json.dumps(os.path.basename(e[\"file\"])))'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, expected);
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
    const Result json = kivpcx("info --json " + path);
    EXPECT_EQ(json.status, 0) << c.file;
    EXPECT_TRUE(has(json.out, std::string("\"exact\": ") + (c.exact ? "true" : "false")))
        << c.file << ": " << json.out;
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
  kivlib::SetOut(picture.get());
  change();
  ASSERT_TRUE(tools::save_pcx(dir + "/" + name, picture.get(), error)) << error;
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < out.size();) {
    const size_t end = std::min(out.find('\n', at), out.size());
    lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool has_line(const std::string& out, const std::string& line) {
  const std::vector<std::string> lines = lines_of(out);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines of check's output that are neither a warning nor its verdict.
size_t problems_in(const std::string& out) {
  size_t count = 0;
  for (const std::string& line : lines_of(out)) {
    count += line.rfind("warning: ", 0) != 0 && !has(line, " make a working menu");
  }
  return count;
}

// A folder made by `template` for the bundled menu, then damaged one way per case.
TEST_F(KivpcxTest, CheckPassesTemplatesAndNamesEachKindOfDamage) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string good = templates("good");
  const Result ok = kivpcx("check " + good);
  EXPECT_EQ(ok.status, 0) << ok.out;
  const Result again = kivpcx("template " + good);
  EXPECT_EQ(again.status, 1);
  EXPECT_TRUE(has(again.out, "exists")) << again.out;

  struct Case {
    const char* name;
    void (*damage)(const std::string& dir);
    const char* says;
  };
  const Case cases[] = {
      {"missing", [](const std::string& d) { fs::remove(d + "/t_6155.pcx"); },
       "menu.toml (bundled):95: screen \"6155-text\": its picture "},
      {"wrong_size",
       [](const std::string& d) {
         tools::OwnedScreen small;
         std::string error;
         ASSERT_TRUE(tools::load_pcx(d + "/_4.pcx", small, error)) << error;  // its palette
         ASSERT_TRUE(small.create(320, 200));
         ASSERT_TRUE(tools::save_pcx(d + "/_4.pcx", small.get(), error));
       },
       "_4.pcx: 320x200, the menu needs 640x480"},
      {"undecodable", [](const std::string& d) { fs::resize_file(d + "/_ltext.pcx", 2000); },
       "_ltext.pcx: cannot be decoded"},
      {"png_named_pcx", [](const std::string& d) { write(d + "/mu.pcx", true_colour_picture()); },
       "mu.pcx: not a PCX file but a PNG file: convert it with kivpcx from-png\n"},
      {"no_cursor_image",
       [](const std::string& d) { redraw(d, "mu.pcx", [] { kivlib::Box(19, 10, 33, 28, 0); }); },
       "mu.pcx: no cursor image"},
      {"colour_around_cursor",
       [](const std::string& d) { redraw(d, "mu.pcx", [] { kivlib::PutByte(35, 29, 5); }); },
       "mu.pcx: 1 pixels not of colour 0 around the cursor image (first at (35,29))"},
      {"black",
       [](const std::string& d) {
         redraw(d, "_5.pcx", [] {
           std::fill(std::begin(kivlib::RGB256), std::end(kivlib::RGB256), kivlib::RGBrec{0, 0, 0});
         });
       },
       "_5.pcx: shows black"},
      // 2 GiB with a sound header, all but the picture a hole that takes no disk.
      {"huge", [](const std::string& d) { fs::resize_file(d + "/mu.pcx", uint64_t{2} << 30); },
       "mu.pcx: larger than any picture (2147483648 bytes)"},
      {"fifo",
       [](const std::string& d) {
         fs::remove(d + "/t_6153.pcx");
         ASSERT_EQ(mkfifo((d + "/t_6153.pcx").c_str(), 0644), 0);
       },
       "t_6153.pcx: is not a regular file but a FIFO"},
  };
  for (const Case& c : cases) {
    const std::string bad = file(c.name);
    fs::copy(good, bad);
    c.damage(bad);
    const Result r = kivpcx("check " + bad);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_TRUE(has(r.out, c.says)) << c.name << ": " << r.out;
    EXPECT_EQ(problems_in(r.out), 1u) << c.name << ": " << r.out;
  }
}

// The picture at `path` as a paint program saves it in true colour: the colours it shows, its
// colour numbers gone.
tools::PngImage shown_in_true_colour(const std::string& path) {
  tools::OwnedScreen picture;
  std::string error;
  EXPECT_TRUE(tools::load_pcx(path, picture, error)) << error;
  tools::PngImage image;
  image.width = picture.get().AX;
  image.height = picture.get().AY;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const kivlib::RGBrec& c = kivlib::RGB256[picture.at(x, y)];
      for (const uint8_t level : {c.red, c.green, c.blue}) {
        image.pixels.push_back(platform::widen_level(level));
      }
    }
  }
  return image;
}

bool same_levels(const kivlib::RGBrec& a, const kivlib::RGBrec& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

kivlib::RGBrec colour0_of(const std::string& path) {
  tools::OwnedScreen picture;
  std::string error;
  EXPECT_TRUE(tools::load_pcx(path, picture, error)) << error;
  return kivlib::RGB256[0];
}

size_t pixels_of_colour(const tools::PngImage& image, uint8_t r, uint8_t g, uint8_t b) {
  size_t count = 0;
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    count += image.pixels[i] == r && image.pixels[i + 1] == g && image.pixels[i + 2] == b;
  }
  return count;
}

// How many pixels of the picture at `path` have each colour number.
std::array<size_t, 256> pixels_by_number(const std::string& path) {
  tools::OwnedScreen picture;
  std::string error;
  EXPECT_TRUE(tools::load_pcx(path, picture, error)) << error;
  std::array<size_t, 256> count{};
  for (int y = 0; y < picture.get().AY; ++y) {
    for (int x = 0; x < picture.get().AX; ++x) ++count[picture.at(x, y)];
  }
  return count;
}

// A menu picture as an author paints it in true colour: beige, a red panel, and a blue corner
// that holds a white cursor with a black tip.
tools::PngImage painted_menu() {
  tools::PngImage image;
  image.width = 640;
  image.height = 480;
  image.pixels.resize(640 * 480 * 3);
  const auto paint = [&](int x0, int y0, int x1, int y1, std::array<uint8_t, 3> colour) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        std::copy(colour.begin(), colour.end(), image.pixels.begin() + (y * 640 + x) * 3);
      }
    }
  };
  paint(0, 0, 639, 479, {235, 227, 195});
  paint(100, 100, 300, 300, {192, 48, 32});
  paint(0, 0, 60, 45, {40, 80, 160});
  paint(22, 12, 28, 24, {255, 255, 255});
  paint(19, 10, 20, 11, {0, 0, 0});
  return image;
}

// Pictures saved in true colour and reduced again: colour 0 must come out as the colour its
// role needs, the cursor's transparency in mu.pcx and the background elsewhere.
TEST_F(KivpcxTest, ReducedPicturesGetTheColour0TheirRoleNeeds) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string set = templates("set");
  const kivlib::RGBrec background = colour0_of(set + "/_3.pcx");
  write(file("mu.png"), painted_menu());
  const tools::PngImage module = shown_in_true_colour(set + "/_3.pcx");
  write(file("_3.png"), module);
  const kivlib::RGBrec face{58, 56, 48};  // the buttons of the templates
  struct Case {
    const char* args;
    const char* picture;
    kivlib::RGBrec colour0;
  } cases[] = {
      {"", "mu.pcx", {10, 20, 40}},
      {"--dither ", "mu.pcx", {10, 20, 40}},
      {"", "_3.pcx", background},
      {"--colour0 EBE3C3 ", "_3.pcx", face},
      {"--colour0 '#ebe3c3' --dither ", "_3.pcx", face},
  };
  for (const Case& c : cases) {
    const std::string png = file(std::string(c.picture) == "mu.pcx" ? "mu.png" : "_3.png");
    const std::string out = set + "/" + c.picture;
    const Result made = kivpcx(std::string("from-png ") + c.args + png + " " + out);
    ASSERT_EQ(made.status, 0) << c.args << c.picture << ": " << made.out;
    EXPECT_TRUE(same_levels(colour0_of(out), c.colour0)) << c.args << c.picture;
    const Result check = kivpcx("check " + set);
    EXPECT_EQ(check.status, 0) << c.args << c.picture << ": " << check.out;
  }
  // Named, colour 0 is taken by exactly the pixels of that colour: every button face.
  EXPECT_EQ(pixels_by_number(set + "/_3.pcx")[0], pixels_of_colour(module, 235, 227, 195));
  // A set made together takes mu.pcx's rule when it makes mu.pcx, wherever that PNG comes, and
  // its cursor keeps its colours on the other screen.
  const Result shared =
      kivpcx("from-png --shared " + set + " " + file("_3.png") + " " + file("mu.png"));
  ASSERT_EQ(shared.status, 0) << shared.out;
  EXPECT_TRUE(same_levels(colour0_of(set + "/mu.pcx"), {10, 20, 40}));
  EXPECT_TRUE(same_levels(colour0_of(set + "/_3.pcx"), {10, 20, 40}));
  const Result check = kivpcx("check " + set);
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_FALSE(has(check.out, "_3.pcx: the cursor changes colour")) << check.out;
}

// A picture as a painter makes one: a flat `background`, a block of `patch` and a band of a
// gradient along the bottom.
tools::PngImage scene_picture(tools::Rgb background, tools::Rgb patch) {
  tools::PngImage image;
  image.width = 640;
  image.height = 480;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      tools::Rgb c = x >= 100 && x < 400 && y >= 100 && y < 300 ? patch : background;
      if (y >= 400)
        c = {static_cast<uint8_t>(x * 255 / 639), 200, static_cast<uint8_t>(255 - x * 255 / 639)};
      image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b});
    }
  }
  return image;
}

// The mean distance, in 8-bit levels of red, green and blue, of the colours the picture at
// `pcx` shows from those of the RGB image `png`.
double mean_error(const std::string& pcx, const tools::PngImage& png) {
  tools::OwnedScreen picture;
  std::string error;
  EXPECT_TRUE(tools::load_pcx(pcx, picture, error)) << pcx << ": " << error;
  if (!error.empty()) return 1e9;
  double sum = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const kivlib::RGBrec& c = kivlib::RGB256[picture.at(x, y)];
      const uint8_t* want = &png.pixels[(static_cast<size_t>(y) * 640 + x) * 3];
      const double dr = platform::widen_level(c.red) - want[0];
      const double dg = platform::widen_level(c.green) - want[1];
      const double db = platform::widen_level(c.blue) - want[2];
      sum += std::sqrt(dr * dr + dg * dg + db * db);
    }
  }
  return sum / (640.0 * 480.0);
}

// The mean error from-png tells for `out`, or -1 when it tells none.
double told_error(const std::string& said, const std::string& out) {
  const std::string head = "kivpcx: wrote " + out + ": its colours are ";
  const size_t at = said.find(head);
  return at == std::string::npos ? -1 : std::atof(said.c_str() + at + head.size());
}

// from-png tells how far each picture's colours are from its PNG's, and warns when they are
// far, as they are when a picture is mapped onto a palette without its colours (a green turned
// grey): the advice then names --shared.
TEST_F(KivpcxTest, FromPngTellsHowFarItsColoursAreAndWarnsWhenFar) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string set = templates("set");  // grey pictures
  const tools::PngImage scene = scene_picture({40, 140, 60}, {140, 90, 40});
  write(file("scene.png"), scene);
  write(file("gradient.png"), true_colour_picture());
  write(file("indexed.png"), indexed_picture(640, 480));
  const struct {
    const char* name;
    std::string args;  // before IN.png OUT.pcx
    const char* png;
    bool far;
  } cases[] = {
      {"reduced", "", "scene.png", false},
      {"dithered", "--dither ", "gradient.png", false},
      {"indexed", "", "indexed.png", false},
      {"onto_grey", "--palette-of " + set + "/_3.pcx ", "scene.png", true},
  };
  for (const auto& c : cases) {
    const std::string out = file(std::string(c.name) + ".pcx");
    const Result r = kivpcx("from-png " + c.args + file(c.png) + " " + out);
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.out;
    tools::PngImage png;
    std::string error;
    ASSERT_TRUE(tools::read_png(file(c.png), png, error)) << error;
    if (png.indexed) png = tools::as_rgb(png);
    const double measured = mean_error(out, png);
    EXPECT_NEAR(told_error(r.out, out), measured, 0.06) << c.name << ": " << r.out;
    EXPECT_EQ(measured > tools::kFarMeanError, c.far) << c.name << ": " << measured;
    EXPECT_EQ(has(r.out, "kivpcx: warning: " + out + " is far from the colours of " + file(c.png)),
              c.far)
        << c.name << ": " << r.out;
    EXPECT_EQ(has(r.out, "kivpcx from-png --shared DIR A.png B.png ..."), c.far) << r.out;
  }
  const std::string bound = std::to_string(static_cast<int>(tools::kFarMeanError));
  EXPECT_TRUE(has(kivpcx("from-png --help").out, "average is above " + bound)) << bound;
}

// A set made with --shared has one palette, made for all its pictures: each stays close to its
// PNG, a green scene and a beige one with a red disc alike, and the first picture's background
// is colour 0.
TEST_F(KivpcxTest, SharedMakesOnePaletteForASetCloseToEachPicture) {
  const tools::PngImage green = scene_picture({40, 140, 60}, {140, 90, 40});
  const tools::PngImage beige = scene_picture({230, 220, 190}, {180, 30, 30});
  write(file("green.png"), green);
  write(file("beige.png"), beige);
  const std::string out = file("out");
  fs::create_directories(out);
  for (const char* dither : {"", "--dither "}) {
    const Result r = kivpcx(std::string("from-png ") + dither + "--shared " + out + " " +
                            file("green.png") + " " + file("beige.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "warning")) << r.out;
    expect_only_in(out, {"green.pcx", "beige.pcx"});
    EXPECT_LT(mean_error(out + "/green.pcx", green), 4.0) << dither;
    const auto green_palette =
        std::vector<kivlib::RGBrec>(std::begin(kivlib::RGB256), std::end(kivlib::RGB256));
    // The background outside the block and the band, all of it colour 0.
    EXPECT_GE(pixels_by_number(out + "/green.pcx")[0], 640u * 400 - 300 * 200) << dither;
    EXPECT_LT(mean_error(out + "/beige.pcx", beige), 4.0) << dither;
    EXPECT_TRUE(std::equal(green_palette.begin(), green_palette.end(), std::begin(kivlib::RGB256),
                           same_levels))
        << dither << ": two palettes";
    EXPECT_NEAR(told_error(r.out, out + "/beige.pcx"), mean_error(out + "/beige.pcx", beige), 0.06)
        << r.out;
  }
}

// --shared writes into its folder only, and nothing at all when a PNG cannot be read or two
// would make the same picture.
TEST_F(KivpcxTest, SharedWritesOnlyIntoItsFolderAndNothingOnAFault) {
  write(file("a.png"), true_colour_picture());
  write(file("small.png"), indexed_picture(320, 200));
  fs::create_directories(file("other"));
  write(file("other/a.png"), true_colour_picture());
  const std::string out = file("out");
  fs::create_directories(out);
  fs::create_directories(file("outside"));
  fs::create_symlink(file("outside/b.pcx"), out + "/b.pcx");
  write(file("b.png"), true_colour_picture());
  const struct {
    std::string args;  // after "from-png --shared"
    std::string says;
  } cases[] = {
      {file("none") + " " + file("a.png"), "kivpcx: " + file("none") + ": no such folder\n"},
      {file("a.png") + " " + file("a.png"), "kivpcx: " + file("a.png") + ": not a folder\n"},
      {out + " " + file("a.png") + " " + file("other/a.png"),
       file("a.png") + " and " + file("other/a.png") + " would both be " + out + "/a.pcx"},
      {out + " " + file("a.png") + " " + file("small.png"), "320x200: a menu picture is 640x480"},
      {out + " " + file("a.png") + " " + file("none.png"), "none.png"},
      {out + " " + file("a.png") + " " + file("b.png"), out + "/b.pcx leads out of " + out + ": " +
                                                            out + "/b.pcx is a link to " +
                                                            file("outside/b.pcx")},
  };
  for (const auto& c : cases) {
    const Result r = kivpcx("from-png --shared " + c.args);
    EXPECT_EQ(r.status, 1) << c.args << ": " << r.out;
    EXPECT_TRUE(has(r.out, c.says)) << c.args << ": " << r.out;
    expect_only_in(out, {"b.pcx"});
    EXPECT_TRUE(fs::is_empty(file("outside"))) << c.args;
  }
}

// Writes the picture at `pcx` as the palette PNG `png` with its colour numbers moved (n becomes
// 255 - n, the palette following), as a paint program may save it: the same colours under
// other numbers.
void renumber(const std::string& pcx, const std::string& png) {
  ASSERT_EQ(kivpcx("to-png " + pcx + " " + png).status, 0);
  tools::PngImage image;
  std::string error;
  ASSERT_TRUE(tools::read_png(png, image, error)) << error;
  for (uint8_t& p : image.pixels) p = static_cast<uint8_t>(255 - p);
  const std::array<uint8_t, 768> palette = image.palette;
  for (int i = 0; i < 768; ++i) image.palette[i] = palette[(255 - i / 3) * 3 + i % 3];
  write(png, image);
}

// How many times check warns that the cursor changes colour.
size_t cursor_warnings_in(const std::string& out) {
  size_t count = 0;
  for (size_t at = out.find(": the cursor changes colour"); at != std::string::npos;
       at = out.find(": the cursor changes colour", at + 1))
    ++count;
  return count;
}

TEST_F(KivpcxTest, CheckWarnsWhereTheCursorChangesColourAndPaletteOfKeepsIt) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string set = templates("set");
  const Result clean = kivpcx("check " + set);
  EXPECT_EQ(cursor_warnings_in(clean.out), 0u) << clean.out;

  // The cursor's white (colour 2) turned black on one screen.
  redraw(set, "_4.pcx", [] { kivlib::RGB256[tools::kWhite] = {0, 0, 0}; });
  const Result black = kivpcx("check " + set);
  EXPECT_EQ(black.status, 0) << black.out;
  EXPECT_EQ(cursor_warnings_in(black.out), 1u) << black.out;
  EXPECT_TRUE(has(black.out,
                  "warning: _4.pcx: the cursor changes colour on this screen: 1 of its 2 "
                  "colours differs from mu.pcx (colour 2 is 0,0,0 here, 63,63,63 there); kivpcx "
                  "from-png --shared DIR gives a set of PNGs one palette\n"))
      << black.out;

  // The same picture under other colour numbers: as it is, the cursor's numbers 1 and 2 hold
  // other colours; mapped onto the menu's palette, it keeps them and shows the same picture.
  ASSERT_EQ(kivpcx("template --force " + set).status, 0);
  renumber(set + "/t_6157.pcx", file("renumbered.png"));
  ASSERT_EQ(kivpcx("from-png " + file("renumbered.png") + " " + set + "/t_6157.pcx").status, 0);
  const Result moved = kivpcx("check " + set);
  EXPECT_EQ(cursor_warnings_in(moved.out), 1u) << moved.out;
  EXPECT_TRUE(has(moved.out,
                  "t_6157.pcx: the cursor changes colour on this screen: 2 of its 2 colours differ "
                  "from mu.pcx (colour 1 is "))
      << moved.out;
  for (const char* dither : {"", "--dither "}) {
    const std::string out = set + "/t_6157.pcx";
    ASSERT_EQ(kivpcx(std::string("from-png ") + dither + "--palette-of " + set + "/mu.pcx " +
                     file("renumbered.png") + " " + out)
                  .status,
              0);
    const Result kept = kivpcx("check " + set);
    EXPECT_EQ(kept.status, 0) << kept.out;
    EXPECT_EQ(cursor_warnings_in(kept.out), 0u) << dither << kept.out;
    tools::PngImage wanted;
    std::string error;
    ASSERT_TRUE(tools::read_png(file("renumbered.png"), wanted, error)) << error;
    const tools::PngImage got = shown_in_true_colour(out);
    ASSERT_EQ(got.pixels.size(), wanted.pixels.size() * 3);
    size_t differing = 0;
    for (size_t i = 0; i < wanted.pixels.size(); ++i) {
      const uint8_t* w = &wanted.palette[wanted.pixels[i] * 3];
      differing += got.pixels[i * 3] != w[0] || got.pixels[i * 3 + 1] != w[1] ||
                   got.pixels[i * 3 + 2] != w[2];
    }
    EXPECT_EQ(differing, 0u) << dither;
  }
}

// A cursor of many colours, all of them other levels on one screen: the warning counts them and
// shows the first few, on a line that stays short.
TEST_F(KivpcxTest, CheckCountsTheCursorColoursThatDifferAndShowsAFew) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string set = templates("set");
  redraw(set, "mu.pcx", [] {
    for (int16_t y = 10; y <= 28; ++y) {
      for (int16_t x = 19; x <= 33; ++x) {
        kivlib::PutByte(x, y, static_cast<uint8_t>(tools::kRampFirst + (x + y) % 20));
      }
    }
  });
  redraw(set, "_4.pcx", [] {
    for (int i = 0; i < 20; ++i) kivlib::RGB256[tools::kRampFirst + i] = {63, 0, 0};
  });
  const Result r = kivpcx("check " + set);
  EXPECT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(cursor_warnings_in(r.out), 1u) << r.out;
  std::string warning;
  for (const std::string& line : lines_of(r.out)) {
    if (has(line, ": the cursor changes colour")) warning = line;
  }
  EXPECT_EQ(warning.rfind("warning: _4.pcx: the cursor changes colour on this screen: 20 of its 20 "
                          "colours differ from mu.pcx (colour 16 is 63,0,0 here, ",
                          0),
            0u)
      << warning;
  EXPECT_TRUE(has(warning, "; colour 18 is 63,0,0 here, ")) << warning;
  EXPECT_FALSE(has(warning, "colour 19 ")) << warning;
  EXPECT_LT(warning.size(), 300u) << warning;
}

// The menu fades colour 0 in first and shows the rest at once: on the bundled pictures colour
// 0 is the background, so that the change of picture shows the background rising from black.
TEST_F(KivpcxTest, BundledPicturesFadeInTheirBackgroundAndKeepOneCursor) {
  const std::string dir = std::string(KIVLIB_SOURCE_DIR) + "/pictures";
  const Result check = kivpcx("check " + dir);
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(cursor_warnings_in(check.out), 0u) << check.out;
  const app::MenuRead bundled = app::ReadMenuFile(dir + "/menu.toml");
  ASSERT_TRUE(bundled.menu) << bundled.errors().front();
  for (const app::MenuScreen& s : bundled.menu->screens) {
    const std::array<size_t, 256> count = pixels_by_number(dir + "/" + s.picture);
    EXPECT_GT(count[0], 640u * 480u / 3) << s.picture;
    EXPECT_EQ(std::max_element(count.begin(), count.end()), count.begin()) << s.picture;
  }
  // The menu's zones overlap where it means them to, and say so: nothing to warn of.
  EXPECT_EQ(check.out, dir + ": the 16 pictures make a working menu\n");
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A menu of two screens, the line numbers on the left.
const std::string kTwoScreens =
    /*  1 */
    "[[screen]]\n"
    /*  2 */
    "id = \"start\"\n"
    /*  3 */
    "picture = \"start.pcx\"\n"
    /*  4 */
    "title = \"Inicio\"\n"
    /*  5 */
    "zones = [\n"
    /*  6 */
    "  { rect = [40, 100, 200, 60], action = \"open:page\", label = \"Página\" },\n"
    /*  7 */
    "  { rect = [500, 400, 100, 50], action = \"exit\", label = \"Salir\" },\n"
    /*  8 */
    "]\n"
    /*  9 */
    "\n"
    /* 10 */
    "[[screen]]\n"
    /* 11 */
    "id = \"page\"\n"
    /* 12 */
    "picture = \"page.pcx\"\n"
    /* 13 */ "zones = [{ rect = [500, 400, 100, 50], action = \"back\", label = \"Volver\" }]\n";

// Two screens after kTwoScreens that its zones never open, on a picture of its own.
const std::string kNeverShown =
    /* 14 */
    "\n"
    /* 15 */
    "[[screen]]\n"
    /* 16 */
    "id = \"lost\"\n"
    /* 17 */
    "picture = \"page.pcx\"\n"
    /* 18 */
    "zones = [\n"
    /* 19 */
    "  { rect = [500, 400, 100, 50], action = \"back\", label = \"Volver\" },\n"
    /* 20 */
    "  { rect = [40, 100, 200, 60], action = \"open:lost-too\", label = \"Más\" },\n"
    /* 21 */
    "]\n"
    /* 22 */
    "\n"
    /* 23 */
    "[[screen]]\n"
    /* 24 */
    "id = \"lost-too\"\n"
    /* 25 */
    "picture = \"page.pcx\"\n"
    /* 26 */ "zones = [{ rect = [500, 400, 100, 50], action = \"back\", label = \"Volver\" }]\n";

// kTwoScreens the other way round: the first screen's picture is page.pcx.
const std::string kPageFirst =
    "[[screen]]\n"
    "id = \"page\"\n"
    "picture = \"page.pcx\"\n"
    "zones = [\n"
    "  { rect = [40, 100, 200, 60], action = \"open:start\", label = \"Inicio\" },\n"
    "  { rect = [500, 400, 100, 50], action = \"exit\", label = \"Salir\" },\n"
    "]\n"
    "\n"
    "[[screen]]\n"
    "id = \"start\"\n"
    "picture = \"start.pcx\"\n"
    "zones = [{ rect = [500, 400, 100, 50], action = \"back\", label = \"Volver\" }]\n";

// Each case: a menu file written into a folder with the templates of kTwoScreens (start.pcx
// with the cursor image, page.pcx), checked as named.
TEST_F(KivpcxTest, CheckTellsWhatIsWrongWithAMenuFile) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string set = file("set");
  fs::create_directories(set);
  write_text(file("two.toml"), kTwoScreens);
  const Result made = kivpcx("template --menu " + file("two.toml") + " " + set);
  ASSERT_EQ(made.status, 0) << made.out;
  expect_only_in(set, {"start.pcx", "page.pcx"});
  const std::string elsewhere = file("elsewhere");
  fs::create_directories(elsewhere);

  struct Case {
    const char* name;
    std::string menu;
    std::string args;  // after "check", with @ for the case's folder
    void (*damage)(const std::string& dir);
    int status;
    std::vector<std::string> says;  // each a whole line, with @ for the case's folder
    size_t problems;
  };
  const auto keep = [](const std::string&) {};
  const auto no_pictures = [](const std::string& d) {
    fs::remove(d + "/start.pcx");
    fs::remove(d + "/page.pcx");
  };
  const Case cases[] = {
      {"good",
       kTwoScreens,
       "@/menu.toml",
       keep,
       0,
       {"@/menu.toml: the 2 pictures make a working menu"},
       0},
      {"folder_with_its_menu",
       kTwoScreens,
       "@",
       keep,
       0,
       {"@: the 2 pictures make a working menu"},
       0},
      {"never_shown",
       kTwoScreens + kNeverShown,
       "@/menu.toml",
       keep,
       1,
       {"@/menu.toml:15: screen \"lost\" is never shown: no zone opens it",
        "@/menu.toml:23: screen \"lost-too\" is never shown: only screens that are never shown "
        "open it"},
       2},
      {"overlapping_zones",
       replaced(kTwoScreens, "[500, 400, 100, 50], action = \"exit\"",
                "[200, 140, 100, 50], action = \"exit\""),
       "@/menu.toml",
       keep,
       0,
       {"warning: @/menu.toml:7: screen \"start\": zone 1 \"Página\" and zone 2 \"Salir\" "
        "overlap at (200,140)-(239,159)",
        "warning: 1 overlap of zones: the lower-numbered zone takes the clicks there; a zone's "
        "overlaps = [N] marks its overlap with zone N as meant",
        "@/menu.toml: the 2 pictures make a working menu"},
       0},
      // Marked as meant, by either zone: no warning.
      {"overlap_meant_by_the_lower",
       replaced(replaced(kTwoScreens, "[500, 400, 100, 50], action = \"exit\"",
                         "[200, 140, 100, 50], action = \"exit\""),
                "label = \"Página\"", "label = \"Página\", overlaps = [2]"),
       "@/menu.toml",
       keep,
       0,
       {"@/menu.toml: the 2 pictures make a working menu"},
       0},
      {"overlap_meant_by_the_higher",
       replaced(kTwoScreens, "[500, 400, 100, 50], action = \"exit\"",
                "[200, 140, 100, 50], overlaps = [1], action = \"exit\""),
       "@/menu.toml",
       keep,
       0,
       {"@/menu.toml: the 2 pictures make a working menu"},
       0},
      {"missing_picture",
       kTwoScreens,
       "@/menu.toml",
       [](const std::string& d) { fs::remove(d + "/page.pcx"); },
       1,
       {"@/menu.toml:10: screen \"page\": its picture @/page.pcx is missing"},
       1},
      // The cursor image is looked for in the first screen's picture, whatever its name.
      {"cursor_in_the_first_picture",
       kPageFirst,
       "@/menu.toml",
       keep,
       1,
       {"page.pcx: no cursor image: columns 19-33, rows 10-28 are all colour 0"},
       1},
      {"pictures_elsewhere",
       kTwoScreens,
       "--pictures " + set + " @/menu.toml",
       no_pictures,
       0,
       {"@/menu.toml: the 2 pictures make a working menu"},
       0},
      {"pictures_not_beside_it",
       kTwoScreens,
       "--pictures " + elsewhere + " @/menu.toml",
       keep,
       1,
       {"@/menu.toml:1: screen \"start\": its picture " + elsewhere + "/start.pcx is missing",
        "@/menu.toml:10: screen \"page\": its picture " + elsewhere + "/page.pcx is missing"},
       2},
  };
  for (const Case& c : cases) {
    const std::string dir = file(c.name);
    fs::copy(set, dir);
    write_text(dir + "/menu.toml", c.menu);
    c.damage(dir);
    const auto in_dir = [&dir](std::string text) {
      for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, dir);
        at += dir.size();
      }
      return text;
    };
    const Result r = kivpcx("check " + in_dir(c.args));
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out;
    for (const std::string& line : c.says) {
      EXPECT_TRUE(has_line(r.out, in_dir(line))) << c.name << ": " << r.out;
    }
    EXPECT_EQ(problems_in(r.out), c.problems) << c.name << ": " << r.out;
  }
  // A menu file with errors: they are told with their lines, and its pictures, gone, are not
  // looked for.
  const std::string bad = file("bad") + "/menu.toml";
  fs::create_directories(file("bad"));
  write_text(bad, replaced(kTwoScreens, "open:page", "open:nowhere"));
  const Result errors = kivpcx("check " + bad);
  EXPECT_EQ(errors.status, 1) << errors.out;
  EXPECT_EQ(errors.out.rfind(bad + ":6: ", 0), 0u) << errors.out;
  for (const std::string& line : lines_of(errors.out)) {
    EXPECT_EQ(line.rfind(bad + ":", 0), 0u) << errors.out;
  }
  // A folder without a menu file of its own stands for the bundled menu on its pictures.
  const Result bundled = kivpcx("check " + set);
  EXPECT_EQ(bundled.status, 1);
  EXPECT_TRUE(has(bundled.out, "menu.toml (bundled):10: screen \"menu\": its picture " + set +
                                   "/mu.pcx is missing\n"))
      << bundled.out;
  EXPECT_EQ(kivpcx("check --pictures " + elsewhere + " " + set).status, 2);
}

TEST_F(KivpcxTest, TemplatesDrawEveryPictureOfAMenuFileOnce) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  struct Case {
    const char* name;
    std::string menu;
    int status;
    std::vector<const char*> pictures;  // what the folder holds after
    int check_status;                   // of check on the templates
  };
  const Case cases[] = {
      // Three screens share page.pcx: one template, written once. Two of them are never shown,
      // which check tells, and no picture is at fault.
      {"shared", kTwoScreens + kNeverShown, 0, {"start.pcx", "page.pcx"}, 1},
      // The cursor image goes into the first screen's picture, whatever its name.
      {"page_first", kPageFirst, 0, {"start.pcx", "page.pcx"}, 0},
      {"bad_file", replaced(kTwoScreens, "open:page", "open:nowhere"), 1, {}, 1},
  };
  for (const Case& c : cases) {
    const std::string menu = file(std::string(c.name) + ".toml");
    write_text(menu, c.menu);
    const std::string dir = file(c.name);
    fs::create_directories(dir);
    const Result r = kivpcx("template --menu " + menu + " " + dir);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out;
    size_t wrote = 0;
    for (size_t at = r.out.find("kivpcx: wrote "); at != std::string::npos;
         at = r.out.find("kivpcx: wrote ", at + 1)) {
      ++wrote;
    }
    EXPECT_EQ(wrote, c.pictures.size()) << c.name << ": " << r.out;
    size_t held = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      ++held;
      EXPECT_NE(std::find(c.pictures.begin(), c.pictures.end(), entry.path().filename()),
                c.pictures.end())
          << c.name << ": " << entry.path();
    }
    EXPECT_EQ(held, c.pictures.size()) << c.name;
    const Result check = kivpcx("check --pictures " + dir + " " + menu);
    EXPECT_EQ(check.status, c.check_status) << c.name << ": " << check.out;
    if (c.status != 0) {
      EXPECT_TRUE(has(r.out, "kivpcx: " + menu + ":6: ")) << r.out;
      continue;
    }
    EXPECT_FALSE(has(check.out, ".pcx: ")) << c.name << ": " << check.out;
    EXPECT_EQ(kivpcx("template --menu " + menu + " " + dir).status, 1) << c.name;
    EXPECT_EQ(kivpcx("template --force --menu " + menu + " " + dir).status, 0) << c.name;
  }
}

// Templates go into their folder only, whatever the menu file names, and over the user's own
// files only with --force.
TEST_F(KivpcxTest, TemplatesAreWrittenOnlyIntoTheirFolder) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const tools_test::into_folder::Tool tool{KIVPCX_BINARY, "template", "kivpcx: "};
  tools_test::into_folder::expect_no_way_out(dir_ / "ways_out", tool);
  tools_test::into_folder::expect_writes_over_only_with_force(dir_ / "own", tool);
}

// Nothing but a line break reaches the terminal raw from kivpcx's output.
bool only_printable(const std::string& out) {
  return std::none_of(out.begin(), out.end(), [](char c) {
    return c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
  });
}

// A picture name holding an escape sequence and a bell: every message that quotes it, from
// template and check, writes them as \xNN.
TEST_F(KivpcxTest, NamesFromAMenuFileReachTheTerminalEscaped) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string raw = "\x1b]0;pwn\x07x.pcx";
  const std::string escaped = "\\x1b]0;pwn\\x07x.pcx";
  const std::string set = file("set");
  fs::create_directories(set);
  const std::string menu = set + "/menu.toml";
  write_text(menu, replaced(kTwoScreens, "page.pcx", "\\u001b]0;pwn\\u0007x.pcx"));
  write_text(file("up.toml"), replaced(kTwoScreens, "page.pcx", "../\\u001b]0;pwn\\u0007x.pcx"));
  const struct {
    const char* name;
    void (*damage)(const std::string& set);
    std::string args;
    int status;
    std::string says;  // a part of the output
  } runs[] = {
      {"written", [](const std::string&) {}, "template --menu " + menu + " " + set, 0,
       "kivpcx: wrote " + set + "/" + escaped + "\n"},
      {"exists", [](const std::string& d) { fs::remove(d + "/start.pcx"); },
       "template --menu " + menu + " " + set, 1, "kivpcx: " + set + "/" + escaped + " exists"},
      {"missing", [](const std::string& d) { fs::remove(d + "/\x1b]0;pwn\x07x.pcx"); },
       "check " + set, 1,
       ":10: screen \"page\": its picture " + set + "/" + escaped + " is missing\n"},
      {"leaving", [](const std::string&) {}, "template --menu " + file("up.toml") + " " + set, 1,
       ":10: picture \"../" + escaped + "\" goes up"},
  };
  for (const auto& run : runs) {
    run.damage(set);
    const Result r = kivpcx(run.args);
    EXPECT_EQ(r.status, run.status) << run.name << ": " << r.out;
    EXPECT_TRUE(has("\n" + r.out, run.says)) << run.name << ": " << r.out;
    EXPECT_TRUE(only_printable(r.out)) << run.name << ": " << r.out;
  }
  EXPECT_FALSE(fs::exists(file(raw)));
}

// A folder's menu.toml that is there but cannot be read fails check with the reason; it is
// never taken for no menu file, for which the templates of the bundled menu beside it would
// make a working menu.
TEST_F(KivpcxTest, CheckFailsOnAFolderMenuFileThatCannotBeRead) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string set = templates("set");
  ASSERT_EQ(kivpcx("check " + set).status, 0);
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "not a regular file"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "it is a folder"},
      {"link_to_nothing", [](const std::string& p) { fs::create_symlink("nothing.toml", p); },
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    const std::string dir = file(c.name);
    fs::copy(set, dir);
    const std::string menu = dir + "/menu.toml";
    c.make(menu);
    for (const std::string& args : {dir, "--pictures " + set + " " + dir}) {
      const Result r = kivpcx("check " + args);
      EXPECT_EQ(r.status, 1) << c.name << ": " << r.out;
      EXPECT_EQ(r.out.rfind(menu + ": ", 0), 0u) << c.name << ": " << r.out;
      EXPECT_TRUE(has(r.out, c.reason)) << c.name << ": " << r.out;
      EXPECT_FALSE(has(r.out, "working menu")) << c.name << ": " << r.out;
    }
  }
}

// A menu file of one key 175,000 tables deep, far deeper than the reader's stack would take
// table by table: check and template refuse it with its line, and never crash.
TEST_F(KivpcxTest, AMenuFileNestedDeepIsRefusedWithItsLine) {
  write_text(file("deep.toml"), tools_test::into_folder::deeply_nested_menu());
  const std::string out = file("out");
  fs::create_directories(out);
  const struct {
    std::string args;
    std::string prefix;  // of the output
  } runs[] = {
      {"check " + file("deep.toml"), file("deep.toml") + ":1: "},
      {"template --menu " + file("deep.toml") + " " + out, "kivpcx: " + file("deep.toml") + ":1: "},
  };
  for (const auto& run : runs) {
    const Result r = kivpcx(run.args);
    EXPECT_EQ(r.status, 1) << run.args << ": " << r.out.substr(0, 300);
    EXPECT_EQ(r.out.rfind(run.prefix, 0), 0u) << run.args << ": " << r.out.substr(0, 300);
  }
  EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace

#else

TEST(Kivpcx, NotBuilt) { GTEST_SKIP() << "kivpcx needs libpng, FreeType and libimagequant"; }

#endif
