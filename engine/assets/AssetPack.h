// The asset pack the web game downloads (made by web/tools/pack.py): "GRPK", a little-endian
// u32 index length, the JSON index [{"path", "size"}], then every file's bytes back to back in
// index order. Relative paths are catalogue files; absolute ones are placed in the page's
// virtual file system (settings, the font). The reader only checks and locates: the whole pack
// is checked before the caller takes any file, so a broken download adds nothing. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace grooble {

struct AssetPackEntry {
    std::string path;
    size_t offset = 0;  // bytes from the start of the pack
    size_t size = 0;    // bytes
    bool placed() const { return !path.empty() && path[0] == '/'; }
};

struct AssetPack {
    std::vector<AssetPackEntry> entries;  // empty when `error` is set
    std::string error;                    // "Asset pack: ..." for the log
    explicit operator bool() const { return error.empty(); }
};

AssetPack ReadAssetPack(const uint8_t* data, size_t size);

// Why a pack's path is refused, or empty: no empty, "." or ".." segment, no NUL or backslash,
// no trailing slash, so no file lands outside where its path says.
std::string PackPathError(const std::string& path);

}  // namespace grooble
