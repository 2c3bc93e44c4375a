// SPDX-License-Identifier: Zlib
// Image maps as GIMP's Image Map filter (Filters > Web > Image Map) saves them.
//
// NCSA, one area a line; an area's ALT text goes on a comment line just above it:
//   #$-:Image map file created by GIMP Image Map plug-in     "#$" lines: the map's own data
//   #$FORMAT:ncsa
//   default URL                                              only when a default URL is set
//   # Módulo 6152
//   rect open:6152 14,148 554,199
//   circle URL X,Y X,Y+R                                     centre and a point on the edge
//   poly URL X,Y X,Y ... X,Y                                 the first point again at the end
//
// CERN, where GIMP writes its "#$" lines as rectangles far off the picture and drops the ALT
// text, so that areas read from it have no label:
//   rect (4096,4096) (4096,4096) imap:#$FORMAT:cern
//   default URL
//   rect (14,148) (554,199) open:6152
//   circ (X,Y) R URL
//   poly (X,Y) (X,Y) ... URL
//
// HTML, a client-side map after the picture's <img>:
//   <map name="map">
//   <!-- #$AUTHOR:... -->
//   <area shape="rect" coords="14,148,554,199" alt="Módulo 6152" href="open:6152" />
//   <area shape="rect" coords="..." nohref="nohref" />      an area with no URL
//   <area shape="default" href="URL" />
//   </map>
//
// GIMP writes a rectangle's second corner as its first plus the width and height it shows, and
// counts a point on that corner as inside: the corners are the first and the last pixel, both
// included, as a zone's are here.
//
// The readers take what other tools write too: any case in keywords, any spacing, an NCSA
// label in quotes after the URL (as Apache's imagemap files have it), HTML as browsers read it.
#include "app/image_map.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/diagnostic.h"
#include "app/escaped.h"
#include "platform/host/safe_file.h"

#ifndef KIVMENU_HTML_MAPS
#define KIVMENU_HTML_MAPS 0
#endif
#if KIVMENU_HTML_MAPS
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#else
#include <emscripten.h>

#include <cstdlib>
#endif

namespace app {

namespace {

// NCSA and CERN lines longer than this are refused; HTML may keep a whole page on one line.
constexpr size_t kMaxLineBytes = 8192;
// After this many errors the rest of the file is not looked at.
constexpr size_t kMaxErrors = 100;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The URL of the rectangles GIMP writes its comment lines in, in CERN maps.
constexpr std::string_view kGimpCernComment = "imap:#$";
constexpr int kGimpCernCommentCorner = 4096;

class Report {
 public:
  Report(const std::string& path, MapRead& read) : path_(path), read_(read) {}
  // Records a fault at `line`; false once there are so many that reading should stop.
  bool at(int line, std::string_view what) {
    if (full()) return false;
    read_.Add({path_, line, 0, std::string(what)});
    if (full()) read_.Add({path_, line, 0, "too many errors; the rest of the file is not read"});
    return !full();
  }
  // A line that is no area of any shape. Only the first is quoted: a file that is no map at all
  // (a password list, say) would have a word of each of its lines shown. The others are
  // counted, and told in one error by finish().
  bool unknown(int line, std::string_view what) {
    if (unknown_lines_++ == 0) return at(line, what);
    if (unknown_lines_ == 2) second_unknown_line_ = line;
    return true;
  }
  void finish() {
    if (unknown_lines_ < 2) return;
    const size_t more = unknown_lines_ - 1;
    at(second_unknown_line_, std::to_string(more) + (more == 1 ? " more line" : " more lines") +
                                 " of unknown shape from here on, not shown");
  }
  // A fault of the whole file, which no line holds.
  void file(std::string what) { read_.Add({path_, 0, 0, std::move(what)}); }
  bool full() const { return read_.faults.size() >= kMaxErrors; }

