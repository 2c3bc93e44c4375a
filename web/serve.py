# SPDX-License-Identifier: Zlib
"""Serves a built or published page as a web server set up for it would: each file's
precompressed copy (FILE.br, FILE.gz) with Content-Encoding when the browser takes it, and cache
headers. serve.py PAGE_DIR PORT, on 127.0.0.1 only."""
import email.utils
import http.server
import os
import sys

# Tried in this order when the browser names them in Accept-Encoding.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
TYPES = {".wasm": "application/wasm", ".json": "application/json", ".toml": "text/plain",
         ".map": "text/plain", ".pcx": "image/x-pcx", ".js": "text/javascript",
         ".html": "text/html"}


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepted = {part.split(";")[0].strip()
                    for part in self.headers.get("Accept-Encoding", "").split(",")}
        for encoding, suffix in ENCODINGS:
            if encoding in accepted and os.path.isfile(path + suffix):
                return self.send_file(path + suffix, self.guess_type(path), encoding)
        if os.path.isfile(path):
            return self.send_file(path, self.guess_type(path), None)
        return super().send_head()

    def send_file(self, path, content_type, encoding):
        handle = open(path, "rb")
        stat = os.fstat(handle.fileno())
        modified = email.utils.formatdate(int(stat.st_mtime), usegmt=True)
        unchanged = self.headers.get("If-Modified-Since") == modified
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", content_type)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        # A browser keeps each file for an hour, then asks whether it changed (a new build or
        # menu), which costs a round trip and no bytes when it has not.
        self.send_header("Cache-Control", "public, max-age=3600")
        self.send_header("Last-Modified", modified)
        if unchanged:
            self.end_headers()
            handle.close()
            return None
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        return handle


def main():
    directory, port = sys.argv[1], int(sys.argv[2])
    handler = lambda *args, **kwargs: PageHandler(*args, directory=directory, **kwargs)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
