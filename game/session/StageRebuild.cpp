/*
 * Makes a slot's ad lock from its template, then names and places it, giving null when the
 * template or its SlotAdLock component is missing.
 */
#include "game/session/StageRebuild.h"

using namespace grooble;

SlotAdLock* stage_rebuild::MakeSlotAdLock(Engine& e, GameObject& parent, Vec2 at) {
    GameObject* g = e.Instantiate(SlotAdLock::kTemplate, &parent);
    SlotAdLock* lock = g ? g->GetComponent<SlotAdLock>() : nullptr;
    if (!lock) return nullptr;  // the engine has logged the missing template
    g->SetName("AdLock");
    g->rect().anchoredPosition = at;
    return lock;
}
