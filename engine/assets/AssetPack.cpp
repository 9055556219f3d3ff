/*
 * Turns a pack held in memory into a list of named byte ranges, copying no file contents.
 * ReadAssetPack walks the JSON index once, keeping a running offset and a count of unclaimed
 * bytes, and passes each path through PackPathError. The first problem returns a fresh AssetPack
 * from Fail, so entries gathered until then are dropped.
 */
#include "engine/assets/AssetPack.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

#include "engine/core/JsonRead.h"

namespace grooble {

namespace {

constexpr size_t kHeaderBytes = 8;

AssetPack Fail(std::string why) {
    AssetPack p;
    p.error = "Asset pack: " + std::move(why);
    return p;
}

}  // namespace

std::string PackPathError(const std::string& path) {
    if (path.empty()) return "an empty path";
    if (path.find('\0') != std::string::npos) return "a NUL byte";
    if (path.find('\\') != std::string::npos) return "a backslash";
    std::string_view rest(path);
    // Only one leading slash is taken off, so "/a/b" passes while "/" and "//a" leave an empty
    // segment and are refused.
    if (rest.front() == '/') rest.remove_prefix(1);
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // Also catches a trailing slash: "a/" leaves nothing for the second round.
        if (segment.empty()) return "an empty segment";
        if (segment == "." || segment == "..") return "a \"" + std::string(segment) + "\" segment";
        if (slash == std::string_view::npos) return {};
        rest.remove_prefix(slash + 1);
    }
}

AssetPack ReadAssetPack(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes || std::memcmp(data, "GRPK", 4) != 0) return Fail("not a pack file");
    const uint32_t indexSize =
        uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    // The length test above keeps this subtraction from wrapping; past this check the index lies
    // wholly inside the buffer.
    if (uint64_t(indexSize) > uint64_t(size - kHeaderBytes)) return Fail("index runs past the end of the file");
    JsonText index = ParseJsonText(std::string_view(reinterpret_cast<const char*>(data) + kHeaderBytes, indexSize));
    if (!index) return Fail("index is not valid JSON: " + index.error);
    if (!index.value.is_array()) return Fail("index is not a JSON list");

    AssetPack pack;
    pack.entries.reserve(index.value.size());
    std::unordered_set<std::string> seen;
    // Sizes are compared with what is left, never added past it (size_t is 32 bits on the web).
    uint64_t left = size - kHeaderBytes - indexSize;
    // A 50-byte index puts the first file at 58; with sizes 10 and 20 the second starts at 68 and
    // left goes 30, 20, 0.
    size_t offset = kHeaderBytes + indexSize;
    for (const auto& entry : index.value) {
        const std::string n = "entry " + std::to_string(pack.entries.size());
        if (!entry.is_object()) return Fail(n + " is not an object");
        const auto path = entry.find("path");
        const auto bytes = entry.find("size");
        if (path == entry.end() || !path->is_string()) return Fail(n + " has no \"path\" text");
        const std::string name = path->get<std::string>();
        if (bytes == entry.end() || !bytes->is_number_unsigned())
            return Fail(n + " (\"" + name + "\") has no whole, non-negative \"size\"");
        if (const std::string why = PackPathError(name); !why.empty())
            return Fail(n + " (\"" + name + "\") has " + why + " in its path");
        if (!seen.insert(name).second) return Fail(n + " (\"" + name + "\") names a file an earlier entry holds");
        const uint64_t n64 = bytes->get<uint64_t>();
        // Must come before the narrowing to size_t: n64 is then at most what the buffer holds, so
        // the cast loses nothing.
        if (n64 > left) return Fail(n + " (\"" + name + "\") is truncated");
        pack.entries.push_back({name, offset, size_t(n64)});
        offset += size_t(n64);
        left -= n64;
    }
    if (left != 0) return Fail(std::to_string(left) + " bytes after the last file");
    return pack;
}

}  // namespace grooble
