/*
 * Answers lookups on loaded skeleton data and evaluates the easing curves between animation keys.
 * Names are found by linear scans that return the first match, as an index or as a pointer into
 * the data's own vectors, so such a pointer must not outlive the data. Misses give -1 or null.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace grooble {

const Attachment* Skin::Find(int slot, int nameId) const {
    // A slot past the end of this skin's table is a miss, as is name id -1, which stands for
    // nothing shown.
    if (slot < 0 || slot >= static_cast<int>(slots_.size()) || nameId < 0) return nullptr;
    for (const Entry& e : slots_[slot]) {
        if (e.name == nameId) return &e.attachment;
    }
    return nullptr;
}

namespace {
// Bezier coordinate for control values p1, p2 between 0 and 1 at parameter t.
double Bezier1(double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
double Bezier1Slope(double p1, double p2, double t) {
    double u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}
}  // namespace

float Curve::Apply(float xf) const {
    double x = std::clamp(static_cast<double>(xf), 0.0, 1.0);
    switch (type) {
        case CurveType::Linear: return static_cast<float>(x);
        // Holds the interval's start value until its very end.
        case CurveType::Stepped: return x >= 1.0 ? 1.f : 0.f;
        case CurveType::Bezier: break;
    }
    // x(t) is monotonic for control x in 0..1, so solve x(t) = x: Newton from t = x, bisection as a guard
    // where the slope vanishes (flat ends of ease curves).
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 32; ++i) {
        double err = Bezier1(cx1, cx2, t) - x;
        if (std::abs(err) < 1e-7) break;
        if (err > 0) hi = t;
        else lo = t;
        // With cx1 = 0, cx2 = 1 and x = 0.25, the first pass finds error -0.09375 and slope 1.125,
        // so t moves from 0.25 to about 0.333.
        double slope = Bezier1Slope(cx1, cx2, t);
        // The -1 lies below any lo, so a near-zero slope makes the next line bisect instead of
        // dividing by it.
        double next = slope > 1e-6 ? t - err / slope : -1;
        t = (next > lo && next < hi) ? next : 0.5 * (lo + hi);
    }
    return static_cast<float>(Bezier1(cy1, cy2, t));
}

int SkeletonData::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(std::string_view name) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].name == name) return static_cast<int>(i);
    return -1;
}

const Skin* SkeletonData::FindSkin(std::string_view name) const {
    for (const Skin& s : skins_)
        if (s.name() == name) return &s;
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

std::vector<std::string> SkeletonData::AnimationNames() const {
    std::vector<std::string> out;
    out.reserve(animations_.size());
    for (const Animation& a : animations_) out.push_back(a.name);
    return out;
}

std::vector<std::string> SkeletonData::SkinNames() const {
    std::vector<std::string> out;
    out.reserve(skins_.size());
    for (const Skin& s : skins_) out.push_back(s.name());
    return out;
}

// The id is the name's position in attachmentNames_. AttachmentName indexes with it unchecked, so
// test for -1 first.
int SkeletonData::AttachmentNameId(std::string_view name) const {
    for (size_t i = 0; i < attachmentNames_.size(); ++i) {
        if (attachmentNames_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace grooble
