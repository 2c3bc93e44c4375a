# SPDX-License-Identifier: Zlib
"""Files that the scripts write whole or not at all: beside the target, renamed over it."""

import os
import sys
import tempfile


def write_whole(program, path, text):
    """Writes `text` to `path`, or leaves the old file and ends with "PROGRAM: PATH: why"."""
    try:
        fd, temporary = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(path)),
                                         prefix=f".{os.path.basename(path)}.")
    except OSError as e:
        sys.exit(f"{program}: {path}: {e.strerror}")
    try:
        with os.fdopen(fd, "w") as f:
            f.write(text)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except OSError as e:
        os.unlink(temporary)
        sys.exit(f"{program}: {path}: {e.strerror}")
