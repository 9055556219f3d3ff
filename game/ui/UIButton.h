// The game's button: takes the pointer's press, release and click itself, plays the press
// effects found on its object (and its active children), runs its one click handler, gives a
// haptic tick, then locks itself for timeUnlock seconds of game time. Palette entries and
// tabs derive from it. Owned by its GameObject; main thread only.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"
#include "game/ui/IEffect.h"

class UIButton : public grooble::Component,
                 public grooble::IPointerDownHandler,
                 public grooble::IPointerUpHandler,
                 public grooble::IPointerClickHandler {
public:
    float timeUnlock = 0.25f;  // seconds of game time
    bool showEffectInChildren = true;
    // The press effects (components implementing IEffect); gathered when created unless set.
    std::vector<grooble::Ref<grooble::Component>> _effects;
    grooble::UiEvent<> ClickEvent;

    bool CanClick() const { return _canClick; }
    void SetCanClick(bool value) { _canClick = value; }
    // The engine button on the same object, fetched on first use (null when there is none).
    grooble::Button* BtnClick();

    virtual void SetUpEvent(std::function<void()> action, bool isClearListeners);
    void ShowEffect();
    void HideEffect(ButtonEffectType effectType);
    void InteractionButton(bool isInteractable);

    void OnPointerDown(grooble::PointerEventData& e) override;
    void OnPointerUp(grooble::PointerEventData& e) override;
    void OnPointerClick(grooble::PointerEventData& e) override;

protected:
    void Awake() override;
    virtual void OnCheckClickCallBack() {}

    bool _canClick = true;
    grooble::Ref<grooble::Button> btnClick;
    bool effectsSet_ = false;
};
