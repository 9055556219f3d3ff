// What the content generator's stage check costs per level: recording one stage through the
// game's mixer, and the whole check of a level-sized set (16 performers, two variations,
// 8 s loops, 6 slots: the hardest stages and the random ones), in seconds of audio per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tools/contentgen/StageCheck.h"

namespace {

using namespace grooble::contentgen;

constexpr int64_t kLoopFrames = 8 * 48000;

// A loop with a tone and a hit every beat, so the limiter and the key measure have work.
std::vector<float> Loop(int part, int variation) {
    std::vector<float> x(static_cast<size_t>(kLoopFrames));
    const double hz = 130.81 * std::pow(2.0, (part % 7) / 12.0) * (variation + 1);
    for (size_t i = 0; i < x.size(); ++i) {
        const double beat = static_cast<double>(i % 24000) / 48000.0;
        x[i] = static_cast<float>(0.08 * std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / 48000.0) +
                                  0.2 * std::exp(-beat * 40) * std::sin(2 * 3.14159265358979 * 60 * beat));
    }
    return x;
}

MixSet LevelSet() {
    MixSet s;
    s.asset = "levels/bench.json";
    s.title = "bench";
    s.slots = 6;
    s.loopFrames = kLoopFrames;
    for (int k = 0; k < 16; ++k) {
        StagePart p{.id = "p" + std::to_string(k), .pan = static_cast<float>(k % 5 - 2) * 0.3f};
        for (int v = 0; v < 2; ++v) p.variations.push_back(ClipFromMono("loop", Loop(k, v)));
        s.parts.push_back(std::move(p));
    }
    return s;
}

void RecordOneStage(benchmark::State& state) {
    const MixSet s = LevelSet();
    std::vector<PlacedPart> placed;
    for (int k = 0; k < 6; ++k) placed.push_back({&s.parts[static_cast<size_t>(k)], k % 2});
    for (auto _ : state) benchmark::DoNotOptimize(RecordStage(placed, {.loopFrames = kLoopFrames}));
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(kLoopFrames) / 48000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(RecordOneStage)->Unit(benchmark::kMillisecond);

void CheckOneLevel(benchmark::State& state) {
    const MixSet s = LevelSet();
    for (auto _ : state) benchmark::DoNotOptimize(MeasureMixSet(s));
}
BENCHMARK(CheckOneLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
