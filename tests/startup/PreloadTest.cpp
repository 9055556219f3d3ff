// The game scene's content is loaded while the loading bar fills, not when the scene appears.
#include <gtest/gtest.h>

#include "apps/common/GameHost.h"
#include <nlohmann/json.hpp>

#include "engine/assets/AssetCatalogue.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/services/LocalHttpClient.h"
#include "game/menus/ContentPreloader.h"
#include "game/stage_core/LevelAsset.h"
#include "game/stage_core/StageContent.h"

namespace {

TEST(ContentPreload, LevelContentIsLoadedWhileTheBarFills) {
    GameHostOptions o;
    o.assetsDir = GROOBLE_ASSETS_DIR;
    o.wallClockStart = 1767225600;
    GameHost host(o);
    host.SetHttp(std::make_unique<grooble::LocalHttpClient>(true));
    ASSERT_TRUE(host.Boot());
    grooble::Engine& e = host.engine();
    auto* sprites = e.GetSubsystem<grooble::SpriteRegistry>();
    ASSERT_NE(sprites, nullptr);
    // A character sprite of every level: not there at boot, there half-way through the bar.
    std::vector<std::string> names;
    for (const std::string& atlas : StageContent::AtlasPaths(e)) {
        if (atlas.find("_characters") == std::string::npos) continue;
        auto text = grooble::AssetCatalogue::Of(e).ReadText(atlas);
        ASSERT_TRUE(text) << atlas;
        names.push_back(nlohmann::json::parse(*text)["sprites"][0]["name"].get<std::string>());
    }
    ASSERT_EQ(names.size(), StageContent::LevelPaths(e).size());
    for (const std::string& n : names) EXPECT_FALSE(sprites->Contains(n)) << n;
    for (int i = 0; i < 64; ++i) host.Frame(1.0 / 64);  // 1 s of the 2 s bar
    auto* preloader = e.FindObjectOfType<ContentPreloader>();
    ASSERT_NE(preloader, nullptr);
    EXPECT_TRUE(preloader->completed());
    EXPECT_EQ(e.activeScene()->name(), "Loading");
    for (const std::string& n : names) EXPECT_TRUE(sprites->Contains(n)) << n;
}

}  // namespace

namespace {
// The host makes the engine's subsystems in the fixed order, then the local outside clients
// (the ad break, the review flow) and its HTTP poll add theirs: the answers of outside clients
// come after this frame's pointer events, as before the order was written down.
TEST(HostSetup, FrameHooksRunInTheFixedOrder) {
    GameHostOptions o;
    o.assetsDir = GROOBLE_ASSETS_DIR;
    GameHost host(o);
    grooble::Engine& e = host.engine();
    using Names = std::vector<std::string>;
    EXPECT_EQ(e.PhaseHooks(grooble::FramePhase::Input),
              (Names{"AudioEngine", "ImageDecoder", "EventSystem", "KeyboardFocus", "LocalAdMediation",
                     "LocalStoreReview", "Http"}));
    EXPECT_EQ(e.PhaseHooks(grooble::FramePhase::Tweens), Names{"TweenManager"});
    EXPECT_EQ(e.PhaseHooks(grooble::FramePhase::Render), Names{"UiRenderer"});
}
}  // namespace
