// SPDX-License-Identifier: Zlib
// Image maps: the clickable areas of a picture as GIMP's Image Map filter (and other tools)
// save them, in the NCSA or CERN server format or as an HTML client-side <map>.
//
// Only rectangles are taken; a circle, polygon or anything else is refused with its line. An
// area's rectangle is left, top, right, bottom, and both ends are included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/diagnostic.h"

namespace app {

// A map is a few lines a zone: anything bigger is not one, and is refused before it is read.
inline constexpr size_t kMaxMapBytes = size_t{1} << 20;
// libxml2 checks each attribute of an element against every one before it, in a time that
// grows with their square: 209,700 on one <area>, in a map of 1 MiB, took it two minutes. A map
// of 255 areas as GIMP writes it takes about 26 KiB, and at this size the worst case, one
// element with as many attributes as it can hold, is read in well under a second. It keeps
// the lines below the 65,535 that libxml2 counts, too.
inline constexpr size_t kMaxHtmlMapBytes = size_t{48} << 10;

struct MapArea {
  int left, top, right, bottom;  // both ends included
  std::string link;              // the area's URL (href)
  std::string label;             // its text (alt): empty when the map gives none
  int line;                      // where it is in the file
};

// Its errors each "FILE:LINE: what is wrong"; a fault of the whole file (it cannot be read, is
// too large, empty or has no areas) names no line: "FILE: what is wrong".
struct MapRead : Diagnostics {
  std::vector<MapArea> areas;  // in the file's order
};

enum class MapFormat { kNcsa, kCern, kHtml };

// Reads the map at `path`, its format told from its text. A map larger than 1 MiB is refused.
MapRead ReadImageMap(const std::string& path);
// The same for text already read; `path` names it in messages.
MapRead ParseImageMap(std::string_view text, const std::string& path);
// How the text is written: HTML when it has a <map> element, CERN when its areas are written
// with parenthesised points, NCSA otherwise.
MapFormat DetectMapFormat(std::string_view text);

}  // namespace app
