// SPDX-License-Identifier: Zlib
// kivpcx: the authoring kit for the menu's pictures. Converts between PNG and the menu's PCX
// files, tells what a PCX file holds, checks a menu file and its pictures, and writes templates
// with every zone drawn, to paint over.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/escaped.h"
#include "kivlib/kivlib.h"
#include "kivlib/version.h"
#include "platform/host/messages.h"
#include "platform/vga_dac.h"
#include "tools/file_io.h"
#include "tools/into_folder.h"
#include "tools/menu_set.h"
#include "tools/pcx_file.h"
#include "tools/pcx_report.h"
#include "tools/picture_art.h"
#include "tools/png_image.h"
#include "tools/publish.h"
#include "tools/quantise.h"

namespace {

using Args = std::vector<std::string>;

// Exit statuses; kUsage also makes main print the command's usage text on stderr.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// One entry of kCommands. run gets the arguments after the command's name and returns the exit
// status.
struct Command {
  const char* name;
  const char* usage;  // the --help text
  int (*run)(const Args& args);
};

int fail(const std::string& what) {
  platform::tell("kivpcx", what);
  return kFailed;
}

bool wants_help(const Args& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Splits `args` into flags (as given in `known`) and the rest; false on an unknown flag.
bool take_flags(const Args& args, const std::vector<std::string>& known, std::vector<bool>& set,
                Args& rest) {
  // set gets one entry per known flag, in the same order, so callers may read flags[0] only after
  // this call. rest is appended to, not cleared.
  set.assign(known.size(), false);
  for (const std::string& a : args) {
    bool matched = false;
    for (size_t i = 0; i < known.size(); ++i) {
      if (a == known[i]) set[i] = matched = true;
    }
    if (matched) continue;
    // A lone "-" counts as an ordinary argument; a file whose name starts with a dash has to be
    // given as ./-name.
    if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "kivpcx: unknown option %s\n", a.c_str());
      return false;
    }
    rest.push_back(a);
  }
  return true;
}

// Reports on each file in turn. A file that cannot be read does not stop the loop: its error stays
// in its report and decides the exit status, and a JSON array is still closed.
int cmd_info(const Args& args) {
  std::vector<bool> flags;
  Args files;
  if (!take_flags(args, {"--json"}, flags, files) || files.empty()) return kUsage;
  const bool json = flags[0];
  bool all_read = true;
  if (json) std::fputs("[", stdout);
  for (size_t i = 0; i < files.size(); ++i) {
    const tools::PcxReport report = tools::report_pcx(files[i]);
    all_read = all_read && report.error.empty();
    const std::string text =
        json ? tools::format_json(files[i], report) : tools::format_report(files[i], report);
    // The separator goes before each entry but the first, so the array has no trailing comma.
    std::fputs(json && i > 0 ? ",\n " : "", stdout);
    std::fputs(text.c_str(), stdout);
  }
  if (json) std::fputs("]\n", stdout);
  return all_read ? 0 : kFailed;
}

// RGB256 in 8-bit levels: its 6-bit levels widened the way the window shows them.
std::array<uint8_t, 768> shown_palette() {
  // RGB256 is the library's global palette, so the result describes the picture loaded last: call
  // this after load_pcx and before anything else sets the palette.
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 256; ++i) {
    palette[i * 3] = platform::widen_level(kivlib::RGB256[i].red);
    palette[i * 3 + 1] = platform::widen_level(kivlib::RGB256[i].green);
    palette[i * 3 + 2] = platform::widen_level(kivlib::RGB256[i].blue);
  }
  return palette;
}

