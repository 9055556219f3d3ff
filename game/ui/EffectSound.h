// Press effect: plays a sound effect on press. Owned by its GameObject; main thread only.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "game/ui/IEffect.h"

class EffectSound : public grooble::Component, public IEffect {
public:
    std::string soundName = "ID_38";

    ButtonEffectType EffectType() const override { return ButtonEffectType::Click; }
    void Show(void* data) override;
    void Hide(void*) override {}
};