 private:
  const std::string& path_;
  MapRead& read_;
  size_t unknown_lines_ = 0;
  int second_unknown_line_ = 0;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// The first word of a line, for messages.
std::string_view first_word(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && !is_space(line[end])) ++end;
  return line.substr(0, end);
}

int line_at(std::string_view text, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

// Whole-text checks every format needs before its reader runs: text, not binary, and UTF-8,
// which is what GIMP writes and what the labels are shown as.
bool is_readable_text(std::string_view text, Report& report) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    report.at(line_at(text, nul), "a NUL byte: this is not a text file");
    return false;
  }
  const size_t bad = FindBadUtf8(text);
  if (bad != std::string_view::npos) {
    report.at(line_at(text, bad), "not UTF-8 text (save the map as UTF-8)");
    return false;
  }
  return true;
}

// The offset of the first <map element, or npos. Detection only: the HTML reader finds its
// maps in the parsed document.
size_t find_map_tag(std::string_view text) {
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (text.size() - at < 4 || !same_word(text.substr(at + 1, 3), "map")) continue;
    if (text.size() - at == 4) return at;
    const char next = text[at + 4];
    if (is_space(next) || next == '\n' || next == '>' || next == '/') return at;
  }
  return std::string_view::npos;
}

// Calls `line(number, text)` for each line, its end of line taken off, until it answers false.
template <typename Line>
void for_each_line(std::string_view text, Line line) {
  int number = 1;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view here = text.substr(0, end);
    if (!line(number, here)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
    ++number;
  }
}

// A line's leading keyword: letters only, so that CERN's "rect(1,2)" splits too.
std::string_view keyword_of(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && lower(line[end]) >= 'a' && lower(line[end]) <= 'z') ++end;
  return line.substr(0, end);
}

// The kinds of area the map formats have: only rectangles become zones.
enum class AreaKind { kRect, kCircle, kPolygon, kPoint, kDefault, kUnknown };

AreaKind kind_of(std::string_view word) {
  if (same_word(word, "rect") || same_word(word, "rectangle")) return AreaKind::kRect;
  if (same_word(word, "circle") || same_word(word, "circ")) return AreaKind::kCircle;
  if (same_word(word, "poly") || same_word(word, "polygon")) return AreaKind::kPolygon;
  if (same_word(word, "point")) return AreaKind::kPoint;
  if (same_word(word, "default")) return AreaKind::kDefault;
  return AreaKind::kUnknown;
}

// Why an area of this kind is no zone; empty for a rectangle. A default is no zone either but
// is not refused: see where the readers skip it.
std::string refusal(AreaKind kind, std::string_view word) {
  switch (kind) {
    case AreaKind::kCircle:
      return "a circle: zones are rectangles only (draw it with the rectangle tool)";
    case AreaKind::kPolygon:
      return "a polygon: zones are rectangles only (draw it with the rectangle tool)";
    case AreaKind::kPoint:
      return "a point: zones are rectangles only (draw it with the rectangle tool)";
    case AreaKind::kUnknown:
      return "an area of unknown shape " + Quote(word) +
             " (rect, circle, poly or default are known)";
    default:
      return "";
  }
}

// An NCSA or CERN line whose keyword, `word`, is no shape.
bool report_unknown(std::string_view line_text, std::string_view word, int line, Report& report) {
  return report.unknown(line,
                        refusal(AreaKind::kUnknown, word.empty() ? first_word(line_text) : word));
}

// A coordinate, exactly: an optional minus and decimal digits, that fits 16 bits. The value is
// built with a bound, so that no digit string can overflow it. An empty token leaves `why`
// empty: the caller tells how its format writes coordinates.
bool parse_coordinate(std::string_view token, int& value, std::string& why) {
  why.clear();
  if (token.empty()) return false;
  const bool negative = token.front() == '-';
  const std::string_view digits = negative ? token.substr(1) : token;
  if (digits.empty()) {
    why = "a bad number " + Quote(token) + ": coordinates are whole numbers";
    return false;
  }
  constexpr long kLimit = 32768;
  long magnitude = 0;
  for (char c : digits) {
    if (!is_digit(c)) {
      why = "a bad number " + Quote(token) + ": coordinates are whole numbers";
      return false;
    }
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (c - '0');
  }
  const long signed_value = negative ? -magnitude : magnitude;
  if (signed_value < -kLimit || signed_value > kLimit - 1) {
    why = Quote(token) + " is out of range: coordinates are from -32768 to 32767";
    return false;
  }
  value = static_cast<int>(signed_value);
  return true;
}

// Reads the characters of one number at `pos` (up to a space, comma or parenthesis).
std::string_view number_token(std::string_view s, size_t& pos) {
  const size_t start = pos;
  while (pos < s.size() && !is_space(s[pos]) && s[pos] != ',' && s[pos] != '(' && s[pos] != ')') {
    ++pos;
  }
  return s.substr(start, pos - start);
}

