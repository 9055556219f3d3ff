// Loading of the Mix Monsters content through the asset catalogue: the steps
// ("monsters/mode.json", DataModeMixMonsters) and the base-monster table
// ("monsters/bases.json", DataInfoBaseMonsters), in the format of docs/formats/monsters.md.
// A broken file fails the whole asset with one error naming the file and the field. The naming
// ties between choices, skins, animations and clips are the content generator's to check.
// Main thread only.
#pragma once
#include "engine/core/Engine.h"

struct DataModeMixMonsters;

class MonsterContent {
public:
    static constexpr const char* kModePath = "monsters/mode.json";
    static constexpr const char* kBasesPath = "monsters/bases.json";
    // The content group that carries the files above on the web (streamed after the menu).
    static constexpr const char* kGroup = "monsters";

    // Registers both loaders with the engine's catalogue (once; later calls return at once).
    static void Register(grooble::Engine& engine);
    // The steps, once the monster content is here (null while it streams, or when it cannot be
    // read); builders call this for every template they make.
    static const DataModeMixMonsters* Mode(grooble::Engine& engine);
};
