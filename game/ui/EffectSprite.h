// Press effect: swaps an image's sprite on press and back on release, optionally resizing it
// to the sprite's own size. Owned by its GameObject; main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "game/ui/IEffect.h"

class EffectSprite : public grooble::Component, public IEffect {
public:
    grooble::Ref<grooble::Image> _image;
    const grooble::Sprite* _showImage = nullptr;
    const grooble::Sprite* _hideImage = nullptr;
    bool isNativeSize = false;

    ButtonEffectType EffectType() const override { return ButtonEffectType::Click; }
    void Show(void* data) override;
    void Hide(void* data) override;

private:
    void Set(const grooble::Sprite* sprite);
};