int cmd_to_png(const Args& args) {
  std::vector<bool> flags;
  Args files;
  if (!take_flags(args, {}, flags, files) || files.size() != 2) return kUsage;
  tools::OwnedScreen picture;
  std::string error;
  // Fills the picture and, as a side effect, RGB256, which shown_palette reads below.
  if (!tools::load_pcx(files[0], picture, error)) return fail(files[0] + ": " + error);
  tools::PngImage image;
  image.width = picture.get().AX;
  image.height = picture.get().AY;
  image.indexed = true;
  image.colours = 256;
  for (int y = 0; y < image.height; ++y) {
    // Lines holds a pointer to each row. A pixel is one byte, its colour number, so the rows are
    // appended unchanged from top to bottom.
    const uint8_t* row = picture.get().Lines[y];
    image.pixels.insert(image.pixels.end(), row, row + image.width);
  }
  image.palette = shown_palette();
  if (!tools::write_png(files[1], image, error)) return fail(files[1] + ": " + error);
  return 0;
}

// Takes "OPTION VALUE" out of `args`; false when the value is missing.
bool take_value(Args& args, const char* option, std::string& value) {
  // Only the first use of the option is taken out. With --font a --font b the second pair stays in
  // args, and take_flags then refuses it as an unknown option.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != option) continue;
    if (i + 1 >= args.size()) return false;
    value = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return true;
  }
  // An absent option is no error: value keeps what the caller put there, such as the default font
  // path.
  return true;
}

// "RRGGBB" or "#RRGGBB" in hexadecimal.
bool parse_colour(std::string text, tools::Rgb& colour) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  // After this test stoul cannot throw, as six hexadecimal digits reach at most ffffff. A sign, a
  // space or a 0x prefix fails here.
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  const unsigned long value = std::stoul(text, nullptr, 16);
  // Each cast keeps the low byte: 1a2b3c gives 1a after the shift by 16, 2b after the shift by 8,
  // and 3c unshifted.
  colour = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
  return true;
}

