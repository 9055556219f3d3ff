"""The web server under a hostile visitor: its memory, threads and open sockets, and how long a
normal request for the page takes meanwhile, in four phases over a temporary site (a page and
a big file): quiet; thousands of connections that send nothing or half a header; a hundred
downloads of the big file that stop reading; two hundred headers sent a byte a second.

    /usr/bin/python3 bench/server/hostile.py [--serve web/serve.py] [--connections 3000]
        [--stalled 100] [--trickle 200] [--big-mib 32] [--hold 12] [--json FILE]

--serve runs another server script with the same command line (--root, --port 0; it must
print its address as web/serve.py does), e.g. an older web/serve.py from git, to compare.
"""
import argparse
import json
import os
import re
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import http.client

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def start(script, site):
    proc = subprocess.Popen([sys.executable, script, "--root", site, "--port", "0"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    m = re.search(r"http://[\d.]+:(\d+)/", line)
    if not m:
        proc.kill()
        sys.exit("bench: the server did not start: " + line)
    return proc, int(m.group(1))


def status(pid):
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":", 1) for line in f)
    sockets = 0
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            sockets += os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:")
        except OSError:
            pass
    return {"rss_mib": round(int(fields["VmRSS"].split()[0]) / 1024, 1),
            "threads": int(fields["Threads"]), "sockets": sockets}


