// The generator's deterministic randomness: a string hash (FNV-1a, 64 bit) for seeds and a
// small xorshift64* generator, so the content never depends on the platform.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

namespace grooble::contentgen {

inline uint64_t Hash(const std::string& s, uint64_t seed = 1469598103934665603ull) {
    uint64_t h = seed;
    for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
    return h;
}

struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    uint64_t Next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    double Uniform() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Bipolar() { return Uniform() * 2.0 - 1.0; }
    double In(double a, double b) { return a + (b - a) * Uniform(); }
    int Pick(int n) { return std::min(n - 1, static_cast<int>(Uniform() * n)); }
};

}  // namespace grooble::contentgen
