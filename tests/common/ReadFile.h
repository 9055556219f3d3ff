// Whole-file reads for tests that look at what a run wrote (state dumps, stores, outputs).
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace grooble::test {

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline nlohmann::json ReadJson(const std::filesystem::path& p) { return nlohmann::json::parse(ReadAll(p)); }

}  // namespace grooble::test
