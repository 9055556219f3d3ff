// The engine's start-up: every subsystem is made in one fixed order, which is the order of
// their frame hooks; Of() finds what was made and never makes anything.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/ImageDecoder.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/setup/Subsystems.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/UiRenderer.h"

namespace grooble {
namespace {

using Names = std::vector<std::string>;

// Holds the hook names of three frame phases, each list in the order the engine reports it.
// Comparing the lists as vectors checks order and count together, so a swapped, missing or doubled
// hook fails.
struct HookOrder {
    Names input, tweens, render;
};
HookOrder HooksOf(const Engine& e) {
    return {e.PhaseHooks(FramePhase::Input), e.PhaseHooks(FramePhase::Tweens), e.PhaseHooks(FramePhase::Render)};
}

TEST(EngineSetup, FrameHooksRunInTheFixedOrder) {
    // No Of() runs before the hooks are read, so whatever is listed was registered by construction
    // alone.
    StandardEngine engine;
    const HookOrder h = HooksOf(engine);
    EXPECT_EQ(h.input, (Names{"AudioEngine", "ImageDecoder", "EventSystem", "KeyboardFocus"}));
    EXPECT_EQ(h.tweens, Names{"TweenManager"});
    EXPECT_EQ(h.render, Names{"UiRenderer"});
}

// Before, the first Of() of a subsystem made it and appended its hook, so asking for the
// event system before the audio engine put pointer handling ahead of the mixer's upkeep.
TEST(EngineSetup, AskingForSubsystemsInAnyOrderFindsTheSameOnesAndAddsNoHook) {
    StandardEngine engine;
    // This snapshot is taken before the first lookup. An Of() that registered a hook would make it
    // differ from the one taken at the end.
    const HookOrder before = HooksOf(engine);
    // The lookups deliberately run in another order than the hooks: the event system comes first
    // here, yet third in the Input phase. Keeping the addresses lets the second round prove
    // identity, not just equal state.
    EventSystem* events = &EventSystem::Of(engine);
    UiRenderer* renderer = &UiRenderer::Of(engine);
    TweenManager* tweens = &TweenManager::Of(engine);
    ImageDecoder* decoder = &ImageDecoder::Of(engine);
    AudioEngine* audio = &AudioEngine::Of(engine);
    EXPECT_EQ(&EventSystem::Of(engine), events);
    EXPECT_EQ(&UiRenderer::Of(engine), renderer);
    EXPECT_EQ(&TweenManager::Of(engine), tweens);
    EXPECT_EQ(&ImageDecoder::Of(engine), decoder);
    EXPECT_EQ(&AudioEngine::Of(engine), audio);
    const HookOrder after = HooksOf(engine);
    EXPECT_EQ(after.input, before.input);
    EXPECT_EQ(after.tweens, before.tweens);
    EXPECT_EQ(after.render, before.render);
}

TEST(EngineSetup, TheDescriptionReachesTheSubsystems) {
    auto backend = std::make_unique<MemoryPrefsBackend>();
    // The raw pointer has to be taken before the move below, which leaves the unique_ptr empty. It
    // owns nothing and serves only for the address comparison.
    IPrefsBackend* given = backend.get();
    StandardEngine engine({}, {.prefs = std::move(backend),
                               .assetsRoot = "/some/assets",
                               .decode = ImageDecoder::Mode::Synchronous,
                               .render = {.width = 320, .height = 180},
                               .mixer = {}});
    // Comparing addresses shows that the very backend handed in is in use, not a default one.
    EXPECT_EQ(&PlayerPrefs::Of(engine).backend(), given);
    EXPECT_EQ(AssetCatalogue::Of(engine).root(), "/some/assets");
    EXPECT_EQ(UiRenderer::Of(engine).settings().width, 320);
    EXPECT_EQ(UiRenderer::Of(engine).settings().height, 180);
}

// An engine without its setup: every Of() stops the program and names what is missing.
struct MissingCase {
    // Serves both as the expected word in the death message and as the test's name suffix, so it
    // must be unique and hold only letters, digits or underscores.
    const char* name;
    std::function<void(Engine&)> of;
    // googletest prints a parameter through this operator when a case fails; the std::function
    // member has no readable form of its own.
    friend std::ostream& operator<<(std::ostream& os, const MissingCase& c) { return os << c.name; }
};
class MissingSubsystem : public ::testing::TestWithParam<MissingCase> {};
TEST_P(MissingSubsystem, StopsWithItsName) {
    // The threadsafe style runs the test binary afresh for the child process instead of continuing
    // straight from a fork, which matters once a process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A plain Engine, unlike StandardEngine, comes without the subsystems that the cases ask for.
    Engine bare;
    // The lookup runs in a child process, so its abort does not end the test run. The text is
    // matched as a regular expression against the child's stderr, for example "no Settings on this
    // engine".
    EXPECT_DEATH(GetParam().of(bare), std::string("no ") + GetParam().name + " on this engine");
}
// The trailing lambda turns each case's name into the test's suffix, as in
// StopsWithItsName/AudioEngine, instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Each, MissingSubsystem,
                         ::testing::Values(MissingCase{"Settings", [](Engine& e) { Settings::Of(e); }},
                                           MissingCase{"Services", [](Engine& e) { Services::Of(e); }},
                                           MissingCase{"PlayerPrefs", [](Engine& e) { PlayerPrefs::Of(e); }},
                                           MissingCase{"AssetCatalogue", [](Engine& e) { AssetCatalogue::Of(e); }},
                                           MissingCase{"AudioEngine", [](Engine& e) { AudioEngine::Of(e); }},
                                           MissingCase{"ImageDecoder", [](Engine& e) { ImageDecoder::Of(e); }},
                                           MissingCase{"EventSystem", [](Engine& e) { EventSystem::Of(e); }},
                                           MissingCase{"TweenManager", [](Engine& e) { TweenManager::Of(e); }},
                                           MissingCase{"UiRenderer", [](Engine& e) { UiRenderer::Of(e); }},
                                           MissingCase{"KeyboardFocus", [](Engine& e) { KeyboardFocus::Of(e); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grooble
