// kivpictures --icon as the build runs it for the desktop: the menu's icon as a PNG at each
// size, drawn to that size, and refused sizes and places that leave nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef KIVPICTURES_BINARY

#include <array>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kivlib/kivlib.h"
#include "platform/vga_dac.h"
#include "tools/picture_art.h"
#include "tools/png_image.h"
#include "tools/run_tool.h"

namespace {

namespace fs = std::filesystem;

using tools_test::Result;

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

class KivpicturesIconTest : public ::testing::Test {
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

}  // namespace

#else

TEST(KivpicturesIcon, NotBuilt) { GTEST_SKIP() << "kivpictures needs FreeType"; }

#endif
