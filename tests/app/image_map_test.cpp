// SPDX-License-Identifier: Zlib
// Image maps in the three formats GIMP's Image Map filter saves: the maps GIMP saved for the
// bundled menu picture, maps as other tools and people write them, and every fault refused
// with its file and line.
#include "app/image_map.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using app::MapFormat;
using app::MapRead;

// One expected area, filled by position in braces: the inclusive corners, the link, the label (""
// when the map gives none) and the line, counted from 1, where the map states the area.
struct Area {
  int left, top, right, bottom;
  std::string link, label;
  int line;
};

// Errors are compared first and without stopping, so a map refused by mistake shows its messages
// as well as the wrong count. The size check does stop, since the loop indexes both lists; it ends
// only this helper, and the calling test goes on.
void ExpectAreas(const MapRead& read, const std::vector<Area>& want) {
  EXPECT_EQ(read.errors(), std::vector<std::string>{});
  ASSERT_EQ(read.areas.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("area " + std::to_string(i + 1));
    const app::MapArea& got = read.areas[i];
    EXPECT_EQ(got.left, want[i].left);
    EXPECT_EQ(got.top, want[i].top);
    EXPECT_EQ(got.right, want[i].right);
    EXPECT_EQ(got.bottom, want[i].bottom);
    EXPECT_EQ(got.link, want[i].link);
    EXPECT_EQ(got.label, want[i].label);
    EXPECT_EQ(got.line, want[i].line);
  }
}

// The menu picture's ten zones as the menu sets them (left, top, width, height), as areas: a
// map's right and bottom are the last column and row, left + width - 1 and top + height - 1.
std::vector<Area> MenuZones(int first_line, int line_step, bool labelled) {
  struct Zone {
    int x, y, width, height;
    std::string link, label;
  };
  // Worked through the sum below, this zone becomes 14,148 to 554,199: 14 + 541 - 1 = 554 and 148
  // + 52 - 1 = 199.
  std::vector<Zone> zones = {{14, 148, 541, 52, "open:6152", "Módulo 6152"}};
  for (int i = 0; i < 7; ++i) {
    const std::string id = std::to_string(6153 + i);
    // Zones step by 77 but are 78 wide, so neighbours share one column: the first covers 14 to 91
    // and the second 91 to 168. The ids run from 6153 to 6159.
    zones.push_back({14 + 77 * i, 200, 78, 104, "open:" + id, "Módulo " + id});
  }
  zones.push_back({552, 147, 66, 156, "open:QZV", "Módulo QZV"});
  zones.push_back({531, 396, 75, 53, "exit", "Salir"});
  std::vector<Area> areas;
  int line = first_line;
  for (const Zone& z : zones) {
    areas.push_back(
        {z.x, z.y, z.x + z.width - 1, z.y + z.height - 1, z.link, labelled ? z.label : "", line});
    line += line_step;
  }
  return areas;
}

// The source folder is joined to the path as adjacent string literals, so the build must define
// KIVLIB_SOURCE_DIR as a quoted string.
std::string Fixture(const std::string& name) {
  return KIVLIB_SOURCE_DIR "/tests/fixtures/maps/" + name;
}