std::string colour_text(tools::Rgb c) {
  // Six digits and the closing null need 7 bytes.
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// The name the bundled menu gives its first screen's picture, the one that holds the cursor.
constexpr const char* kCursorPicture = "mu.pcx";

// Compares the file name alone, whatever the folder: new/mu.pcx counts, new/MU.pcx does not. No
// menu file is consulted, so a first picture of another name gets the general rule in
// default_colour0.
bool is_menu_picture(const std::string& path) {
  return std::filesystem::path(path).filename() == kCursorPicture;
}

// Colour 0 of a reduced picture when none is named: in the menu picture the colour around the
// cursor image, which the cursor takes as transparent; in any other, the most frequent colour,
// its large background, which the menu fades in first.
tools::Rgb default_colour0(const tools::PngImage& image, const std::string& out) {
  // Left empty, the list asks most_frequent for the whole picture.
  std::vector<size_t> at;
  if (is_menu_picture(out)) {
    for (const tools::Pixel& p : tools::around_cursor()) {
      // Turns a point into an index into the pixels, which lie row by row: (35,29) in an image 640
      // wide is 29 * 640 + 35 = 18595.
      at.push_back(static_cast<size_t>(p.y) * image.width + p.x);
    }
  }
  return tools::most_frequent(image, at);
}

// What the options of from-png ask of the colour numbers.
struct ColourChoice {
  bool dither = false;
  bool named_zero = false;  // --colour0 given: `zero`
  tools::Rgb zero;
  std::string palette_of;  // --palette-of, or empty
};

// `in` is the PNG's name and `out` the picture's; false with the whole message in `error`.
bool choose_colours(tools::PngImage& image, const ColourChoice& choice, const std::string& in,
                    const std::string& out, std::string& error) {
  // --palette-of comes first and applies to palette PNGs too, which then lose their own colour
  // numbers.
  if (!choice.palette_of.empty()) {
    // The picture is loaded only for its palette, which load_pcx leaves in RGB256 for
    // shown_palette; its pixels are dropped.
    tools::OwnedScreen picture;
    if (!tools::load_pcx(choice.palette_of, picture, error)) {
      error = choice.palette_of + ": " + error;
      return false;
    }
    tools::map_onto_palette(image, shown_palette(), choice.dither);
    return true;
  }
  // A palette PNG needs no reduction, so --dither has no effect on it. Without --colour0 it goes
  // through unchanged; with it, a colour its palette does not hold is an error, not replaced by
  // the nearest one.
  if (image.indexed) {
    if (!choice.named_zero || tools::make_colour_zero(image, choice.zero)) return true;
    error = in + ": no colour " + colour_text(choice.zero) + " in its palette";
    return false;
  }
  // Settled before the reduction, because default_colour0 counts the colours of the PNG as it was
  // read.
  const tools::Rgb zero = choice.named_zero ? choice.zero : default_colour0(image, out);
  if (tools::quantise(image, choice.dither, zero, error)) return true;
  error = in + ": " + error;
  return false;
}

// Reads the options of from-png into `choice`, and --shared's folder into `shared`; false, with
// the reason told, on bad ones.
bool take_colour_options(Args& args, ColourChoice& choice, std::string& shared) {
  std::string zero;
  std::vector<bool> flags;
  Args rest;
  if (!take_value(args, "--colour0", zero) ||
      !take_value(args, "--palette-of", choice.palette_of) ||
      !take_value(args, "--shared", shared) || !take_flags(args, {"--dither"}, flags, rest)) {
    return false;
  }
  args = rest;
  choice.dither = flags[0];
  choice.named_zero = !zero.empty();
  if (choice.named_zero && !parse_colour(zero, choice.zero)) {
    std::fprintf(stderr, "kivpcx: --colour0 %s: give the colour as RRGGBB in hexadecimal\n",
                 zero.c_str());
    return false;
  }
  if (choice.named_zero && !choice.palette_of.empty()) {
    std::fputs(
        "kivpcx: --colour0 and --palette-of do not go together: with --palette-of, "
        "colour 0 is that picture's\n",
        stderr);
    return false;
  }
  if (!shared.empty() && !choice.palette_of.empty()) {
    std::fputs(
        "kivpcx: --shared and --palette-of do not go together: --shared makes the set's "
        "palette\n",
        stderr);
    return false;
  }
  return true;
}

// Reads the PNG `path`, which must be 640x480; false with the whole message in `error`.
bool read_menu_png(const std::string& path, tools::PngImage& image, std::string& error) {
  if (!tools::read_png(path, image, error)) {
    error = path + ": " + error;
    return false;
  }
  if (image.width == tools::kMenuWidth && image.height == tools::kMenuHeight) return true;
  error = path + ": " + std::to_string(image.width) + "x" + std::to_string(image.height) +
          ": a menu picture is 640x480; resize it in your paint program first";
  return false;
}

// Writes the indexed 640x480 `image` as the menu picture `out`, its levels cut to 6 bits.
bool write_picture(const tools::PngImage& image, const std::string& out, std::string& error) {
  tools::OwnedScreen picture;
  if (!picture.create(tools::kMenuWidth, tools::kMenuHeight)) {
    error = "out of memory";
    return false;
  }
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(picture.get().Lines[y], image.pixels.data() + static_cast<size_t>(y) * image.width,
                static_cast<size_t>(image.width));
  }
  for (int i = 0; i < 256; ++i) {
    kivlib::RGB256[i] = {static_cast<uint8_t>(image.palette[i * 3] >> 2),
                         static_cast<uint8_t>(image.palette[i * 3 + 1] >> 2),
                         static_cast<uint8_t>(image.palette[i * 3 + 2] >> 2)};
  }
  if (tools::save_pcx(out, picture.get(), error)) return true;
  error = out + ": " + error;
  return false;
}

// Tells how far the colours the picture `out` shows are from those of the PNG `in`, and warns
// when they are far: a palette that lacks the picture's colours would change them silently.
void tell_colour_error(const tools::PngImage& original, const tools::PngImage& mapped,
                       const std::string& in, const std::string& out, const ColourChoice& choice) {
  const tools::ColourError e = tools::colour_error(original, mapped);
  const std::string shown_in = app::EscapeControls(in);
  const std::string shown_out = app::EscapeControls(out);
  std::printf("kivpcx: wrote %s: its colours are %.1f from %s's on average, %.1f at worst\n",
              shown_out.c_str(), e.mean, shown_in.c_str(), e.worst);
  if (e.mean <= tools::kFarMeanError) return;
  const std::string advice =
      choice.palette_of.empty()
          ? "--dither may bring it closer"
          : "the palette of " + app::EscapeControls(choice.palette_of) +
                " lacks its colours; kivpcx from-png --shared DIR A.png B.png ... makes one "
                "palette for the whole set";
  char mean[32];
  std::snprintf(mean, sizeof mean, "%.1f", e.mean);
  platform::tell("kivpcx", "warning: " + shown_out + " is far from the colours of " + shown_in +
                               " (" + mean + " on average, more than " +
                               std::to_string(static_cast<int>(tools::kFarMeanError)) +
                               "): " + advice);
}

