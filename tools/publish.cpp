// SPDX-License-Identifier: Zlib
#include "tools/publish.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/escaped.h"
#include "app/menu_file.h"
#include "platform/host/messages.h"
#include "platform/host/safe_file.h"
#include "tools/file_io.h"
#include "tools/into_folder.h"
#include "tools/menu_set.h"

extern char** environ;

namespace tools {

namespace {

namespace fs = std::filesystem;

constexpr int kFailed = 1;
constexpr int kRefused = 2;
constexpr const char* kName = "kivpcx";
// The page's own files, as the web build makes them (cmake/web_page.cmake installs the same),
// and the folder of the menu beside them.
constexpr const char* kPageFiles[] = {"index.html",   "kivmenu.js",           "kivmenu.wasm",
                                      "sw.js",        "manifest.webmanifest", "icon-32.png",
                                      "icon-192.png", "icon-256.png"};
constexpr const char* kMenuFolder = "menu";
// No page or menu file comes near this; it only bounds what is read into memory.
constexpr uint64_t kLargestFile = uint64_t{64} << 20;

int fail(const std::string& what) {
  platform::tell(kName, what);
  return kFailed;
}

// ---- the page ----

// Where the built page is looked for, in order: beside the program as installed, found from
// where the running program is; and, for the program a build made, that build's page.
std::vector<fs::path> page_places() {
  std::error_code error;
  const fs::path program_dir = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return {KIVPCX_BUILT_PAGE};
  std::vector<fs::path> places{(program_dir / KIVPCX_INSTALLED_PAGE).lexically_normal()};
  if (fs::equivalent(program_dir, KIVPCX_BUILD_DIR, error)) places.emplace_back(KIVPCX_BUILT_PAGE);
  return places;
}

bool holds_page(const fs::path& place) {
  for (const char* file : kPageFiles) {
    if (!not_a_file_reason((place / file).string()).empty() || !fs::exists(place / file)) {
      return false;
    }
  }
  return true;
}

// The folder of the built page; empty, with the places tried in `tried`, when there is none.
fs::path find_page(std::string& tried) {
  for (const fs::path& place : page_places()) {
    if (holds_page(place)) return place;
    tried += (tried.empty() ? "" : ", ") + place.string();
  }
  return {};
}

// ---- the menu ----

// The menu's files by their names in its folder: the menu file, its maps and its pictures.
std::vector<std::string> menu_files(const app::MenuFile& menu) {
  const fs::path folder = fs::path(app::MenuFolder(menu.path));
  std::vector<std::string> names{fs::path(menu.path).filename().string()};
  std::set<std::string> seen(names.begin(), names.end());
  auto add = [&](const std::string& name) {
    if (seen.insert(name).second) names.push_back(name);
  };
  for (const app::MenuScreen& screen : menu.screens) {
    for (const app::MenuZone& zone : screen.zones) {
      if (zone.source != menu.path) add(fs::path(zone.source).lexically_relative(folder).string());
    }
  }
  for (const app::MenuScreen& screen : menu.screens) add(screen.picture);
  return names;
}

// The menu at `path` read and checked as kivmenu and kivpcx check read it; its problems told,
// and false, when it does not work.
bool menu_works(const std::string& path, app::MenuRead& read) {
  read = app::ReadMenuFile(path);
  for (const std::string& error : read.errors()) platform::tell(kName, error);
  if (!read.menu) return false;
  const MenuCheck found = check_menu(*read.menu, app::MenuFolder(path));
  for (const std::string& problem : found.problems) platform::tell(kName, problem);
  for (const std::string& warning : found.warnings) platform::tell(kName, "warning: " + warning);
  return found.problems.empty();
}

// "a\"b" as JSON writes it.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The list the page fetches: the menu file to run and every file to fetch.
std::string files_json(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + json_string(name);
  return "{\"menu\": " + json_string(names.front()) + ", \"files\": [" + list + "]}\n";
}

// ---- writing ----

// `bytes` in place of the file at `path`, whole or not at all.
bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* out = open_output(path.string(), error);
  if (out == nullptr) return false;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
  return commit_output(out, error);
}

// `bytes` as a gzip file, at zlib's best; false when zlib has no memory for it.
bool gzip(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  z_stream z{};
  constexpr int kGzipWindow = 15 + 16;  // the largest window, with gzip's header
  constexpr int kMemLevel = 9;
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, kMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  out.resize(deflateBound(&z, bytes.size()));
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
  out.resize(z.total_out);
  deflateEnd(&z);
  return done;
}

bool write_gzip(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::vector<uint8_t> packed;
  if (gzip(bytes, packed)) return write_file(path.string() + ".gz", packed, error);
  error = "out of memory for its gzip copy";
  return false;
}

// PATH.br made by the brotli tool, written through the safe writer as the other files are;
// false only when it is there and fails. Without the tool there is no brotli copy, and none
// left from an earlier publish to be sent for the new file.
bool write_brotli(const fs::path& path, std::string& error) {
  const std::string target = path.string() + ".br";
  std::FILE* out = open_output(target, error);
  if (out == nullptr) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
  const std::string source = path.string();
  char* argv[] = {const_cast<char*>("brotli"),       const_cast<char*>("--best"),
                  const_cast<char*>("--stdout"),     const_cast<char*>("--"),
                  const_cast<char*>(source.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "brotli", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    platform::discard_replacement(out);
    // The shell's status for a command it cannot find: no brotli here, so no copy.
    const bool missing = spawned != 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 127);
    if (!missing) {
      error = "brotli failed";
      return false;
    }
    std::error_code gone;
    fs::remove(target, gone);
    if (gone) error = "cannot remove the old copy " + target + ": " + gone.message();
    return !gone;
  }
  return commit_output(out, error);
}

// `bytes` written as `name` in `dir`, with its compressed copies; false after telling why.
bool publish_file(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path path = dir / name;
  std::error_code made;
  fs::create_directories(path.parent_path(), made);  // a failure shows in the write
  std::string error;
  const bool written =
      write_file(path, bytes, error) && write_gzip(path, bytes, error) && write_brotli(path, error);
  if (!written) fail(app::EscapeControls(path.string()) + ": " + error);
  return written;
}

bool copy_file(const fs::path& from, const fs::path& dir, const std::string& name) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!read_input(from.string(), kLargestFile, bytes, error)) {
    fail(app::EscapeControls(from.string()) + ": " + error);
    return false;
  }
  return publish_file(dir, name, bytes);
}

