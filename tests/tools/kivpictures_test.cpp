// SPDX-License-Identifier: Zlib
// kivpictures as the build runs it: the bundled menu's pictures, drawn as they are committed;
// the pictures of any menu file, drawn after the menu's shape, which kivpcx check accepts; and
// with --icon the menu's icon as a PNG at each size, drawn to that size, and refused sizes and
// places that leave nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef KIVPICTURES_BINARY

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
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
#include "tools/run_tool.h"

namespace {

using kivtest::contents;
using kivtest::names_in;

namespace fs = std::filesystem;

using tools_test::Result;

bool has_prefix(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

Result kivpictures(const std::string& args) {
  return tools_test::run_tool(KIVPICTURES_BINARY, args);
}

using Rgb = std::array<uint8_t, 3>;

// A colour of the pictures' palette as a PNG of them holds it.
Rgb colour_of(tools::Colour colour) {
  const kivlib::RGBrec& level = kivlib::RGB256[colour];
  return {platform::widen_level(level.red), platform::widen_level(level.green),
          platform::widen_level(level.blue)};
}

// How many pixels of the RGB image have each colour.
std::map<Rgb, int> colour_counts(const tools::PngImage& image) {
  std::map<Rgb, int> counts;
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    ++counts[{image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]}];
  }
  return counts;
}

class KivpicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("kivpictures_" + std::to_string(getpid()) + "_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

class KivpicturesIconTest : public KivpicturesTest {};

// The share of the icon of `size` each colour of `colours` takes.
std::vector<double> shares_at(int size, const std::string& path,
                              std::initializer_list<tools::Colour> colours) {
  const Result made = kivpictures("--icon " + path + " " + std::to_string(size));
  EXPECT_EQ(made.status, 0) << made.out;
  tools::PngImage image;
  std::string error;
  EXPECT_TRUE(tools::read_png(path, image, error)) << error;
  EXPECT_EQ(image.width, size);
  EXPECT_EQ(image.height, size);
  EXPECT_FALSE(image.indexed);
  const std::map<Rgb, int> counts = colour_counts(image);
  EXPECT_GT(counts.size(), 8u) << size << ": the title's gradient is missing";
  std::vector<double> shares;
  for (const tools::Colour colour : colours) {
    const auto found = counts.find(colour_of(colour));
    shares.push_back(found == counts.end() ? 0.0 : double(found->second) / (size * size));
  }
  return shares;
}

// The arrow's white, the zones' faces and the exit zone: each is there at 64 pixels and takes
// about the same share of the icon at the other sizes the build makes, so that the icon is drawn
// to its size and not cut or left small. At the smallest size all of it is still there, the
// arrow's black outline too.
TEST_F(KivpicturesIconTest, DrawsTheMenuAtEverySize) {
  tools::set_palette({20, 36, 63});  // only the colours that are the same in every hue are used
  const auto colours = {tools::kWhite, tools::kFace, tools::kExitFace, tools::kBlack};
  const std::vector<double> design = shares_at(64, file("icon64.png"), colours);
  ASSERT_EQ(design.size(), colours.size());
  EXPECT_GT(design[1], 0.15) << "the zones are the icon's largest part";
  for (const int size : {tools::kIconMinSize, 48, 64, 128, tools::kIconMaxSize}) {
    const std::vector<double> shares =
        shares_at(size, file("icon" + std::to_string(size) + ".png"), colours);
    ASSERT_EQ(shares.size(), design.size());
    for (size_t i = 0; i < shares.size(); ++i) {
      EXPECT_GT(shares[i], 0.002) << size << ": colour " << i << " is missing";
    }
    if (size == tools::kIconMinSize) continue;  // its lines take the zones' share
    for (size_t i = 0; i < 3; ++i) {            // the areas; the outline stays a pixel wide
      EXPECT_NEAR(shares[i], design[i], design[i] * 0.3) << size << ": colour " << i;
    }
  }
}

TEST_F(KivpicturesIconTest, TakesItsSizeOr64AndReplacesAnOldFile) {
  const std::string path = file("kivmenu.png");
  {
    FILE* old = std::fopen(path.c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs("an old icon", old);
    ASSERT_EQ(std::fclose(old), 0);
  }
  const Result made = kivpictures("--icon " + path);
  ASSERT_EQ(made.status, 0) << made.out;
  tools::PngImage image;
  std::string error;
  ASSERT_TRUE(tools::read_png(path, image, error)) << error;
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 64);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "a file was left beside the icon";
}

TEST_F(KivpicturesIconTest, RefusesWhatIsNoIconAndWritesNothing) {
  const std::string path = file("icon.png");
  const std::pair<std::string, int> kCases[] = {
      {"--icon", 2},
      {"--icon " + path + " 31", 2},
      {"--icon " + path + " 257", 2},
      {"--icon " + path + " 0", 2},
      {"--icon " + path + " 64px", 2},
      {"--icon " + path + " ''", 2},
      {"--icon " + path + " 99999999999999999999", 2},
      {"--icon " + path + " 64 48", 2},
      {"--icon --font " + path, 2},
      {"--icon " + file("no/such/folder/icon.png"), 1},
      {"--icon " + dir_.string(), 1},
  };
  for (const auto& [args, status] : kCases) {
    const Result r = kivpictures(args);
    EXPECT_EQ(r.status, status) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("kivpictures"), std::string::npos) << args << ": no message";
    EXPECT_FALSE(fs::exists(path)) << args;
  }
  EXPECT_TRUE(fs::is_directory(dir_));
  const Result help = kivpictures("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--icon FILE.png [SIZE]"), std::string::npos) << help.out;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