// The maps GIMP 2.10 saved for mu.pcx, header comments and all. CERN maps carry no ALT text.
TEST(ImageMapTest, ReadsTheMapsGimpSavedForTheMenuPicture) {
  struct Case {
    const char* file;
    MapFormat format;
    int first_line, line_step;
    bool labelled;
  };
  const Case cases[] = {
      {"mu_ncsa.map", MapFormat::kNcsa, 9, 2, true},
      {"mu_cern.map", MapFormat::kCern, 8, 1, false},
      {"mu.html", MapFormat::kHtml, 9, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Fixture(c.file);
    std::ifstream in(path, std::ios::binary);
    // Without this stop a missing fixture would read as empty text, which is detected as NCSA, and
    // the failure would point at the wrong cause.
    ASSERT_TRUE(in) << path;
    // The whole file is taken byte for byte. The extra parentheses around the first iterator keep
    // the line from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(app::DetectMapFormat(text), c.format);
    // Detection was given the text, but the reader gets only the path, so it has to open the file
    // and find the format by itself.
    ExpectAreas(app::ReadImageMap(path), MenuZones(c.first_line, c.line_step, c.labelled));
  }
}

// A map that must be read without a fault. The name appears only in the trace of a failure.
struct Good {
  const char* name;
  std::string text;
  MapFormat format;
  std::vector<Area> areas;
};

void ExpectGood(const std::vector<Good>& cases) {
  for (const Good& c : cases) {
    SCOPED_TRACE(c.name);
    // The parser is not told the format, so detection is checked on its own first: a wrong guess
    // then shows as such and not only as odd areas.
    EXPECT_EQ(app::DetectMapFormat(c.text), c.format);
    ExpectAreas(app::ParseImageMap(c.text, "mu.map"), c.areas);
  }
}

TEST(ImageMapTest, ReadsNcsaMaps) {
  ExpectGood({
      {"any case and spacing, CRLF",
       "  RECT\topen:a   1 , 2    3,4  \r\n",
       MapFormat::kNcsa,
       {{1, 2, 3, 4, "open:a", "", 1}}},
      {"the comment line just above is the label",
       "# Salir\nrect exit 1,2 3,4\n# note\n\nrect back 5,6 7,8\n",
       MapFormat::kNcsa,
       {{1, 2, 3, 4, "exit", "Salir", 2}, {5, 6, 7, 8, "back", "", 5}}},
      {"the last of several comments, never a #$ line",
       "# one\n#  two  \nrect a 1,2 3,4\n#$TITLE:map\nrect b 1,2 3,4\n",
       MapFormat::kNcsa,
       {{1, 2, 3, 4, "a", "two", 3}, {1, 2, 3, 4, "b", "", 5}}},
      {"a quoted label after the URL",
       "# comment\nrect exit \"Salir ya\" 1,2 3,4",
       MapFormat::kNcsa,
       {{1, 2, 3, 4, "exit", "Salir ya", 2}}},
      {"default skipped, 16-bit extremes, one pixel",
       "default open:x\nrect a -32768,-5 32767,0\nrect b 5,5 5,5\n",
       MapFormat::kNcsa,
       {{-32768, -5, 32767, 0, "a", "", 2}, {5, 5, 5, 5, "b", "", 3}}},
      {"a byte order mark and no final newline",
       "\xEF\xBB\xBFrect a 1,2 3,4",
       MapFormat::kNcsa,
       {{1, 2, 3, 4, "a", "", 1}}},
  });
}

TEST(ImageMapTest, ReadsCernMaps) {
  // Here the corners come before the URL, and a # comment never becomes a label. GIMP's comment
  // rectangles are known by their "imap:#$" URL and not by their 4096 corners: the same corners
  // with the URL "far" make a real area.
  ExpectGood({
      {"GIMP's comment rectangles skipped",
       "rect (4096,4096) (4096,4096) imap:#$AUTHOR:Ana Pérez\nrect (1,2) (3,4) exit\n",
       MapFormat::kCern,
       {{1, 2, 3, 4, "exit", "", 2}}},
      {"any case and spacing",
       "RECTANGLE( 1 , 2 )(3,4)   open:x  \r\n",
       MapFormat::kCern,
       {{1, 2, 3, 4, "open:x", "", 1}}},
      {"comments and default skipped, no label",
       "# Salir\ndefault open:x\n\trect (1,2) (3,4) exit\n",
       MapFormat::kCern,
       {{1, 2, 3, 4, "exit", "", 3}}},
      {"only GIMP's comment URL makes a comment",
       "rect (4096,4096) (4096,4096) far\n",
       MapFormat::kCern,
       {{4096, 4096, 4096, 4096, "far", "", 1}}},
  });
}

TEST(ImageMapTest, ReadsHtmlMaps) {
  // The label is the alt text, or the title when alt is absent or empty, as with "U" below. A
  // missing shape means a rectangle. The line is that of the area's own tag, and the text is taken
  // as UTF-8 even where a meta tag names another charset.
  ExpectGood({
      {"XHTML as GIMP writes it",
       "<img src=\"mu.pcx\" usemap=\"#map\" />\n\n<map name=\"map\">\n<!-- #$AUTHOR:x -->\n"
       "<area shape=\"rect\" coords=\"1,2,3,4\" alt=\"Salir\" href=\"exit\" />\n</map>\n",
       MapFormat::kHtml,
       {{1, 2, 3, 4, "exit", "Salir", 5}}},
      {"upper case, unquoted attributes, spaces in coords",
       "<MAP NAME=m>\n<AREA SHAPE=RECT COORDS=\" 1 , 2 ,3, 4 \" HREF=exit ALT=Salir>\n</MAP>",
       MapFormat::kHtml,
       {{1, 2, 3, 4, "exit", "Salir", 2}}},
      {"no shape, or rectangle; title without alt",
       "<map>\n<area coords=\"1,2,3,4\" href=a title=\"T\">\n"
       "<area shape=Rectangle coords=\"5,6,7,8\" href=b alt=\"\" title=\"U\">\n</map>",
       MapFormat::kHtml,
       {{1, 2, 3, 4, "a", "T", 2}, {5, 6, 7, 8, "b", "U", 3}}},
      {"areas outside a map ignored, every map read, default skipped",
       "<area coords=\"0,0,9,9\" href=out>\n<map name=a><area coords=\"1,2,3,4\" href=a></map>\n"
       "<p><map name=b>\n<area shape=default href=x>\n<area coords=\"5,6,7,8\" href=b>\n</map>\n"
       "<area coords=\"0,0,9,9\" href=out>",
       MapFormat::kHtml,
       {{1, 2, 3, 4, "a", "", 2}, {5, 6, 7, 8, "b", "", 5}}},
      {"entities decoded to UTF-8, whatever charset the page claims",
       "<meta charset=\"iso-8859-1\">\n<map><area coords=\"1,2,3,4\" href=\"open:6152\" "
       "alt=\"M&oacute;dulo &amp; m&#225;s ó\"></map>",
       MapFormat::kHtml,
       {{1, 2, 3, 4, "open:6152", "Módulo & más ó", 2}}},
  });
}

// A map that must be refused, with its complete list of messages in the order they are reported.
struct Bad {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
};

void ExpectBad(const std::vector<Bad>& cases) {
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole lists are compared, so an extra, missing or reordered message fails as surely as a
    // wrong word. The areas read beside the faults are not checked.
    EXPECT_EQ(app::ParseImageMap(c.text, "mu.map").errors(), c.errors);
  }
}

