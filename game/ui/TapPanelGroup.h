// At most one tap panel open among the performers of one stage: showing a panel hides the one
// shown before, and a press anywhere outside the open panel's owner (the performer, its panel
// included) hides it, while the press goes on to whatever it landed on. A panel is a plain
// object: shown means active. Sits on the stage manager's object, where performers find it
// among their parents; a second stage gets its own. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/ui/EventHandlers.h"

class TapPanelGroup : public grooble::Component {
public:
    // Shows `panel` and hides any other open one. A press inside `owner` keeps it open.
    void Show(grooble::GameObject& panel, grooble::GameObject& owner);
    // The open panel, or null (hidden by anyone, or destroyed with its owner).
    grooble::GameObject* Current() const;
    void HideCurrent();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPress(const grooble::PointerEventData& e);
    grooble::Ref<grooble::GameObject> panel_;
    grooble::Ref<grooble::GameObject> owner_;
    grooble::Subscription pressSub_;
};
