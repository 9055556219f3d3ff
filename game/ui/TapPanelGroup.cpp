/*
 * Tracks the last panel shown and its owner, and listens to presses across the whole event system
 * while enabled. Whether a panel is open is read from its active state, so hiding it elsewhere
 * needs no call here.
 */
#include "game/ui/TapPanelGroup.h"

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"

using namespace grooble;

void TapPanelGroup::Show(GameObject& panel, GameObject& owner) {
    // Must run before panel_ is replaced, since Current reads it.
    if (GameObject* open = Current(); open && open != &panel) open->SetActive(false);
    panel_ = &panel;
    owner_ = &owner;
    panel.SetActive(true);
}

GameObject* TapPanelGroup::Current() const {
    GameObject* p = panel_.Get();
    return p && p->activeSelf() ? p : nullptr;
}

void TapPanelGroup::HideCurrent() {
    if (GameObject* p = Current()) p->SetActive(false);
}

void TapPanelGroup::OnEnable() { pressSub_ = EventSystem::Of(engine()).onPress.Listen(this, &TapPanelGroup::OnPress); }

void TapPanelGroup::OnDisable() { pressSub_.Reset(); }

void TapPanelGroup::OnPress(const PointerEventData& e) {
    if (!Current()) return;
    GameObject* hit = e.pointerPressRaycast.gameObject.Get();
    GameObject* owner = owner_.Get();
    // A press that hit nothing, or an owner already gone, falls through and hides the panel.
    if (hit && owner && hit->IsChildOf(*owner)) return;  // its own buttons, or its own toggle
    HideCurrent();
}