const std::string kBundled = std::string(KIVLIB_SOURCE_DIR) + "/pictures";

// The palette of the picture at `path`.
std::array<kivlib::RGBrec, 256> palette_of(const std::string& path) {
  tools::OwnedScreen picture;
  std::string error;
  EXPECT_TRUE(tools::load_pcx(path, picture, error)) << path << ": " << error;
  std::array<kivlib::RGBrec, 256> palette{};
  std::copy(std::begin(kivlib::RGB256), std::end(kivlib::RGB256), palette.begin());
  return palette;
}

bool same_palette(const std::array<kivlib::RGBrec, 256>& a,
                  const std::array<kivlib::RGBrec, 256>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
    return x.red == y.red && x.green == y.green && x.blue == y.blue;
  });
}

// The pictures committed in pictures/ are the ones kivpictures draws for the bundled menu, byte
// for byte: by default, named, and for the same menu with its pictures renamed and its screens
// after the first in the other order, whose art follows from where each screen is reached.
TEST_F(KivpicturesTest, DrawsTheBundledPicturesAsCommitted) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  std::vector<std::string> committed;
  for (const std::string& name : names_in(kBundled)) {
    if (fs::path(name).extension() == ".pcx") committed.push_back(name);
  }
  ASSERT_FALSE(committed.empty());

  std::string menu = contents(kBundled + "/menu.toml");
  for (size_t at = menu.find("picture = \""); at != std::string::npos;
       at = menu.find("picture = \"", at + 1)) {
    menu.insert(at + 11, "renamed-");
  }
  std::vector<std::string> blocks;  // each screen's table, from its line "[[screen]]" on
  for (size_t at = menu.find("\n[[screen]]"); at != std::string::npos;) {
    const size_t next = menu.find("\n[[screen]]", at + 1);
    blocks.push_back(menu.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  ASSERT_GT(blocks.size(), 2u);
  std::reverse(blocks.begin() + 1, blocks.end());
  std::string reordered;
  for (const std::string& block : blocks) reordered += block;
  write_text(file("reordered.toml"), reordered);

  const struct {
    const char* name;
    std::string args;
    const char* prefix;  // of each picture's name
  } runs[] = {
      {"default", "", ""},
      {"named", "--menu " + kBundled + "/menu.toml ", ""},
      {"reordered", "--menu " + file("reordered.toml") + " ", "renamed-"},
  };
  for (const auto& run : runs) {
    const std::string out = file(run.name);
    fs::create_directories(out);
    const Result made = kivpictures(run.args + out);
    ASSERT_EQ(made.status, 0) << run.name << ": " << made.out;
    std::vector<std::string> expected;
    for (const std::string& name : committed) expected.push_back(run.prefix + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(out), expected) << run.name;
    for (const std::string& name : committed) {
      EXPECT_TRUE(contents(out + "/" + run.prefix + name) == contents(kBundled + "/" + name))
          << run.name << ": " << name << " differs from the committed one";
    }
  }
}

// The example menu's pictures are what kivpictures draws from its file, and check takes them.
TEST_F(KivpicturesTest, DrawsTheExampleMenusPicturesAsCommitted) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const std::string example = std::string(KIVLIB_SOURCE_DIR) + "/examples/museum";
  const std::string out = file("museum");
  fs::create_directories(out);
  const Result made = kivpictures("--menu " + example + "/menu.toml " + out);
  ASSERT_EQ(made.status, 0) << made.out;
  std::vector<std::string> committed;
  for (const std::string& name : names_in(example)) {
    if (fs::path(name).extension() == ".pcx") committed.push_back(name);
  }
  EXPECT_EQ(names_in(out), committed);
  for (const std::string& name : committed) {
    EXPECT_TRUE(contents(out + "/" + name) == contents(example + "/" + name))
        << name << " differs from the committed one";
  }
  const app::MenuRead read = app::ReadMenuFile(example + "/menu.toml");
  ASSERT_TRUE(read.menu) << read.errors().front();
  const tools::MenuCheck check = tools::check_menu(*read.menu, example);
  EXPECT_TRUE(check.problems.empty()) << check.problems.front();
  EXPECT_TRUE(check.warnings.empty()) << check.warnings.front();
}