// These shared endings must match the reader's messages letter for letter. A test puts the file,
// the line and the shape before them, as in "mu.map:2: a circle: ".
const std::string kRectsOnly = "zones are rectangles only (draw it with the rectangle tool)";
const std::string kNoUrl = "a rectangle with no URL: give the area a link, its action";
const std::string kNcsaForm = "a rectangle is written \"rect URL X1,Y1 X2,Y2\"";
const std::string kCernForm = "a rectangle is written \"rect (X1,Y1) (X2,Y2) URL\"";
// Follows the quoted number, as in "32768" one past the top or "-32769" one past the bottom. HTML
// messages go on to quote the whole coords attribute after it.
const std::string kRange = "is out of range: coordinates are from -32768 to 32767";

TEST(ImageMapTest, RefusesFaultsInNcsaMaps) {
  // Most faults cost only their own line, so two bad lines give two messages. The 23-digit number
  // must be called out of range, not wrapped into a valid one. The NUL is added as a character
  // because a plain literal would end the string there, and the literal holding \xF3 is split
  // because the "d" after it would be read as another hex digit.
  ExpectBad({
      {"circle",
       "rect a 1,2 3,4\ncircle open:a 10,10 10,20",
       {"mu.map:2: a circle: " + kRectsOnly}},
      {"polygon", "poly a 1,1 5,1 3,4 1,1", {"mu.map:1: a polygon: " + kRectsOnly}},
      {"point", "point a 1,1", {"mu.map:1: a point: " + kRectsOnly}},
      {"unknown shape: the first quoted, the rest counted",
       "square a 1,2 3,4\n12 a",
       {"mu.map:1: an area of unknown shape \"square\" (rect, circle, poly or default are known)",
        "mu.map:2: 1 more line of unknown shape from here on, not shown"}},
      // Quoted as the menu file's reader quotes: its own quotes escaped, up to 80 bytes whole.
      {"unknown shape with quotes and 60 letters",
       "\"sq\"" + std::string(56, 'u') + " a 1,2 3,4",
       {"mu.map:1: an area of unknown shape \"\\\"sq\\\"" + std::string(56, 'u') +
        "\" (rect, circle, poly or default are known)"}},
      {"unknown shape of 100 letters",
       std::string(100, 'q') + " a 1,2 3,4",
       {"mu.map:1: an area of unknown shape \"" + std::string(80, 'q') +
        "...\" (rect, circle, poly or default are known)"}},
      {"no URL, as GIMP writes an empty one",
       "rect  14,148 554,199\nrect\n",
       {"mu.map:1: " + kNoUrl, "mu.map:2: " + kNoUrl}},
      {"numbers that are not whole",
       "rect a 1.5,2 3,4\nrect a 1,2 3,4x\nrect a 1,+2 3,4\nrect a 1,- 3,4",
       {"mu.map:1: a bad number \"1.5\": coordinates are whole numbers",
        "mu.map:2: a bad number \"4x\": coordinates are whole numbers",
        "mu.map:3: a bad number \"+2\": coordinates are whole numbers",
        "mu.map:4: a bad number \"-\": coordinates are whole numbers"}},
      {"numbers past 16 bits",
       "rect a 1,2 32768,4\nrect a -32769,2 3,4\nrect a 1,99999999999999999999999 3,4",
       {"mu.map:1: \"32768\" " + kRange, "mu.map:2: \"-32769\" " + kRange,
        "mu.map:3: \"99999999999999999999999\" " + kRange}},
      {"corners missing or misspelt",
       "rect a 1,2\nrect a 1 2 3 4\nrect a (1,2) (3,4)",
       {"mu.map:1: " + kNcsaForm, "mu.map:2: " + kNcsaForm, "mu.map:3: " + kNcsaForm}},
      {"more after the corners",
       "rect a 1,2 3,4 5,6",
       {"mu.map:1: unexpected \"5,6\" after the rectangle's corners"}},
      {"corners the wrong way round",
       "rect a 10,2 3,4\nrect a 1,20 3,4",
       {"mu.map:1: a rectangle whose right edge 3 is left of its left edge 10",
        "mu.map:2: a rectangle whose bottom edge 4 is above its top edge 20"}},
      {"a label left open",
       "rect a \"Salir 1,2 3,4",
       {"mu.map:1: a label whose closing quote is missing"}},
      {"a very long line",
       "rect a 1,2 3,4\nrect " + std::string(9000, 'x') + " 1,2 3,4",
       {"mu.map:2: a line longer than 8192 bytes"}},
      {"not text",
       std::string("rect a 1,2 3,4\nrect b") + '\0' + " 1,2 3,4",
       {"mu.map:2: a NUL byte: this is not a text file"}},
      {"not UTF-8",
       "rect a 1,2 3,4\n# M\xF3"
       "dulo\nrect b 1,2 3,4",
       {"mu.map:2: not UTF-8 text (save the map as UTF-8)"}},
      {"UTF-8 that encodes a surrogate",
       "# \xED\xA0\x80\nrect b 1,2 3,4",
       {"mu.map:1: not UTF-8 text (save the map as UTF-8)"}},
      {"empty", "", {"mu.map: empty: no areas"}},
      {"blank", " \n\t\r\n", {"mu.map: empty: no areas"}},
      {"no areas",
       "#$TITLE:map\n# nothing\ndefault open:x\n",
       {"mu.map: no areas: draw each zone with the rectangle tool and give it a link"}},
  });
}

