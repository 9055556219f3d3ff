// Plays a sound effect when its engine button is clicked. Owned by its GameObject; main thread.
#pragma once
#include <string>

#include "game/ui/EffectClick.h"

class SoundClickController : public EffectClick {
public:
    std::string sound;

protected:
    void OnClick() override;
};