void skip_spaces(std::string_view s, size_t& pos) {
  while (pos < s.size() && is_space(s[pos])) ++pos;
}

// A point "X,Y", spaces allowed around the comma. `why` is left empty when the text is not
// a point at all.
bool parse_point(std::string_view s, size_t& pos, int& x, int& y, std::string& why) {
  skip_spaces(s, pos);
  if (!parse_coordinate(number_token(s, pos), x, why)) return false;
  skip_spaces(s, pos);
  if (pos >= s.size() || s[pos] != ',') {
    why.clear();
    return false;
  }
  ++pos;
  skip_spaces(s, pos);
  return parse_coordinate(number_token(s, pos), y, why);
}

// Checks the corners' order and adds the area; the reason when it is refused.
std::string add_rect(MapRead& read, const int (&c)[4], std::string_view link, std::string label,
                     int line) {
  if (c[2] < c[0]) {
    return "a rectangle whose right edge " + std::to_string(c[2]) + " is left of its left edge " +
           std::to_string(c[0]);
  }
  if (c[3] < c[1]) {
    return "a rectangle whose bottom edge " + std::to_string(c[3]) + " is above its top edge " +
           std::to_string(c[1]);
  }
  read.areas.push_back({c[0], c[1], c[2], c[3], std::string(link), std::move(label), line});
  return "";
}

constexpr std::string_view kNoLink = "a rectangle with no URL: give the area a link, its action";
constexpr std::string_view kNcsaForm = "a rectangle is written \"rect URL X1,Y1 X2,Y2\"";
constexpr std::string_view kCernForm = "a rectangle is written \"rect (X1,Y1) (X2,Y2) URL\"";
constexpr std::string_view kLongLine = "a line longer than 8192 bytes";
static_assert(kMaxLineBytes == 8192, "kLongLine tells the limit");

// Whether an NCSA word is a point where the URL should be: what GIMP writes for an area whose
// URL was left empty ("rect  14,148 554,199").
bool looks_like_point(std::string_view word) {
  if (word.empty() || !(is_digit(word.front()) || word.front() == '-')) return false;
  for (char c : word) {
    if (!is_digit(c) && c != '-' && c != ',') return false;
  }
  return word.find(',') != std::string_view::npos;
}

// "rect URL ["label"] X,Y X,Y", after its keyword; `comment` is the comment line above it.
std::string read_ncsa_rect(MapRead& read, std::string_view rest, std::string_view comment,
                           int line) {
  size_t pos = 0;
  skip_spaces(rest, pos);
  const size_t link_start = pos;
  while (pos < rest.size() && !is_space(rest[pos])) ++pos;
  const std::string_view link = rest.substr(link_start, pos - link_start);
  if (link.empty() || looks_like_point(link)) return std::string(kNoLink);
  std::string label = LabelText(comment);
  skip_spaces(rest, pos);
  if (pos < rest.size() && rest[pos] == '"') {
    const size_t close = rest.find('"', pos + 1);
    if (close == std::string_view::npos) return "a label whose closing quote is missing";
    label = LabelText(rest.substr(pos + 1, close - pos - 1));
    pos = close + 1;
  }
  int c[4] = {};
  std::string why;
  if (!parse_point(rest, pos, c[0], c[1], why) || !parse_point(rest, pos, c[2], c[3], why)) {
    return why.empty() ? std::string(kNcsaForm) : why;
  }
  skip_spaces(rest, pos);
  if (pos < rest.size()) {
    return "unexpected " + Quote(rest.substr(pos)) + " after the rectangle's corners";
  }
  return add_rect(read, c, link, std::move(label), line);
}

void read_ncsa(std::string_view text, MapRead& read, Report& report) {
  std::string_view comment;  // the comment line just above, an area's ALT text
  for_each_line(text, [&](int line, std::string_view raw) {
    const std::string_view here = trim(raw);
    const std::string_view previous_comment = comment;
    comment = {};
    if (raw.size() > kMaxLineBytes) return report.at(line, kLongLine);
    if (here.empty()) return true;
    if (here.front() == '#') {
      if (here.substr(0, 2) != "#$") comment = here.substr(1);  // "#$" lines are GIMP's own
      return true;
    }
    const std::string_view word = keyword_of(here);
    const AreaKind kind = kind_of(word);
    // A default URL is where a click outside every area goes; the menu has no such zone (a
    // click outside its zones does nothing), so there is nothing to make of it.
    if (kind == AreaKind::kDefault) return true;
    if (kind == AreaKind::kUnknown) return report_unknown(here, word, line, report);
    std::string fault = refusal(kind, word);
    if (fault.empty()) {
      fault = read_ncsa_rect(read, here.substr(word.size()), previous_comment, line);
    }
    return fault.empty() || report.at(line, fault);
  });
}

