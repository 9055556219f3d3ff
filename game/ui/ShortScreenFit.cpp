/*
 * Records how each item was built, then places and scales the items from that record whenever this
 * rect's height changes. Place does the arithmetic alone, in coordinates whose zero is the
 * screen's centre.
 */
#include "game/ui/ShortScreenFit.h"

#include <algorithm>

#include "engine/core/GameObject.h"

using namespace grooble;

ShortScreenFit::Placement ShortScreenFit::Place(float designY, float height, float designHeight, float reserveBottom) {
    // The second test also keeps the divisor below above zero.
    if (height >= designHeight || designHeight <= reserveBottom) return {designY, 1};
    const float s = std::max(0.f, (height - reserveBottom) / (designHeight - reserveBottom));
    const float designEdge = -designHeight / 2 + reserveBottom, edge = -height / 2 + reserveBottom;
    // With designHeight 1080, reserveBottom 120 and height 840, s is 720 / 960 = 0.75 and the
    // band's edge moves from -420 to -300, so a centre built at 180 goes to -300 + 600 * 0.75 =
    // 150.
    return {edge + (designY - designEdge) * s, s};
}

void ShortScreenFit::Apply() {
    if (!gameObject().transform().isRect) return;
    // Each fit starts from this record, not from the current values, so repeated resizes do not
    // compound. Only a change in the item count records again.
    if (built_.size() != items.size()) {
        built_.clear();
        for (const Ref<GameObject>& r : items) {
            const GameObject* g = r.Get();
            built_.push_back(g ? Built{g->transform().anchoredPosition, g->transform().localScale} : Built{});
        }
    }
    const float height = gameObject().transform().rect().height;
    // Only when the height changes: between changes a button's press effect owns its scale.
    if (height == appliedHeight_) return;
    appliedHeight_ = height;
    for (size_t i = 0; i < items.size(); ++i) {
        GameObject* g = items[i].Get();
        if (!g) continue;
        const Placement p = Place(built_[i].position.y, height, designHeight, reserveBottom);
        Transform& t = g->rect();
        t.anchoredPosition = {built_[i].position.x, p.y};
        t.localScale = {built_[i].scale.x * p.scale, built_[i].scale.y * p.scale, built_[i].scale.z};
    }
}
