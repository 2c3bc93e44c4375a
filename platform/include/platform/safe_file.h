// Files replaced whole or not at all, and files opened for reading without waiting, for code
// written against C stdio.
//
//   std::FILE* f = platform::open_replacement(path);
//   if (f == nullptr) ...;                      // nothing was touched
//   fwrite(..., f); ...
//   if (!platform::commit_replacement(f)) ...;  // the old file is still there, unchanged
//
// The stream writes a temporary file in the folder of `path`, and committing renames it over
// the old file only when every write and the close succeeded, so that a full disk or a failed
// write never leaves a half-written file behind. A symbolic link is written through: the file
// it names is replaced and the link stays. Things that are not regular files (/dev/null, a
// FIFO, a terminal) are written directly, as fopen would. When the folder takes no new file but
// the file itself may be written, the stream writes the file in place: that is the one way left.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// A stream for writing the whole of `path`, or nullptr with errno set when none can be opened
// (and then nothing has changed): as fopen, it refuses a file that may not be written. A
// replaced file keeps its permission bits. Every stream it
// answers must be passed to commit_replacement or discard_replacement, which close it.
std::FILE* open_replacement(const char* path);

// Closes `file` and puts what was written in place of the old file. False, with errno set, when
// a write, the close or the rename failed: the temporary file is removed and the old file, if
// any, is left as it was.
bool commit_replacement(std::FILE* file);

// Closes `file` and removes what was written: the old file, if any, is left as it was (a file
// being written in place has lost its old contents already). errno is kept.
void discard_replacement(std::FILE* file);

// A stream reading `path`, or nullptr with errno set when it cannot be opened or is not a
// regular file. It never waits: opening a FIFO that nothing writes to would wait forever.
std::FILE* open_regular_file(const char* path);

// The whole of the regular file `path`, opened as open_regular_file opens it, into `text`,
// when it holds at most `limit` bytes: read to its end (one byte past the limit, for a file
// that grows while it is read), not to the size it tells. False with errno set otherwise:
// EISDIR for a folder, EINVAL for anything else that is no regular file, EFBIG past `limit`.
bool read_regular_file(const char* path, size_t limit, std::string& text);

}  // namespace platform
