#!/usr/bin/python3
"""The web game's server, for a browser on this machine or phones on the network: aiohttp's
HTTP/1.1 server and its file responses (Debian's python3-aiohttp, so Debian's /usr/bin/python3).

What it serves: regular files inside the site only. A path with a dot segment or a dotfile, an
encoded slash, a symlink leading out of the site, a directory without index.html, a FIFO or
device: 404. Content types are fixed per extension (application/wasm and the rest). Files named
by their content hash (NAME.<12 hex>.EXT, the asset packs) are cached for a year; everything
else is revalidated on every use (ETag and Last-Modified, 304 when unchanged). What compresses
is gzipped once per file version into a private folder and sent from there like any file; a
browser that accepts Brotli gets the build's NAME.br instead, when it is of the same version
(web/tools/precompress.py). Files go out with sendfile, so a download costs no memory however
slow its reader; Range (one range; several are answered whole) and If-Range work on every form.

Bounds, so a visitor on the network cannot knock it over (all in one thread, a few helper
threads for file system calls): at most --max-connections at once (a newcomer past the cap
takes the place of the connection idle longest, or is dropped at once when every one is
answering); a request's header must be complete within --header-timeout seconds of the
connection opening or its first byte; an idle kept-alive connection is closed after
--keepalive-timeout; an answer the client stops reading is dropped after --send-timeout
seconds without an acknowledged byte. Every answer, errors included, carries the security
headers (SECURITY below): nosniff, a content security policy the game runs under, no framing,
no referrer, and cross-origin isolation, which the threaded module needs for shared memory.

    web/serve.py --root build/web/site [--host 127.0.0.1] [--port 8080] [--verbose]
"""
import argparse
import asyncio
import collections
import concurrent.futures
import gzip
import hashlib
import logging
import os
import re
import resource
import shutil
import signal
import socket
import stat
import struct
import sys
import tempfile
import urllib.parse

# Debian's aiohttp lives in Debian's Python (another python3 first on PATH may lack it, or have
# another aiohttp: the connection hooks below are written against Debian 12's 3.8).
SYSTEM_PYTHON = "/usr/bin/python3"
if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
    os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(__file__)] + sys.argv[1:])
try:
    from aiohttp import hdrs, web
    from aiohttp.http_exceptions import HttpProcessingError
    from aiohttp.web_protocol import RequestHandler
except ImportError:
    sys.exit("serve: needs aiohttp (Debian: apt-get install python3-aiohttp, or scripts/deps)")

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
GZIP_MAX_BYTES = 64 << 20  # bigger files go out as they are rather than stall their first reader
# A content hash in the name: the bytes behind the name never change.
HASHED = re.compile(r"\.[0-9a-f]{12}\.[A-Za-z0-9]+$")

# The page runs WebAssembly ('wasm-unsafe-eval': compiling without allowing eval), Emscripten's
# pthread workers and the service worker from its own files, an AudioWorklet module, and styles
# set from script only. The game's HTTP client (the connectivity probe: https by default,
# ?set=probeUrl= can point it at this server) may ask any https address.
CSP = "; ".join([
    "default-src 'self'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "worker-src 'self'",
    "connect-src 'self' https:",
    "img-src 'self'",
    "style-src 'self'",
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
    "frame-ancestors 'none'",
])
SECURITY = {
    "X-Content-Type-Options": "nosniff",
    "Content-Security-Policy": CSP,
    "X-Frame-Options": "DENY",
    "Referrer-Policy": "no-referrer",
    # Cross-origin isolation: the page gets SharedArrayBuffer, so the threaded module runs.
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
}

log = logging.getLogger("serve")