// A CERN point "(X,Y)", spaces allowed anywhere between its parts; `why` as for NCSA points.
bool parse_cern_point(std::string_view s, size_t& pos, int& x, int& y, std::string& why) {
  why.clear();
  skip_spaces(s, pos);
  if (pos >= s.size() || s[pos] != '(') return false;
  ++pos;
  if (!parse_point(s, pos, x, y, why)) return false;
  skip_spaces(s, pos);
  if (pos >= s.size() || s[pos] != ')') return false;
  ++pos;
  return true;
}

// "rect (X,Y) (X,Y) URL", after its keyword.
std::string read_cern_rect(MapRead& read, std::string_view rest, int line) {
  size_t pos = 0;
  int c[4] = {};
  std::string why;
  if (!parse_cern_point(rest, pos, c[0], c[1], why) ||
      !parse_cern_point(rest, pos, c[2], c[3], why)) {
    return why.empty() ? std::string(kCernForm) : why;
  }
  const std::string_view link = trim(rest.substr(pos));
  // GIMP's comment lines, which may hold spaces after their URL.
  if (link.substr(0, kGimpCernComment.size()) == kGimpCernComment && c[0] == c[2] && c[1] == c[3] &&
      c[0] == kGimpCernCommentCorner && c[1] == kGimpCernCommentCorner) {
    return "";
  }
  if (link.empty()) return std::string(kNoLink);
  for (char ch : link) {
    if (is_space(ch)) return "a URL with a space in it: " + Quote(link);
  }
  return add_rect(read, c, link, "", line);
}

void read_cern(std::string_view text, MapRead& read, Report& report) {
  for_each_line(text, [&](int line, std::string_view raw) {
    const std::string_view here = trim(raw);
    if (raw.size() > kMaxLineBytes) return report.at(line, kLongLine);
    if (here.empty() || here.front() == '#') return true;
    const std::string_view word = keyword_of(here);
    const AreaKind kind = kind_of(word);
    // As in NCSA maps: the menu has no zone for "anywhere else".
    if (kind == AreaKind::kDefault) return true;
    if (kind == AreaKind::kUnknown) return report_unknown(here, word, line, report);
    std::string fault = refusal(kind, word);
    if (fault.empty()) fault = read_cern_rect(read, here.substr(word.size()), line);
    return fault.empty() || report.at(line, fault);
  });
}

// ---- HTML, read by libxml2 natively and by the browser's own parser in the page ----

// An <area> inside a <map>, as the HTML parser gives it: its attributes with entities decoded
// (nullopt when it has none of that name), and the line where its tag ends, which for GIMP's
// one-line tags is the tag's line.
struct HtmlArea {
  int line = 0;
  bool nohref = false;
  std::optional<std::string> shape, href, coords, alt, title;
};

std::string_view view(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}

// libxml2 stops reading at this depth of elements, and says so only in an error; the page
// refuses what it would refuse.
constexpr int kMaxHtmlDepth = 256;

std::string too_deep() {
  return "nested deeper than " + std::to_string(kMaxHtmlDepth) +
         " elements: an HTML map this deep is not read";
}

constexpr const char* kUnclosedComment =
    "a comment that is never closed (\"<!--\" with no \"-->\"): the rest of the map would be "
    "lost in it";

// The line of the comment that runs to the end of the text: the first "<!--" after the last
// "-->".
int unclosed_comment_line(std::string_view text, int fallback) {
  const size_t close = text.rfind("-->");
  const size_t open = text.find("<!--", close == std::string_view::npos ? 0 : close + 3);
  return open == std::string_view::npos ? fallback : line_at(text, open);
}

// coords="X1,Y1,X2,Y2", spaces allowed around the commas.
std::string parse_coords(std::string_view coords, int (&c)[4]) {
  size_t count = 1;
  for (char ch : coords) count += ch == ',' ? 1 : 0;
  if (count != 4 || trim(coords).empty()) {
    return "a rectangle has 4 coords \"X1,Y1,X2,Y2\", not " + Quote(coords);
  }
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = coords.find(',', pos);
    const std::string_view part = trim(coords.substr(pos, comma - pos));
    std::string why;
    if (!parse_coordinate(part, c[i], why)) {
      return why.empty() ? "a rectangle has 4 coords \"X1,Y1,X2,Y2\", not " + Quote(coords)
                         : why + " in coords " + Quote(coords);
    }
    pos = comma + 1;
  }
  return "";
}

