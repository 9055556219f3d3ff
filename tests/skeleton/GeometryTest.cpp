// Draw-list geometry of posed skeletons.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonGeometry.h"
#include "tests/skeleton/TestSkeleton.h"

namespace grooble {
namespace {

// Skeleton space (y up) to a 200 pixel high frame (y down).
constexpr Affine2 kFlip{1, 0, 0, -1, 0, 200};

// Every region gets its own texture id, numbered in name order from 1.
RegionResolver NumberedTextures() {
    return [](std::string_view region) -> std::optional<RegionTexture> {
        // Built on the first call and shared by all copies of the resolver. std::less<> lets
        // find() take the string_view directly, without building a std::string.
        static const std::map<std::string, TextureId, std::less<>> ids{
            {"arm", 1}, {"body", 2}, {"hat_blue", 3}, {"hat_plain", 4}, {"hat_red", 5}, {"head", 6}, {"head_red", 7}};
        auto it = ids.find(region);
        // An empty optional marks the region as having no texture.
        if (it == ids.end()) return std::nullopt;
        return RegionTexture{it->second, {0, 0, 1, 1}};
    };
}

// Bone b sits at (100, 50) turned 90 degrees, and the sprite is centred 5 units along the bone's x
// axis. Its top-left corner is (-5, 5) on the bone, (95, 45) in skeleton space, and (95, 155)
// after kFlip's y = 200 - y.
TEST(Geometry, ARegionQuadFollowsItsBoneIntoTheFrame) {
    auto data = test::LoadOrFail(R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 100, "y": 50,
        "rotation": 90}], "slots": [{"name": "s", "bone": "b", "attachment": "a", "color": "ff000080"}],
        "skins": [{"name": "default", "attachments": {"s": {"a": {"region": "r", "x": 5, "width": 20, "height": 10}}}}]})");
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    // The resolver ignores the name and gives texture 9 with a rectangle starting at (0.5, 0.25)
    // and sized 0.25 by 0.5, so the far corner is (0.75, 0.75).
    SkeletonRegions regions(*data, [](std::string_view) { return RegionTexture{9, {0.5f, 0.25f, 0.25f, 0.5f}}; });
    DrawList list;
    ClipRect clip{1, 2, 300, 400};
    AppendSkeleton(list, skeleton, regions, kFlip, clip);

    // Stops the test if the count is off, as the loop below indexes four vertices.
    ASSERT_EQ(list.vertices.size(), 4u);
    const Vec2 pos[4] = {{95, 155}, {95, 135}, {105, 135}, {105, 155}};  // top-left, top-right, ... of the sprite
    const Vec2 uv[4] = {{0.5f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.5f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(list.vertices[i].pos.x, pos[i].x, 1e-3) << i;
        EXPECT_NEAR(list.vertices[i].pos.y, pos[i].y, 1e-3) << i;
        EXPECT_FLOAT_EQ(list.vertices[i].uv.x, uv[i].x) << i;
        EXPECT_FLOAT_EQ(list.vertices[i].uv.y, uv[i].y) << i;
        // Red sits in the low byte and alpha in the top one. Slot alpha 0x80 is 128, and
        // premultiplying scales full red by 128/255, which gives 128 as well.
        EXPECT_EQ(list.vertices[i].color, 128u | 128u << 24) << "premultiplied half-transparent red";
    }
    EXPECT_EQ(list.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, 9u);
    EXPECT_EQ(list.commands[0].clip, clip);
}

// Each region has its own texture id, so the textures of the commands spell out the draw order.
// Slots are hidden in two ways: the hat loses its attachment, while the torso keeps its own but
// gets alpha 0.
TEST(Geometry, SlotsDrawInOrderAndHiddenOnesDrawNothing) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    SkeletonRegions regions(*data, NumberedTextures());
    DrawList list;
    AppendSkeleton(list, skeleton, regions, kFlip, {});
    std::vector<TextureId> order;
    for (const DrawCmd& c : list.commands) order.push_back(c.texture);
    EXPECT_EQ(order, (std::vector<TextureId>{2, 6, 4, 1}));  // torso, head, hat, arm (a mesh of 3 indices)
    EXPECT_EQ(list.commands.back().indexCount, 3u);

    skeleton.SetAttachment(data->FindSlot("hat"), -1);
    skeleton.slots()[data->FindSlot("torso")].color.a = 0;
    // AppendSkeleton adds to what the list holds, so without this the first pass's commands would
    // be counted again. The bones have not moved, so the world transforms are still current.
    list.Clear();
    AppendSkeleton(list, skeleton, regions, kFlip, {});
    order.clear();
    for (const DrawCmd& c : list.commands) order.push_back(c.texture);
    EXPECT_EQ(order, (std::vector<TextureId>{6, 1}));
}

