// Placement of a scene object. World-space objects use localPosition/rotation/scale;
// UI objects (isRect) are laid out from anchors, pivot, anchoredPosition and sizeDelta inside
// their parent's rect, in UI units. Owned by its GameObject. Main thread only.
#pragma once
#include "engine/core/Math.h"

namespace grooble {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    // World-space placement (for rect objects, localPosition.xy is derived from the layout).
    Vec3 localPosition;
    float localRotation = 0;  // degrees, counter-clockwise
    Vec3 localScale{1, 1, 1};

    // Rect layout, UI units.
    bool isRect = false;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    GameObject& gameObject() const { return *owner_; }

    // Size of the rect in local UI units (anchor spread in the parent plus sizeDelta).
    Vec2 size() const;
    // Local rect relative to the pivot: {-pivot * size, size}.
    Rect rect() const;
    // The position of the pivot in the parent's space.
    Vec3 ResolvedLocalPosition() const;
    Affine2 LocalMatrix() const;
    Affine2 WorldMatrix() const;

    Vec3 position() const;
    void SetPosition(Vec3 world);
    void SetLocalPosition(Vec3 local);  // rect objects: moves anchoredPosition to match
    Vec2 lossyScale() const;
    // Anchored helpers: stretch to fill the parent.
    void StretchToParent();
    void SetSize(Vec2 s);  // sets sizeDelta so the rect has size s at the current anchors

private:
    GameObject* owner_;
};

}  // namespace grooble