int from_png_shared(const std::string& dir, const Args& pngs, const ColourChoice& choice);

int cmd_from_png(const Args& args) {
  Args files = args;
  ColourChoice choice;
  std::string shared;
  if (!take_colour_options(files, choice, shared)) return kUsage;
  if (!shared.empty()) return files.empty() ? kUsage : from_png_shared(shared, files, choice);
  if (files.size() != 2) return kUsage;
  tools::PngImage image;
  std::string error;
  if (!read_menu_png(files[0], image, error)) return fail(error);
  const tools::PngImage original = image;
  if (!choose_colours(image, choice, files[0], files[1], error)) return fail(error);
  if (!write_picture(image, files[1], error)) return fail(error);
  tell_colour_error(original, image, files[0], files[1], choice);
  return 0;
}

// The picture each PNG of a set becomes in `dir`: its name with .pcx for .png. Empty, with the
// reason in `error`, when two would be the same or one would not land inside `dir`.
std::vector<std::string> shared_outputs(const std::string& dir, const Args& pngs,
                                        std::string& error) {
  std::vector<std::string> names;
  for (const std::string& png : pngs) {
    const std::string name = std::filesystem::path(png).stem().string() + ".pcx";
    const auto same = std::find(names.begin(), names.end(), name);
    if (same != names.end()) {
      error = app::EscapeControls(pngs[static_cast<size_t>(same - names.begin())] + " and " + png +
                                  " would both be " + tools::picture_path(dir, name));
      return {};
    }
    if (const std::string why = tools::why_not_into(dir, name); !why.empty()) {
      error = app::EscapeControls(tools::picture_path(dir, name)) + " " + why;
      return {};
    }
    names.push_back(name);
  }
  for (std::string& name : names) name = tools::picture_path(dir, name);
  return names;
}

// Colour 0 of a set: --colour0's; else the one its menu picture needs, when the set holds it;
// else the first picture's background.
tools::Rgb shared_colour0(const std::vector<tools::PngImage>& images,
                          const std::vector<std::string>& outs, const ColourChoice& choice) {
  if (choice.named_zero) return choice.zero;
  size_t from = 0;
  while (from < outs.size() && !is_menu_picture(outs[from])) ++from;
  if (from == outs.size()) from = 0;
  return default_colour0(images[from], outs[from]);
}

// from-png --shared DIR A.png B.png ...: one palette made for all the pictures, each written as
// DIR/A.pcx, DIR/B.pcx ...; nothing is written unless every PNG can be read and every picture
// lands inside DIR.
int from_png_shared(const std::string& dir, const Args& pngs, const ColourChoice& choice) {
  if (const std::string why = tools::why_no_folder(dir); !why.empty()) return fail(why);
  std::string error;
  const std::vector<std::string> outs = shared_outputs(dir, pngs, error);
  if (outs.empty()) return fail(error);
  std::vector<tools::PngImage> originals(pngs.size());
  for (size_t i = 0; i < pngs.size(); ++i) {
    tools::PngImage image;
    if (!read_menu_png(pngs[i], image, error)) return fail(error);
    originals[i] = tools::as_rgb(image);
  }
  std::vector<tools::PngImage> images = originals;
  std::vector<tools::PngImage*> set;
  for (tools::PngImage& image : images) set.push_back(&image);
  if (!tools::quantise_set(set, choice.dither, shared_colour0(originals, outs, choice), error)) {
    return fail(error);
  }
  for (size_t i = 0; i < images.size(); ++i) {
    if (!write_picture(images[i], outs[i], error)) return fail(error);
    tell_colour_error(originals[i], images[i], pngs[i], outs[i], choice);
  }
  return 0;
}

