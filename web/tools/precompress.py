#!/usr/bin/env python3
"""Writes NAME.br beside every file of the built site that Brotli shrinks by at least 5 %
(quality 11, once per file version: the copy carries the source's mtime, and a copy that does
not is made again), so web/serve.py can answer "Accept-Encoding: br" without compressing at
request time. Already-compressed formats (PNG, OGG) and tiny files are left alone. Runs on
Debian's Python (python3-brotli).

    web/tools/precompress.py --site build/web/site [--jobs N]
"""
import argparse
import concurrent.futures
import os
import sys

try:
    import brotli
except ImportError:
    sys.exit("precompress: python3-brotli is missing (scripts/deps --web installs it)")

SKIP_EXT = {".png", ".ogg", ".jpg", ".jpeg", ".webp", ".gz", ".br", ".tmp"}
MIN_BYTES = 1024


def wanted(path):
    return os.path.splitext(path)[1].lower() not in SKIP_EXT and os.path.getsize(path) >= MIN_BYTES


def compress(path):
    st = os.stat(path)
    out = path + ".br"
    try:
        if os.stat(out).st_mtime_ns == st.st_mtime_ns:
            return path, "kept"
    except FileNotFoundError:
        pass
    with open(path, "rb") as f:
        data = f.read()
    packed = brotli.compress(data, quality=11)
    if len(packed) > len(data) * 0.95:
        if os.path.exists(out):
            os.unlink(out)
        return path, "plain"
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(packed)
    os.utime(tmp, ns=(st.st_atime_ns, st.st_mtime_ns))
    os.replace(tmp, out)
    return path, f"{len(data)} -> {len(packed)}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    files = []
    for root, dirs, names in os.walk(args.site):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(root, name)
            if name.endswith(".br"):
                if not os.path.exists(full[:-3]):
                    os.unlink(full)  # its file is gone
            elif wanted(full):
                files.append(full)
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for path, what in pool.map(compress, files):
            if what not in ("kept", "plain"):
                print(f"precompress: {os.path.relpath(path, args.site)} {what}")


if __name__ == "__main__":
    main()
