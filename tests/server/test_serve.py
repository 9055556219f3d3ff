"""web/serve.py against what a visitor on the network can send: paths out of the site, ranges
and validators, and the hostile load (thousands of idle or half-sent connections, stalled
downloads, a header sent a byte at a time) while a prober keeps asking for the page. The
server runs as it does under ./play, over a small site in a temporary folder, with short
timeouts so the timeout cases finish in seconds.

    /usr/bin/python3 -m unittest discover -s tests/server -v
"""
import gzip
import http.client
import os
import re
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "web", "serve.py")
SECRET = b"outside-the-site-secret"
BIG_BYTES = 32 << 20
LIMITS = {"max_connections": 400, "header_timeout": 2.0, "keepalive_timeout": 3.0, "send_timeout": 3.0}
SECURITY = ["X-Content-Type-Options", "Content-Security-Policy", "X-Frame-Options", "Referrer-Policy",
            "Cross-Origin-Opener-Policy", "Cross-Origin-Embedder-Policy"]


def make_site(top):
    site = os.path.join(top, "site")
    outside = os.path.join(top, "outside")
    os.makedirs(os.path.join(site, "sub"))
    os.makedirs(os.path.join(site, "empty"))
    os.makedirs(os.path.join(site, ".git"))
    os.makedirs(outside)
    files = {
        "index.html": b"<!doctype html><title>t</title>\n",
        "app.js": b"".join(b"console.log(%d);\n" % i for i in range(20000)),
        "game.wasm": b"\0asm\1\0\0\0" + bytes(4000),
        "data.json": b'{"a": [' + b"1, " * 3000 + b"1]}",
        "changes.json": b'{"b": [' + b"2, " * 3000 + b"2]}",
        "lib.mjs": b"export const x = 1;\n" * 200,
        "music.ogg": b"OggS" + os.urandom(5000),
        "level.0123456789ab.pack": os.urandom(3000),
        "sub/index.html": b"<p>sub</p>\n",
        ".env": SECRET,
        ".git/config": SECRET,
    }
    for name, data in files.items():
        with open(os.path.join(site, name), "wb") as f:
            f.write(data)
    with open(os.path.join(site, "big.bin"), "wb") as f:
        for _ in range(BIG_BYTES >> 20):
            f.write(os.urandom(1 << 20))
    with open(os.path.join(outside, "secret.txt"), "wb") as f:
        f.write(SECRET)
    os.symlink(os.path.join(outside, "secret.txt"), os.path.join(site, "leak.txt"))
    os.symlink(outside, os.path.join(site, "linkdir"))
    os.symlink("/etc/passwd", os.path.join(site, "passwd"))
    os.symlink(".env", os.path.join(site, "env.txt"))  # inside, but to a dotfile
    os.symlink("app.js", os.path.join(site, "alias.js"))  # inside, to a served file: fine
    os.mkfifo(os.path.join(site, "pipe.js"))
    return site, files


def raise_fd_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = hard if hard != resource.RLIM_INFINITY else 65536
    if soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    return want