TEST(ImageMapTest, RefusesFaultsInCernMaps) {
  // The URL ends the line, so whatever follows the corners belongs to it: "open: 6152" is refused
  // whole instead of being cut at the space, and trailing blanks alone count as no URL.
  ExpectBad({
      {"circle", "circ (10,10) 5 a", {"mu.map:1: a circle: " + kRectsOnly}},
      {"polygon",
       "rect (1,2) (3,4) a\npoly (1,1) (5,1) (3,4) a",
       {"mu.map:2: a polygon: " + kRectsOnly}},
      {"no URL", "rect (1,2) (3,4)  ", {"mu.map:1: " + kNoUrl}},
      {"corners misspelt",
       "rect (1,2) 3,4 a\nrect (1,2) (3,4 a\nrect (1 2) (3,4) a",
       {"mu.map:1: " + kCernForm, "mu.map:2: " + kCernForm, "mu.map:3: " + kCernForm}},
      {"a URL with a space",
       "rect (1,2) (3,4) open: 6152",
       {"mu.map:1: a URL with a space in it: \"open: 6152\""}},
      {"numbers",
       "rect (1,2) (1e3,4) a\nrect (1,2) (3,40000) a",
       {"mu.map:1: a bad number \"1e3\": coordinates are whole numbers",
        "mu.map:2: \"40000\" " + kRange}},
      {"corners the wrong way round",
       "rect (5,2) (3,4) a",
       {"mu.map:1: a rectangle whose right edge 3 is left of its left edge 5"}},
  });
}