// One <area> of a map; the reason when it is refused.
std::string read_html_area(const HtmlArea& area, MapRead& read) {
  if (area.nohref) {
    // GIMP writes nohref for an area whose URL was left empty. In a page such an area still
    // takes the click and does nothing; a zone must lead somewhere.
    return "an area with nohref leads nowhere: give it a link, its action";
  }
  const std::string_view shape_word = trim(view(area.shape));
  const AreaKind kind = shape_word.empty() ? AreaKind::kRect : kind_of(shape_word);
  // shape="default" is the rest of the picture: the menu has no such zone.
  if (kind == AreaKind::kDefault) return "";
  if (kind != AreaKind::kRect) return refusal(kind, shape_word);
  const std::string_view link = trim(view(area.href));
  if (link.empty()) return "an area with no href: give it a link, its action";
  if (!area.coords) return "a rectangle with no coords: give it coords=\"X1,Y1,X2,Y2\"";
  int c[4] = {};
  std::string fault = parse_coords(*area.coords, c);
  if (!fault.empty()) return fault;
  const std::string_view label = trim(view(area.alt)).empty() ? view(area.title) : view(area.alt);
  return add_rect(read, c, link, LabelText(label), area.line);
}

void read_html_areas(const std::vector<HtmlArea>& areas, MapRead& read, Report& report) {
  for (const HtmlArea& area : areas) {
    if (report.full()) return;
    const std::string fault = read_html_area(area, read);
    if (!fault.empty()) report.at(area.line, fault);
  }
}

#if KIVMENU_HTML_MAPS

// Where libxml2 gave up on the text or dropped the rest of it, as an error of the map; its
// other errors are the slips of hand-written HTML that it mends as browsers do.
struct HtmlLoss {
  std::string_view text;
  int line = 0;  // 0 while there is none
  std::string what;
};

void on_html_error(void* context, xmlErrorPtr error) {
  auto& loss = *static_cast<HtmlLoss*>(context);
  if (loss.line != 0) return;
  if (error->code == XML_ERR_COMMENT_NOT_FINISHED) {
    loss.line = unclosed_comment_line(loss.text, error->line);
    loss.what = kUnclosedComment;
    return;
  }
  if (error->level != XML_ERR_FATAL) return;
  loss.line = error->line > 0 ? error->line : 1;
  const auto* parser = static_cast<const xmlParserCtxt*>(error->ctxt);
  if (parser != nullptr && parser->nameNr >= kMaxHtmlDepth) {
    loss.what = too_deep();
  } else {
    loss.what = "HTML the parser gave up on here (" +
                Quote(trim(error->message != nullptr ? error->message : "")) +
                "): the map is not read";
  }
}

// libxml2's errors go to `loss` while it lives, and where they went before afterwards.
class HtmlLossWatch {
 public:
  explicit HtmlLossWatch(HtmlLoss& loss)
      : handler_(xmlStructuredError), context_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(&loss, on_html_error);
  }
  ~HtmlLossWatch() { xmlSetStructuredErrorFunc(context_, handler_); }
  HtmlLossWatch(const HtmlLossWatch&) = delete;
  HtmlLossWatch& operator=(const HtmlLossWatch&) = delete;

 private:
  xmlStructuredErrorFunc handler_;
  void* context_;
};

struct XmlFree {
  void operator()(xmlChar* p) const { xmlFree(p); }
};
struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

// An attribute's value, entities decoded, or null when the area has none.
// libxml2's HTML parser gives element and attribute names in lower case.
XmlText attribute_text(xmlNode* node, const char* name) {
  return XmlText(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
}

bool named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::optional<std::string> attribute(xmlNode* node, const char* name) {
  const XmlText value = attribute_text(node, name);
  if (!value) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(value.get()));
}

