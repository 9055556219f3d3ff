// The monster display: one UI skeleton per worn part type, all on one origin that stands for
// the building view's root, drawn back to front (ears, body, head, mouth, eyes, hair,
// accessory). Picker items, the completion popup and the Mix Beats palette and performers
// build theirs with it. Main thread only.
#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "game/monsters/DataModeMixMonsters.h"
#include "game/monsters/PartCharactersMixDisplay.h"

// Part types in drawing order, back to front.
inline constexpr ObjectState kMonsterDrawOrder[] = {ObjectState::Ears,  ObjectState::Body, ObjectState::Head,
                                                    ObjectState::Mouth, ObjectState::Eyes, ObjectState::Hair,
                                                    ObjectState::Acc};

// Builds "Monster" under `parent` (scaled by `scale`, 1 = 1 UI unit per skeleton unit) with a
// child "Part_<Type>" per skeleton of `content`, each in the skeleton's first skin. Returns the
// parts in drawing order. Raycasts are off: a display never takes a tap from its owner.
std::vector<grooble::Ref<PartCharactersMixDisplay>> BuildMonsterDisplay(grooble::Engine& engine,
                                                                        grooble::GameObject& parent,
                                                                        const DataModeMixMonsters& content,
                                                                        float scale);
