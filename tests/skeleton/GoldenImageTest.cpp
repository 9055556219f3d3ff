// A posed skeleton rendered headless by the software rasterizer, compared by the hash of its pixels.
#include <gtest/gtest.h>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonLoader.h"
#include "tools/skeleton_preview/PreviewScene.h"

namespace grooble {
namespace {

uint64_t HashPixels(const Frame& frame) {
    uint64_t h = 1469598103934665603ull;
    const Rgba8* p = frame.data();
    for (int i = 0; i < frame.width() * frame.height(); ++i) {
        for (int b = 0; b < 4; ++b) {
            h ^= (p[i] >> (8 * b)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    return h;
}

TEST(GoldenImage, SampleDancerMidDance) {
    SkeletonLoadResult loaded =
        SkeletonLoader::LoadFile(std::string(GROOBLE_SOURCE_DIR) + "/tools/skeleton_preview/sample_dancer.json");
    ASSERT_TRUE(loaded) << loaded.error;
    Skeleton skeleton(loaded.data);
    ASSERT_TRUE(skeleton.SetSkin("red"));
    skeleton.SetSlotsToSetupPose();
    AnimationState state(loaded.data);
    ASSERT_NE(state.SetAnimation(0, "Dance", true), nullptr);
    state.Update(1.3f);  // second loop, mouth open, arms on their way
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();

    preview::PreviewScene scene(*loaded.data);
    Frame frame(160, 160);
    scene.Render(skeleton, frame, {80, 155}, 0.5f);
    // The figure covers part of the frame: the background colour must not be everywhere.
    const Rgba8 background = frame.data()[0];
    int covered = 0;
    for (int i = 0; i < 160 * 160; ++i) covered += frame.data()[i] != background;
    EXPECT_GT(covered, 1500);
    EXPECT_LT(covered, 160 * 160 / 2);
    EXPECT_EQ(HashPixels(frame), 15183564797670215798ull)
        << "image changed; look at it (skeleton_preview) before updating the hash";
}

}  // namespace
}  // namespace grooble