HtmlArea html_area(xmlNode* node) {
  HtmlArea area;
  // The line where the tag ends, which for GIMP's one-line tags is the tag's line.
  area.line = static_cast<int>(xmlGetLineNo(node));
  area.nohref = xmlHasProp(node, reinterpret_cast<const xmlChar*>("nohref")) != nullptr;
  area.shape = attribute(node, "shape");
  area.href = attribute(node, "href");
  area.coords = attribute(node, "coords");
  area.alt = attribute(node, "alt");
  area.title = attribute(node, "title");
  return area;
}

// Every <area> inside a <map>, in the document's order; areas elsewhere belong to no map and
// are left alone, as a browser leaves them.
void find_html_areas(xmlNode* node, bool in_map, std::vector<HtmlArea>& areas) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (in_map && named(node, "area")) areas.push_back(html_area(node));
    find_html_areas(node->children, in_map || named(node, "map"), areas);
  }
}

// The areas of the maps in `text`; false after the report when the parser gave up on it.
bool parse_html(std::string_view text, std::vector<HtmlArea>& areas, Report& report) {
  // UTF-8 whatever the page says: GIMP writes UTF-8 with no charset, and the text was checked.
  constexpr int kOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                           HTML_PARSE_NONET | HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC;
  HtmlLoss loss{text, 0, {}};
  std::unique_ptr<xmlDoc, DocFree> doc;
  {
    const HtmlLossWatch watch(loss);
    doc.reset(
        htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kOptions));
  }
  if (loss.line != 0) {
    report.at(loss.line, loss.what);
    return false;
  }
  if (!doc) {
    report.at(1, "cannot be read as HTML");
    return false;
  }
  find_html_areas(xmlDocGetRootElement(doc.get()), false, areas);
  return true;
}

#else

// clang-format would break the JavaScript of the EM_JS blocks below.
// clang-format off

// The areas of the maps in the text, parsed by the browser's DOMParser as a page of its own,
// kept for web_take_map_areas; the size of what that one writes. First the line of the first
// element nested deeper than `max_depth` below <html> (0 when none is), then each area inside
// a <map>, in the document's order: its line, whether it has nohref, then shape, href,
// coords, alt and title, each "=" and the value, or empty when the area has no such attribute;
// fields split by \x1f, records by \x1e. The parser gives no places: an element's line is that
// of the end of the same-numbered start tag of its name in the text, comments skipped.
EM_JS(int, web_map_areas, (const char* text, int size, int max_depth), {
  // No backslashes here: the macro makes a C string of this text.
  const [recordEnd, fieldEnd, newline] = [30, 31, 10].map((code) => String.fromCharCode(code));
  const source = UTF8ToString(text, size);
  // The line where each start tag of that name ends, in the text's order, comments skipped.
  const tagEnds = (name) => {
    const ends = [];
    const tags = new RegExp("<!--[^]*?(?:-->|$)|<" + name + "(?![a-z0-9-])[^>]*>?", "gi");
    for (let match; (match = tags.exec(source)) !== null;) {
      if (match[0].startsWith("<!--")) continue;
      ends.push(source.slice(0, match.index + match[0].length).split(newline).length);
    }
    return ends;
  };
  const doc = new DOMParser().parseFromString(source, "text/html");
  // The first element deeper than libxml2 goes, <html> counted as 1: where it would give up.
  let deep = 0;
  const depths = new Map([[null, 0]]);
  const walker = doc.createTreeWalker(doc.documentElement, NodeFilter.SHOW_ELEMENT);
  for (let node = walker.currentNode; node !== null && deep === 0; node = walker.nextNode()) {
    const depth = depths.get(node.parentElement) + 1;
    depths.set(node, depth);
    if (depth > max_depth + 1) {
      const same = [...doc.getElementsByTagName(node.localName)].indexOf(node);
      deep = tagEnds(node.localName)[same] || 1;
    }
  }
  const field = (area, name) => area.hasAttribute(name)
      ? "=" + area.getAttribute(name).split(recordEnd).join("?").split(fieldEnd).join("?") : "";
  const ends = tagEnds("area");
  const areas = [String(deep)];
  doc.querySelectorAll("area").forEach((area, i) => {
    if (area.parentElement === null || area.parentElement.closest("map") === null) return;
    areas.push([ends[i] || 1, area.hasAttribute("nohref") ? "1" : "0",
                ...["shape", "href", "coords", "alt", "title"].map((name) => field(area, name))]
                   .join(fieldEnd));
  });
  Module.kivmenuMapAreas = areas.join(recordEnd);
  return lengthBytesUTF8(Module.kivmenuMapAreas) + 1;
});