// A menu of four levels: the first screen, two modules, a text page of the second and a page
// below that, which shares the text page's picture.
const std::string kDeepMenu = R"([[screen]]
id = "inicio"
picture = "inicio.pcx"
zones = [
  { rect = [40, 100, 200, 60], action = "open:uno", label = "Uno" },
  { rect = [300, 100, 200, 60], action = "open:dos", label = "Dos" },
  { rect = [500, 400, 100, 50], action = "exit", label = "Salir" },
]

[[screen]]
id = "mas"
title = "Más"
picture = "dos-texto.pcx"
zones = [{ rect = [500, 400, 100, 50], action = "back", label = "Volver" }]

[[screen]]
id = "uno"
picture = "uno.pcx"
zones = [{ rect = [500, 400, 100, 50], action = "back", label = "Volver" }]

[[screen]]
id = "dos"
picture = "dos.pcx"
zones = [
  { rect = [500, 400, 100, 50], action = "back", label = "Volver" },
  { rect = [60, 380, 150, 60], action = "open:dos-texto", label = "Texto" },
]

[[screen]]
id = "dos-texto"
picture = "dos-texto.pcx"
zones = [
  { rect = [500, 400, 100, 50], action = "back", label = "Volver" },
  { rect = [60, 380, 150, 60], action = "open:mas", label = "Más" },
]
)";

// The pictures of a menu of one's own: one for each picture named, all of them accepted by
// kivpcx check, each in the colours of its place in the menu (those of the bundled pictures at
// the same place).
TEST_F(KivpicturesTest, DrawsAMenuFileAfterItsShapeAndCheckAcceptsIt) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  write_text(file("deep.toml"), kDeepMenu);
  const std::string out = file("deep");
  fs::create_directories(out);
  const Result made = kivpictures("--menu " + file("deep.toml") + " " + out);
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_EQ(names_in(out),
            (std::vector<std::string>{"dos-texto.pcx", "dos.pcx", "inicio.pcx", "uno.pcx"}));
  const app::MenuRead read = app::ReadMenuFile(file("deep.toml"));
  ASSERT_TRUE(read.menu) << read.errors().front();
  const tools::MenuCheck found = tools::check_menu(*read.menu, out);
  EXPECT_TRUE(found.problems.empty()) << found.problems.front();
  EXPECT_TRUE(found.warnings.empty()) << found.warnings.front();
  const struct {
    const char* drawn;
    const char* like;  // the bundled picture at the same place
  } places[] = {
      {"inicio.pcx", "mu.pcx"},
      {"uno.pcx", "_ltext.pcx"},        // the first module
      {"dos.pcx", "_3.pcx"},            // the second
      {"dos-texto.pcx", "t_6153.pcx"},  // the second's text page
  };
  for (const auto& p : places) {
    EXPECT_TRUE(same_palette(palette_of(out + "/" + p.drawn), palette_of(kBundled + "/" + p.like)))
        << p.drawn << " is not in the colours of " << p.like;
  }
}

