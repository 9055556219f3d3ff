/*
 * Both readers run one template that appends chunks of up to 64 KiB until fread returns zero, so
 * the file's size is never asked for.
 */
#include "engine/core/FileIO.h"

#include <cstdio>

namespace grooble {
namespace {
template <class Buffer>
std::optional<Buffer> ReadAll(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    Buffer out;
    char chunk[64 * 1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    // Zero ends the loop at end of file and on error alike; ferror, asked before fclose, tells
    // them apart.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return out;
}
}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) { return ReadAll<std::vector<uint8_t>>(path); }
std::optional<std::string> ReadFileText(const std::string& path) { return ReadAll<std::string>(path); }

}  // namespace grooble
