// SPDX-License-Identifier: Zlib
// Files replaced whole or not at all, and files opened for reading without waiting, for code
// written against C stdio.
//
//   std::FILE* f = platform::open_replacement(path);
//   if (f == nullptr) ...;                      // nothing was touched
//   fwrite(..., f); ...
//   if (!platform::commit_replacement(f)) ...;  // the old file is still there, unchanged
//
// The stream writes a temporary file in the folder of `path`, and committing puts it in place
// of the old file (a rename) only when every write and an fsync succeeded, so that a full disk,
// a failed write or a kill never leaves a half-written file: the old file stays whole until
// the new one is. The temporary file has no name while it is written (O_TMPFILE), so a killed
// write leaves nothing; it gets a random name beside the target just before the rename, and a
// kill between those two calls leaves that name, which the next write of the same file
// removes. File systems without unnamed files get a named one (".NAME.part-" and 64 random
// bits), which a killed write leaves until the next write of the file removes it. Names others
// make in the folder never block a write. A symbolic link is written through: the file it
// names is replaced and the link stays. Things that are not regular files (/dev/null, a FIFO, a
// terminal) are written directly, as fopen would, and so is a name that stands for an open
// file with no place in a folder (/proc/self/fd/N of a memory file): there is no folder to
// write beside.
//
// Refused, with nothing touched: a file that may not be written (EACCES); a file in a folder
// that takes no new file (EACCES, EROFS): writing it in place would lose it on a full disk or
// a kill; a file with more than one hard link (EMLINK): a rename would leave its other names
// with the old contents, and writing in place is refused as above.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// A stream for writing the whole of `path`, or nullptr with errno set when none can be opened
// (and then nothing has changed): see above for what it refuses. A replaced file keeps its
// permission bits, and its owner and group where the process may give them (root may; others
// keep the group where they are in it, and the file becomes theirs). Every stream it answers
// must be passed to commit_replacement or discard_replacement, which close it.
std::FILE* open_replacement(const char* path);

// Closes `file` and puts what was written in place of the old file. False, with errno set, when
// a write, the fsync or the rename failed (or, for a device, the close): the temporary file is
// removed and the old file, if any, is left as it was.
bool commit_replacement(std::FILE* file);

// Closes `file` and removes what was written: the old file, if any, is left as it was. errno is
// kept.
void discard_replacement(std::FILE* file);

// A stream reading `path`, or nullptr with errno set when it cannot be opened or is not a
// regular file. It never waits (opening a FIFO that nothing writes to would wait forever), and
// a terminal named here never becomes the process's controlling terminal.
std::FILE* open_regular_file(const char* path);

// The whole of the regular file `path`, opened as open_regular_file opens it, into `text`,
// when it holds at most `limit` bytes: read to its end (one byte past the limit, for a file
// that grows while it is read), not to the size it tells. False with errno set otherwise:
// EISDIR for a folder, EINVAL for anything else that is no regular file, EFBIG past `limit`.
bool read_regular_file(const char* path, size_t limit, std::string& text);

}  // namespace platform
