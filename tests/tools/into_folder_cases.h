// SPDX-License-Identifier: Zlib
// The tools that write a menu's pictures "into DIR" (kivpictures, kivpcx template) write only
// there, and over what is already there only with --force: the menus and folders that would
// lead them out or over a user's files, run against either tool.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/files.h"
#include "tools/run_tool.h"

namespace tools_test {

namespace into_folder {

namespace fs = std::filesystem;

// A menu file of one key 175,000 tables deep, far deeper than toml++'s stack would take.
inline std::string deeply_nested_menu() {
  std::string deep = "a";
  for (int i = 1; i < 175000; ++i) deep += ".a";
  return deep + "=1\n";
}

// The line of the second screen's [[screen]] in menu_with().
inline constexpr int kSecondScreenLine = 6;

// Two screens, the first's picture start.pcx, the second's `picture`.
inline std::string menu_with(const std::string& picture) {
  return "[[screen]]\n"
         "id = \"start\"\n"
         "picture = \"start.pcx\"\n"
         "zones = [{ rect = [40, 100, 200, 60], action = \"open:page\", label = \"Página\" },\n"
         "         { rect = [500, 400, 100, 50], action = \"exit\", label = \"Salir\" }]\n"
         "[[screen]]\n"
         "id = \"page\"\n"
         "picture = \"" +
         picture +
         "\"\n"
         "zones = [{ rect = [500, 400, 100, 50], action = \"back\", label = \"Volver\" }]\n";
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What a file holds, and for a link what it points to, so that a test sees any change.
struct Entry {
  std::string name;
  std::string link;  // empty for no link
  std::string bytes;
  bool operator==(const Entry&) const = default;
};

inline std::vector<Entry> entries_of(const fs::path& dir) {
  std::vector<Entry> entries;
  for (const std::string& name : kivtest::names_in(dir)) {
    const fs::path path = dir / name;
    const bool link = fs::is_symlink(path);
    std::error_code error;  // a link in a loop is no file
    entries.push_back({name, link ? fs::read_symlink(path).string() : "",
                       fs::is_regular_file(path, error) ? kivtest::contents(path.string()) : ""});
  }
  return entries;
}

// The tool run as `program command [--force] --menu MENU DIR`; its messages start with `said`.
struct Tool {
  std::string program;
  std::string command;  // before the options, "" for none
  std::string said;     // "kivpcx: "
  tools_test::Result run(bool force, const fs::path& menu, const fs::path& dir) const {
    return run_tool(program, command + (force ? " --force" : "") + " --menu " + menu.string() +
                                 " " + dir.string());
  }
};

// Each way out of DIR a menu's picture name may take, with and without --force: refused with
// the menu file's line and the name, before anything is written, the first screen's picture
// too; nothing outside DIR or in it changes.
inline void expect_no_way_out(const fs::path& scratch, const Tool& tool) {
  struct WayOut {
    const char* name;
    std::string picture;  // "@" stands for the victim's folder
    void (*prepare)(const fs::path& out);
  };
  const WayOut ways[] = {
      {"up", "../victim/notes.txt", [](const fs::path&) {}},
      {"up_and_back_down", "sub/../../victim/notes.txt",
       [](const fs::path& out) { fs::create_directory(out / "sub"); }},
      {"absolute", "@/notes.txt", [](const fs::path&) {}},
      {"link_to_a_file_outside", "mu.pcx",
       [](const fs::path& out) {
         fs::create_symlink(fs::absolute(out / "../victim/notes.txt"), out / "mu.pcx");
       }},
      {"link_to_nothing_outside", "mu.pcx",
       [](const fs::path& out) { fs::create_symlink("../victim/new.pcx", out / "mu.pcx"); }},
      {"link_to_a_folder_outside", "sub/notes.txt",
       [](const fs::path& out) { fs::create_symlink("../victim", out / "sub"); }},
      {"links_in_a_loop", "mu.pcx",
       [](const fs::path& out) { fs::create_symlink("mu.pcx", out / "mu.pcx"); }},
  };
  for (const WayOut& way : ways) {
    for (const bool force : {false, true}) {
      const fs::path dir = scratch / (std::string(way.name) + (force ? "_forced" : ""));
      const fs::path out = dir / "out";
      const fs::path victim = dir / "victim";
      fs::create_directories(out);
      fs::create_directories(victim);
      write_file(victim / "notes.txt", "the victim's notes");
      way.prepare(out);
      std::string picture = way.picture;
      if (picture[0] == '@') picture.replace(0, 1, victim.string());
      write_file(dir / "menu.toml", menu_with(picture));
      const std::vector<Entry> victim_before = entries_of(victim);
      const std::vector<Entry> out_before = entries_of(out);

      const tools_test::Result r = tool.run(force, dir / "menu.toml", out);
      const std::string run = std::string(way.name) + (force ? " --force" : "") + ": " + r.out;
      EXPECT_EQ(r.status, 1) << run;
      const std::string said = tool.said + (dir / "menu.toml").string() + ":" +
                               std::to_string(kSecondScreenLine) + ": picture \"" + picture + "\" ";
      EXPECT_EQ(r.out.rfind(said, 0), 0u) << run;
      EXPECT_EQ(r.out.find("wrote"), std::string::npos) << run;
      EXPECT_TRUE(entries_of(victim) == victim_before) << run;
      EXPECT_TRUE(entries_of(out) == out_before) << run;
    }
  }
}

// A folder of the user's own: given through a link, holding a picture of the menu's name, a link
// to another file in it and one to nothing in it. Without --force nothing is written over and
// the first such picture is named; with it, each is written, through the links, which stay.
inline void expect_writes_over_only_with_force(const fs::path& scratch, const Tool& tool) {
  const fs::path out = scratch / "own";
  fs::create_directories(out / "mine");
  fs::create_directories(out / "kept");
  write_file(out / "mine" / "start.pcx", "my own start");
  fs::create_symlink("mine/start.pcx", out / "start.pcx");
  fs::create_symlink("kept/page.pcx", out / "page.pcx");
  const fs::path given = scratch / "own-link";
  fs::create_directory_symlink(out.filename(), given);
  write_file(scratch / "menu.toml", menu_with("page.pcx"));
  const std::vector<Entry> before = entries_of(out);

  const tools_test::Result kept = tool.run(false, scratch / "menu.toml", given);
  EXPECT_EQ(kept.status, 1) << kept.out;
  EXPECT_EQ(kept.out.rfind(tool.said + (given / "start.pcx").string() + " exists", 0), 0u)
      << kept.out;
  EXPECT_TRUE(entries_of(out) == before);
  EXPECT_EQ(kivtest::contents((out / "mine" / "start.pcx").string()), "my own start");
  EXPECT_FALSE(fs::exists(out / "kept" / "page.pcx"));

  const tools_test::Result forced = tool.run(true, scratch / "menu.toml", given);
  EXPECT_EQ(forced.status, 0) << forced.out;
  EXPECT_TRUE(fs::is_symlink(out / "start.pcx"));
  EXPECT_TRUE(fs::is_symlink(out / "page.pcx"));
  for (const char* written : {"mine/start.pcx", "kept/page.pcx"}) {
    const std::string bytes = kivtest::contents((out / written).string());
    EXPECT_TRUE(bytes.size() > 128 && bytes[0] == 0x0a) << written << " is no PCX file";
  }
}

}  // namespace into_folder

}  // namespace tools_test
