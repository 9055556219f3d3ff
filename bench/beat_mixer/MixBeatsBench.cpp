// A full Mix Beats stage on the real game and content: the game booted headless at 1280 x 720,
// four saved monsters (four beats) placed in the four slots and looping. Measures one game
// frame (update + draw list + software raster) and the mixer's cost for one 128-frame block
// of that stage's voices, as a share of the block's real time (2.67 ms). And the open mode with a
// palette of 100, 5,000 and 10,000 saved monsters (nothing placed): one game frame, and the heap
// the opening added (the palette's entries).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <vector>

#include "apps/common/GameHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/services/LocalHttpClient.h"
#include "engine/ui/UiRenderer.h"
#include "game/beat_mixer/CharactersModeMixBeatsController.h"
#include "game/beat_mixer/GamePlayModeMixBeats.h"
#include "game/beat_mixer/ItemCharacterMix.h"
#include "game/foundation/GameDataController.h"
#include "game/menus/MenuGameController.h"

namespace {

using namespace grooble;

// The constructor does the whole setup, so a caller gets a stage that is already looping or one
// with ok false, and has to test ok before using anything else. Each step depends on the frames
// run before it, and a failed step returns early.
struct FullMixBeats {
    FullMixBeats() : host(Options()) {
        host.SetHttp(std::make_unique<LocalHttpClient>(true));  // the loading screen's probe
        ok = host.Boot();
        Run(3.5);  // loading bar and the menu
        auto* data = host.engine().FindObjectOfType<GameDataController>();
        auto* menu = host.engine().FindObjectOfType<MenuGameController>();
        // Keeps Boot's result and adds the two lookups, which come after the frames so that
        // loading can finish first. Both pointers are dereferenced below, so a null must stop
        // here.
        ok = ok && data && menu;
        if (!ok) return;
        const char* beats[] = {"BoomBap", "FuzzKeys", "WubWub", "Marimbop"};
        const char* bodies[] = {"Blobby", "Zorp", "Gumdrop", "Boxo"};
        for (int i = 0; i < 4; ++i) {
            CharactersMixInfo m;
            m.id = i;
            m.soundID = beats[i];
            m.partsCharacters[ObjectState::Body] = {ObjectState::Body, bodies[i], 0, 0, 0};
            m.partsCharacters[ObjectState::Eyes] = {ObjectState::Eyes, "Googly", 0, 0, 0};
            m.partsCharacters[ObjectState::Mouth] = {ObjectState::Mouth, "Smiley", 0, 0, 0};
            m.partsCharacters[ObjectState::Hair] = {ObjectState::Hair, "Tufty", 0, 0, 0};
            // The monsters have to be saved before the menu handler opens the mode, since the
            // check after opening expects exactly four items in lstItems.
            data->MixCharacterLocalDataSave()->OnGetCharacterMix().push_back(m);
        }
        menu->OnClickMixBeatsHandler();
        Run(1.2);
        auto* mode = host.engine().FindObjectOfType<GamePlayModeMixBeats>();
        ok = mode && mode->lstItems.size() == 4;
        if (!ok) return;
        // Frames run between clicks, so each placement is processed before the next. The loop
        // relies on lstItems keeping its elements while those frames run.
        for (auto& item : mode->lstItems) {
            item->OnClickItem();
            Run(0.1);
        }
        Run(6.0);  // past a tick: all four sound
        // A filled palette does not prove that the clicks placed anything, so the last word is the
        // mode's own character count.
        ok = mode->modeMixBeatsController->GetCharacterCount() == 4;
    }
    // Static because it is called in the initializer list, before host exists.
    static GameHostOptions Options() {
        GameHostOptions o;
        o.assetsDir = GROOBLE_ASSETS_DIR;
        return o;
    }
    // Advances the game in fixed steps of 1/60 s without waiting for the clock. A remainder costs
    // a whole frame, and Run(1.2) is about 72 frames.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) host.Frame(1.0 / 60);
    }
    GameHost host;
    bool ok = false;
};

