// Making a video of a real stage natively: a full Sunny Park stage dancing, 2 s of its pictures
// (60, drawn at 1280 x 720 by the software rasterizer beforehand), then timed per iteration:
// encoding them as H.264 on the encoder's worker, the end card, the AAC audio and the MP4 file,
// as Save video does. `per_video_s` is the wall time per second of video; `capture_ms` the
// main thread's cost of one picture (the stage's raster at 1280 x 720), timed apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include <unistd.h>

#include "apps/headless/ScriptRunner.h"
#include "engine/platform/ffmpeg/VideoEncoder.h"
#include "engine/ui/UiRenderer.h"

namespace {

using namespace grooble;
namespace fs = std::filesystem;

constexpr int kSeconds = 2, kFps = 30;

struct Stage {
    std::vector<std::vector<uint32_t>> pictures;
    double captureMs = 0;
    int placed = 0;
    std::string error;
};

const Stage& StagePictures() {
    static Stage s = [] {
        Stage st;
        RunnerOptions o;
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.outDir = (fs::temp_directory_path() / ("grooble_bench_video_" + std::to_string(::getpid()))).string();
        fs::create_directories(o.outDir);
        ScriptRunner runner(o);
        const char* items[] = {"sp_kick", "sp_snare", "sp_hats", "sp_conga", "sp_bass", "sp_keys", "sp_marimba"};
        bool ok = runner.Boot() && (runner.Wait(3), true) &&
                  runner.RunStep(0, {{"tap", "Canvas/Menu/ModeList/Content/Mode_sunny_park"}});
        if (!ok) st.error = "the stage did not open: " + runner.error();
        runner.Wait(2);
        int placed = 0;
        for (const char* id : items)
            placed += ok && runner.RunStep(1, {{"tap", std::string("Canvas/StageScreen/Palette/Content/Item_") + id}});
        runner.Wait(1);
        st.placed = placed;
        UiRenderer& r = runner.host().renderer();
        double total = 0;
        for (int i = 0; ok && i < kSeconds * kFps; ++i) {
            runner.Wait(1.0 / kFps);
            const auto t0 = std::chrono::steady_clock::now();
            const Frame& f = r.RasterizeFrame(false);
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            st.pictures.emplace_back(f.data(), f.data() + size_t(f.width()) * size_t(f.height()));
        }
        st.captureMs = st.pictures.empty() ? 0 : total / double(st.pictures.size());
        fs::remove_all(o.outDir);
        return st;
    }();
    return s;
}

void BM_EncodeStageVideo(benchmark::State& state) {
    const Stage& stage = StagePictures();
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    const fs::path path = fs::temp_directory_path() / ("grooble_bench_" + std::to_string(::getpid()) + ".mp4");
    const std::vector<int16_t> audio(size_t(kSeconds) * 48000 * 2, 0);
    double bytes = 0;
    for (auto _ : state) {
        video::VideoEncoder e({.waitWhenFull = true});
        std::string error;
        if (!e.Start(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (size_t i = 0; i < stage.pictures.size(); ++i) e.Push(stage.pictures[i].data(), int64_t(i));
        e.Finish({.path = path.string(),
                  .frames = kSeconds * kFps,
                  .card = stage.pictures.back(),
                  .cardFrames = 0,
                  .stereo = audio.data(),
                  .audioFrames = int64_t(audio.size() / 2),
                  .owner = {}});
        while (!e.finished()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!e.error().empty()) {
            state.SkipWithError(e.error().c_str());
            return;
        }
        bytes = double(fs::file_size(path));
    }
    fs::remove(path);
    state.counters["per_video_s"] = benchmark::Counter(double(state.iterations()) * kSeconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["capture_ms"] = stage.captureMs;
    state.counters["performers"] = stage.placed;
    state.counters["kbit_per_s"] = bytes * 8 / 1000 / kSeconds;
}
BENCHMARK(BM_EncodeStageVideo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
