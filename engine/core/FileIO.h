// Whole-file reads with C stdio, so the product carries no iostreams (web code size).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace grooble {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);
std::optional<std::string> ReadFileText(const std::string& path);

}  // namespace grooble
