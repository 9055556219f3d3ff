// Keeps a settings-screen icon on its "on" or "off" sprite for the haptics
// setting, refreshed on every "Change_Vibrate" notification. A scene
// component; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Subscription.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/foundation/CallBackObserver.h"

class VibrateIcon : public grooble::Component {
public:
    grooble::Ref<grooble::Image> icon;          // its own image when not set
    const grooble::Sprite* enabled = nullptr;   // shown while haptics are on
    const grooble::Sprite* disabled = nullptr;  // shown while they are off

    void Refresh();

protected:
    void Start() override;

private:
    void OnChange(const grooble::ObserverData& data);
    grooble::Subscription vibrateSub_;
};
