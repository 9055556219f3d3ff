#!/usr/bin/env python3
"""Packs the generated assets into one file for the web game, and writes build.json (the
download sizes the page's progress bar needs, since gzip hides them from fetch).

Pack layout: b"GRPK", little-endian u32 index length, the JSON index [{"path", "size"}],
then every file's bytes in index order. Relative paths go to the asset catalogue; absolute
ones (--place) are written into the module's virtual file system (settings, the font).
"""
import argparse
import json
import os
import struct
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True, help="generated assets folder")
    ap.add_argument("--place", action="append", default=[], help="VIRTUAL_PATH=HOST_FILE")
    ap.add_argument("--out", required=True)
    ap.add_argument("--build-info", required=True)
    ap.add_argument("--wasm", required=True)
    args = ap.parse_args()

    if not os.path.isdir(args.assets):
        sys.exit(f"pack: assets folder {args.assets} does not exist (build the content first)")
    files = []
    for root, dirs, names in os.walk(args.assets):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(root, name)
            rel = os.path.relpath(full, args.assets).replace(os.sep, "/")
            files.append((rel, full))
    for entry in args.place:
        virtual, _, host = entry.partition("=")
        if not virtual.startswith("/") or not os.path.isfile(host):
            sys.exit(f"pack: bad --place {entry} (needs /virtual/path=existing-file)")
        files.append((virtual, host))

    blobs, index = [], []
    for rel, full in files:
        with open(full, "rb") as f:
            data = f.read()
        blobs.append(data)
        index.append({"path": rel, "size": len(data)})
    head = json.dumps(index, separators=(",", ":")).encode()
    tmp = args.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(b"GRPK" + struct.pack("<I", len(head)) + head)
        for b in blobs:
            f.write(b)
    os.replace(tmp, args.out)

    info = {"wasm": os.path.getsize(args.wasm), "pack": os.path.getsize(args.out), "files": len(files)}
    with open(args.build_info, "w") as f:
        json.dump(info, f)
    print(f"pack: {len(files)} files, {info['pack']} bytes")


if __name__ == "__main__":
    main()
