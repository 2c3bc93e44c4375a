// SPDX-License-Identifier: Zlib
// Input scripts: the parser and the back end that plays them.
#include "platform/input_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/machine.h"
#include "platform/pc_keys.h"

namespace platform {

namespace {

constexpr int64_t kClickNs = 50 * kNsPerMs;
constexpr int64_t kTypeNs = 20 * kNsPerMs;
// The time a program waiting on a still mouse may go without a poll in a headless run: a release
// at least this long before the next press is seen by it.
constexpr int64_t kReleaseGapNs = HeadlessBackend::kIdleStepNs;
constexpr int64_t kLongestMs = 24LL * 60 * 60 * 1000;

// Both ends are allowed values.
struct Range {
  int64_t min;
  int64_t max;
};
constexpr Range kPixels{-4096, 4095};  // so that 8 times fits a driver coordinate
constexpr Range kUnits{-32768, 32767};
constexpr Range kMilliseconds{0, kLongestMs};

// A thrown parse fault; only ever caught in parse_input_script.
struct Fault {
  // Without a line number: parse_input_script puts "line N: " in front.
  std::string what;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of one line, a '#' and all after it left out.
std::vector<std::string_view> words_of(std::string_view line) {
  // With no '#', find gives npos and substr keeps the whole line. The words are views into the
  // caller's text, so they must not outlive it.
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    // Blanks at the end of a line leave i equal to start; the test keeps them from becoming an
    // empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A word quoted for a message: printable bytes as they are, others as \xHH, long words cut.
std::string quoted(std::string_view word) {
  constexpr size_t kLongest = 32;
  std::string text = "'";
  for (size_t i = 0; i < word.size() && i < kLongest; ++i) {
    // Unsigned, so that a byte such as 0xE9 prints as \xE9 and not as a sign-extended negative
    // int.
    const auto c = static_cast<unsigned char>(word[i]);
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  if (word.size() > kLongest) text += "...";
  return text + "'";
}

int64_t number(std::string_view word, Range range) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars stops at the first byte it can't use, so "12x" leaves end short of the word's end.
  // An overflowing number is let through here, since its digits are all valid, and gets the range
  // message below.
  if (end != word.data() + word.size() ||
      (error != std::errc{} && error != std::errc::result_out_of_range)) {
    throw Fault{quoted(word) + " is not a whole number"};
  }
  // On overflow from_chars leaves value at 0, which would lie inside these ranges, so the error
  // has to be tested as well.
  if (error != std::errc{} || value < range.min || value > range.max) {
    throw Fault{quoted(word) + " is outside " + std::to_string(range.min) + ".." +
                std::to_string(range.max)};
  }
  return value;
}

// One bit for each button, so that masks combine with | and &~.
uint8_t button(std::string_view word) {
  if (word == "left") return 1;
  if (word == "right") return 2;
  if (word == "middle") return 4;
  throw Fault{"unknown button " + quoted(word) + " (left, right or middle)"};
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

// Snapshot names stay inside the snapshot folder: no separators, no "..", no hidden files.
std::string snapshot_name(std::string_view word) {
  constexpr std::string_view kSuffix = ".png";
  // The size test comes first and rejects a bare ".png". The result is used only after the
  // character check, so "a/b" is told about its '/' and not about its shape.
  const bool shaped = word.size() > kSuffix.size() && word.ends_with(kSuffix) &&
                      word.front() != '.' && word.find("..") == std::string_view::npos;
  if (!std::all_of(word.begin(), word.end(), is_name_char)) {
    throw Fault{"snapshot name " + quoted(word) +
                " has a character other than letters, digits, '.', '_' or '-'"};
  }
  if (!shaped) throw Fault{"snapshot name " + quoted(word) + " must be NAME.png"};
  return std::string(word);
}

// Turns steps into timed events, keeping the script's clock and the buttons held.
class Builder {
 public:
  void step(const std::vector<std::string_view>& words);
  // A type step: `rest` is the line after the word "type".
  void type(std::string_view rest);
  InputScript finish() { return std::move(script_); }

 private:
  void expect_arguments(const std::vector<std::string_view>& words, size_t count,
                        const char* usage) const;
  void move(int64_t x, int64_t y);
  void set_buttons(uint8_t mask);
  void key(uint16_t key);
  void pass(int64_t ns);

  InputScript script_;
  int64_t now_ns_ = 0;
  uint8_t buttons_ = 0;
  std::array<int64_t, 3> released_at_ns_{-kReleaseGapNs, -kReleaseGapNs, -kReleaseGapNs};
};

void Builder::expect_arguments(const std::vector<std::string_view>& words, size_t count,
                               const char* usage) const {
  // words[0] is the command itself, hence the one extra.
  if (words.size() != count + 1) {
    throw Fault{std::string(words.size() <= count ? "missing" : "too many") +
                " arguments: expected '" + usage + "'"};
  }
}

void Builder::step(const std::vector<std::string_view>& words) {
  const std::string_view command = words[0];
  if (command == "move") {
    expect_arguments(words, 2, "move X Y");
    move(number(words[1], kPixels) * kUnitsPerPixel, number(words[2], kPixels) * kUnitsPerPixel);
  } else if (command == "move-units") {
    expect_arguments(words, 2, "move-units X Y");
    move(number(words[1], kUnits), number(words[2], kUnits));
  } else if (command == "down") {
    expect_arguments(words, 1, "down BUTTON");
    set_buttons(static_cast<uint8_t>(buttons_ | button(words[1])));
  } else if (command == "up") {
    expect_arguments(words, 1, "up BUTTON");
    set_buttons(static_cast<uint8_t>(buttons_ & ~button(words[1])));
  } else if (command == "click") {
    expect_arguments(words, 1, "click BUTTON");
    const uint8_t bit = button(words[1]);
    set_buttons(static_cast<uint8_t>(buttons_ | bit));
    pass(kClickNs);
    set_buttons(static_cast<uint8_t>(buttons_ & ~bit));
  } else if (command == "wait") {
    expect_arguments(words, 1, "wait MS");
    pass(number(words[1], kMilliseconds) * kNsPerMs);
  } else if (command == "key") {
    expect_arguments(words, 1, "key NAME");
    const std::optional<uint16_t> pc = pc_key_of_name(words[1]);
    if (!pc)
      throw Fault{"unknown key " + quoted(words[1]) + " (SDL's names: Return, A, Left, F1...)"};
    key(*pc);
  } else if (command == "snapshot") {
    expect_arguments(words, 1, "snapshot NAME.png");
    script_.snapshots.push_back({now_ns_, snapshot_name(words[1])});
  } else {
    throw Fault{"unknown command " + quoted(command) +
                " (move, move-units, down, up, click, key, type, wait or snapshot)"};
  }
}

void Builder::move(int64_t x, int64_t y) {
  script_.events.push_back(
      {now_ns_, InputEvent::Kind::MoveTo, static_cast<int>(x), static_cast<int>(y)});
}

// A press of a button released less than kReleaseGapNs ago comes that much later: a release and
// a press in one moment would reach the driver together, and the program would never see the
// button up in between.
void Builder::set_buttons(uint8_t mask) {
  for (size_t button = 0; button < released_at_ns_.size(); ++button) {
    const auto bit = static_cast<uint8_t>(1u << button);
    const bool pressed = (mask & bit) != 0 && (buttons_ & bit) == 0;
    const bool released = (mask & bit) == 0 && (buttons_ & bit) != 0;
    const int64_t since = now_ns_ - released_at_ns_[button];
    if (pressed && since < kReleaseGapNs) pass(kReleaseGapNs - since);
    if (released) released_at_ns_[button] = now_ns_;
  }
  buttons_ = mask;
  script_.events.push_back({now_ns_, InputEvent::Kind::Buttons, 0, 0, mask});
}

void Builder::key(uint16_t key) {
  InputEvent event{now_ns_, InputEvent::Kind::Key};
  event.key = key;
  script_.events.push_back(event);
}

// "TEXT" with \" and \\ inside, then nothing but a comment: each character a key, kTypeNs after
// the one before (a text of one character, as the recorder writes, takes no time).
void Builder::type(std::string_view rest) {
  constexpr const char* kUsage = "expected 'type \"TEXT\"'";
  size_t i = 0;
  while (i < rest.size() && is_space(rest[i])) ++i;
  if (i == rest.size() || rest[i] != '"') throw Fault{std::string("missing text: ") + kUsage};
  std::string text;
  for (++i; i < rest.size() && rest[i] != '"'; ++i) {
    if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
    text += rest[i];
  }
  if (i == rest.size()) throw Fault{std::string("the text has no closing '\"': ") + kUsage};
  const std::vector<std::string_view> after = words_of(rest.substr(i + 1));
  if (!after.empty()) throw Fault{std::string("too many arguments: ") + kUsage};
  for (size_t k = 0; k < text.size(); ++k) {
    const std::optional<uint16_t> pc = pc_key_typing(text[k]);
    if (!pc) throw Fault{"no key types " + quoted(std::string_view(&text[k], 1))};
    if (k > 0) pass(kTypeNs);
    key(*pc);
  }
}

void Builder::pass(int64_t ns) {
  // Compares with the time left instead of adding first, so the sum can't overflow. At 23 hours,
  // "wait 3600000" just fits and "wait 3600001" is a fault.
  if (ns > kLongestMs * kNsPerMs - now_ns_) throw Fault{"the script runs past 24 hours"};
  now_ns_ += ns;
  // Only here does the clock move, so steps that take no time need not update the end.
  script_.end_ns = now_ns_;
}

}  // namespace

ScriptParse parse_input_script(std::string_view text) {
  ScriptParse parse;
  Builder builder;
  int line_number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    ++line_number;
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    const std::vector<std::string_view> words = words_of(line);
    start = end + 1;
    if (words.empty()) continue;
    try {
      if (words[0] == "type") {
        builder.type(line.substr(line.find("type") + 4));
      } else {
        builder.step(words);
      }
    } catch (const Fault& fault) {
      parse.error_line = line_number;
      parse.error = "line " + std::to_string(line_number) + ": " + fault.what;
      return parse;
    }
  }
  parse.script = builder.finish();
  return parse;
}

ScriptedBackend::ScriptedBackend(const InputScript& script, std::string snapshot_dir,
                                 ScriptExits exits, SnapshotWriter writer)
    : snapshots_(script.snapshots),
      end_ns_(script.end_ns),
      snapshot_dir_(std::move(snapshot_dir)),
      exits_(exits),
      writer_(writer) {
  for (const InputEvent& event : script.events) input_.schedule(event);
  plan_next_tick();
}

void ScriptedBackend::tick(Machine& machine) {
  input_.tick(machine);
  // Input goes first, so a snapshot never precedes the delivery of events due at the same moment.
  if (next_snapshot_ < snapshots_.size() && snapshots_[next_snapshot_].at_ns <= machine.now_ns()) {
    take_due_snapshots(machine);
  }
  plan_next_tick();
}

void ScriptedBackend::plan_next_tick() {
  int64_t next = input_.next_tick_ns();
  // Snapshots are in time order, so the one at the cursor is the earliest left.
  if (next_snapshot_ < snapshots_.size()) next = std::min(next, snapshots_[next_snapshot_].at_ns);
  tick_from(next);
}

void ScriptedBackend::idle(Machine& machine) {
  const bool was_played = played(machine);
  const int64_t before = machine.now_ns();
  input_.idle(machine);
  take_due_snapshots(machine);
  plan_next_tick();
  if (was_played) waited_after_end(machine, machine.now_ns() - before);
}

// A BIOS wait after the last step counts as waiting on the script, as a poll of a still mouse
// does: a program that only waits would otherwise never end.
void ScriptedBackend::rest_until(Machine& machine, int64_t ns) {
  const bool was_played = played(machine);
  const int64_t before = machine.now_ns();
  Backend::rest_until(machine, ns);
  if (was_played) waited_after_end(machine, machine.now_ns() - before);
}

void ScriptedBackend::waited_after_end(Machine& machine, int64_t ns) {
  waited_after_end_ns_ += ns;
  if (waited_after_end_ns_ >= kGraceNs) {
    std::fputs("input script ended before the program did\n", stderr);
    machine.exit(exits_.ended);
  }
}

void ScriptedBackend::take_due_snapshots(Machine& machine) {
  for (; next_snapshot_ < snapshots_.size(); ++next_snapshot_) {
    const ScriptSnapshot& snapshot = snapshots_[next_snapshot_];
    if (snapshot.at_ns > machine.now_ns()) return;
    const std::string path = (std::filesystem::path(snapshot_dir_) / snapshot.name).string();
    const Frame frame = machine.frame();
    if (writer_.write(path, frame)) continue;
    end_if_stopped(machine);
    std::fprintf(stderr, "snapshot %s not written: %s\n", path.c_str(), writer_.why_not(frame));
    machine.exit(exits_.snapshot_failed);
  }
}

int ScriptedBackend::finish(int status, bool tell_steps) const {
  if (status != 0) return status;
  if (tell_steps && input_.input_pending()) {
    std::fprintf(stderr, "input script: %zu input events not played: the program ended first\n",
                 input_.events_pending());
  }
  if (next_snapshot_ == snapshots_.size()) return status;
  std::fprintf(stderr, "snapshot %s not taken: the program ended first\n",
               snapshots_[next_snapshot_].name.c_str());
  return exits_.snapshot_failed;
}

bool ScriptedBackend::played(const Machine& machine) const {
  // The clock test matters for a script ending in "wait": its last event may be long delivered
  // while the wait still runs.
  return !input_.input_pending() && next_snapshot_ == snapshots_.size() &&
         machine.now_ns() >= end_ns_;
}

}  // namespace platform
