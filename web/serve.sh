#!/bin/sh
# SPDX-License-Identifier: Zlib
# Serves the built page on this machine only: serve.sh [PAGE_DIR] [PORT]
# (defaults: build-web/page, 8080). Open http://127.0.0.1:PORT/ (add ?trace for a log).
# Each file goes out as its precompressed copy (FILE.br, FILE.gz) with Content-Encoding when the
# browser takes it, with cache headers, as docs/web.md sets up other servers (web/serve.py).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
page="${1:-$root/build-web/page}"
port="${2:-8080}"
if [ ! -f "$page/index.html" ]; then
  echo "serve.sh: no page in $page; build it with web/build.sh" >&2
  exit 1
fi
echo "kivmenu: http://127.0.0.1:$port/"
exec python3 "$root/web/serve.py" "$page" "$port"
