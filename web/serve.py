#!/usr/bin/env python3
"""The small static server for the web game: correct content types (application/wasm and the
rest), gzip for what compresses (cached per file and modification time). Files named by
their content hash (NAME.<12 hex>.EXT, the asset packs) are cached for a year; everything else
is revalidated on every use (ETag and Last-Modified, answered 304 when unchanged), so a rebuild
shows at once and a repeat visit moves almost nothing. Python 3 standard library only.

    web/serve.py --root build/web/site [--host 127.0.0.1] [--port 8080]
"""
import argparse
import email.utils
import gzip
import http.server
import os
import posixpath
import re
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".pack": "application/octet-stream",
    ".ogg": "audio/ogg",
    ".wav": "audio/wav",
    ".txt": "text/plain; charset=utf-8",
}
# Already-compressed formats gain nothing from gzip.
NO_GZIP = {".png", ".ogg", ".jpg", ".jpeg", ".webp", ".gz"}
# A content hash in the name: the bytes behind the name never change.
HASHED = re.compile(r"\.[0-9a-f]{12}\.[A-Za-z0-9]+$")


def caching_headers(full, st):
    """Cache-Control and the validators for one file."""
    if HASHED.search(os.path.basename(full)):
        control = "public, max-age=31536000, immutable"
    else:
        control = "no-cache"
    etag = '"%x-%x"' % (st.st_mtime_ns, st.st_size)
    return control, etag, email.utils.formatdate(st.st_mtime, usegmt=True)


class Cache:
    def __init__(self):
        self.lock = threading.Lock()
        self.entries = {}  # path -> (mtime, size, gzipped bytes or None)

    def gzipped(self, path, ext):
        st = os.stat(path)
        key = (st.st_mtime_ns, st.st_size)
        with self.lock:
            hit = self.entries.get(path)
            if hit and hit[0] == key:
                return hit[1]
        with open(path, "rb") as f:
            raw = f.read()
        body = None
        if ext not in NO_GZIP:
            packed = gzip.compress(raw, compresslevel=6, mtime=0)
            if len(packed) < len(raw) * 0.95:
                body = packed
        with self.lock:
            self.entries[path] = (key, body)
        return body


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "GroobleServe/1"
    # Browsers revalidate (If-None-Match) only what came over HTTP/1.1; every answer has a length.
    protocol_version = "HTTP/1.1"
    cache = Cache()
    root = "."

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("serve: " + fmt % args + "\n")

    def resolve(self):
        path = urllib.parse.urlsplit(self.path).path
        path = posixpath.normpath(urllib.parse.unquote(path))
        parts = [p for p in path.split("/") if p and p not in (".", "..")]
        full = os.path.join(self.root, *parts)
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full

    def do_HEAD(self):
        self.respond(head=True)

    def do_GET(self):
        self.respond(head=False)

    def respond(self, head):
        full = self.resolve()
        if not os.path.isfile(full):
            body = b"not found\n"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if not head:
                self.wfile.write(body)
            return
        ext = os.path.splitext(full)[1].lower()
        ctype = TYPES.get(ext, "application/octet-stream")
        control, etag, modified = caching_headers(full, os.stat(full))
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", control)
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        packed = self.cache.gzipped(full, ext) if accepts else None
        if packed is not None:
            body = packed
        else:
            with open(full, "rb") as f:
                body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        if packed is not None:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", control)
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.send_header("X-Content-Type-Options", "nosniff")
        # Cross-origin isolation: the page gets SharedArrayBuffer, so the threaded module runs.
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.end_headers()
        if not head:
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                pass


def main():
    ap = argparse.ArgumentParser(description="Serve the Grooble Mix web build")
    ap.add_argument("--root", required=True, help="the built site folder")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--verbose", action="store_true", help="log every request")
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"serve: {args.root} has no index.html (build the web game first)")
    Handler.root = os.path.abspath(args.root)
    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    server.verbose = args.verbose
    server.daemon_threads = True
    shown = "127.0.0.1" if args.host in ("0.0.0.0", "") else args.host
    print(f"serve: Grooble Mix on http://{shown}:{server.server_address[1]}/ (root {Handler.root})", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
