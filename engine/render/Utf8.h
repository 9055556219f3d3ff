// UTF-8 decoding for text layout. Malformed input never stops decoding: each bad byte
// (stray continuation, overlong form, surrogate, truncated sequence, > U+10FFFF) reads as
// one U+FFFD. Stateless; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace grooble {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at text[pos] and advances pos past it (by 1 for a bad byte).
char32_t DecodeUtf8(std::string_view text, size_t& pos);
std::vector<char32_t> DecodeUtf8(std::string_view text);

}  // namespace grooble
