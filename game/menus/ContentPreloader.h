// Loads the game scene's content (atlases, levels, playlist) one asset a frame while the
// loading bar fills, so the game scene builds from the catalogue's cache instead of stalling
// the first menu frame. Content that is still on its way (AssetCatalogue late content) is
// passed over and loaded, again one asset a frame, once it arrives; so the preloader outlives
// the loading scene until nothing is pending. Atlas pictures go to the engine's ImageDecoder,
// so a level pack arriving at the menu never decodes in a frame; levels wait until they are in.
// Main thread only.
#pragma once
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/stage_core/StageContent.h"

class ContentPreloader : public grooble::Component {
public:
    // Everything present has been loaded and nothing is pending.
    bool completed() const { return completed_; }

protected:
    void Start() override;

private:
    grooble::Routine Preload();
    // Loads one asset not loaded yet whose content is here; false when there was none.
    bool LoadOne();
    // Skeletons and clips a frame: behind the loading bar (about 10 ms on a desktop browser),
    // and once the menu shows, where frames must stay smooth.
    static constexpr int kPartsPerFrameLoading = 4;
    static constexpr int kPartsPerFrameMenu = 1;
    std::vector<std::string> atlases_, levels_;  // the content catalogue's lists
    std::string partsOf_;                        // the level whose parts parts_ holds
    std::deque<StageContent::LevelPart> parts_;
    std::set<std::string> done_;  // catalogue paths loaded (or failed) already
    bool completed_ = false;
};