// Why nothing can be written into `dir`: not a folder, a link, or one that cannot be made.
std::string why_not_folder(const fs::path& dir) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(dir, error);
  if (fs::is_symlink(status)) return "is a link: publish writes into a folder itself";
  if (!fs::exists(status)) {
    fs::create_directory(dir, error);
    return error ? "cannot be made: " + error.message() : "";
  }
  return fs::is_directory(status) ? "" : "is not a folder";
}

}  // namespace

int publish(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0].empty() || args[0][0] == '-') return kRefused;
  const std::string& menu_path = args[0];
  const fs::path dir(args[1]);
  app::MenuRead read;
  if (!menu_works(menu_path, read)) {
    platform::tell(kName, menu_path + ": nothing was published");
    return kRefused;
  }
  const std::vector<std::string> names = menu_files(*read.menu);
  std::string tried;
  const fs::path page = find_page(tried);
  if (page.empty()) return fail("no built page to publish (looked in " + tried + ")");
  if (const std::string why = why_not_folder(dir); !why.empty()) {
    return fail(app::EscapeControls(dir.string()) + " " + why);
  }
  const fs::path menu_dir = dir / kMenuFolder;
  // Every file lands inside DIR, as the tools' other writes into a folder do.
  std::vector<std::string> written{kPageFiles, kPageFiles + std::size(kPageFiles)};
  for (const std::string& name : names) written.push_back((fs::path(kMenuFolder) / name).string());
  written.push_back((fs::path(kMenuFolder) / "files.json").string());
  for (const std::string& name : written) {
    if (const std::string why = why_not_into(dir.string(), name); !why.empty()) {
      return fail(app::EscapeControls(name) + " " + why);
    }
  }
  const fs::path folder = app::MenuFolder(menu_path);
  for (const std::string& name : names) {
    if (!copy_file(folder / name, menu_dir, name)) return kFailed;
  }
  const std::string list = files_json(names);
  if (!publish_file(menu_dir, "files.json", std::vector<uint8_t>(list.begin(), list.end()))) {
    return kFailed;
  }
  for (const char* file : kPageFiles) {
    if (!copy_file(page / file, dir, file)) return kFailed;
  }
  std::printf("kivpcx: published %s in %s (%zu files of the menu)\n",
              app::EscapeControls(menu_path).c_str(), app::EscapeControls(dir.string()).c_str(),
              names.size());
  return 0;
}

}  // namespace tools
