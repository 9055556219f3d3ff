// The screen in words, for players who cannot see it (the web page reads it into an ARIA live
// region, the state dump shows it): which screen is open and, on a stage, the level, every
// performer by slot with its muted and solo state, and how many slots are free. Built from
// the game's own state; the same state gives the same text. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"

struct StagePerformerWords {
    int slot = 0;  // 1-based, as the number keys select it
    std::string name;
    bool muted = false;
    bool solo = false;
};

struct StageWords {
    std::string place;  // "Sunny Park", "Mix Beats"
    int slots = 0;
    std::vector<StagePerformerWords> performers;
};

std::string DescribeStage(const StageWords& stage);
// The text for whatever is open now: a stage, Mix Monsters, the home menu or the loading screen.
std::string DescribeScreen(grooble::Engine& engine);
// True while what is described is still moving: a stage's slots dropping away for a reset or
// still appearing one by one. A screen reader is told the stage once it has settled.
bool ScreenSettling(grooble::Engine& engine);
