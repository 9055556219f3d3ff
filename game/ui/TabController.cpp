/*
 * Turns clicks into show requests and switches a tab's content and icon. A click only fires
 * onShowEvent; the tab changes when something calls ShowTab or HideTab.
 */
#include "game/ui/TabController.h"

#include "engine/core/GameObject.h"

using namespace grooble;

void TabController::Start() {
    Ref<TabController> self(this);
    SetUpEvent(
        [self] {
            if (self.IsAlive()) self->onShowEvent.Invoke(self.Get());
        },
        true);
}

Image* TabController::IconTab() {
    // The flag limits the search to one attempt, even when it finds no image.
    if (!iconTab && !iconLooked_) {
        iconLooked_ = true;
        iconTab = gameObject().GetComponentInChildren<Image>(true);
    }
    return iconTab.Get();
}

void TabController::SetIcon(const Sprite* sprite) {
    if (Image* icon = IconTab()) {
        icon->sprite = sprite;
        icon->SetNativeSize();
    }
}

void TabController::ShowTab() {
    // A tab already shown only fires the event again; the switch from hidden to shown fires none.
    if (isShow) {
        onShowEvent.Invoke(this);
        return;
    }
    isShow = true;
    for (auto& g : tabContent)
        if (g) g->SetActive(true);
    SetIcon(tabOn);
}

void TabController::HideTab() {
    isShow = false;
    for (auto& g : tabContent)
        if (g) g->SetActive(false);
    SetIcon(tabOff);
    HideEffect(ButtonEffectType::Select);
    onHideEvent.Invoke(this);
}
