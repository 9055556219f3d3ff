/*
 * Hooks OnClick to the assigned button, or else to the one on its own object.
 */
#include "game/ui/EffectClick.h"

void EffectClick::Start() {
    if (!_button) _button = GetComponent<grooble::Button>();
    if (auto* b = _button.Get()) {
        grooble::Ref<EffectClick> self(this);
        b->onClick.AddListener([self] {
            if (self.IsAlive()) self->OnClick();
        });
    }
}
