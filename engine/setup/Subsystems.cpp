/*
 * Fills an engine with its subsystems in a fixed sequence and hands each the part of the
 * description it needs. Moving a line among the later Install calls changes the order in which
 * hooks of the same phase run.
 */
#include "engine/setup/Subsystems.h"

#include <cstdlib>

#include "engine/assets/AssetCatalogue.h"
#include "engine/audio/AudioEngine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/TextureStore.h"
#include "engine/services/Services.h"
#include "engine/services/Settings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyboardFocus.h"

namespace grooble {

void InstallSubsystems(Engine& engine, SubsystemsDesc desc) {
    engine.AddSubsystem(std::make_unique<Settings>());
    engine.AddSubsystem(std::make_unique<Services>());
    // The backend is moved out of `desc`, so it belongs to this engine alone.
    PlayerPrefs::Install(engine, desc.prefs ? std::move(desc.prefs) : std::make_unique<MemoryPrefsBackend>());
    AssetCatalogue& assets = engine.AddSubsystem(std::make_unique<AssetCatalogue>());
    // An explicit root wins over the environment variable. With neither, SetRoot is not called and
    // the catalogue stays as constructed.
    if (!desc.assetsRoot.empty()) assets.SetRoot(desc.assetsRoot);
    else if (const char* env = std::getenv("GROOBLE_ASSETS_DIR")) assets.SetRoot(env);
    engine.AddSubsystem(std::make_unique<TextureStore>());
    engine.AddSubsystem(std::make_unique<SpriteRegistry>());

    AudioEngine::Install(engine, desc.mixer);
    ImageDecoder::Install(engine, desc.decode);
    EventSystem::Install(engine);
    TweenManager::Install(engine);
    UiRenderer::Install(engine, desc.render);
    KeyboardFocus::Install(engine);  // input phase, after the event system; draws over the renderer
}

}  // namespace grooble
