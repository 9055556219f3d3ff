// Keeps a settings-screen icon on its "on" or "off" sprite for the music or the
// effects setting, refreshed on every "Change_Music_Sound" notification.
// A scene component; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Subscription.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/foundation/CallBackObserver.h"
#include "game/foundation/SoundController.h"

class MusicIcon : public grooble::Component {
public:
    grooble::Ref<grooble::Image> icon;          // its own image when not set
    const grooble::Sprite* enabled = nullptr;   // shown while the setting is on
    const grooble::Sprite* disabled = nullptr;  // shown while it is off
    SoundEnum type = SoundEnum::Music;

    void Refresh();

protected:
    void Start() override;

private:
    void OnChange(const grooble::ObserverData& data);
    grooble::Subscription musicSub_;
};