class Site:
    """Maps a request path to a regular file inside the root, or None."""

    def __init__(self, root):
        self.root = os.path.realpath(root)

    def resolve(self, raw_path):
        parts = []
        for raw in raw_path.split("/"):
            if not raw:
                continue
            try:
                part = urllib.parse.unquote(raw, errors="strict")
            except UnicodeDecodeError:
                return None
            # Dot segments and dotfiles, and anything that would name another folder.
            if part.startswith(".") or "/" in part or "\\" in part or "\0" in part:
                return None
            parts.append(part)
        full = os.path.join(self.root, *parts)
        try:
            if stat.S_ISDIR(os.stat(full).st_mode):
                full = os.path.join(full, "index.html")
            elif raw_path.endswith("/"):
                return None  # a file named as a folder
        except (OSError, ValueError):
            return None
        real = os.path.realpath(full)
        rel = os.path.relpath(real, self.root)
        if rel == os.curdir or rel.startswith(os.pardir + os.sep) or rel == os.pardir:
            return None
        if any(p.startswith(".") for p in rel.split(os.sep)):
            return None  # a link inside the site to a dotfile
        try:
            st = os.stat(real)
        except OSError:
            return None
        return (real, st) if stat.S_ISREG(st.st_mode) else None


class GzipCache:
    """The gzipped form of a file version, in a private folder, or None where gzip gains less
    than 5 %. Compressed once per (path, mtime, size) off the event loop; concurrent first
    requests share the work. The copy carries the original's mtime, so its ETag (mtime and
    size) differs from the plain file's and stays the same after a restart."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="grooble-serve-gzip-")
        self.entries = {}  # path -> ((mtime_ns, size), future of copy path or None)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    async def get(self, path, st):
        key = (st.st_mtime_ns, st.st_size)
        hit = self.entries.get(path)
        if hit is None or hit[0] != key:
            if hit is not None and hit[1].done() and hit[1].result():
                _remove(hit[1].result())
            out = os.path.join(self.dir, hashlib.sha256(f"{path}\0{key}".encode()).hexdigest()[:32] + ".gz")
            future = asyncio.get_running_loop().run_in_executor(None, self._compress, path, st, out)
            hit = self.entries[path] = (key, asyncio.ensure_future(future))
        try:
            return await asyncio.shield(hit[1])
        except OSError as e:
            log.warning("serve: gzip of %s failed (%s); sending it plain", path, e)
            self.entries.pop(path, None)
            return None

    @staticmethod
    def _compress(path, st, out):
        tmp = out + ".tmp"
        with open(path, "rb") as src, open(tmp, "wb") as dst:
            with gzip.GzipFile(filename="", mode="wb", fileobj=dst, compresslevel=6, mtime=0) as z:
                shutil.copyfileobj(src, z, 1 << 16)
        if os.path.getsize(tmp) >= st.st_size * 0.95:
            _remove(tmp)
            return None
        os.utime(tmp, ns=(st.st_mtime_ns, st.st_mtime_ns))
        os.replace(tmp, out)
        return out


def precompressed(full, st):
    """The build's Brotli copy of this file version (NAME.br, web/tools/precompress.py, which
    gives it the source's mtime): (path, stat), or None when there is none or it is stale. Its
    ETag (mtime and size) differs from the plain and the gzipped file's."""
    path = full + ".br"
    try:
        br = os.lstat(path)
    except OSError:
        return None
    if not stat.S_ISREG(br.st_mode) or br.st_mtime_ns != st.st_mtime_ns:
        return None
    return path, br


def _remove(path):
    try:
        os.unlink(path)
    except OSError:
        pass


def accepts_gzip(value):
    return accepts(value, "gzip")


def accepts(value, coding):
    for item in value.split(","):
        token, _, params = item.strip().partition(";")
        if token.strip().lower() in (coding, "*"):
            q = params.strip()
            return not (q.startswith("q=") and _float(q[2:]) == 0)
    return False


def _float(s):
    try:
        return float(s)
    except ValueError:
        return 1.0


SINGLE_RANGE = re.compile(r"^bytes=(\d*)-(\d*)$", re.ASCII)


def text(status, body, **headers):
    return web.Response(status=status, text=body, content_type="text/plain", charset="utf-8", headers=headers)


