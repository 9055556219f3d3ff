#!/usr/bin/env python3
"""Packs the generated assets for the web game into a loading pack, a boot pack and late packs,
and writes build.json (what the page downloads, with byte counts for the progress bar, since
gzip hides them from fetch).

The loading pack is what the game needs to start and draw its loading screen: the settings,
the fonts (subset to the glyphs the game's texts use), the content catalogue and the loading
screen's own atlas. The boot pack ("boot", a content group the loading screen waits for before
the menu) comes during the loading bar: the level files (the menu's cards), the playlist with
its first track, the effect table, the UI and effect atlases and the UI sounds. One pack per level (named after its modeId: its atlases, skeletons, loops
and theme), one "monsters" pack (the Mix Monsters tables, part skeletons, atlases and beat
clips) and one "music" pack (the other playlist tracks) stream in after the menu shows.
Pack files are named by their content hash, so they can be cached for good.

Pack layout: b"GRPK", little-endian u32 index length, the JSON index [{"path", "size"}],
then every file's bytes in index order. Relative paths go to the asset catalogue; absolute
ones (--place) are written into the module's virtual file system (settings, the font).
"""
import argparse
import hashlib
import json
import os
import re
import struct
import sys

ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
# A C++ string literal (plain or u8), escapes kept as written.
LITERAL = re.compile(r'(?:u8)?"((?:[^"\\\n]|\\.)*)"')


def unescape(literal):
    """The text of a C++ string literal's body: \\u, \\U and \\x escapes resolved (bytes as UTF-8)."""
    out, i = bytearray(), 0
    simple = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'"}
    while i < len(literal):
        c = literal[i]
        if c != "\\" or i + 1 == len(literal):
            out += c.encode()
            i += 1
            continue
        k = literal[i + 1]
        if k in "uU":
            n = 4 if k == "u" else 8
            out += chr(int(literal[i + 2:i + 2 + n], 16)).encode()
            i += 2 + n
        elif k == "x":
            j = i + 2
            while j < len(literal) and literal[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(literal[i + 2:j], 16) & 0xFF)
            i = j
        else:
            out += simple.get(k, k).encode()
            i += 2
    return out.decode("utf-8", errors="ignore")


def collect_text(sources):
    """Every character the game can show: the strings of the JSON content and the string
    literals of the game's code, plus printable ASCII."""
    chars = set(ASCII)

    def walk(v):
        if isinstance(v, str):
            chars.update(v)
        elif isinstance(v, list):
            for x in v:
                walk(x)
        elif isinstance(v, dict):
            for k, x in v.items():
                walk(k)
                walk(x)

    for src in sources:
        paths = [src] if os.path.isfile(src) else [os.path.join(r, n) for r, _, ns in os.walk(src) for n in ns]
        for path in sorted(paths):
            if path.endswith(".json"):
                with open(path, encoding="utf-8") as f:
                    walk(json.load(f))
            elif path.endswith((".cpp", ".h")):
                with open(path, encoding="utf-8") as f:
                    for m in LITERAL.finditer(f.read()):
                        chars.update(unescape(m.group(1)))
    return {c for c in chars if ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0}


def subset_font(data, chars, name):
    """The font cut down to `chars`; the whole font (with a warning) when it lacks one of them."""
    import io
    try:
        from fontTools import subset, ttLib
    except ImportError:
        sys.exit(f"pack: cannot subset {name}: this Python ({sys.executable}) has no fontTools "
                 "(Debian's python3-fonttools, installed by scripts/deps --web)")

    font = ttLib.TTFont(io.BytesIO(data), recalcTimestamp=False)  # same input, same bytes
    cmap = font.getBestCmap()
    missing = sorted(c for c in chars if ord(c) not in cmap and not c.isspace())
    if missing:
        shown = " ".join(f"U+{ord(c):04X}" for c in missing[:20])
        print(f"pack: warning: {name} has no glyph for {shown}; keeping the whole font", file=sys.stderr)
        return data
    options = subset.Options()
    options.hinting = False  # the rasterizer does not hint
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # a font-editor timestamp
    options.name_IDs = ["*"]
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in chars])
    sub.subset(font)
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def level_groups(assets):
    """Catalogue path prefix -> group: each level's own atlases, skeletons, loops and theme."""
    prefixes = {}
    levels_dir = os.path.join(assets, "levels")
    for name in sorted(os.listdir(levels_dir)) if os.path.isdir(levels_dir) else []:
        with open(os.path.join(levels_dir, name), encoding="utf-8") as f:
            level = json.load(f)
        mode = level["modeId"]
        prefixes[f"atlases/{mode}_"] = mode
        prefixes[f"skeletons/{mode}/"] = mode
        prefixes[f"clips/{mode}/"] = mode
        if level.get("soundTheme"):
            prefixes[f"Sounds/{level['soundTheme']}."] = mode
    return prefixes


# What the loading screen needs before the game can start (besides the placed files).
LOADING_PREFIXES = ("catalogue.json", "fonts/", "atlases/loading.")
# The group of the menu's content, which the loading screen waits for (LoadingPresenter).
BOOT_GROUP = "boot"

# The Mix Monsters content: the group MonsterContent::kGroup waits for.
MONSTER_GROUP = "monsters"
MONSTER_PREFIXES = ("monsters/", "skeletons/monsters/", "atlases/monsters_", "Beats/")


