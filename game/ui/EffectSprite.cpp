/*
 * Both states go through Set, which does nothing without an image.
 */
#include "game/ui/EffectSprite.h"

void EffectSprite::Set(const grooble::Sprite* sprite) {
    grooble::Image* img = _image.Get();
    if (!img) return;
    img->sprite = sprite;
    // The size comes from the sprite, so this must follow the assignment.
    if (isNativeSize) img->SetNativeSize();
}

void EffectSprite::Show(void*) { Set(_showImage); }
void EffectSprite::Hide(void*) { Set(_hideImage); }