class Server:
    def __init__(self, root, **limits):
        args = [sys.executable, SERVE, "--root", root, "--port", "0"]
        for name, value in limits.items():
            args += ["--" + name.replace("_", "-"), str(value)]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        self.proc.stdout.close()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            self.proc.kill()
            raise RuntimeError("server did not start: " + line + self.stop())
        self.port = int(m.group(1))

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        with self.proc.stderr:
            return self.proc.stderr.read()

    def status(self):
        """(RSS in MiB, threads, open sockets) of the server process."""
        with open(f"/proc/{self.proc.pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f)
        sockets = 0
        fd_dir = f"/proc/{self.proc.pid}/fd"
        for fd in os.listdir(fd_dir):
            try:
                sockets += os.readlink(os.path.join(fd_dir, fd)).startswith("socket:")
            except OSError:
                pass
        return int(fields["VmRSS"].split()[0]) / 1024, int(fields["Threads"]), sockets


def get(port, target, headers=None, method="GET", timeout=10):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        c.request(method, target, headers=headers or {})
        r = c.getresponse()
        return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
    finally:
        c.close()


def raw(port, data, timeout=10):
    """Everything the server sends back for raw bytes, until it closes."""
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    try:
        s.sendall(data)
        out = b""
        while chunk := s.recv(65536):
            out += chunk
        return out
    finally:
        s.close()


def closed_within(sock, seconds):
    """True when the server closes (or resets) `sock` within `seconds`; reads and drops any data."""
    sock.settimeout(0.2)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            if sock.recv(65536) == b"":
                return True
        except socket.timeout:
            continue
        except OSError:
            return True
    return False


class SiteTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise_fd_limit()
        cls.top = tempfile.mkdtemp(prefix="grooble-serve-test-")
        cls.site, cls.files = make_site(cls.top)
        cls.server = Server(cls.site, **LIMITS)
        cls.port = cls.server.port

    @classmethod
    def tearDownClass(cls):
        log = cls.server.stop()
        shutil.rmtree(cls.top, ignore_errors=True)
        # A traceback in the log is a fault even when every answer looked right.
        assert "Traceback" not in log, log


class ServingTest(SiteTestCase):
    def test_types_caching_and_security_headers(self):
        cases = [
            ("/", "text/html; charset=utf-8", "no-cache", "index.html"),
            ("/index.html", "text/html; charset=utf-8", "no-cache", "index.html"),
            ("/sub/", "text/html; charset=utf-8", "no-cache", "sub/index.html"),
            ("/app.js?v=3", "text/javascript; charset=utf-8", "no-cache", "app.js"),
            ("/alias.js", "text/javascript; charset=utf-8", "no-cache", "app.js"),
            ("/lib.mjs", "text/javascript; charset=utf-8", "no-cache", "lib.mjs"),
            ("/game.wasm", "application/wasm", "no-cache", "game.wasm"),
            ("/data.json", "application/json", "no-cache", "data.json"),
            ("/music.ogg", "audio/ogg", "no-cache", "music.ogg"),
            ("/level.0123456789ab.pack", "application/octet-stream", "public, max-age=31536000, immutable",
             "level.0123456789ab.pack"),
        ]
        for target, ctype, control, name in cases:
            with self.subTest(target=target):
                status, h, body = get(self.port, target)
                self.assertEqual(status, 200)
                self.assertEqual(h["content-type"], ctype)
                self.assertEqual(h["cache-control"], control)
                self.assertEqual(body, self.files[name])
                self.assertIn("etag", h)
                self.assertIn("last-modified", h)

    def test_every_answer_carries_the_security_headers(self):
        answers = {
            "200": get(self.port, "/")[1],
            "404": get(self.port, "/.env")[1],
            "405": get(self.port, "/", method="POST")[1],
            "416": get(self.port, "/big.bin", {"Range": "bytes=999999999-"})[1],
            "304": get(self.port, "/app.js", {"If-None-Match": get(self.port, "/app.js")[1]["etag"]})[1],
        }
        bad = raw(self.port, b"NOT HTTP AT ALL\r\n\r\n").decode("latin-1").lower()
        for status, h in answers.items():
            with self.subTest(status=status):
                for name in SECURITY:
                    self.assertIn(name.lower(), h)
                self.assertEqual(h["x-content-type-options"], "nosniff")
                self.assertEqual(h["cross-origin-opener-policy"], "same-origin")
                self.assertEqual(h["cross-origin-embedder-policy"], "require-corp")
                self.assertIn("'wasm-unsafe-eval'", h["content-security-policy"])
                self.assertIn("frame-ancestors 'none'", h["content-security-policy"])
        self.assertTrue(bad.startswith("http/1.") and " 400 " in bad.split("\r\n")[0], bad[:200])
        for name in SECURITY:
            self.assertIn(name.lower() + ":", bad)

    def test_nothing_outside_the_site_nor_hidden(self):
        targets = [
            "/.env", "/.git/config", "/%2eenv", "/sub/../.env", "/sub/%2e%2e/.env",
            "/leak.txt", "/linkdir/secret.txt", "/passwd", "/env.txt",
            "/../outside/secret.txt", "/../../../../etc/passwd", "/%2e%2e/outside/secret.txt",
            "/%2e%2e%2f%2e%2e%2fetc%2fpasswd", "/sub%2f..%2f..%2foutside%2fsecret.txt",
            "/..%5c..%5coutside%5csecret.txt", "/%2fetc%2fpasswd", "//etc/passwd",
            "/%252e%252e/outside/secret.txt", "/nul%00.html", "/%ff%fe", "/empty/", "/pipe.js",
            "/etc/passwd", "/sub/index.html/",
        ]
        for target in targets:
            with self.subTest(target=target):
                status, _, body = get(self.port, target)
                self.assertIn(status, (400, 404))
                self.assertNotIn(SECRET, body)
                self.assertNotIn(b"root:", body)
        # Absolute-form and backslash targets, sent as they are.
        for target in [b"http://127.0.0.1/../outside/secret.txt", b"/..\\..\\outside\\secret.txt",
                       b"/linkdir/../leak.txt"]:
            with self.subTest(target=target):
                answer = raw(self.port, b"GET " + target + b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                self.assertRegex(answer.split(b"\r\n")[0], rb" (400|404) ")
                self.assertNotIn(SECRET, answer)

    def test_ranges(self):
        data = open(os.path.join(self.site, "big.bin"), "rb").read(1 << 16)
        size = BIG_BYTES
        cases = [
            ("bytes=0-9", 206, f"bytes 0-9/{size}", data[:10]),
            ("bytes=100-199", 206, f"bytes 100-199/{size}", data[100:200]),
            ("bytes=-5", 206, f"bytes {size - 5}-{size - 1}/{size}", None),
            (f"bytes={size - 3}-", 206, f"bytes {size - 3}-{size - 1}/{size}", None),
            (f"bytes=10-{size * 2}", 206, f"bytes 10-{size - 1}/{size}", None),
            (f"bytes={size}-", 416, f"bytes */{size}", b""),
            ("bytes=-0", 416, f"bytes */{size}", b""),
            ("bytes=0-1,5-6", 200, None, None),   # several ranges: the whole file
            ("bytes=9-3", 200, None, None),       # malformed: ignored
            ("pages=1-2", 200, None, None),
        ]
        for rng, status, content_range, body in cases:
            with self.subTest(range=rng):
                s, h, b = get(self.port, "/big.bin", {"Range": rng})
                self.assertEqual(s, status)
                self.assertEqual(h.get("content-range"), content_range)
                if body is not None:
                    self.assertEqual(b, body)
                if s == 200:
                    self.assertEqual(len(b), size)
                self.assertEqual(h.get("accept-ranges", "bytes"), "bytes")
        etag = get(self.port, "/big.bin", method="HEAD")[1]["etag"]
        self.assertEqual(get(self.port, "/big.bin", {"Range": "bytes=0-9", "If-Range": etag})[0], 206)
        self.assertEqual(get(self.port, "/big.bin", {"Range": "bytes=0-9", "If-Range": '"stale"'})[0], 200)

    def test_validators_and_gzip(self):
        s, plain, body = get(self.port, "/app.js")
        self.assertEqual((s, body), (200, self.files["app.js"]))
        self.assertNotIn("content-encoding", plain)
        s, packed, zbody = get(self.port, "/app.js", {"Accept-Encoding": "gzip, deflate"})
        self.assertEqual(packed["content-encoding"], "gzip")
        self.assertEqual(gzip.decompress(zbody), self.files["app.js"])
        self.assertLess(len(zbody), len(body) // 2)
        self.assertNotEqual(plain["etag"], packed["etag"])
        self.assertEqual(plain["last-modified"], packed["last-modified"])
        self.assertEqual(packed["vary"], "Accept-Encoding")
        cases = [
            ({"If-None-Match": plain["etag"]}, 304),
            ({"If-None-Match": packed["etag"], "Accept-Encoding": "gzip"}, 304),
            ({"If-None-Match": '"other", ' + plain["etag"]}, 304),
            ({"If-None-Match": '"other"'}, 200),
            ({"If-Modified-Since": plain["last-modified"]}, 304),
            ({"If-Modified-Since": "Thu, 01 Jan 1970 00:00:00 GMT"}, 200),
        ]
        for headers, status in cases:
            with self.subTest(headers=headers):
                s, h, b = get(self.port, "/app.js", headers)
                self.assertEqual(s, status)
                if s == 304:
                    self.assertEqual(b, b"")
                    self.assertIn(h["etag"], (plain["etag"], packed["etag"]))
                    self.assertEqual(h["cache-control"], "no-cache")
        # Already compressed or not worth it: sent as it is.
        for target in ["/music.ogg", "/level.0123456789ab.pack"]:
            self.assertNotIn("content-encoding", get(self.port, target, {"Accept-Encoding": "gzip"})[1])

    def test_brotli_copies_of_the_same_version(self):
        # The build's copy, as web/tools/precompress.py leaves it: the source's mtime.
        def write_copy(name, data, same_version):
            full = os.path.join(self.site, name)
            with open(full + ".br", "wb") as f:
                f.write(data)
            st = os.stat(full)
            os.utime(full + ".br", ns=(st.st_atime_ns, st.st_mtime_ns + (0 if same_version else 10**9)))
        write_copy("data.json", b"brotli bytes of data.json", True)
        write_copy("lib.mjs", b"stale brotli bytes", False)
        write_copy("music.ogg", b"never for an ogg", True)
        cases = [
            ("/data.json", "gzip, deflate, br", "br", b"brotli bytes of data.json"),
            ("/data.json", "br;q=0, gzip", "gzip", None),
            ("/data.json", "gzip", "gzip", None),
            ("/lib.mjs", "gzip, br", "gzip", None),    # stale copy: not sent
            ("/app.js", "br", None, None),             # no copy, no gzip asked: plain
            ("/music.ogg", "br", None, None),
        ]
        for target, accept, coding, body in cases:
            with self.subTest(target=target, accept=accept):
                s, h, b = get(self.port, target, {"Accept-Encoding": accept})
                self.assertEqual(s, 200)
                self.assertEqual(h.get("content-encoding"), coding)
                self.assertEqual(h["vary"], "Accept-Encoding")
                if body is not None:
                    self.assertEqual(b, body)
        br = get(self.port, "/data.json", {"Accept-Encoding": "br"})[1]["etag"]
        gz = get(self.port, "/data.json", {"Accept-Encoding": "gzip"})[1]["etag"]
        plain = get(self.port, "/data.json")[1]["etag"]
        self.assertEqual(len({br, gz, plain}), 3, "each form has its own ETag")
        self.assertEqual(get(self.port, "/data.json", {"Accept-Encoding": "br", "If-None-Match": br})[0], 304)

    def test_a_changed_file_gets_a_new_etag(self):
        path = os.path.join(self.site, "changes.json")
        before = get(self.port, "/changes.json", {"Accept-Encoding": "gzip"})[1]["etag"]
        st = os.stat(path)
        with open(path, "ab") as f:
            f.write(b" ")
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns + 10**9))
        s, h, b = get(self.port, "/changes.json", {"If-None-Match": before, "Accept-Encoding": "gzip"})
        self.assertEqual(s, 200)
        self.assertNotEqual(h["etag"], before)
        self.assertEqual(gzip.decompress(b), self.files["changes.json"] + b" ")

    def test_keep_alive_and_head(self):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            seen = set()
            for target in ["/", "/app.js", "/game.wasm"]:
                c.request("GET", target)
                r = c.getresponse()
                r.read()
                self.assertEqual(r.status, 200)
                self.assertEqual(r.version, 11)
                seen.add(c.sock.getsockname())
            self.assertEqual(len(seen), 1, "one connection for all three")
            c.request("HEAD", "/big.bin")
            r = c.getresponse()
            self.assertEqual((r.status, r.getheader("Content-Length"), r.read()), (200, str(BIG_BYTES), b""))
        finally:
            c.close()


class Prober(threading.Thread):
    """Asks for the page on a fresh connection every `every` seconds; records failures and the
    slowest answer."""

    def __init__(self, port, every=0.2):
        super().__init__(daemon=True)
        self.port, self.every = port, every
        self.stop = threading.Event()
        self.count, self.failures, self.slowest = 0, [], 0.0

    def run(self):
        while not self.stop.is_set():
            t = time.monotonic()
            try:
                status, _, body = get(self.port, "/index.html", timeout=15)
                if status != 200 or b"<title>" not in body:
                    self.failures.append(f"status {status}")
            except OSError as e:
                self.failures.append(repr(e))
            self.slowest = max(self.slowest, time.monotonic() - t)
            self.count += 1
            self.stop.wait(self.every)


class HostileTest(SiteTestCase):
    """One scenario after another against one server, the prober running throughout."""

    def setUp(self):
        self.prober = Prober(self.port)
        self.prober.start()

    def tearDown(self):
        self.prober.stop.set()
        self.prober.join()

    def assert_answered_throughout(self):
        p = self.prober
        self.assertGreater(p.count, 3)
        self.assertEqual(p.failures, [])
        # Generous: a correctness bound (the page keeps coming), not a speed figure.
        self.assertLess(p.slowest, 5.0)

    def test_idle_and_half_sent_connections(self):
        count = min(3000, raise_fd_limit() - 300)
        peak, sampling = [0], threading.Event()

        def sample():
            while not sampling.wait(0.05):
                peak[0] = max(peak[0], self.server.status()[2])
        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
        socks = []
        for i in range(count):
            try:
                s = socket.create_connection(("127.0.0.1", self.port), timeout=5)
            except OSError:
                continue  # refused or reset while the server sheds the oldest: what it should do
            if i % 3 == 1:
                s.send(b"GET /index.html HTTP/1.1\r\nHost: x\r\nX-Slow: ")
            elif i % 3 == 2:
                s.send(b"GET /index")
            socks.append(s)
        time.sleep(1.0)
        sampling.set()
        sampler.join()
        # The cap, plus the few accept batches (a quarter of the cap each) accepted before the
        # connections they push out are closed: far below the count opened.
        self.assertLessEqual(peak[0], 2 * LIMITS["max_connections"] + 20)
        self.assertLessEqual(self.server.status()[1], 8, "threads")
        # Past the header timeout every one of them is closed, without an answer.
        deadline = time.monotonic() + LIMITS["header_timeout"] + 4
        for s in socks[-50:]:
            self.assertTrue(closed_within(s, max(0.1, deadline - time.monotonic())))
        for s in socks:
            s.close()
        self.assert_answered_throughout()

    def test_header_a_byte_at_a_time_and_idle_keep_alive(self):
        slow = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        start = time.monotonic()
        closed = False
        for byte in b"GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + b"a" * 200:
            try:
                slow.send(bytes([byte]))
            except OSError:
                closed = True
                break
            if closed_within(slow, 0.3):
                closed = True
                break
        self.assertTrue(closed, "a header trickling in is cut off")
        self.assertLess(time.monotonic() - start, LIMITS["header_timeout"] + 3)
        slow.close()

        kept = socket.create_connection(("127.0.0.1", self.port), timeout=5)
        kept.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
        time.sleep(0.3)
        self.assertTrue(kept.recv(65536).startswith(b"HTTP/1.1 200"))
        start = time.monotonic()
        self.assertTrue(closed_within(kept, LIMITS["keepalive_timeout"] + 3))
        self.assertGreater(time.monotonic() - start, LIMITS["keepalive_timeout"] - 1.5)
        kept.close()
        self.assert_answered_throughout()

    def test_stalled_downloads(self):
        get(self.port, "/big.bin", method="HEAD")
        rss_before, _, _ = self.server.status()
        stalled = []
        for _ in range(100):
            s = socket.socket()
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.connect(("127.0.0.1", self.port))
            s.sendall(b"GET /big.bin HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n")
            stalled.append(s)
        time.sleep(1.0)
        rss, threads, open_sockets = self.server.status()
        self.assertGreaterEqual(open_sockets, 100, "the downloads are still open")
        # 100 readers of a 32 MiB file: read whole per request that would be 3.2 GB.
        self.assertLess(rss - rss_before, 64, f"RSS grew from {rss_before:.0f} to {rss:.0f} MiB")
        self.assertLessEqual(threads, 8)
        # Nothing acknowledged for the send timeout: dropped.
        deadline = time.monotonic() + LIMITS["send_timeout"] + 5
        while time.monotonic() < deadline and self.server.status()[2] > 20:
            time.sleep(0.25)
        self.assertLessEqual(self.server.status()[2], 20, "stalled downloads were dropped")
        for s in stalled:
            s.close()
        # A slow reader that keeps reading is not cut off, however long its download takes:
        # 16 MiB at about 3 MiB/s through a small window, past the send timeout.
        want = 16 << 20
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 16)
        s.settimeout(10)
        s.connect(("127.0.0.1", self.port))
        s.sendall(b"GET /big.bin HTTP/1.1\r\nHost: x\r\nRange: bytes=0-%d\r\n\r\n" % (want - 1))
        got, start = b"", time.monotonic()
        while len(got) < want + 300:
            chunk = s.recv(1 << 16)
            if not chunk:
                break
            got += chunk
            time.sleep(max(0.0, start + len(got) / (3 << 20) - time.monotonic()))
        s.close()
        head, _, body = got.partition(b"\r\n\r\n")
        self.assertTrue(head.startswith(b"HTTP/1.1 206"), head[:100])
        self.assertEqual(len(body), want)
        self.assertGreater(time.monotonic() - start, LIMITS["send_timeout"])
        self.assert_answered_throughout()


if __name__ == "__main__":
    unittest.main()
