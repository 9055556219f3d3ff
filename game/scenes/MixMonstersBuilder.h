// Builder of the Mix Monsters screen under the game scene's canvas ("MixMonstersView", hidden),
// its world-space backdrop ("MixMonstersWorld") and its templates: the picker items
// "MonsterItem_<Type>" (one per part type; the Body one carries ItemAllPartControl), the
// building view "MixMonsterCharacter" and the Next effects "NextPartEffect_<i>". What depends on
// the monster content (the markers, the item previews, the building view's skeletons) is built
// when the content is there, which on the web is after the menu shows. Layout in UI units of the
// 1920 x 1080 reference canvas; object names are stable and listed in docs/headless.md.
// Main thread only.
#pragma once
#include "engine/core/Engine.h"
#include "game/monster_mixer/GamePlayModeMixMonsters.h"

class ContentWaitOverlay;

inline constexpr const char* kMonsterItemPrefix = "MonsterItem_";
inline constexpr const char* kBuildingViewTemplate = "MixMonsterCharacter";
inline constexpr int kNextEffectCount = 3;

// Registers the item, building-view and effect templates. Repeatable.
void RegisterMixMonstersTemplates(grooble::Engine& engine);

// The view, hidden. `menu` is hidden while the view shows; `overlay` is where opening waits for
// late content (may be null where content is always local).
GamePlayModeMixMonsters& BuildMixMonstersView(grooble::Engine& engine, grooble::GameObject& canvasRoot,
                                              grooble::GameObject* menu, ContentWaitOverlay* overlay);

// The monster's preview inside a picker item or a popup: a UI monster display of the part
// types in `types` (all when empty) at `scale`, its root at `origin` inside `parent`.
std::vector<grooble::Ref<PartCharactersMixDisplay>> BuildMonsterPreview(grooble::Engine& engine,
                                                                        grooble::GameObject& parent,
                                                                        const DataModeMixMonsters& content,
                                                                        std::initializer_list<ObjectState> types,
                                                                        float scale, grooble::Vec2 origin);