TEST(ImageMapTest, RefusesFaultsInHtmlMaps) {
  // The attribute is quoted after this as it was written. An empty item, as in "1,2,,4", is
  // reported as a wrong count of coords and not as a bad number.
  const std::string four = "a rectangle has 4 coords \"X1,Y1,X2,Y2\", not ";
  // The 70000 newlines alone exceed the cap of 49152 bytes, so that map is refused by size, with
  // no line number. An unclosed comment is reported on the line where it opens, and as the only
  // error, though a sound area stands before it.
  ExpectBad({
      {"circle and polygon",
       "<map>\n<area shape=circle coords=\"1,1,5\" href=a>\n<AREA SHAPE=POLY "
       "COORDS=\"1,1,2,2,3,1\" "
       "HREF=b>\n</map>",
       {"mu.map:2: a circle: " + kRectsOnly, "mu.map:3: a polygon: " + kRectsOnly}},
      {"unknown shape",
       "<map><area shape=star coords=\"1,2,3,4\" href=a></map>",
       {"mu.map:1: an area of unknown shape \"star\" (rect, circle, poly or default are known)"}},
      {"nohref, as GIMP writes an empty URL",
       "<map name=\"map\">\n<area shape=\"rect\" coords=\"1,2,3,4\" nohref=\"nohref\" />\n</map>",
       {"mu.map:2: an area with nohref leads nowhere: give it a link, its action"}},
      {"no href, or an empty one",
       "<map>\n<area coords=\"1,2,3,4\">\n<area coords=\"1,2,3,4\" href=\" \">\n</map>",
       {"mu.map:2: an area with no href: give it a link, its action",
        "mu.map:3: an area with no href: give it a link, its action"}},
      {"coords missing, short, empty or not whole",
       "<map>\n<area href=a>\n<area coords=\"1,2,3\" href=a>\n<area coords=\"1,2,,4\" href=a>\n"
       "<area coords=\"1,2,50%,4\" href=a>\n<area coords=\"1 2 3 4\" href=a>\n</map>",
       {"mu.map:2: a rectangle with no coords: give it coords=\"X1,Y1,X2,Y2\"",
        "mu.map:3: " + four + "\"1,2,3\"", "mu.map:4: " + four + "\"1,2,,4\"",
        "mu.map:5: a bad number \"50%\": coordinates are whole numbers in coords \"1,2,50%,4\"",
        "mu.map:6: " + four + "\"1 2 3 4\""}},
      {"past 16 bits and the wrong way round",
       "<map>\n<area coords=\"1,2,3,70000\" href=a>\n<area coords=\"1,9,3,4\" href=a>\n</map>",
       {"mu.map:2: \"70000\" " + kRange + " in coords \"1,2,3,70000\"",
        "mu.map:3: a rectangle whose bottom edge 4 is above its top edge 9"}},
      {"a map with no areas, areas outside it",
       "<area coords=\"1,2,3,4\" href=a>\n<map name=m></map>",
       {"mu.map: no areas: draw each zone with the rectangle tool and give it a link"}},
      {"longer than libxml2 counts lines",
       std::string(70000, '\n') + "<map><area coords=\"1,2,3,4\" href=a></map>",
       {"mu.map: larger than an HTML image map may be (more than 49152 bytes; a map of 255 areas "
        "takes about 26 KiB)"}},
      {"an unclosed comment, which would hide the areas after it",
       "<map>\n<area coords=\"1,2,3,4\" href=a>\n<!-- old\n<area coords=\"5,6,7,8\" "
       "href=b>\n</map>",
       {"mu.map:3: a comment that is never closed (\"<!--\" with no \"-->\"): the rest of the map "
        "would be lost in it"}},
  });
}

