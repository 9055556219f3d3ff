// One level (mode) of the stage: its characters in palette order, slot template and layout,
// backgrounds, theme music and loop length. Read-only content; loaded once through the asset
// catalogue (StageContent) and referenced, never copied, by the stage. Main thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "game/stage_core/GroobleLevelItem.h"

// A secret combo: when all its members sound on one loop-clock tick, its bonus (phrase, scene
// and the members' routine) starts on that tick. Its id is also its preference key.
struct ComboAsset {
    std::string id;
    std::string name;
    std::vector<std::string> members;  // character ids of the level
    int loops = 1;                     // the phrase's length in loops
    grooble::audio::AudioClip phrase;  // stereo, exactly `loops` loops long
    const grooble::Sprite* backdrop = nullptr;
    const grooble::Sprite* light = nullptr;  // white; tinted with lightColor
    grooble::Color lightColor = grooble::Color::White();
    std::string animation;  // the members' routine in their skeletons
};

struct LevelAsset {
    std::string modeId;
    std::string soundTheme;  // music key; empty = the stage opens in silence
    bool isUsingForm2 = false;
    const grooble::Sprite* iconSelectMode = nullptr;
    std::vector<const grooble::Sprite*> levelBackgroundMode;
    bool isActiveAds = false;
    float timeReset = 8.0f;                        // seconds; a whole number of 1/128 s steps
    const grooble::Template* itemSound = nullptr;  // the slot template
    std::string characterItemController;           // carried, not read
    // Owned here so each character keeps one address for the level's life.
    std::vector<std::unique_ptr<GroobleLevelItem>> levelItems;
    std::string title;               // shown on the stage screen
    int beatsPerLoop = 0;            // from the level's tempo; 0 when the file gives none
    std::vector<ComboAsset> combos;  // a card holds only their ids (for "Bonuses 1/3")
    // A card (LevelCard): only what the mode list shows, read before the level's content is here.
    bool menuOnly = false;

    LevelAsset() = default;
    LevelAsset(const LevelAsset&) = delete;
    LevelAsset& operator=(const LevelAsset&) = delete;

    GroobleLevelItem& AddItem() { return *levelItems.emplace_back(std::make_unique<GroobleLevelItem>()); }
};

// The part of a level the mode list shows (id, title, icon, ad badge, layout, loop length),
// read from the level file without its characters, backgrounds or theme, so the menu can be
// built while the level's content group is still on its way (AssetCatalogue late content).
struct LevelCard : LevelAsset {};