TEST(Geometry, ColourMultipliesTintSlotAndAttachment) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    SkeletonRegions regions(*data, NumberedTextures());
    DrawList list;
    AppendSkeleton(list, skeleton, regions, kFlip, {}, Color{1, 1, 1, 0.5f});
    // head: slot ff000080 x attachment ffffff80 x tint alpha 0.5 -> alpha 0.1255, premultiplied red alike.
    uint32_t head = list.vertices[4].color;
    // 128/255 x 128/255 x 0.5 x 255 is about 32.1, stored as 32. Vertex 4 is the head's first
    // corner because the torso's quad fills 0 to 3.
    EXPECT_EQ(head & 0xff, 32u);
    EXPECT_EQ((head >> 8) & 0xff, 0u);
    EXPECT_EQ(head >> 24, 32u);
}

TEST(Geometry, AnUnresolvedRegionIsLoggedOnceAndSkipped) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    // Must exist before the regions are built, because the error is logged while SkeletonRegions
    // is constructed, not while drawing.
    LogCapture log;
    SkeletonRegions regions(*data, [](std::string_view r) -> std::optional<RegionTexture> {
        if (r == "hat_plain") return std::nullopt;
        return RegionTexture{};
    });
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Skeleton \"dancer\": image region \"hat_plain\" has no texture"});
    DrawList list;
    AppendSkeleton(list, skeleton, regions, kFlip, {});
    AppendSkeleton(list, skeleton, regions, kFlip, {});
    EXPECT_EQ(log.Errors().size(), 1u);
    // Torso and head give 6 indices each and the arm mesh 3; the hat adds none. Two appends make 2
    // x 15 = 30.
    EXPECT_EQ(list.indices.size(), 2u * (6 + 6 + 3));
}

// FNV-1a over the draw list with positions rounded to 1/64 pixel, so the hash does not depend on the
// last bits of float arithmetic.
uint64_t HashDrawList(const DrawList& list) {
    uint64_t h = 1469598103934665603ull;
    // Takes the value as eight bytes, lowest first, so each number has a fixed width and
    // neighbours cannot run together. The product wraps modulo 2^64.
    auto mix = [&](int64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (const DrawVertex& v : list.vertices) {
        // An x of 95 becomes 6080, and 95.005 gives 6080.32, which rounds to the same number.
        mix(std::lround(v.pos.x * 64));
        mix(std::lround(v.pos.y * 64));
        mix(std::lround(v.uv.x * 4096));
        mix(std::lround(v.uv.y * 4096));
        mix(v.color);
    }
    for (uint32_t i : list.indices) mix(i);
    for (const DrawCmd& c : list.commands) {
        // The clip is not mixed in, so a change of clip alone leaves the hash the same.
        mix(c.texture);
        mix(c.firstIndex);
        mix(c.indexCount);
    }
    return h;
}

TEST(Geometry, GoldenPosedSkeleton) {
    auto data = test::Dancer();
    Skeleton skeleton(data);
    ASSERT_TRUE(skeleton.SetSkin("zeta"));
    AnimationState state(data);
    state.SetAnimation(0, "Dance", true);
    state.SetAnimation(1, "Idle", true);
    // The order matters: Update advances the tracks, Apply writes the pose into the bones and
    // slots, and UpdateWorldTransform turns the bone values into the transforms that
    // AppendSkeleton draws with.
    state.Update(1.3f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    SkeletonRegions regions(*data, NumberedTextures());
    DrawList list;
    // 3x scale around a frame point, as a display would place the skeleton.
    AppendSkeleton(list, skeleton, regions, Affine2{3, 0, 0, -3, 640, 600}, {});
    // Three quads of 4 corners and the arm mesh's 3 make 15, so all four slots show at this
    // moment.
    EXPECT_EQ(list.vertices.size(), 15u);
    EXPECT_EQ(HashDrawList(list), 12628664483408443933ull)
        << "draw list changed; check the pose before updating the hash";
}

}  // namespace
}  // namespace grooble
