/*
 * Stacks the skeletons of one monster's content as UI graphics under a single root: the root
 * carries the scale, and each part found becomes a zero-sized child at the same origin, created
 * back to front.
 */
#include "game/scenes/MonsterDisplayBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonGraphic.h"

using namespace grooble;

std::vector<Ref<PartCharactersMixDisplay>> BuildMonsterDisplay(Engine& e, GameObject& parent,
                                                               const DataModeMixMonsters& content, float scale) {
    GameObject& root = e.CreateObject({.name = "Monster", .parent = &parent, .rect = true});
    root.rect().sizeDelta = {0, 0};
    root.transform().localScale = {scale, scale, 1};
    std::vector<Ref<PartCharactersMixDisplay>> parts;
    for (ObjectState type : kMonsterDrawOrder) {
        auto it = content.partSkeletons.find(type);
        // A type with no entry or a null skeleton is skipped, so the result can be shorter than
        // kMonsterDrawOrder: find a part by its type, not its index.
        if (it == content.partSkeletons.end() || !it->second) continue;
        GameObject& g = e.CreateObject({.name = std::string("Part_") + EnumName(type), .parent = &root, .rect = true});
        g.rect().sizeDelta = {0, 0};
        auto& graphic = g.AddComponent<SkeletonGraphic>();
        graphic.raycastTarget = false;
        graphic.skeletonDataAsset = it->second;
        // Set before Initialize, which builds the graphic from these fields.
        if (!it->second->skins().empty()) graphic.initialSkinName = it->second->skins().front().name();
        graphic.Initialize(true);
        auto& display = g.AddComponent<PartCharactersMixDisplay>();
        display.type = type;
        display.skeletonGraphic = &graphic;
        parts.emplace_back(display);
    }
    return parts;
}