// A button shows its caption, or its label when it has none; a menu file with errors draws
// nothing and says where they are.
TEST_F(KivpicturesTest, LabelsTheButtonsAndRefusesABadMenuFile) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const auto menu = [](const std::string& label, const std::string& caption = "") {
    return "[[screen]]\n"
           "id = \"inicio\"\n"
           "picture = \"inicio.pcx\"\n"
           "zones = [\n"
           "  { rect = [40, 100, 200, 60], action = \"open:pagina\", label = \"" +
           label + "\"" + (caption.empty() ? "" : ", caption = \"" + caption + "\"") +
           " },\n"
           "  { rect = [500, 400, 100, 50], action = \"exit\", label = \"Salir\" },\n"
           "]\n"
           "[[screen]]\n"
           "id = \"pagina\"\n"
           "title = \"Página\"\n"
           "picture = \"pagina.pcx\"\n"
           "zones = [{ rect = [500, 400, 100, 50], action = \"back\", label = \"Volver\" }]\n";
  };
  std::map<std::string, std::string> first_picture;
  const struct {
    const char* name;
    const char* label;
    const char* caption;
  } cases[] = {{"captioned", "Página", "Dos"}, {"labelled", "Dos", ""}, {"other", "Otra", ""}};
  for (const auto& c : cases) {
    const std::string dir = file(c.name);
    fs::create_directories(dir);
    write_text(dir + ".toml", menu(c.label, c.caption));
    const Result made = kivpictures("--menu " + dir + ".toml " + dir);
    ASSERT_EQ(made.status, 0) << c.name << ": " << made.out;
    first_picture[c.name] = contents(dir + "/inicio.pcx");
  }
  EXPECT_TRUE(first_picture["captioned"] == first_picture["labelled"]);
  EXPECT_FALSE(first_picture["other"] == first_picture["labelled"]);

  std::string wrong = menu("Otra");
  wrong.replace(wrong.find("open:pagina"), 11, "open:nowhere");
  write_text(file("bad.toml"), wrong);
  const std::string out = file("bad");
  fs::create_directories(out);
  const Result bad = kivpictures("--menu " + file("bad.toml") + " " + out);
  EXPECT_EQ(bad.status, 1) << bad.out;
  EXPECT_TRUE(has_prefix(bad.out, "kivpictures: " + file("bad.toml") + ":5: ")) << bad.out;
  EXPECT_TRUE(fs::is_empty(out));
  const Result missing = kivpictures("--menu " + file("none.toml") + " " + out);
  EXPECT_EQ(missing.status, 1) << missing.out;
  EXPECT_TRUE(has_prefix(missing.out, "kivpictures: " + file("none.toml") + ": ")) << missing.out;
  EXPECT_EQ(kivpictures(out + " --menu").status, 2);
  const Result help = kivpictures("--help");
  EXPECT_NE(help.out.find("[--menu MENU.toml] DIR"), std::string::npos) << help.out;
}

// A menu of one screen titled `title`, its exit zone's button captioned `caption`.
std::string titled_menu(const std::string& title, const std::string& caption) {
  return "[[screen]]\n"
         "id = \"inicio\"\n"
         "picture = \"inicio.pcx\"\n"
         "title = \"" +
         title +
         "\"\n"
         "zones = [\n"
         "  { rect = [500, 400, 100, 50], action = \"exit\", label = \"Salir\", caption = \"" +
         caption + "\" },\n]\n";
}

// Every character the font has is drawn, whatever its length in UTF-8: a title or caption with
// it is another picture than the same words without it. One the font lacks is left out, and
// told with its line and its code.
TEST_F(KivpicturesTest, DrawsEveryCharacterTheFontHasAndTellsTheOthers) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const auto draw = [&](const std::string& name, const std::string& title,
                        const std::string& caption) {
    const std::string dir = file(name);
    fs::create_directories(dir);
    write_text(dir + ".toml", titled_menu(title, caption));
    const Result made = kivpictures("--menu " + dir + ".toml " + dir);
    EXPECT_EQ(made.status, 0) << name << ": " << made.out;
    return std::make_pair(contents(dir + "/inicio.pcx"), made.out);
  };
  const std::string plain = draw("plain", "Precio hoy", "Fin").first;
  const struct {
    const char* name;
    const char* title;
    const char* caption;
  } drawn[] = {
      // Each the plain words with characters put in, none of them a space.
      {"em-dash", "Precio \u2014hoy", "Fin"},      {"euro", "Precio \u20achoy", "Fin"},
      {"quotes", "Precio \u201choy\u201d", "Fin"}, {"single", "Precio \u2018hoy\u2019", "Fin"},
      {"ellipsis", "Precio hoy\u2026", "Fin"},     {"caption", "Precio hoy", "Fi\u2014n"},
  };
  for (const auto& c : drawn) {
    const auto [picture, out] = draw(c.name, c.title, c.caption);
    EXPECT_FALSE(picture == plain) << c.name << ": the character was not drawn";
    EXPECT_EQ(out.find("the font has no"), std::string::npos) << c.name << ": " << out;
  }
  const auto [lacking, out] = draw("lacking", "Precio \u6f22hoy", "Fin\U0001F9E9");
  EXPECT_TRUE(lacking == plain) << "a character the font lacks left a mark";
  const std::string menu = file("lacking.toml");
  EXPECT_NE(out.find("kivpictures: " + menu +
                     ":1: screen \"inicio\"'s title: the font has no \"\u6f22\" (U+6F22); it "
                     "is left out\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("kivpictures: " + menu +
                     ":6: screen \"inicio\", zone 1: the font has no \"\U0001F9E9\" (U+1F9E9)"),
            std::string::npos)
      << out;
}