def playlist_late(assets):
    """The playlist's tracks after the first: they play later, so they come later."""
    path = os.path.join(assets, "playlist.json")
    if not os.path.isfile(path):
        return set()
    with open(path, encoding="utf-8") as f:
        tracks = json.load(f).get("dataSounds", [])
    return {t["sound"] for t in tracks[1:] if t.get("sound")}


def content_hash(data):
    """The catalogue's file-index hash (engine/assets/ContentHash.h): 64-bit FNV-1a, 16 hex digits."""
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def reindex(groups, changed):
    """The catalogue's file index gets the hashes of the files the packer changed (the subset
    fonts), since the game checks every packed file against it before decoding it."""
    for files in groups.values():
        for i, (rel, data) in enumerate(files):
            if rel != "catalogue.json":
                continue
            catalogue = json.loads(data)
            index = catalogue.get("files")
            if isinstance(index, dict):
                for path, digest in changed.items():
                    if path in index:
                        index[path] = digest
                files[i] = (rel, json.dumps(catalogue, indent=1, ensure_ascii=False).encode() + b"\n")


def write_pack(out_dir, name, files):
    index = [{"path": p, "size": len(b)} for p, b in files]
    head = json.dumps(index, separators=(",", ":")).encode()
    body = b"GRPK" + struct.pack("<I", len(head)) + head + b"".join(b for _, b in files)
    digest = hashlib.sha256(body).hexdigest()[:12]
    file = f"{name}.{digest}.pack"
    tmp = os.path.join(out_dir, file + ".tmp")
    with open(tmp, "wb") as f:
        f.write(body)
    os.replace(tmp, os.path.join(out_dir, file))
    return {"name": name, "file": file, "bytes": len(body), "files": [p for p, _ in files]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True, help="generated assets folder")
    ap.add_argument("--place", action="append", default=[], help="VIRTUAL_PATH=HOST_FILE")
    ap.add_argument("--glyphs", action="append", default=[], help="file or folder whose texts the fonts must show")
    ap.add_argument("--out-dir", required=True, help="the site folder")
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
            files.append((os.path.relpath(full, args.assets).replace(os.sep, "/"), full))
    for entry in args.place:
        virtual, _, host = entry.partition("=")
        if not virtual.startswith("/") or not os.path.isfile(host):
            sys.exit(f"pack: bad --place {entry} (needs /virtual/path=existing-file)")
        files.append((virtual, host))

    chars = collect_text(args.glyphs + [args.assets]) if args.glyphs else None
    prefixes = level_groups(args.assets)
    late_tracks = playlist_late(args.assets)
    groups = {"loading": [], BOOT_GROUP: []}
    changed = {}
    for rel, full in files:
        with open(full, "rb") as f:
            data = f.read()
        if chars is not None and rel.endswith(".ttf"):
            before = len(data)
            data = subset_font(data, chars, rel)
            print(f"pack: {rel}: {before} -> {len(data)} bytes ({len(chars)} characters)")
            changed[rel] = content_hash(data)
        if rel.startswith("/") or rel.startswith(LOADING_PREFIXES):
            group = "loading"
        elif rel in late_tracks:
            group = "music"
        elif rel.startswith(MONSTER_PREFIXES):
            group = MONSTER_GROUP
        else:
            group = next((g for p, g in prefixes.items() if rel.startswith(p)), BOOT_GROUP)
        groups.setdefault(group, []).append((rel, data))

    reindex(groups, changed)
    os.makedirs(args.out_dir, exist_ok=True)
    loading = write_pack(args.out_dir, "loading", groups.pop("loading"))
    boot = write_pack(args.out_dir, BOOT_GROUP, groups.pop(BOOT_GROUP))
    # Levels in menu order (the first is the likeliest to be opened first), the monsters, then
    # the music.
    order = []
    catalogue = os.path.join(args.assets, "catalogue.json")
    if os.path.isfile(catalogue):
        with open(catalogue, encoding="utf-8") as f:
            order = [os.path.splitext(os.path.basename(p))[0] for p in json.load(f).get("levels", [])]
    rank = lambda g: (g == "music", g == MONSTER_GROUP, order.index(g) if g in order else len(order), g)
    packs = [write_pack(args.out_dir, g, groups[g]) for g in sorted(groups, key=rank)]
    keep = {loading["file"], boot["file"]} | {p["file"] for p in packs}
    for name in os.listdir(args.out_dir):
        if name.endswith(".pack") and name not in keep:
            os.remove(os.path.join(args.out_dir, name))

    del loading["files"]
    # "pack": the bytes the page's bar counts besides the code (the loading pack); "boot" is
    # fetched as soon as those are in, "packs" once the menu shows.
    info = {"wasm": os.path.getsize(args.wasm), "pack": loading["bytes"], "loading": loading, "boot": boot,
            "packs": packs, "files": len(files)}
    with open(args.build_info, "w") as f:
        json.dump(info, f, indent=1)
    print(f"pack: loading {loading['bytes']} bytes, boot {boot['bytes']} bytes; " + ", ".join(f"{p['name']} {p['bytes']}" for p in packs))


if __name__ == "__main__":
    main()
