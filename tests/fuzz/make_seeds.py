#!/usr/bin/env python3
"""Writes the crafted seeds of the fuzz corpus (tests/fuzz/corpus/<target>/): the inputs that
once crashed, hung or lost data in a loader, and small well-formed files to mutate from. The
driver also makes the 200,000-deep JSON seeds itself, so those are not committed.

    tests/fuzz/make_seeds.py [GOOD_OGG]

GOOD_OGG is a small mono Ogg Vorbis file (default: the build's Sounds/ID_38.ogg); the crafted
Ogg seeds are rebuilt from it with valid page checksums, so they reach the header checks."""
import json
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def put(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


# ---- Ogg: pages and packets
def crc(data):
    c = 0
    for b in data:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7) & 0xFFFFFFFF if c & 0x80000000 else (c << 1) & 0xFFFFFFFF
    return c


def pages(data):
    out, pos = [], 0
    while pos + 27 <= len(data) and data[pos:pos + 4] == b"OggS":
        n = data[pos + 26]
        lace = data[pos + 27:pos + 27 + n]
        end = pos + 27 + n + sum(lace)
        out.append(data[pos:end])
        pos = end
    return out


def packets(page_list):
    pk, cur = [], b""
    for p in page_list:
        n = p[26]
        lace, body = p[27:27 + n], p[27 + n:]
        at = 0
        for l in lace:
            cur += body[at:at + l]
            at += l
            if l < 255:
                pk.append(cur)
                cur = b""
    return pk