class Prober(threading.Thread):
    """GET /index.html on a fresh connection every 100 ms; times each answer (5 s at most)."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port = port
        self.stop = threading.Event()
        self.times, self.failures = [], 0
        self.peak = {"rss_mib": 0, "threads": 0, "sockets": 0}
        self.pid = None

    def run(self):
        while not self.stop.is_set():
            t = time.monotonic()
            try:
                c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
                c.request("GET", "/index.html")
                r = c.getresponse()
                ok = r.status == 200 and r.read()
                c.close()
                if ok:
                    self.times.append(time.monotonic() - t)
                else:
                    self.failures += 1
            except OSError:
                self.failures += 1
            if self.pid:
                try:
                    s = status(self.pid)
                    self.peak = {k: max(self.peak[k], s[k]) for k in s}
                except OSError:
                    pass
            self.stop.wait(max(0.0, 0.1 - (time.monotonic() - t)))

    def summary(self):
        ts = sorted(self.times)
        pick = lambda q: round(1000 * ts[min(len(ts) - 1, int(q * len(ts)))], 1) if ts else None
        return {"answered": len(ts), "failed": self.failures,
                "median_ms": round(1000 * statistics.median(ts), 1) if ts else None,
                "p95_ms": pick(0.95), "max_ms": round(1000 * ts[-1], 1) if ts else None}


def phase(name, port, pid, hold, load, unload=lambda state: None):
    prober = Prober(port)
    prober.pid = pid
    prober.start()
    t = time.monotonic()
    state = load()
    time.sleep(max(0.0, hold - (time.monotonic() - t)))
    during = status(pid)
    prober.stop.set()
    prober.join()
    unload(state)
    opened = len(state) if isinstance(state, list) else len(state[0]) if isinstance(state, tuple) else 0
    return {"phase": name, "opened": opened, "during": during, "peak": prober.peak, "probe": prober.summary()}


def idle_connections(port, count, within):
    def load():
        socks = []
        end = time.monotonic() + within  # a server that stops accepting does not stall the bench
        for i in range(count):
            if time.monotonic() > end:
                break
            try:
                s = socket.create_connection(("127.0.0.1", port), timeout=2)
                if i % 3 == 1:
                    s.send(b"GET /index.html HTTP/1.1\r\nHost: x\r\nX-Slow: ")
                elif i % 3 == 2:
                    s.send(b"GET /ind")
                socks.append(s)
            except OSError:
                pass
        return socks
    return load


def stalled_downloads(port, count):
    def load():
        socks = []
        for _ in range(count):
            s = socket.socket()
            s.settimeout(2)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            try:
                s.connect(("127.0.0.1", port))
                s.sendall(b"GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n")
            except OSError:
                pass
            socks.append(s)
        return socks
    return load


def trickled_headers(port, count):
    def load():
        stop = threading.Event()
        socks = []
        for _ in range(count):
            try:
                socks.append(socket.create_connection(("127.0.0.1", port), timeout=2))
            except OSError:
                pass

        def drip():
            text = b"GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + b"a" * 1000
            for byte in text:
                if stop.wait(1.0):
                    return
                for s in socks:
                    try:
                        s.send(bytes([byte]))
                    except OSError:
                        pass
        t = threading.Thread(target=drip, daemon=True)
        t.start()
        return socks, stop, t
    return load


def close_all(socks):
    for s in socks:
        s.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--serve", default=os.path.join(ROOT, "web", "serve.py"))
    ap.add_argument("--connections", type=int, default=3000)
    ap.add_argument("--stalled", type=int, default=100)
    ap.add_argument("--trickle", type=int, default=200)
    ap.add_argument("--big-mib", type=int, default=32)
    ap.add_argument("--hold", type=float, default=12.0, help="seconds each phase is held")
    ap.add_argument("--json")
    args = ap.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    count = min(args.connections, hard - 500)

    top = tempfile.mkdtemp(prefix="grooble-bench-serve-")
    try:
        site = os.path.join(top, "site")
        os.makedirs(site)
        with open(os.path.join(site, "index.html"), "wb") as f:
            f.write(b"<!doctype html><title>bench</title>\n" * 100)
        with open(os.path.join(site, "big.bin"), "wb") as f:
            for _ in range(args.big_mib):
                f.write(os.urandom(1 << 20))
        proc, port = start(args.serve, site)
        pid = proc.pid
        time.sleep(0.5)
        try:
            results = [
                phase("quiet", port, pid, 3.0, lambda: None),
                phase(f"{count} idle / half-header connections", port, pid, args.hold,
                      idle_connections(port, count, args.hold / 2), close_all),
                phase(f"{args.stalled} stalled downloads of {args.big_mib} MiB", port, pid, args.hold,
                      stalled_downloads(port, args.stalled), close_all),
                phase(f"{args.trickle} headers at a byte a second", port, pid, args.hold,
                      trickled_headers(port, args.trickle),
                      lambda st: (st[1].set(), st[2].join(), close_all(st[0]))),
            ]
            time.sleep(1.0)
            after = status(pid)
        finally:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
    finally:
        shutil.rmtree(top, ignore_errors=True)

    print(f"\nServer {os.path.relpath(args.serve, ROOT)}; each phase held {args.hold:g} s, "
          f"a GET /index.html every 100 ms on a fresh connection (5 s time-out); load average "
          f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} cores\n")
    print("| phase | RSS (peak) | threads (peak) | open sockets (peak) | page answered / failed | median | p95 | max |")
    print("|---|---|---|---|---|---|---|---|")
    for r in results:
        d, p, q = r["during"], r["peak"], r["probe"]
        ms = lambda v: "-" if v is None else f"{v:g} ms"
        opened = f" ({r['opened']} opened)" if r["opened"] and str(r["opened"]) not in r["phase"] else ""
        print(f"| {r['phase']}{opened} | {d['rss_mib']:g} MiB ({p['rss_mib']:g}) | {d['threads']} ({p['threads']}) | "
              f"{d['sockets']} ({p['sockets']}) | {q['answered']} / {q['failed']} | {ms(q['median_ms'])} | "
              f"{ms(q['p95_ms'])} | {ms(q['max_ms'])} |")
    print(f"| 1 s after the last phase | {after['rss_mib']:g} MiB | {after['threads']} | {after['sockets']} | | | | |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"server": args.serve, "hold": args.hold, "phases": results, "after": after}, f, indent=1)


if __name__ == "__main__":
    main()
