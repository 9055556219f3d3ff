#include "game/menus/ContentPreloader.h"

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/foundation/SceneNames.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage_core/SoundMusicData.h"
#include "game/stage_core/StageContent.h"

void ContentPreloader::Start() {
    engine().DontDestroyOnLoad(gameObject());
    atlases_ = StageContent::AtlasPaths(engine());
    levels_ = StageContent::LevelPaths(engine());
    StartCoroutine(Preload());
}

bool ContentPreloader::LoadOne() {
    grooble::Engine& e = engine();
    grooble::AssetCatalogue& c = grooble::AssetCatalogue::Of(e);
    for (const std::string& atlas : atlases_) {
        if (done_.count(atlas) || c.IsPending(atlas)) continue;
        // Decoded off the main thread where there is one; added at the start of a later frame.
        StageContent::RequestAtlases(e, [&](const std::string& path) { return path == atlas; });
        // Its JSON and picture arrive in the same pack: ready together.
        done_.insert(atlas);
        return true;
    }
    // Levels resolve their sprites by name when they load: not before the pictures are in.
    if (StageContent::AtlasesDecoding(e)) return false;
    for (const std::string& level : levels_) {
        if (done_.count(level) || c.IsPending(level)) continue;
        const LevelCard* card = c.Load<LevelCard>(level);
        if (card && !StageContent::LevelContentReady(e, card->modeId)) continue;
        // Its skeletons and clips first, a few a frame: the whole level in one frame is
        // 150 ms of parsing on a desktop, four times that on a phone.
        if (partsOf_ != level) {
            partsOf_ = level;
            const auto parts = StageContent::LevelParts(e, level);
            parts_.assign(parts.begin(), parts.end());
        }
        if (!parts_.empty()) {
            const grooble::Scene* scene = e.activeScene();
            const bool loading = scene && scene->name() == kLoadingScene;
            for (int i = 0; i < (loading ? kPartsPerFrameLoading : kPartsPerFrameMenu) && !parts_.empty(); ++i) {
                StageContent::LoadLevelPart(e, parts_.front());
                parts_.pop_front();
            }
            return true;
        }
        c.Load<LevelAsset>(level);
        done_.insert(level);
        return true;
    }
    if (!done_.count(StageContent::kPlaylistPath) && !c.IsPending(StageContent::kPlaylistPath)) {
        c.Load<SoundMusicData>(StageContent::kPlaylistPath);
        done_.insert(StageContent::kPlaylistPath);
        return true;
    }
    return false;
}

grooble::Routine ContentPreloader::Preload() {
    for (;;) {
        const bool pending =
            grooble::AssetCatalogue::Of(engine()).AnyPending() || StageContent::AtlasesDecoding(engine());
        if (!LoadOne() && !pending) break;
        co_await grooble::NextFrame();
    }
    completed_ = true;
}
