// The engine's subsystems, made in one fixed order when an engine starts: the host (GameHost),
// tests and tools call InstallSubsystems right after constructing the Engine, and every
// `Of(engine)` afterwards only finds what was made here (a missing one stops the program with
// its name). The order is the order of the frame hooks within a phase:
//   no hooks:  Settings, Services, PlayerPrefs, AssetCatalogue, TextureStore, SpriteRegistry
//   input:     AudioEngine (mixer upkeep, offline render), ImageDecoder (decoded images),
//              EventSystem (pointer events), then whatever the host adds (HTTP answers)
//   tweens:    TweenManager
//   render:    UiRenderer
// so the frame's pointer handlers see this frame's images and audio state, whichever
// subsystem some code happened to ask for first. Main thread only.
#pragma once
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsBackend.h"
#include "engine/render/ImageDecoder.h"
#include "engine/ui/UiRenderer.h"

namespace grooble {

struct SubsystemsDesc {
    std::unique_ptr<IPrefsBackend> prefs;  // null: a store in memory
    std::string assetsRoot;                // empty: $GROOBLE_ASSETS_DIR when set
    ImageDecoder::Mode decode = ImageDecoder::Mode::Synchronous;
    RenderSettings render;
    audio::MixerConfig mixer;  // the master chain (tests that read exact frames turn parts off)
};

void InstallSubsystems(Engine& engine, SubsystemsDesc desc = {});

// An Engine with its subsystems installed: what tests, benchmarks and tools construct where
// no GameHost runs.
class StandardEngine : public Engine {
public:
    explicit StandardEngine(EngineConfig config = {}, SubsystemsDesc desc = {}) : Engine(config) {
        InstallSubsystems(*this, std::move(desc));
    }
};

}  // namespace grooble
