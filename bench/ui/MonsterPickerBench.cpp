// One frame of the real game (update + draw list + software raster at 1280 x 720) on the
// fullest Mix Monsters picker steps, with the shipped content: the Body step (eight items, each
// a whole monster of six skeletons) and the Eyes step (ten items), the building view dancing
// behind them. Budget: under 4 ms.
#include <benchmark/benchmark.h>

#include "apps/common/GameHost.h"
#include "engine/services/LocalHttpClient.h"
#include "engine/ui/UiRenderer.h"
#include "game/foundation/SceneSingleton.h"
#include "game/menus/MenuGameController.h"
#include "game/monster_mixer/GamePlayModeMixMonsters.h"

namespace {

using namespace grooble;

struct Game {
    explicit Game(int step) {
        GameHostOptions o;
        o.assetsDir = GROOBLE_ASSETS_DIR;
        host = std::make_unique<GameHost>(o);
        host->SetHttp(std::make_unique<LocalHttpClient>(true));
        if (!host->Boot()) return;
        Run(3.5);  // the loading bar and the menu
        auto* menu = DesignPattern::SceneSingleton<MenuGameController>::Instance();
        if (!menu) return;
        menu->OnClickMixMonsterHandler();
        Run(1.5);
        mode = menu->modeMixMonsters.Get();
        for (int s = 0; mode && s < step; ++s) {
            if (mode->lstItemPartControl.size() > 1) mode->lstItemPartControl[1]->OnSelectItemPart();
            mode->nextButton->ClickEvent.Invoke();
            Run(1.5);  // every item popped in
        }
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) host->Frame(1.0 / 60);
    }
    std::unique_ptr<GameHost> host;
    GamePlayModeMixMonsters* mode = nullptr;
};

void PickerFrame(benchmark::State& state, int step) {
    Game game(step);
    if (!game.mode || game.mode->lstItemPartControl.empty()) {
        state.SkipWithError("the Mix Monsters picker did not open (content missing?)");
        return;
    }
    for (auto _ : state) game.host->Frame(1.0 / 60);
    state.counters["items"] = double(game.mode->lstItemPartControl.size());
    state.counters["triangles"] = double(game.host->renderer().drawList().indices.size() / 3);
}

void BM_MonsterPickerBody(benchmark::State& state) { PickerFrame(state, 0); }
void BM_MonsterPickerEyes(benchmark::State& state) { PickerFrame(state, 1); }
BENCHMARK(BM_MonsterPickerBody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonsterPickerEyes)->Unit(benchmark::kMillisecond);

}  // namespace
