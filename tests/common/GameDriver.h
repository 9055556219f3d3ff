// A test base that drives a headless engine the way a player would, for the screen fixtures:
// frames of 1/64 s, the mix rendered alongside when the fixture names its audio engine (so
// tests read the real output), taps and drags fed through the event system in screen pixels,
// and the panel taps of a stage's performers. The fixture owns
// the engine and the canvas; the driver only holds them, so content declared before the engine
// in a fixture still outlives it.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/setup/Subsystems.h"
#include "engine/ui/EventSystem.h"
#include "game/stage_core/StagePerformerCore.h"
#include "game/ui/UIButton.h"

namespace grooble_testing {

using namespace grooble;

inline constexpr double kFrame = 1.0 / 64.0;  // seconds per test frame

// `frames` long, `amp` on frame 0 (both sides), silence after: marks where a loop starts.
inline audio::AudioClip Impulse(const std::string& name, int64_t frames, float amp) {
    std::vector<float> s(size_t(frames) * 2, 0.0f);
    s[0] = s[1] = amp;
    return audio::AudioClip::FromSamples(name, std::move(s));
}

// The mixer without its room and DC blocker: a fixture's impulses stay single non-zero frames.
inline audio::MixerConfig DryMix() {
    audio::MixerConfig config;
    config.roomSend = 0;
    config.dcBlockerHz = 0;
    return config;
}

inline SubsystemsDesc DryMixSubsystems() {
    SubsystemsDesc desc;
    desc.mixer = DryMix();
    return desc;
}

class GameDriver : public ::testing::Test {
protected:
    // `dragSteps`: pointer moves between a drag's down and up.
    explicit GameDriver(Engine& driven, int dragSteps = 6) : driven_(driven), dragSteps_(dragSteps) {}

    // Runs frames for `seconds`; with `audio` set, renders the mix up to where the engine's clock asks.
    void Run(double seconds) {
        const double end = driven_.time().unscaledTime + seconds - 1e-9;
        while (driven_.time().unscaledTime < end) {
            driven_.Frame(kFrame);
            if (!audio) continue;
            std::vector<float> chunk;
            audio->offline().RenderUntil(audio->StampFrame() - audio->clock().lookAheadFrames(), &chunk);
            mix.insert(mix.end(), chunk.begin(), chunk.end());
        }
    }
    // Renders everything already scheduled (the look-ahead) without advancing the game.
    void Flush() {
        std::vector<float> chunk;
        audio->offline().RenderUntil(audio->StampFrame() + 2 * audio->clock().lookAheadFrames(), &chunk);
        mix.insert(mix.end(), chunk.begin(), chunk.end());
    }
    // Mixer frames whose left sample is not zero in the rendered mix, with their values: output
    // frame f carries mixer frame f - kLatencyFrames (the master limiter's delay). `from` is an
    // output frame. For a mix without room and DC blocker (DryMix), where only onsets sound.
    std::vector<std::pair<int64_t, float>> Onsets(int64_t from = 0) const {
        std::vector<std::pair<int64_t, float>> out;
        for (size_t i = size_t(from) * 2; i < mix.size(); i += 2)
            if (std::abs(mix[i]) > 1e-6f) out.push_back({int64_t(i / 2) - audio::Mixer::kLatencyFrames, mix[i]});
        return out;
    }

    // ---- pointer input, screen pixels (the canvas is 1:1 with the 1920 x 1080 screen)
    Vec2 CenterOf(GameObject& g) {
        std::vector<RaycastResult> ignored;  // a scene walk applies the layout groups first
        EventSystem::Of(driven_).RaycastAll({0, 0}, ignored);
        Rect r = g.transform().rect();
        return g.transform().WorldMatrix().Apply({r.x + r.width / 2, r.y + r.height / 2});
    }
    void Pointer(PointerPhase phase, Vec2 at) {
        driven_.QueuePointer({.phase = phase, .position = at});
        Run(kFrame);
    }
    void TapAt(Vec2 at) {
        Pointer(PointerPhase::Down, at);
        Pointer(PointerPhase::Up, at);
        Run(0.3);  // past the button lock
    }
    void Tap(GameObject& g) { TapAt(CenterOf(g)); }
    void DragScreen(Vec2 a, Vec2 b) {
        Pointer(PointerPhase::Down, a);
        for (int i = 1; i <= dragSteps_; ++i) Pointer(PointerPhase::Move, a + (b - a) * (float(i) / float(dragSteps_)));
        Pointer(PointerPhase::Up, b);
        Run(0.1);
    }
    void Drag(GameObject& from, GameObject& to) {
        const Vec2 a = CenterOf(from), b = CenterOf(to);
        DragScreen(a, b);
    }
    // The object at `path`; a missing one fails the test and stands in as the canvas.
    GameObject& At(const std::string& path) {
        GameObject* g = driven_.FindByPath(path, true);
        if (!g) ADD_FAILURE() << "no object " << path;
        return g ? *g : *canvas;
    }

    // ---- performers on a stage (the music stage and Mix Beats)
    // The mixer frame the performer's clip started on; -1 with none.
    static int64_t StartOf(const StagePerformerCore* p) {
        return p && p->audioSource ? p->audioSource->startFrame() : -1;
    }
    // A tap on one of the performer's panel buttons, opening the panel with a tap first.
    void Press(StagePerformerCore* p, UIButton& button) {
        ASSERT_NE(p, nullptr);
        if (!p->uiClick->activeSelf()) Tap(At(p->gameObject().Path() + "/TapArea"));
        ASSERT_TRUE(p->uiClick->activeSelf());
        Tap(button.gameObject());
    }

    AudioEngine* audio = nullptr;  // set by a fixture that listens to the mix
    GameObject* canvas = nullptr;
    std::vector<float> mix;  // every rendered frame since the start, interleaved stereo

private:
    Engine& driven_;
    int dragSteps_;
};

}  // namespace grooble_testing