// The tag of an area crowded with distinct names of up to four letters, as many as fit in
// `bytes`, which it takes exactly: the most attributes an element of that size can hold for
// libxml2 to compare.
std::string CrowdedArea(size_t bytes) {
  // These 29 characters and the closing ">" need 30 bytes. A smaller size would make the padding
  // count below wrap round, as it is unsigned.
  std::string tag = "<area coords=\"1,2,3,4\" href=a";
  // A step adds at most five bytes, a space and four letters, so stopping at six short of the size
  // always leaves room for some padding and the ">".
  for (int i = 0; tag.size() + 6 < bytes; ++i) {
    tag += ' ';
    // Writes i in base 26, lowest digit first, which keeps the names distinct: 1 gives "b" and 26
    // gives "ab". The test for a trailing space makes 0 give "a" instead of no name at all.
    for (int n = i; n > 0 || tag.back() == ' '; n /= 26) tag += static_cast<char>('a' + n % 26);
  }
  tag.append(bytes - 1 - tag.size(), ' ');
  return tag + ">";
}

// libxml2 takes a time that grows with the square of an element's attributes, so HTML maps are
// read only up to a size where even the most crowded element is read quickly; GIMP's maps of
// the most areas a screen may have are far smaller.
TEST(ImageMapTest, HtmlMapsAreReadOnlyUpToTheirCap) {
  const std::string refused =
      "mu.map: larger than an HTML image map may be (more than 49152 bytes; a map of 255 areas "
      "takes about 26 KiB)";
  // What users measured: 209,700 attributes on one area, a map of 1 MiB, took over a minute.
  const std::string measured = "<map>" + CrowdedArea((size_t{1} << 20) - 11) + "</map>";
  EXPECT_EQ(app::ParseImageMap(measured, "mu.map").errors(), std::vector<std::string>{refused});
  const std::string at_cap = "<map>" + CrowdedArea((size_t{48} << 10) - 11) + "</map>";
  // Guards the test itself: if the text were a byte short, the two checks that follow would no
  // longer sit on either side of the cap.
  ASSERT_EQ(at_cap.size(), size_t{48} << 10);
  const app::MapRead read = app::ParseImageMap(at_cap, "mu.map");
  EXPECT_EQ(read.errors(), std::vector<std::string>{});
  EXPECT_EQ(read.areas.size(), 1u);
  // One newline more makes 49153 bytes, and the same map is refused.
  EXPECT_EQ(app::ParseImageMap(at_cap + "\n", "mu.map").errors(),
            std::vector<std::string>{refused});
}

// libxml2 stops at a depth of 256 elements and drops the rest: such a map is refused, not read
// in part.
TEST(ImageMapTest, RefusesHtmlNestedTooDeep) {
  const auto nested = [](int depth) {
    std::string text = "<map>\n";
    for (int i = 0; i < depth; ++i) text += "<div>\n";
    return text + "<area coords=\"1,2,3,4\" href=a>\n</map>";
  };
  // With <html>, <body> and <map> around them.
  ExpectGood({{"253 elements deep", nested(253), MapFormat::kHtml, {{1, 2, 3, 4, "a", "", 255}}}});
  const std::string deep =
      "mu.map:256: nested deeper than 256 elements: an HTML map this deep is not read";
  ExpectBad(
      {{"254 elements deep", nested(254), {deep}}, {"300 elements deep", nested(300), {deep}}});
}

// A file full of faults is not reported to its end.
TEST(ImageMapTest, StopsAfterAHundredErrors) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "circle a 1,1 1,2\n";
  const MapRead read = app::ParseImageMap(text, "mu.map");
  // A hundred faults and one closing message. The check must stop the test on failure, because the
  // last two entries are indexed next.
  ASSERT_EQ(read.errors().size(), 101u);
  EXPECT_EQ(read.errors()[99], "mu.map:100: a circle: " + kRectsOnly);
  // Bears the line of the hundredth fault, 100, not that of the first line left unread.
  EXPECT_EQ(read.errors()[100], "mu.map:100: too many errors; the rest of the file is not read");
}

TEST(ImageMapTest, DetectsTheFormat) {
  // "<map" anywhere makes the text HTML, even inside a comment, but only as a whole word:
  // "<mapping>" does not count. Otherwise a parenthesis after "rect" means CERN, while those in
  // comments and default lines decide nothing. Empty text falls back to NCSA.
  const struct {
    const char* text;
    MapFormat format;
  } cases[] = {
      {"rect a 1,2 3,4", MapFormat::kNcsa},
      {"# (comment)\ndefault (x)\n  rect (1,2) (3,4) a", MapFormat::kCern},
      {"rect(1,2) (3,4) a", MapFormat::kCern},
      {"\xEF\xBB\xBF"
       "rect (1,2) (3,4) a",
       MapFormat::kCern},
      {"# <map> in a comment is still HTML\nrect a 1,2 3,4", MapFormat::kHtml},
      {"<MAP\nname=m>", MapFormat::kHtml},
      {"<mapping>\nrect a 1,2 3,4", MapFormat::kNcsa},
      {"", MapFormat::kNcsa},
  };
  for (const auto& c : cases) EXPECT_EQ(app::DetectMapFormat(c.text), c.format) << c.text;
}

