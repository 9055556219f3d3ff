// The content hash of the asset catalogue's file index: 64-bit FNV-1a over the file's bytes,
// written as 16 lower-case hex digits. Not a defence against someone who can also change the
// catalogue; it makes sure a decoder only ever sees the bytes the build made (a damaged
// download, a cache or disk that changed them, a file swapped in). Header-only so the content
// generator, which links no engine library, writes what the engine checks. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace grooble {

inline std::string ContentHash(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
    static const char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) out[size_t(i)] = kHex[h & 15];
    return out;
}

}  // namespace grooble
