#!/usr/bin/env python3
"""Draws the home-screen icons (PNG, 192 and 512 pixels, plus a 180-pixel touch icon) with the
standard library only: a disc of speaker rings on the game's purple, so nothing binary is kept
in the repository. Writes nothing when the icons are already there."""
import argparse
import math
import os
import struct
import zlib


def png(path, size):
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            dx, dy = (x - c) / size, (y - c) / size
            r = math.hypot(dx, dy)
            # background gradient
            t = y / size
            col = (int(92 + 40 * t), int(40 + 20 * t), int(160 - 30 * t))
            if r < 0.40:
                ring = math.cos(r * 60) * 0.5 + 0.5
                col = (int(255 * (0.9 - 0.3 * ring)), int(200 * ring + 30), int(80 + 120 * ring))
            if r < 0.09:
                col = (255, 240, 120)
            row += bytes(col) + b"\xff"
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", raw) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, size in (("icon-192.png", 192), ("icon-512.png", 512), ("apple-touch-icon.png", 180)):
        path = os.path.join(args.out, name)
        if not os.path.exists(path):
            png(path, size)


if __name__ == "__main__":
    main()