// stat follows links, so a link to a folder counts; a path that cannot be examined does not.
bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Prints each error after the program's name; kFailed.
int fail_all(const std::vector<std::string>& errors) {
  for (const std::string& e : errors) fail(e);
  return kFailed;
}

int cmd_check(const Args& args) {
  Args rest = args;
  std::string pictures;
  std::vector<bool> flags;
  Args named;
  if (!take_value(rest, "--pictures", pictures) || !take_flags(rest, {}, flags, named) ||
      named.size() != 1) {
    return kUsage;
  }
  const std::string& target = named[0];
  std::string menu_path = target;
  std::string dir = app::MenuFolder(target);
  if (is_folder(target)) {
    // The folder's own menu file, even one that cannot be read; without one, the bundled menu
    // on the pictures the folder holds.
    dir = target;
    menu_path = app::FolderMenuFile(target);
    if (menu_path.empty() && !pictures.empty()) {
      std::fprintf(stderr, "kivpcx: %s has no %s: --pictures goes with a menu file\n",
                   target.c_str(), app::kMenuFileName);
      return kUsage;
    }
  }
  if (!pictures.empty()) {
    if (const std::string why = tools::why_no_folder(pictures); !why.empty()) return fail(why);
    dir = pictures;
  }
  const app::MenuRead read = app::ReadMenuFileOrBundled(menu_path);
  if (!read.menu) {
    // The file's own errors are what check finds: one line each, as its problems are.
    for (const std::string& e : read.errors()) std::printf("%s\n", e.c_str());
    return kFailed;
  }
  const tools::MenuCheck found = tools::check_menu(*read.menu, dir);
  for (const std::string& p : found.problems) std::printf("%s\n", p.c_str());
  for (const std::string& w : found.warnings) std::printf("warning: %s\n", w.c_str());
  if (!found.problems.empty()) return kFailed;
  std::printf("%s: the %d pictures make a working menu\n", target.c_str(), found.pictures);
  return 0;
}

// One template: a grey picture with every zone of the screen drawn where the menu sets it and
// labelled with its number and label, highest first so that where zones overlap the winner is
// on top. A label too long for its button gives way to the number alone, which the painter
// needs most.
void draw_template(const tools::LabelledScreen& screen, bool holds_cursor, tools::Font& font) {
  // The grey goes into RGB256, from where save_pcx stores it with the picture.
  tools::set_palette({44, 44, 44});
  // Drawn first: the canvas is shared by all templates and still holds the previous one.
  draw_background(screen.title.c_str(), font);
  for (auto z = screen.zones.rbegin(); z != screen.zones.rend(); ++z) {
    const std::string number = std::to_string(z->number);
    const bool fits = tools::fits_on_button(z->rect, z->label.c_str(), font);
    draw_button(z->rect, fits ? z->label.c_str() : number.c_str(), tools::kFace, font);
  }
  // Drawn last, so that no zone covers the cursor image.
  if (holds_cursor) tools::draw_cursor_image();
}