// A folder for files the test makes, removed with them.
class ImageMapFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X's, so it needs a buffer of the test's own that
    // can be changed.
    std::string pattern = ::testing::TempDir() + "image_map_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists. If making it failed, the test body is skipped but TearDown
    // still runs, with an empty name that rmdir rejects.
    dir_ = pattern;
  }
  void TearDown() override {
    // The files must go first, since rmdir removes only an empty folder. A file missing from the
    // list would leave the folder behind.
    for (const std::string& name : made_) std::remove(name.c_str());
    rmdir(dir_.c_str());
  }
  std::string Make(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The flush brings out a failed write here, where it can be told apart from a fault of the
    // reader.
    EXPECT_TRUE(out.flush()) << path;
    made_.push_back(path);
    return path;
  }
  std::string dir_;
  // Full paths of what TearDown removes. Make adds its own files; a test that creates something
  // another way must add it here.
  std::vector<std::string> made_;
};

TEST_F(ImageMapFileTest, RefusesFilesItCannotRead) {
  const std::string missing = dir_ + "/none.map";
  // The words after "cannot read: " are the system's own text for a missing file, so they depend
  // on the C library.
  EXPECT_EQ(app::ReadImageMap(missing).errors(),
            std::vector<std::string>{missing + ": cannot read: No such file or directory"});
  EXPECT_EQ(app::ReadImageMap(dir_).errors(),
            std::vector<std::string>{dir_ + ": cannot read: it is a folder"});
  // A FIFO nothing writes to: opening it to read would wait forever.
  const std::string fifo = dir_ + "/fifo.map";
  // Stops on failure, because without the FIFO the reader would only meet a missing file and the
  // case would prove nothing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  made_.push_back(fifo);
  EXPECT_EQ(app::ReadImageMap(fifo).errors(),
            std::vector<std::string>{fifo + ": cannot read: not a regular file"});
}

// A menu may name any file as its map: one that is no map at all shows the first word of its
// first line only, not a word of each line.
TEST_F(ImageMapFileTest, QuotesOneLineOfAFileThatIsNoMap) {
  const std::string passwd = Make("passwd",
                                  "root:x:0:0:root:/root:/bin/bash\n"
                                  "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                                  "\n"
                                  "ana:x:1000:1000:Ana,,,:/home/ana:/bin/bash\n"
                                  "_apt:x:42:65534::/nonexistent:/usr/sbin/nologin\n");
  EXPECT_EQ(app::ReadImageMap(passwd).errors(),
            (std::vector<std::string>{
                passwd + ":1: an area of unknown shape \"root\" (rect, circle, poly or default are "
                         "known)",
                passwd + ":2: 3 more lines of unknown shape from here on, not shown"}));
}

TEST_F(ImageMapFileTest, TakesOneMebibyteAndNoMore) {
  const std::string area = "rect exit 1,2 3,4\n";
  std::string text = area;
  while (text.size() < (1u << 20)) text += std::string(80, '#') + "\n";
  // The filling overshoots, so the text is cut to exactly 1048576 bytes. The cut may fall inside a
  // comment, and the last byte is then made a newline so that the map still ends with a complete
  // line.
  text.resize(1u << 20);
  text.back() = '\n';
  const std::string largest = Make("largest.map", text);
  ExpectAreas(app::ReadImageMap(largest), {{1, 2, 3, 4, "exit", "", 1}});
  // One byte over the limit. A "#" only starts another comment, so nothing but the size can be at
  // fault.
  const std::string larger = Make("larger.map", text + "#");
  const std::string message = ": larger than an image map may be (more than 1048576 bytes)";
  EXPECT_EQ(app::ReadImageMap(larger).errors(), std::vector<std::string>{larger + message});
  // The limit holds for text passed straight to the parser too, not just for files, and the given
  // name stands where the path would.
  EXPECT_EQ(app::ParseImageMap(text + "#", "mu.map").errors(),
            std::vector<std::string>{"mu.map" + message});
}

}  // namespace
