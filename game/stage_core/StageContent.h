// Loading of the stage's content assets through the asset catalogue: levels
// ("levels/<mode>.json"), the menu playlist ("playlist.json") and the effect table
// ("vfx.json"), in the format of docs/formats/content.md. References (sprites, clips,
// skeletons, slot templates) are resolved by name at load; a broken one fails the whole asset
// with one error line naming the asset file and the field, and Load<T> returns null.
// Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace grooble {
class SkeletonData;
}

class StageContent {
public:
    static constexpr const char* kCataloguePath = "catalogue.json";
    static constexpr const char* kPlaylistPath = "playlist.json";
    static constexpr const char* kVfxPath = "vfx.json";

    // Registers the loaders with the engine's catalogue (and the clip loader). Repeatable.
    static void Register(grooble::Engine& engine);
    // Loads the catalogue's atlases not loaded yet (all, or those `only` accepts). Returns
    // false when one failed (each failure is logged, naming the file).
    static bool EnsureAtlases(grooble::Engine& engine,
                              const std::function<bool(const std::string& path)>& only = nullptr);
    // The same atlases, decoded by the engine's ImageDecoder (off the main thread where it has
    // a thread): each is added at the start of a later frame. Errors are logged as above.
    static void RequestAtlases(grooble::Engine& engine,
                               const std::function<bool(const std::string& path)>& only = nullptr);
    // True while a requested atlas has not been added (or failed) yet.
    static bool AtlasesDecoding(grooble::Engine& engine);
    static std::vector<std::string> AtlasPaths(grooble::Engine& engine);
    // The skeleton and clip files a level names, so a loader can take them a few a frame before
    // the level itself (which then finds them cached); empty when the level cannot be read.
    struct LevelPart {
        bool skeleton = false;  // else a clip
        std::string path;
    };
    static std::vector<LevelPart> LevelParts(grooble::Engine& engine, const std::string& levelPath);
    static void LoadLevelPart(grooble::Engine& engine, const LevelPart& part);
    // The skeleton file at `path` (loaded once, shared by everything that names it); null with
    // the reason in `error`.
    static std::shared_ptr<const grooble::SkeletonData> LoadSkeleton(grooble::Engine& engine, const std::string& path,
                                                                     std::string& error);
    // True when the level's content group (named after its modeId) is here: a LevelAsset of
    // it loads. Always true where nothing streams (headless, desktop).
    static bool LevelContentReady(grooble::Engine& engine, const std::string& modeId);
    // Level asset paths in menu order, from the content catalogue; empty when it is missing.
    static std::vector<std::string> LevelPaths(grooble::Engine& engine);
};
