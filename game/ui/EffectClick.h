// Hooks an engine button's click to the overridable OnClick when it starts (which does
// nothing here). Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Button.h"

class EffectClick : public grooble::Component {
public:
    grooble::Ref<grooble::Button> _button;

protected:
    void Start() override;
    virtual void OnClick() {}
};