// The pictures go into their folder only, whatever the menu file names, over the user's own
// files only with --force (which make pictures gives), and what it writes is told in printable
// characters.
TEST_F(KivpicturesTest, WritesOnlyIntoItsFolderAndOverFilesOnlyWithForce) {
  if (!fs::exists(tools::kDefaultFont)) GTEST_SKIP() << "no font " << tools::kDefaultFont;
  const tools_test::into_folder::Tool tool{KIVPICTURES_BINARY, "", "kivpictures: "};
  tools_test::into_folder::expect_no_way_out(dir_ / "ways_out", tool);
  tools_test::into_folder::expect_writes_over_only_with_force(dir_ / "own", tool);
  EXPECT_TRUE(has_prefix(kivpictures("--help").out, "usage: kivpictures [--force] "));

  const std::string out = file("escaped");
  fs::create_directories(out);
  write_text(file("escaped.toml"), tools_test::into_folder::menu_with("\\u001b]0;pwn\\u0007x.pcx"));
  const Result made = kivpictures("--menu " + file("escaped.toml") + " " + out);
  EXPECT_EQ(made.status, 0) << made.out;
  EXPECT_NE(made.out.find("kivpictures: wrote " + out + "/\\x1b]0;pwn\\x07x.pcx\n"),
            std::string::npos)
      << made.out;
  EXPECT_EQ(made.out.find_first_of("\x1b\x07"), std::string::npos) << made.out;
  const Result not_a_folder = kivpictures("--menu " + file("escaped.toml") + " " + file("none"));
  EXPECT_EQ(not_a_folder.status, 1) << not_a_folder.out;
  EXPECT_EQ(not_a_folder.out, "kivpictures: " + file("none") + ": no such folder\n");
  const Result a_file = kivpictures("--menu " + file("escaped.toml") + " " + file("escaped.toml"));
  EXPECT_EQ(a_file.status, 1) << a_file.out;
  EXPECT_EQ(a_file.out, "kivpictures: " + file("escaped.toml") + ": not a folder\n");
}

// A font that cannot be loaded is told with where the default comes from and how to name
// another, and nothing is drawn; --version names the program and the library's version.
TEST_F(KivpicturesTest, TellsAFontItCannotLoadAndItsVersion) {
  write_text(file("words.ttf"), "not a font\n");
  const std::string out = file("no_font");
  fs::create_directories(out);
  const Result r = kivpictures("--font " + file("words.ttf") + " " + out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "kivpictures: cannot load the font " + file("words.ttf") +
                       " (the default font comes with Debian's fonts-dejavu-core; --font "
                       "FILE.ttf names another)\n");
  EXPECT_TRUE(fs::is_empty(out));
  const Result version = kivpictures("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("kivpictures ") + KIVLIB_VERSION + "\n");
}

// A menu file of one key 175,000 tables deep is refused with its line; it never crashes the
// tool, and nothing is drawn.
TEST_F(KivpicturesTest, AMenuFileNestedDeepIsRefusedWithItsLine) {
  write_text(file("deep.toml"), tools_test::into_folder::deeply_nested_menu());
  const std::string out = file("out");
  fs::create_directories(out);
  const Result r = kivpictures("--menu " + file("deep.toml") + " " + out);
  EXPECT_EQ(r.status, 1) << r.out.substr(0, 300);
  EXPECT_TRUE(has_prefix(r.out, "kivpictures: " + file("deep.toml") + ":1: "))
      << r.out.substr(0, 300);
  EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace

#else

TEST(KivpicturesIcon, NotBuilt) { GTEST_SKIP() << "kivpictures needs FreeType"; }

#endif
