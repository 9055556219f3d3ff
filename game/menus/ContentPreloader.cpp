#include "game/menus/ContentPreloader.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "game/stage/LevelAsset.h"
#include "game/stage/SoundMusicData.h"
#include "game/stage/StageContent.h"

void ContentPreloader::Start() { StartCoroutine(Preload()); }

grooble::Routine ContentPreloader::Preload() {
    grooble::Engine& e = engine();
    for (const std::string& atlas : StageContent::AtlasPaths(e)) {
        StageContent::EnsureAtlases(e, [&](const std::string& path) { return path == atlas; });
        co_await grooble::NextFrame();
    }
    for (const std::string& level : StageContent::LevelPaths(e)) {
        grooble::AssetCatalogue::Of(e).Load<LevelAsset>(level);
        co_await grooble::NextFrame();
    }
    grooble::AssetCatalogue::Of(e).Load<SoundMusicData>(StageContent::kPlaylistPath);
    completed_ = true;
}
