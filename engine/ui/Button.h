// The engine's button: calls onClick when clicked while interactable. Game buttons
// (UIButton) sit beside it and use it only to switch interactivity.
// Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace grooble {

class Button : public Component, public IPointerClickHandler {
public:
    bool interactable = true;
    UiEvent<> onClick;

    bool IsInteractable() const { return interactable; }
    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace grooble