// The stage is built outside the timed loop, so booting does not count towards the frame time. The
// library may call this function several times while choosing an iteration count, and each call
// boots again.
void BM_MixBeatsFullStageFrame(benchmark::State& state) {
    FullMixBeats stage;
    if (!stage.ok) {
        state.SkipWithError("the full Mix Beats stage did not come up (content missing?)");
        return;
    }
    for (auto _ : state) stage.host.Frame(1.0 / 60);
    // Six indices make one quad, so 1,200 indices count as 200. The list is the one left by the
    // last frame.
    state.counters["quads"] = double(stage.host.renderer().drawList().indices.size() / 6);
    state.counters["voices"] = double(stage.host.audio().mixer().Voices().size());
}
BENCHMARK(BM_MixBeatsFullStageFrame)->Unit(benchmark::kMillisecond);

void BM_MixBeatsMixerBlock(benchmark::State& state) {
    FullMixBeats stage;
    if (!stage.ok) {
        state.SkipWithError("the full Mix Beats stage did not come up (content missing?)");
        return;
    }
    // Render is called directly and no game frames run from here on, so the loop times mixing
    // alone.
    audio::Mixer& mixer = stage.host.audio().mixer();
    std::vector<float> out(128 * 2);
    for (int i = 0; i < 100; ++i) mixer.Render(out.data(), 128);  // decode the clips' first blocks
    for (auto _ : state) mixer.Render(out.data(), 128);
    state.counters["voices"] = double(mixer.Voices().size());
    const double blockSeconds = 128.0 / 48000.0;
    // The rate divides by the measured time and the invert flips it, leaving time over audio
    // length in percent: 1,000 blocks hold 2.667 s of audio, and mixing them in 26.67 ms gives 1.
    state.counters["percent_of_core"] = benchmark::Counter(double(state.iterations()) * blockSeconds / 100.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixBeatsMixerBlock)->Unit(benchmark::kMicrosecond);

// glibc counts blocks it maps directly, as it does for large allocations, apart from the ordinary
// ones, so both fields are needed for the total.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_MixBeatsPaletteFrame(benchmark::State& state) {
    GameHostOptions o;
    o.assetsDir = GROOBLE_ASSETS_DIR;
    GameHost host(o);
    host.SetHttp(std::make_unique<LocalHttpClient>(true));
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) host.Frame(1.0 / 60);
    };
    bool ok = host.Boot();
    run(3.5);
    auto* data = host.engine().FindObjectOfType<GameDataController>();
    auto* menu = host.engine().FindObjectOfType<MenuGameController>();
    if (!ok || !data || !menu) {
        state.SkipWithError("the game did not boot (content missing?)");
        return;
    }
    const char* bodies[] = {"Blobby", "Zorp", "Gumdrop", "Boxo"};
    const int monsters = int(state.range(0));
    for (int i = 0; i < monsters; ++i) {
        CharactersMixInfo m;
        m.id = i;
        m.soundID = "BoomBap";
        m.partsCharacters[ObjectState::Body] = {ObjectState::Body, bodies[i % 4], 0, 0, 0};
        m.partsCharacters[ObjectState::Eyes] = {ObjectState::Eyes, "Googly", 0, 0, 0};
        m.partsCharacters[ObjectState::Mouth] = {ObjectState::Mouth, "Smiley", 0, 0, 0};
        m.partsCharacters[ObjectState::Hair] = {ObjectState::Hair, "Tufty", 0, 0, 0};
        data->MixCharacterLocalDataSave()->OnGetCharacterMix().push_back(m);
    }
    // Read after the monsters are saved, so their own records stay out of the figure.
    const size_t before = HeapInUse();
    menu->OnClickMixBeatsHandler();
    run(1.2);
    auto* mode = host.engine().FindObjectOfType<GamePlayModeMixBeats>();
    if (!mode || int(mode->lstItems.size()) != monsters) {
        state.SkipWithError("the palette did not fill");
        return;
    }
    // Converted before subtracting, because an unsigned difference would wrap if the heap had
    // shrunk. Whatever else those 1.2 s of frames allocate or free is included.
    const double added = double(HeapInUse()) - double(before);
    for (auto _ : state) host.Frame(1.0 / 60);
    state.counters["monsters"] = monsters;
    state.counters["opening_heap_MB"] = added / (1024.0 * 1024.0);
    state.counters["quads"] = double(host.renderer().drawList().indices.size() / 6);
}
BENCHMARK(BM_MixBeatsPaletteFrame)->Arg(100)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
