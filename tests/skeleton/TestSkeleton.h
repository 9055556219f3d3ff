// A small skeleton shared by the skeleton tests: a bone chain, four slots (one a mesh), three skins
// listed out of name order, and three animations listed out of name order.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/skeleton/SkeletonLoader.h"

namespace grooble::test {

// The numbers are tied to expectations elsewhere: bone offsets and angles to hand-computed world
// positions, sizes and colours to draw-list checks and a golden hash, list order to the listing
// tests. Head slot and head attachment each carry alpha 0x80, so that their product can be tested.
// Dance changes bones, an attachment and a colour at once, while Bounce has no keys at all. Bones
// must keep parents ahead of children.
inline constexpr const char* kDancerJson = R"({
  "skeleton": {"name": "dancer", "atlas": "test"},
  "bones": [
    {"name": "root", "x": 10},
    {"name": "hip", "parent": "root", "x": 10, "rotation": 90},
    {"name": "torso", "parent": "hip", "x": 10, "rotation": 90, "scaleX": 2},
    {"name": "head", "parent": "torso", "x": 5},
    {"name": "arm", "parent": "torso", "y": 4, "rotation": -45}
  ],
  "slots": [
    {"name": "torso", "bone": "torso", "attachment": "torso"},
    {"name": "head", "bone": "head", "attachment": "head", "color": "ff000080"},
    {"name": "hat", "bone": "head", "attachment": "hat"},
    {"name": "arm", "bone": "arm", "attachment": "arm"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "torso": {"torso": {"region": "body", "width": 40, "height": 100}},
      "head": {"head": {"region": "head", "x": 2, "width": 50, "height": 50, "color": "ffffff80"}},
      "hat": {"hat": {"region": "hat_plain", "width": 30, "height": 20}},
      "arm": {"arm": {"type": "mesh", "region": "arm", "vertices": [0, 0, 10, 0, 10, 5],
                      "uvs": [0, 1, 1, 1, 1, 0], "triangles": [0, 1, 2]}}
    }},
    {"name": "zeta", "attachments": {
      "head": {"head": {"region": "head_red", "width": 50, "height": 50}},
      "hat": {"hat": {"region": "hat_red", "width": 30, "height": 20}}
    }},
    {"name": "alpha", "attachments": {
      "hat": {"hat": {"region": "hat_blue", "width": 30, "height": 20}}
    }}
  ],
  "animations": [
    {"name": "Idle", "duration": 1, "bones": {
      "torso": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": 20}, {"time": 1, "value": 0}]}}},
    {"name": "Dance", "duration": 1,
     "bones": {
       "hip": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}],
               "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 8, "y": -4}],
               "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 0.5}]}},
     "slots": {
       "hat": {"attachment": [{"time": 0, "name": "hat"}, {"time": 0.5, "name": null}]},
       "torso": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 1, "color": "00000000"}]}}},
    {"name": "Bounce", "duration": 2}
  ]
})";

// Reports a parse error as a test failure but still returns. An ASSERT cannot be used here, as it
// needs a function returning void, so after an error the caller gets null data and should check it
// before use.
inline std::shared_ptr<const SkeletonData> LoadOrFail(const std::string& json, const char* source = "dancer.json") {
    SkeletonLoadResult r = SkeletonLoader::Parse(json, source);
    EXPECT_TRUE(r) << r.error;
    return r.data;
}

// Parses the text anew on each call. Pointers to skins or attachments can therefore be compared
// only within the data of one call.
inline std::shared_ptr<const SkeletonData> Dancer() { return LoadOrFail(kDancerJson); }

}  // namespace grooble::test
