// The engine's seeded random source (xoshiro128**). Game logic takes randomness only from here.
#pragma once
#include <cstdint>

namespace grooble {

class Random {
public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // [min, max) for integers (max <= min returns min), like the engines the game was written for.
    int Range(int min, int max);
    // [min, max] for floats.
    float Range(float min, float max);
    float value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>(1 << 24); }

private:
    uint32_t s_[4];
};

}  // namespace grooble