EM_JS(void, web_take_map_areas, (char* out, int size), {
  stringToUTF8(Module.kivmenuMapAreas, out, size);
  delete Module.kivmenuMapAreas;
});

// clang-format on

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (size_t end = text.find(at);; end = text.find(at)) {
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string> attribute(std::string_view field) {
  if (field.empty()) return std::nullopt;
  return std::string(field.substr(1));
}

bool parse_html(std::string_view text, std::vector<HtmlArea>& areas, Report& report) {
  // The browser reads on to the end where libxml2 gives up; the one loss both see is a comment
  // that swallows the rest, told as libxml2 tells it.
  const size_t close = text.rfind("-->");
  if (text.find("<!--", close == std::string_view::npos ? 0 : close + 3) !=
      std::string_view::npos) {
    report.at(unclosed_comment_line(text, 1), kUnclosedComment);
    return false;
  }
  std::string found(
      static_cast<size_t>(web_map_areas(text.data(), static_cast<int>(text.size()), kMaxHtmlDepth)),
      '\0');
  web_take_map_areas(found.data(), static_cast<int>(found.size()));
  found.resize(found.size() - 1);
  const std::vector<std::string_view> records = split(found, '\x1e');
  if (const int deep = std::atoi(std::string(records.front()).c_str()); deep != 0) {
    report.at(deep, too_deep());
    return false;
  }
  for (const std::string_view record : records) {
    const std::vector<std::string_view> fields = split(record, '\x1f');
    if (fields.size() != 7) continue;
    HtmlArea area;
    area.line = std::max(1, std::atoi(std::string(fields[0]).c_str()));
    area.nohref = fields[1] == "1";
    area.shape = attribute(fields[2]);
    area.href = attribute(fields[3]);
    area.coords = attribute(fields[4]);
    area.alt = attribute(fields[5]);
    area.title = attribute(fields[6]);
    areas.push_back(std::move(area));
  }
  return true;
}

#endif

void read_html(std::string_view text, MapRead& read, Report& report) {
  if (text.size() > kMaxHtmlMapBytes) {
    report.file("larger than an HTML image map may be (more than " +
                std::to_string(kMaxHtmlMapBytes) +
                " bytes; a map of 255 areas takes about 26 KiB)");
    return;
  }
  std::vector<HtmlArea> areas;
  if (parse_html(text, areas, report)) read_html_areas(areas, read, report);
}

}  // namespace

MapRead ReadImageMap(const std::string& path) {
  std::string text;
  // Past the limit it is read no further: ParseImageMap tells that it is too large.
  if (platform::read_regular_file(path.c_str(), kMaxMapBytes, text) || errno == EFBIG) {
    return ParseImageMap(text, path);
  }
  MapRead read;
  read.Add({path, 0, 0, std::string("cannot read: ") + CannotReadReason(errno)});
  return read;
}

MapRead ParseImageMap(std::string_view text, const std::string& path) {
  MapRead read;
  Report report(path, read);
  if (text.size() > kMaxMapBytes) {
    report.file("larger than an image map may be (more than " + std::to_string(kMaxMapBytes) +
                " bytes)");
    return read;
  }
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  if (IsBlank(text)) {
    report.file("empty: no areas");
    return read;
  }
  if (!is_readable_text(text, report)) return read;
  switch (DetectMapFormat(text)) {
    case MapFormat::kHtml:
      read_html(text, read, report);
      break;
    case MapFormat::kCern:
      read_cern(text, read, report);
      break;
    case MapFormat::kNcsa:
      read_ncsa(text, read, report);
      break;
  }
  report.finish();
  if (read.errors().empty() && read.areas.empty()) {
    report.file("no areas: draw each zone with the rectangle tool and give it a link");
  }
  return read;
}

MapFormat DetectMapFormat(std::string_view text) {
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  if (find_map_tag(text) != std::string_view::npos) return MapFormat::kHtml;
  MapFormat format = MapFormat::kNcsa;
  for_each_line(text, [&](int, std::string_view raw) {
    const std::string_view here = trim(raw);
    if (here.empty() || here.front() == '#') return true;
    const std::string_view word = keyword_of(here);
    if (kind_of(word) == AreaKind::kDefault) return true;  // the same in both
    const std::string_view rest = trim(here.substr(word.size()));
    if (!rest.empty() && rest.front() == '(') format = MapFormat::kCern;
    return false;
  });
  return format;
}

}  // namespace app