int cmd_template(const Args& args) {
  Args rest = args;
  std::string font_path = tools::kDefaultFont;
  std::string menu_path;
  std::vector<bool> flags;
  Args dirs;
  if (!take_value(rest, "--font", font_path) || !take_value(rest, "--menu", menu_path) ||
      !take_flags(rest, {"--force"}, flags, dirs) || dirs.size() != 1) {
    return kUsage;
  }
  const std::string& dir = dirs[0];
  if (const std::string why = tools::why_no_folder(dir); !why.empty()) return fail(why);
  const app::MenuRead read = app::ReadMenuFileOrBundled(menu_path);
  if (!read.menu) return fail_all(read.errors());
  // Nothing is written unless every picture can be, inside the folder.
  const std::vector<std::string> leaving = tools::pictures_leaving(*read.menu, dir);
  if (!leaving.empty()) return fail_all(leaving);
  const std::string in_the_way = flags[0] ? "" : tools::picture_in_the_way(*read.menu, dir);
  if (!in_the_way.empty()) {
    return fail(in_the_way + " exists; templates go into a folder without the menu's pictures " +
                "(--force writes over them)");
  }
  // Screens that share a picture share its template: the first of them draws it.
  const std::vector<tools::LabelledScreen> all = tools::menu_screens(*read.menu);
  std::vector<tools::LabelledScreen> screens;
  for (const size_t i : tools::first_screens(*read.menu)) screens.push_back(all[i]);
  // The font library would wait forever on a FIFO: only a file is handed to it.
  const std::string not_file = tools::not_a_file_reason(font_path);
  if (!not_file.empty()) return fail("cannot load the font " + font_path + ": " + not_file);
  tools::Font font(font_path.c_str());
  if (!font.ok()) return fail("cannot load the font " + font_path + " " + tools::kFontHint);
  tools::OwnedScreen canvas;
  if (!canvas.create(tools::kMenuWidth, tools::kMenuHeight)) return fail("out of memory");
  kivlib::SetOut(canvas.get());
  for (size_t i = 0; i < screens.size(); ++i) {
    draw_template(screens[i], i == 0, font);
    const std::string path = tools::picture_path(dir, screens[i].picture);
    const std::string shown = app::EscapeControls(path);
    std::string error;
    if (!tools::save_pcx(path, canvas.get(), error)) return fail(shown + ": " + error);
    std::printf("kivpcx: wrote %s\n", shown.c_str());
  }
  return 0;
}

