// The software raster of a real stage frame at 1920 x 1080 (the reference canvas at its own
// size), with the shipped content: the first level open after the menu, its performers' idle
// dances. Only the raster of one built draw list is timed.
// `commands` counts what reaches the rasterizer (the screens hidden below the stage's
// backdrop are left out), `Mpixels` the pixels it covers.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

#include "apps/headless/ScriptRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Rasterizer.h"
#include "engine/ui/UiRenderer.h"

namespace {

using namespace grooble;

void BM_RasterStage1080(benchmark::State& state) {
    RunnerOptions o;
    o.screenWidth = 1920;
    o.screenHeight = 1080;
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.outDir = (std::filesystem::temp_directory_path() / ("grooble_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(o.outDir);
    ScriptRunner runner(o);
    const bool opened = runner.Boot() && (runner.Wait(3), true) &&
                        runner.RunStep(0, {{"tap", "Canvas/Menu/ModeList/Content/Mode_sunny_park"}});
    std::filesystem::remove_all(o.outDir);
    if (!opened) {
        state.SkipWithError(("the stage did not open: " + runner.error()).c_str());
        return;
    }
    runner.Wait(3);
    const GameObject* stage = runner.host().engine().FindByPath("Canvas/StageScreen");
    if (!stage || !stage->activeInHierarchy()) {
        state.SkipWithError("the stage screen is not showing");
        return;
    }
    UiRenderer& renderer = runner.host().renderer();
    const DrawList& list = renderer.BuildDrawList();
    Rasterizer raster;
    Frame frame(1920, 1080);
    for (auto _ : state) raster.Render(list, renderer.textures(), frame, 0xFF000000u);
    state.counters["commands"] = double(list.commands.size());
    state.counters["Mpixels"] = double(raster.stats().pixels) / 1e6;  // covered per frame
}
BENCHMARK(BM_RasterStage1080)->Unit(benchmark::kMillisecond);

}  // namespace