async def respond(request, site, gzips):
    """The answer to one request and the request to send it for (Range fitted); the caller sends it."""
    if request.method not in (hdrs.METH_GET, hdrs.METH_HEAD):
        return text(405, "method not allowed\n", Allow="GET, HEAD"), request
    found = site.resolve(request.rel_url.raw_path)
    if found is None:
        return text(404, "not found\n"), request
    full, st = found
    ext = os.path.splitext(full)[1].lower()
    hashed = HASHED.search(os.path.basename(full))
    headers = {
        hdrs.CONTENT_TYPE: TYPES.get(ext, "application/octet-stream"),
        hdrs.CACHE_CONTROL: "public, max-age=31536000, immutable" if hashed else "no-cache",
        hdrs.VARY: "Accept-Encoding",
    }
    sent, sent_st = full, st
    accept = request.headers.get(hdrs.ACCEPT_ENCODING, "")
    brotli = precompressed(full, st) if ext not in NO_GZIP and accepts(accept, "br") else None
    if brotli is not None:
        sent, sent_st = brotli
        headers[hdrs.CONTENT_ENCODING] = "br"
    elif ext not in NO_GZIP and st.st_size <= GZIP_MAX_BYTES and accepts_gzip(accept):
        packed = await gzips.get(full, st)
        if packed is not None:
            try:
                sent_st = os.stat(packed)
                sent = packed
                headers[hdrs.CONTENT_ENCODING] = "gzip"
            except OSError:
                pass
    fitted = fit_range(request, sent_st)
    if isinstance(fitted, web.StreamResponse):
        fitted.headers.update(headers)
        return fitted, request
    return File(sent, chunk_size=1 << 16, headers=headers), fitted


class File(web.FileResponse):
    async def prepare(self, request):
        # The handler sends it itself; aiohttp's own prepare after the handler returns would
        # send it again (FileResponse does not check).
        if getattr(self, "started", False):
            return None
        self.started = True
        return await super().prepare(request)


def fit_range(request, st):
    """The request as aiohttp's file response should see it, or a 416 answer. aiohttp takes one
    range and a date in If-Range; several ranges, a malformed Range or an If-Range ETag that no
    longer matches are answered with the whole file, as HTTP allows."""
    rng = request.headers.get(hdrs.RANGE)
    if rng is None:
        return request
    drop = []
    m = SINGLE_RANGE.match(rng.replace(" ", ""))
    if not m or (m.group(1) == "" and m.group(2) == ""):
        drop.append(hdrs.RANGE)
    elif m.group(1) == "" and int(m.group(2)) == 0:
        return web.Response(status=416, headers={hdrs.CONTENT_RANGE: f"bytes */{st.st_size}"})
    elif m.group(1) and m.group(2) and int(m.group(1)) > int(m.group(2)):
        drop.append(hdrs.RANGE)
    if_range = request.headers.get(hdrs.IF_RANGE, "")
    if if_range.startswith(('"', "W/")):
        drop.append(hdrs.IF_RANGE)
        if if_range != f'"{st.st_mtime_ns:x}-{st.st_size:x}"':
            drop.append(hdrs.RANGE)
    if not drop:
        return request
    headers = request.headers.copy()
    for name in drop:
        headers.popall(name, None)
    return request.clone(headers=headers)


class Limits:
    def __init__(self, args):
        self.max_connections = args.max_connections
        self.header_timeout = args.header_timeout
        self.keepalive_timeout = args.keepalive_timeout
        self.send_timeout = args.send_timeout


class Connection(RequestHandler):
    """aiohttp's connection with the state the limits need: when it opened, whether an answer is
    going out, since when it has been idle or reading a header, and the client's progress."""

    def __init__(self, manager, **kwargs):
        super().__init__(manager, **kwargs)
        now = self._loop.time()
        self.opened = now
        self.busy = False
        self.served = 0
        self.idle_since = now
        self.reading_since = now  # a new connection owes its first header
        self.acked = -1
        self.acked_at = now
        self.task = None  # the answer going out
        self.stalled = False

    def data_received(self, data):
        if not self.busy and self.reading_since is None:
            self.reading_since = self._loop.time()
        super().data_received(data)


TCP_INFO_BYTES_ACKED = 120  # offset of tcpi_bytes_acked (u64) in Linux's struct tcp_info


def bytes_acked(transport):
    sock = transport.get_extra_info("socket") if transport is not None else None
    if sock is None:
        return None
    try:
        info = sock.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 256)
    except (OSError, AttributeError):
        return None
    if len(info) < TCP_INFO_BYTES_ACKED + 8:
        return None
    return struct.unpack_from("=Q", info, TCP_INFO_BYTES_ACKED)[0]


