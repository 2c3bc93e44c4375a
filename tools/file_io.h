// SPDX-License-Identifier: Zlib
// The files the tools read and write: regular files only, read whole with one open and written
// whole through the platform's replacement streams, with the reason in plain words when a file
// cannot be used.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

// Why `path` cannot be read or written as a file: "is a folder", "is not a regular file but a
// FIFO", ...; empty when it is a regular file (or a link to one) or when nothing is there.
std::string not_a_file_reason(const std::string& path);

// A stream reading the regular file `path`, opened without waiting (a FIFO would wait for a
// writer forever); nullptr with the reason in `error`.
std::FILE* open_input(const std::string& path, std::string& error);

// The whole of the regular file `path`, read with one open, so that a file replaced meanwhile
// is not mixed with the new one; false with the reason in `error`, which for a file of more
// than `limit` bytes is "larger than any picture (N bytes)".
bool read_input(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                std::string& error);

// False with the reason in `error` when `path` is there but is no regular file: the tools
// write picture files, never into a device, a FIFO or a folder.
bool may_write(const std::string& path, std::string& error);

// A stream that replaces `path` whole (through a link, the file it names), refused as
// may_write refuses; nullptr with the reason in `error`, and then nothing has changed. Pass it
// to commit_output, or to platform::discard_replacement.
std::FILE* open_output(const std::string& path, std::string& error);

// Puts what was written in place of the old file; false with the reason in `error` when a
// write, the close or the rename failed, and then the old file is as it was.
bool commit_output(std::FILE* file, std::string& error);

}  // namespace tools
