// SPDX-License-Identifier: Zlib
// The recorder's keys: written as steps that the player turns back into the same keys at the
// same times.
#include "platform/script_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/input_script.h"
#include "platform/machine.h"

namespace {

// Feeds a fixed list of timed keys to a recorder, compares the file it leaves with the exact
// script expected, then parses that text and checks that the events match the list.
constexpr int64_t kMs = platform::kNsPerMs;

TEST(ScriptRecorder, KeysAreWrittenAsStepsThatGiveThemBack) {
  // The process id keeps test processes running at once from sharing a file.
  const std::string path = testing::TempDir() + std::to_string(getpid()) + "_keys.txt";
  std::string error;
  std::unique_ptr<platform::ScriptRecorder> recorder =
      platform::ScriptRecorder::open(path, "keys", error);
  ASSERT_NE(recorder, nullptr) << error;
  // Keys come in pairs at one time, so the second of each pair must add no wait; 0x22 and 0x5C in
  // the low bytes are the quote and backslash, which need escaping.
  const std::vector<std::pair<int64_t, uint16_t>> keys = {
      {100 * kMs, 0x2368}, {100 * kMs, 0x1C0D}, {250 * kMs, 0x2822}, {250 * kMs, 0x2B5C},
      {300 * kMs, 0x2E03}, {300 * kMs, 0x0F00}, {400 * kMs, 0x4BE0}, {400 * kMs, 0x3920}};
  for (const auto& [at_ns, key] : keys) recorder->key(at_ns, key);
  recorder->key(500 * kMs, 0x7F00);  // no key of the layout: left out
  ASSERT_TRUE(recorder->finish(error)) << error;

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Waits are gaps in milliseconds, 250 - 100 giving 150; the dropped key at 500 leaves no
  // trailing wait.
  EXPECT_EQ(text.str(),
            "# keys\nwait 100\ntype \"h\"\nkey Return\nwait 150\ntype \"\\\"\"\ntype \"\\\\\"\n"
            "wait 50\nkey Ctrl+C\nkey Shift+Tab\nwait 100\nkey Left\ntype \" \"\n");
  const platform::ScriptParse parse = platform::parse_input_script(text.str());
  ASSERT_TRUE(parse.ok()) << parse.error;
  std::vector<std::pair<int64_t, uint16_t>> played;
  for (const platform::InputEvent& event : parse.script.events) {
    played.emplace_back(event.at_ns, event.key);
  }
  // Event times are absolute: the waits add up to 400 ms for the last pair.
  EXPECT_EQ(played, keys);
  std::filesystem::remove(path);
}

}  // namespace