class Server(web.Server):
    """aiohttp's low-level server with the connection cap and the timeouts."""

    def __init__(self, handler, limits, **kwargs):
        super().__init__(handler, **kwargs)
        self.limits = limits
        self.idle = collections.OrderedDict()  # connections not answering, longest idle first
        self.refused = 0
        self.evicted = 0
        self.timed_out = 0
        self._sweeper = None

    def __call__(self):
        return Connection(self, loop=self._loop, **self._kwargs)

    def connection_made(self, handler, transport):
        super().connection_made(handler, transport)
        self.idle[handler] = None
        if len(self._connections) <= self.limits.max_connections:
            return
        victim = next((c for c in self.idle if c is not handler), None)
        if victim is not None:
            self.evicted += 1
            self._drop(victim)
        else:
            self.refused += 1
            self._drop(handler, abort=True)

    def connection_lost(self, handler, exc=None):
        super().connection_lost(handler, exc)
        self.idle.pop(handler, None)

    def begin(self, conn):
        conn.busy = True
        conn.task = asyncio.current_task()
        conn.reading_since = None
        conn.acked, conn.acked_at = bytes_acked(conn.transport), self._loop.time()
        self.idle.pop(conn, None)

    def end(self, conn):
        conn.busy = False
        conn.served += 1
        conn.idle_since = self._loop.time()
        if conn.transport is not None and conn in self._connections:
            self.idle[conn] = None

    def _drop(self, conn, abort=False):
        # A closed idle connection still gets what the kernel holds of its last answer; an
        # aborted one (a stalled answer, a newcomer refused) is reset.
        transport = conn.transport
        self.idle.pop(conn, None)
        conn.force_close()
        if abort and transport is not None:
            transport.abort()

    def start_sweeping(self):
        self._sweeper = asyncio.ensure_future(self._sweep())

    async def stop_sweeping(self):
        if self._sweeper:
            self._sweeper.cancel()

    async def _sweep(self):
        lim = self.limits
        while True:
            await asyncio.sleep(min(1.0, lim.header_timeout / 4))
            now = self._loop.time()
            for conn in list(self._connections):
                if conn.busy:
                    acked = bytes_acked(conn.transport)
                    if acked is None or acked != conn.acked:
                        conn.acked, conn.acked_at = acked, now
                    elif now - conn.acked_at > lim.send_timeout and not conn.stalled:
                        # Closing the socket under asyncio's sendfile would leave its writer
                        # registered on the dead descriptor (Python 3.11): the answer's task
                        # is cancelled instead, and resets the connection once unwound.
                        self.timed_out += 1
                        conn.stalled = True
                        conn.task.cancel()
                elif conn.reading_since is not None:
                    if now - conn.reading_since > lim.header_timeout:
                        self.timed_out += 1
                        self._drop(conn)
                elif now - conn.idle_since > lim.keepalive_timeout:
                    self._drop(conn)


class Request(web.BaseRequest):
    async def _prepare_hook(self, response):
        # Every answer, aiohttp's own 400s for malformed requests included.
        for name, value in SECURITY.items():
            response.headers.setdefault(name, value)
        response.headers[hdrs.SERVER] = "grooble-serve"  # not the library's name and version


class QuietClientErrors(logging.Filter):
    """aiohttp logs a malformed request with a traceback; from the network that is noise."""

    def filter(self, record):
        exc = record.exc_info[1] if record.exc_info else None
        return not isinstance(exc, (HttpProcessingError, ConnectionError))