def page(header_type, granule, serial, seq, packets_in):
    lace, body = b"", b""
    for p in packets_in:
        n = len(p)
        lace += b"\xff" * (n // 255) + bytes([n % 255])
        body += p
    assert len(lace) < 256
    h = b"OggS" + bytes([0, header_type]) + struct.pack("<qII", granule, serial, seq) + b"\0\0\0\0" + bytes([len(lace)]) + lace
    c = crc(h + body)
    return h[:22] + struct.pack("<I", c) + h[26:] + body


def rebuild(good, comment=None, setup=None, last_granule=None):
    ps = pages(good)
    pk = packets(ps[:4])
    serial = struct.unpack("<I", ps[0][14:18])[0]
    ident, com, stp = pk[0], pk[1], pk[2]
    com = comment if comment is not None else com
    stp = setup if setup is not None else stp
    out = page(2, 0, serial, 0, [ident]) + page(0, 0, serial, 1, [com, stp])
    # audio pages: the originals after the header pages, renumbered with fresh checksums
    audio = [p for p in ps if struct.unpack("<q", p[6:14])[0] != 0]
    for i, p in enumerate(audio):
        q = bytearray(p)
        q[18:22] = struct.pack("<I", i + 2)
        if last_granule is not None and i == len(audio) - 1:
            q[6:14] = struct.pack("<q", last_granule)
        q[22:26] = b"\0\0\0\0"
        q[22:26] = struct.pack("<I", crc(bytes(q)))
        out += bytes(q)
    return out


def comment(vendor_len, vendor, count, entries, framing=True):
    body = b"\x03vorbis" + struct.pack("<I", vendor_len) + vendor + struct.pack("<I", count)
    for length, text in entries:
        body += struct.pack("<I", length) + text
    return body + (b"\x01" if framing else b"")


class Bits:
    """LSB-first bit reader over a packet, as Vorbis packs its setup header."""

    def __init__(self, data, start):
        self.data, self.bit = data, start * 8

    def read(self, n):
        v = 0
        for i in range(n):
            v |= ((self.data[self.bit >> 3] >> (self.bit & 7)) & 1) << i
            self.bit += 1
        return v


def ilog(v):
    return v.bit_length()


def long_codeword(setup, length):
    """The setup header with the last codeword of every small (linear search) book made `length`
    bits long: the trees stay valid (under-full), and stb_vorbis shifted a signed 1 by 31 for it."""
    data = bytearray(setup)
    b = Bits(data, 7)
    changed = False
    for _ in range(b.read(8) + 1):
        b.read(24)
        dims, entries = b.read(16), b.read(24)
        ordered = b.read(1)
        if ordered:
            b.read(5)
            e = 0
            while e < entries:
                e += b.read(ilog(entries - e))
        else:
            sparse = b.read(1)
            for e in range(entries):
                if sparse and not b.read(1):
                    continue
                at = b.bit
                b.read(5)
                if not sparse and entries <= 8 and e == entries - 1:
                    for i in range(5):  # the stored value is length - 1
                        bit = ((length - 1) >> i) & 1
                        byte, shift = (at + i) >> 3, (at + i) & 7
                        data[byte] = (data[byte] & ~(1 << shift)) | (bit << shift)
                    changed = True
        lookup = b.read(4)
        if lookup:
            b.read(32), b.read(32)
            bits = b.read(4) + 1
            b.read(1)
            if lookup == 1:
                r = 1
                while (r + 1) ** dims <= entries:
                    r += 1
                count = r
            else:
                count = entries * dims
            b.read(bits * count) if bits * count < 64 else [b.read(bits) for _ in range(count)]
    if not changed:
        raise SystemExit("make_seeds: no small codebook in the good Ogg file")
    return bytes(data)


def ogg_seeds(good):
    put("ogg", "good_mono.ogg", good)
    put("ogg", "comment_vendor_length_max.ogg", rebuild(good, comment(0xFFFFFFFF, b"x", 0, [])))
    put("ogg", "comment_vendor_length_int_max.ogg", rebuild(good, comment(0x7FFFFFFF, b"x", 0, [])))
    put("ogg", "comment_vendor_longer_than_packet.ogg", rebuild(good, comment(4000, b"grooble", 0, [])))
    put("ogg", "comment_count_huge.ogg", rebuild(good, comment(3, b"abc", 0x40000000, [(1, b"a")])))
    put("ogg", "comment_count_past_packet.ogg", rebuild(good, comment(3, b"abc", 3, [(1, b"a")])))
    put("ogg", "comment_length_max.ogg", rebuild(good, comment(3, b"abc", 2, [(1, b"a"), (0xFFFFFFFF, b"b")])))
    put("ogg", "comment_no_framing.ogg", rebuild(good, comment(3, b"abc", 0, [], framing=False)))
    setup = packets(pages(good)[:4])[2]
    big_book = bytearray(setup)
    # first codebook: dimensions 0xFFFF, entries 0xFFFFFF (bytes 7.. after the 24-bit sync)
    big_book[11:13] = b"\xff\xff"
    big_book[13:16] = b"\xff\xff\xff"
    put("ogg", "setup_codebook_huge.ogg", rebuild(good, setup=bytes(big_book)))
    put("ogg", "setup_cut.ogg", rebuild(good, setup=setup[:len(setup) // 2]))
    put("ogg", "codeword_31_bits.ogg", rebuild(good, setup=long_codeword(setup, 31)))
    put("ogg", "granule_huge.ogg", rebuild(good, last_granule=0x7FFFFFFFFFFF))
    put("ogg", "granule_12_hours.ogg", rebuild(good, last_granule=0x7FFFFFFF))


# ---- PNG
def chunk(kind, data, length=None):
    n = len(data) if length is None else length
    return struct.pack(">I", n) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, chunks):
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) + b"".join(chunks) + chunk(b"IEND", b"")


def png_seeds():
    rows = b"".join(b"\0" + bytes(range(4 * 4)) for _ in range(4))
    put("png", "good_4x4.png", png(4, 4, [chunk(b"IDAT", zlib.compress(rows))]))
    put("png", "empty_first_idat.png", png(4, 4, [chunk(b"IDAT", b""), chunk(b"IDAT", zlib.compress(rows))]))
    # no image data at all, but a long list of ancillary chunks (nested deeply, in a way)
    put("png", "no_idat_many_chunks.png", png(4, 4, [chunk(b"tEXt", b"k\0" + b"v" * 8) for _ in range(2000)]))
    put("png", "idat_length_past_end.png", png(4, 4, [chunk(b"IDAT", zlib.compress(rows), length=0x45000000)]))
    put("png", "huge_dimensions.png", png(16384, 16384, [chunk(b"IDAT", zlib.compress(b"\0" * 1000))]))


# ---- WAV
def wav(fmt_tag=1, channels=1, rate=48000, bits=16, data=b"\0\0" * 64, data_len=None, fmt_len=16):
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + struct.pack("<4sI", b"fmt ", fmt_len) + fmt[:fmt_len] + struct.pack("<4sI", b"data", len(data) if data_len is None else data_len) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wav_seeds():
    put("wav", "good_mono16.wav", wav())
    put("wav", "good_stereo_float.wav", wav(3, 2, 44100, 32, b"\0" * 256))
    put("wav", "good_24bit.wav", wav(1, 2, 22050, 24, b"\1" * 120))
    put("wav", "data_length_max.wav", wav(data_len=0xFFFFFFFF))
    put("wav", "fmt_short.wav", wav(fmt_len=8))
    put("wav", "zero_channels.wav", wav(channels=0))
    junk = b"RIFF\0\0\0\0WAVE" + struct.pack("<4sI", b"LIST", 0xFFFFFFF0) + b"x" * 16
    put("wav", "chunk_length_wraps.wav", junk)


# ---- JSON loaders
def json_seeds():
    put("prefs", "values.json", json.dumps({"musicVolume": 0.5, "vibrate": 1, "name": "Boomo", "DataMixMonsters": "{\"listCharacterMix\":[]}"}))
    put("prefs", "huge_numbers.json", '{"a": 1e39, "b": -1e39, "c": 2147483648, "d": 1e-320, "e": 1e309}')
    put("prefs", "int32_limits.json", '{"a": 2147483647, "b": -2147483648, "c": 4294967296}')
    monster = {"id": 0, "soundID": "ID_38", "partsCharacters": [
        ["Head", {"partType": "Head", "partName": "head_1", "positionX": 0.5, "positionY": -1.25, "positionZ": 0}],
        ["Eyes", {"partType": "Eyes", "partName": "eyes_2", "positionX": 0, "positionY": 1, "positionZ": 0}]]}
    put("record", "one_monster.json", json.dumps({"listCharacterMix": [monster]}))
    top = dict(monster, id=2147483647)
    put("record", "id_int32_max.json", json.dumps({"listCharacterMix": [monster, top]}))
    far = json.loads(json.dumps(monster))
    far["partsCharacters"][0][1]["positionX"] = 1e39
    put("record", "position_1e39.json", json.dumps({"listCharacterMix": [far]}).replace("1e+39", "1e39"))
    put("record", "null.json", "null")
    put("settings", "settings.json", json.dumps({"probeUrl": "http://127.0.0.1:9/", "probeTimeoutSeconds": 10, "adsEnabled": True, "ids": {"a": [1, 2]}}))
    put("settings", "numbers.json", '{"probeTimeoutSeconds": 1e309, "x": -1e39, "y": 18446744073709551616}')
    put("script", "steps.json", json.dumps({"steps": [{"wait": 1}, {"tap_at": [960, 540]}, {"focus": False}, {"focus": True},
                                                     {"network": False}, {"state": "s.json"}, {"record": "start"}, {"wait": 0.5},
                                                     {"record": "stop", "file": "mix.wav"}, {"screenshot": "a.png"}]}))
    put("script", "wait_1e300.json", '[{"wait": 1e300}]')
    put("script", "wait_negative.json", '[{"wait": -1}]')
    put("script", "escape_out.json", json.dumps([{"screenshot": "../escape.png"}, {"state": "/tmp/abs.json"}]))
    put("script", "record_escape.json", json.dumps([{"record": "start"}, {"record": "stop", "file": "../../x.wav"}]))
    put("script", "tap_far.json", '[{"tap_at": [1e39, -1e39]}, {"drag": {"from": "Canvas", "to": 3}}]')
    put("catalogue", "no_files.json", json.dumps({"levels": ["levels/a.json"], "atlases": ["atlases/ui.json"]}))
    put("catalogue", "files_not_object.json", json.dumps({"levels": [], "files": ["levels/a.json"]}))
    put("catalogue", "files_wrong_hash.json", json.dumps({"levels": ["levels/a.json"], "files": {"levels/a.json": "0000000000000000"}}))
    put("catalogue", "files_number.json", json.dumps({"levels": [1, None, "x"], "files": {"levels/a.json": 12}}))
    put("skeleton", "number_overflow.json", '{"skeleton": {"hash": "x"}, "bones": [{"name": "root", "length": 1e400}]}')
    put("skeleton", "int_overflow.json", '{"bones": [{"name": "root", "x": 99999999999999999999999}], "slots": [], "skins": {}}')
    put("atlas", "huge_size.json", json.dumps({"image": "x.png", "size": [2147483647, 2147483647], "sprites": {"a": {"x": 0, "y": 0, "w": 1, "h": 1}}}))
    put("level", "bad_numbers.json", json.dumps({"modeId": "x", "timeReset": 1e39, "levelBackgroundMode": [], "levelItems": []}))


# ---- asset packs (web/tools/pack.py's layout)
def asset_pack(entries, body, index_len=None):
    head = json.dumps(entries, separators=(",", ":")).encode()
    n = len(head) if index_len is None else index_len
    return b"GRPK" + struct.pack("<I", n) + head + body


def pack_seeds():
    put("pack", "good.pack", asset_pack([{"path": "levels/a.json", "size": 2}, {"path": "/settings/web.json", "size": 2},
                                         {"path": "empty", "size": 0}], b"{}{}"))
    put("pack", "index_length_max.pack", asset_pack([], b"", index_len=0xFFFFFFFF))
    put("pack", "sizes_wrap.pack", asset_pack([{"path": "a", "size": 1}, {"path": "b", "size": 2**64 - 1}], b"ab"))
    put("pack", "dot_dot.pack", asset_pack([{"path": "/settings/../../x", "size": 1}], b"x"))
    put("pack", "same_file_twice.pack", asset_pack([{"path": "a", "size": 1}, {"path": "a", "size": 1}], b"ab"))


def main():
    good_ogg = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "build", "debug", "assets", "Sounds", "ID_38.ogg")
    with open(good_ogg, "rb") as f:
        ogg_seeds(f.read())
    png_seeds()
    wav_seeds()
    json_seeds()
    pack_seeds()


if __name__ == "__main__":
    main()