const Command kCommands[] = {
    {"info",
     "usage: kivpcx info [--json] FILE.pcx...\n"
     "Shows each file's header (size, window, BytesPerLine, planes, palette marker), where its\n"
     "pixel data ends, and whether the menu's reader decodes it exactly as the file means, with\n"
     "a warning for each way it would not. --json prints one JSON array instead.\n"
     "Exit status 1 when a file cannot be read.\n",
     cmd_info},
    {"to-png",
     "usage: kivpcx to-png FILE.pcx OUT.png\n"
     "Decodes FILE.pcx with the menu's reader and writes it as an indexed PNG: the same colour\n"
     "numbers, and the palette as the menu shows it (6-bit levels widened to 8 bits).\n",
     cmd_to_png},
    {"from-png",
     "usage: kivpcx from-png [--dither] [--colour0 RRGGBB | --palette-of PICTURE.pcx]\n"
     "                       IN.png OUT.pcx\n"
     "       kivpcx from-png [--dither] [--colour0 RRGGBB] --shared DIR A.png B.png ...\n"
     "Makes a menu picture from a 640x480 PNG. A palette PNG keeps its colour numbers and\n"
     "palette (levels cut to the menu's 6 bits); any other PNG is reduced to 256 colours\n"
     "(--dither spreads the error; without it flat areas stay flat). Transparency is dropped.\n"
     "With --shared, the PNGs of a set are reduced together to one palette made for all of\n"
     "them, so that the cursor keeps its colours on every screen, and written into DIR only,\n"
     "as DIR/A.pcx, DIR/B.pcx ...; nothing is written when one cannot be.\n"
     "\n"
     "Tells how far each picture's colours are from its PNG's: the distance of each pixel's\n"
     "colour as the menu shows it, in 8-bit levels of red, green and blue (0 to 441), on\n"
     "average and at worst. Warns when the average is above 24, which reducing to 256 colours\n"
     "stays below even for a picture of every colour: a palette that lacks the picture's\n"
     "colours, as --palette-of may give, turns them into others.\n"
     "\n"
     "Colour 0 is transparent in the cursor image of the first screen's picture, mu.pcx in the\n"
     "bundled menu, and the colour the menu fades in first on every screen. It will be:\n"
     "  with --palette-of    colour 0 of PICTURE.pcx: the PNG is mapped onto that picture's\n"
     "                       palette, each pixel to the nearest colour\n"
     "  with --colour0       the colour RRGGBB (hexadecimal; in a palette PNG, its first entry\n"
     "                       of that colour)\n"
     "  otherwise            a palette PNG's own colour 0; when reducing to mu.pcx, the colour\n"
     "                       around the cursor image (the area (19,10)-(35,29) outside columns\n"
     "                       19-33, rows 10-28); when reducing to any other picture, the PNG's\n"
     "                       most frequent colour (with --shared: mu.pcx's rule when the set\n"
     "                       makes one, else the first PNG's most frequent colour)\n",
     cmd_from_png},
    {"check",
     "usage: kivpcx check [--pictures DIR] MENU.toml | DIR\n"
     "Checks a menu file and the pictures of its screens, looked up beside it or in --pictures\n"
     "DIR. A folder DIR stands for DIR/menu.toml, or, when it has none, for the bundled menu\n"
     "on the pictures in DIR; a DIR/menu.toml that cannot be read is an error.\n"
     "Tells the menu file's errors, each with its line, and stops there. Then checks that every\n"
     "picture the screens name is there, 640x480, decoded exactly by the menu's reader and not\n"
     "all black in its palette; that the first screen's picture has the cursor image at columns\n"
     "19-33, rows 10-28 with colour 0 around it up to (35,29); and that every screen is shown\n"
     "from the first one through the zones that open screens. One line per problem; exit status\n"
     "1 if there is any.\n"
     "Warns (without failing) when a picture's palette gives the colour numbers of the cursor\n"
     "image other levels than the first screen's picture does: the cursor is drawn with the\n"
     "same numbers on every screen, so it would change colour there (from-png --shared gives\n"
     "a set one palette). And names each two zones of a screen that overlap, where the\n"
     "lower-numbered one takes the clicks, unless one of them marks the overlap as meant\n"
     "(overlaps = [N] in the menu file); a last line counts them.\n",
     cmd_check},
    {"template",
     "usage: kivpcx template [--force] [--font FILE.ttf] [--menu MENU.toml] DIR\n"
     "Writes the picture of every screen of the menu file (default: the bundled menu) as a\n"
     "template into DIR: every zone drawn where the menu sets it and labelled with its number\n"
     "and label, and the cursor image in the first screen's picture, to paint over. A picture\n"
     "that several screens name is drawn once, for the first of them. Refuses to write over\n"
     "pictures already in DIR unless --force. Writes nothing when a picture's name would leave\n"
     "DIR: an absolute path, a \"..\", or a link in DIR that leads out of it.\n",
     cmd_template},
    {"publish", tools::kPublishUsage, tools::publish},
};

void usage(FILE* out) {
  std::fputs(
      "usage: kivpcx COMMAND [ARGS]\n"
      "The authoring kit of the picture menu. Commands (kivpcx COMMAND --help for each):\n"
      "  info FILE.pcx...          what a PCX file holds, and warnings\n"
      "  to-png FILE.pcx OUT.png   a menu picture as PNG\n"
      "  from-png IN.png OUT.pcx   a 640x480 PNG as a menu picture (--shared: a set's)\n"
      "  check MENU.toml | DIR     do a menu and its pictures work?\n"
      "  template DIR              a menu's pictures with their zones drawn, to paint over\n"
      "  publish MENU.toml DIR     the menu as a web page, for any static web server\n"
      "kivpcx --version prints its name and version.\n"
      "Exit status: 0 done, 1 failed (with a message), 2 bad arguments.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage(stderr);
    return kUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    usage(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("kivpcx %s\n", KIVLIB_VERSION);
    return 0;
  }
  const Args args(argv + 2, argv + argc);
  for (const Command& c : kCommands) {
    if (name != c.name) continue;
    if (wants_help(args)) {
      std::fputs(c.usage, stdout);
      return 0;
    }
    const int status = c.run(args);
    if (status == kUsage) std::fputs(c.usage, stderr);
    return status;
  }
  std::fprintf(stderr, "kivpcx: unknown command %s\n", name.c_str());
  usage(stderr);
  return kUsage;
}