def raise_fd_limit(limits):
    # Each connection is a socket, each answer going out also holds its file open.
    need = 2 * limits.max_connections + 64
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != resource.RLIM_INFINITY and soft < need:
        target = need if hard == resource.RLIM_INFINITY else min(need, hard)
        resource.setrlimit(resource.RLIMIT_NOFILE, (target, hard))
        soft = target
    if soft != resource.RLIM_INFINITY and soft < need:
        limits.max_connections = max(8, (soft - 64) // 2)
        log.warning("serve: open file limit %d: at most %d connections", soft, limits.max_connections)


async def serve(args):
    loop = asyncio.get_running_loop()
    # aiohttp's file responses stat and open in the default executor: a few threads, whatever the load.
    loop.set_default_executor(concurrent.futures.ThreadPoolExecutor(max_workers=4, thread_name_prefix="serve-fs"))
    limits = Limits(args)
    raise_fd_limit(limits)
    site = Site(args.root)
    gzips = GzipCache()

    async def handle(request):
        conn = request.protocol
        server.begin(conn)
        try:
            try:
                response, fitted = await respond(request, site, gzips)
            except Exception:
                log.exception("serve: %s %s failed", request.method, request.path)
                response, fitted = text(500, "internal error\n"), request
            try:
                # Sent here rather than by aiohttp after return, so the connection counts
                # as answering until the last byte is out.
                await response.prepare(fitted)
                await response.write_eof()
            except (ConnectionError, RuntimeError):
                conn.force_close()
            except asyncio.CancelledError:
                if conn.stalled and conn.transport is not None:
                    conn.transport.abort()  # now that sendfile has let go of the socket
                raise
            return response
        finally:
            server.end(conn)

    server = Server(
        handle, limits,
        request_factory=lambda message, payload, protocol, writer, task: Request(message, payload, protocol, writer, task, loop),
        keepalive_timeout=limits.keepalive_timeout,
        lingering_time=2.0,
        max_line_size=8190, max_field_size=8190, max_headers=100,
        access_log=logging.getLogger("serve.access") if args.verbose else None,
        access_log_format='%a "%r" %s %b %Tf',
    )
    runner = web.ServerRunner(server, handle_signals=False)
    await runner.setup()
    try:
        listener = socket.create_server((args.host, args.port), family=socket.AF_INET6 if ":" in args.host else socket.AF_INET,
                                        reuse_port=False)
    except OSError as e:
        gzips.close()
        sys.exit(f"serve: cannot listen on {args.host}:{args.port}: {e.strerror}")
    # asyncio accepts up to `backlog` connections in one go before reading any of them: kept well
    # under the cap, so a flood cannot push out a newcomer before its request is read. The
    # kernel's queue of connections not yet accepted is longer, so a burst waits there instead
    # of having its SYNs dropped (a second's retry each).
    tcp = web.SockSite(runner, listener, backlog=min(128, max(1, limits.max_connections // 4)), shutdown_timeout=1.0)
    await tcp.start()
    listener.listen(4096)
    server.start_sweeping()
    port = runner.addresses[0][1]
    shown = "127.0.0.1" if args.host in ("0.0.0.0", "::", "") else args.host
    print(f"serve: Grooble Mix on http://{shown}:{port}/ (root {site.root}; "
          f"at most {limits.max_connections} connections)", flush=True)

    stop = asyncio.Event()
    for sig in (signal.SIGINT, signal.SIGTERM):
        loop.add_signal_handler(sig, stop.set)
    try:
        await stop.wait()
    finally:
        log.info("serve: %d connections shed at the cap, %d refused, %d timed out",
                 server.evicted, server.refused, server.timed_out)
        await server.stop_sweeping()
        await runner.cleanup()
        gzips.close()


def main():
    ap = argparse.ArgumentParser(description="Serve the Grooble Mix web build")
    ap.add_argument("--root", required=True, help="the built site folder")
    ap.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0: every network)")
    ap.add_argument("--port", type=int, default=8080, help="0 picks a free one (printed)")
    ap.add_argument("--max-connections", type=int, default=1000, metavar="N")
    ap.add_argument("--header-timeout", type=float, default=10.0, metavar="S",
                    help="seconds for a whole request header, from the connection or its first byte")
    ap.add_argument("--keepalive-timeout", type=float, default=30.0, metavar="S",
                    help="seconds an idle kept-alive connection stays open")
    ap.add_argument("--send-timeout", type=float, default=30.0, metavar="S",
                    help="seconds an answer may go without the client acknowledging a byte")
    ap.add_argument("--verbose", action="store_true", help="log every request")
    args = ap.parse_args()
    if args.max_connections < 1 or min(args.header_timeout, args.keepalive_timeout, args.send_timeout) <= 0:
        ap.error("limits must be positive")
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"serve: {args.root} has no index.html (build the web game first)")
    logging.basicConfig(level=logging.INFO if args.verbose else logging.WARNING, format="%(message)s")
    logging.getLogger("aiohttp.server").addFilter(QuietClientErrors())
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
