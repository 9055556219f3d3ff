#!/usr/bin/env python3
"""Lists every file of the built site in build.json ("precache", site-relative) with a
"version" over their names and bytes, so the service worker (web/sw.js) precaches exactly
what this build serves, and a new build gets a new cache. build.json and sw.js themselves
are left out (always fetched fresh). The code of each module (grooble, grooble-mt) is listed
apart, under "modules", since a browser runs only one of them: the worker precaches that one.

    web/tools/manifest.py --site build/web/site
"""
import argparse
import hashlib
import json
import os
import sys

SKIP = {"build.json", "sw.js"}
# A module's files: NAME.js, NAME.wasm, NAME.worker.js, NAME.json (the threaded one's size).
MODULES = ("grooble", "grooble-mt")


def module_of(rel):
    for name in MODULES:
        if rel in (name + ".js", name + ".wasm", name + ".worker.js", name + ".json"):
            return name
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    args = ap.parse_args()
    info_path = os.path.join(args.site, "build.json")
    if not os.path.isfile(info_path):
        sys.exit(f"manifest: {info_path} is missing (the packing step writes it)")
    with open(info_path) as f:
        info = json.load(f)
    files, modules, digest = [], {}, hashlib.sha256()
    for root, dirs, names in os.walk(args.site):
        dirs.sort()
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(root, name), args.site).replace(os.sep, "/")
            if rel in SKIP or name.endswith(".tmp") or name.endswith(".br"):  # .br: the same file, encoded
                continue
            with open(os.path.join(root, name), "rb") as f:
                digest.update(rel.encode() + b"\0" + hashlib.sha256(f.read()).digest())
            if module_of(rel):
                modules.setdefault(module_of(rel), []).append(rel)
            else:
                files.append(rel)
    info["precache"] = files
    info["modules"] = modules
    info["version"] = digest.hexdigest()[:16]
    tmp = info_path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(info, f, indent=1)
    os.replace(tmp, info_path)


if __name__ == "__main__":
    main()
