/*
 * Checks how a draw list becomes work for the GPU, and how the GPU's picture is compared with the
 * software one, without creating a GL context. The plan tests fill a DrawList and call Plan, which
 * resolves it against the texture store into uploads and draw commands. The cache lives on between
 * the Plan calls of a test, so what one call uploads decides what the next still has to send, and
 * the order of the steps matters. The scissor and picture tests are tables of inputs and expected
 * results that share no state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/GpuBatch.h"

namespace grooble {
namespace {

// ---- clip rects to GL scissor boxes (bottom-left origin) ----

struct ScissorCase {
    const char* name;
    ClipRect clip;
    // Holds x, y, width and height with y counted from the bottom, while the clip holds edges
    // counted from the top. In a frame 100 high, the clip {20, 30, 70, 40} is 50 wide and 10 high,
    // and its lower edge 40 becomes y = 100 - 40 = 60.
    ScissorBox box;
};
class Scissor : public ::testing::TestWithParam<ScissorCase> {};

TEST_P(Scissor, FlipsRowsAndClampsToTheFrame) {
    // A 200 x 100 frame.
    EXPECT_EQ(ToScissor(GetParam().clip, 200, 100), GetParam().box);
}

// Clamping has to come before the flip: a bottom edge of 300 is cut to 100 and gives y = 0, not
// -200. Clips that end up without area, inverted ones included, all give the default box and never
// a negative size. The clip starting at y = 100 lies just past the last row, 99.
INSTANTIATE_TEST_SUITE_P(Boxes, Scissor,
                         ::testing::Values(ScissorCase{"unbounded", ClipRect{}, {0, 0, 200, 100}},
                                           ScissorCase{"top_band", {0, 0, 200, 10}, {0, 90, 200, 10}},
                                           ScissorCase{"bottom_band", {0, 90, 200, 100}, {0, 0, 200, 10}},
                                           ScissorCase{"inner", {20, 30, 70, 40}, {20, 60, 50, 10}},
                                           ScissorCase{"past_every_edge", {-50, -20, 500, 300}, {0, 0, 200, 100}},
                                           ScissorCase{"left_of_frame", {-40, 0, -10, 50}, {}},
                                           ScissorCase{"below_frame", {0, 100, 50, 150}, {}},
                                           ScissorCase{"inverted", {60, 60, 50, 50}, {}},
                                           ScissorCase{"zero_height", {0, 40, 200, 40}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- frame plans ----

struct PlanFixture : ::testing::Test {
    TextureStore store;
    GpuTextureCache cache;
    GpuFramePlan plan;
    DrawList list;
    // These initialisers call the store, so it must stay declared above them. Both textures have 4
    // texels but different shapes.
    TextureId a = store.Create("a", 2, 2, std::vector<Rgba8>(4, 0xFF00FF00u));
    TextureId b = store.Create("b", 4, 1, std::vector<Rgba8>(4, 0x80808080u));

    // Adds one list command of two triangles, that is 6 indices; the index numbers expected in the
    // tests are multiples of that.
    void Quad(TextureId t, ClipRect clip = {}) {
        const DrawVertex q[4] = {{{0, 0}, {0, 0}, 0xFFFFFFFFu},
                                 {{10, 0}, {1, 0}, 0xFFFFFFFFu},
                                 {{10, 10}, {1, 1}, 0xFFFFFFFFu},
                                 {{0, 10}, {0, 1}, 0xFFFFFFFFu}};
        list.AddQuad(t, clip, q);
    }
    // Plans for a 200 x 100 frame and leaves the list as it is, so a second call plans the same
    // drawing again.
    void Plan() { PlanGpuFrame(list, store, 200, 100, cache, plan); }
};

TEST_F(PlanFixture, UploadsEachTextureOnceAndAgainOnlyWhenItChanges) {
    Quad(a);
    Quad(b);
    Quad(a);
    Plan();
    EXPECT_EQ(plan.uploads, (std::vector<GpuUpload>{{a, TextureUpload::Create}, {b, TextureUpload::Create}}));
    // The upload of the first texture is shared, but its two draws are not joined, since the other
    // texture is drawn between them and the order must hold.
    ASSERT_EQ(plan.commands.size(), 3u);

    Plan();
    EXPECT_TRUE(plan.uploads.empty()) << "an unchanged atlas is not sent again";

    store.GetMutable(b)->pixels[0] = 0xFFFFFFFFu;  // a glyph written in place
    // Tells the store that texels were written through the pointer. The size is unchanged, so an
    // Update is enough, while the larger size below needs a new Create.
    store.Refresh(b);
    Plan();
    EXPECT_EQ(plan.uploads, (std::vector<GpuUpload>{{b, TextureUpload::Update}}));

    store.Replace(a, 2, 4, std::vector<Rgba8>(8, 0));  // the glyph atlas grew
    Plan();
    EXPECT_EQ(plan.uploads, (std::vector<GpuUpload>{{a, TextureUpload::Create}}));

    cache.Forget();  // context lost
    Plan();
    EXPECT_EQ(plan.uploads.size(), 2u);
}

TEST_F(PlanFixture, CurrentTellsWhetherAnUploadIsDueWithoutRecordingOne) {
    EXPECT_FALSE(cache.Current(a, *store.Get(a)));
    Quad(a);
    Plan();
    EXPECT_TRUE(cache.Current(a, *store.Get(a)));
    EXPECT_FALSE(cache.Current(b, *store.Get(b)));
    store.GetMutable(a)->pixels[0] = 0;
    store.Refresh(a);
    EXPECT_FALSE(cache.Current(a, *store.Get(a)));
    EXPECT_FALSE(cache.Current(a, *store.Get(a))) << "asking records nothing";
    store.Replace(b, 8, 1, std::vector<Rgba8>(8, 0));
    // Records the texture as uploaded without going through a plan.
    cache.Use(b, *store.Get(b));
    EXPECT_TRUE(cache.Current(b, *store.Get(b)));
    // The same 8 texels in another shape, 4 x 2 after 8 x 1, so a comparison of texel counts would
    // miss the change.
    store.Replace(b, 4, 2, std::vector<Rgba8>(8, 0));  // replaced again
    EXPECT_FALSE(cache.Current(b, *store.Get(b)));
}

TEST_F(PlanFixture, TexturesNotDrawnAreNotUploaded) {
    Quad(a);
    Plan();
    EXPECT_EQ(plan.uploads, (std::vector<GpuUpload>{{a, TextureUpload::Create}}));
    EXPECT_FALSE(cache.Holds(b));
    // A texture changed while unused is sent with its newest texels at its first use.
    store.GetMutable(b);
    list.Clear();
    Quad(b);
    Plan();
    EXPECT_EQ(plan.uploads, (std::vector<GpuUpload>{{b, TextureUpload::Create}}));
}

TEST_F(PlanFixture, CommandsKeepOrderTextureAndScissor) {
    Quad(a, {0, 0, 50, 20});
    Quad(b);
    Plan();
    ASSERT_EQ(plan.commands.size(), 2u);
    EXPECT_EQ(plan.commands[0].texture, a);
    // The clip's lower edge 20 gives y = 100 - 20 = 80. The command also carries the clip counted
    // from the top, checked next.
    EXPECT_EQ(plan.commands[0].scissor, (ScissorBox{0, 80, 50, 20}));
    EXPECT_EQ(plan.commands[0].clip, (ClipRect{0, 0, 50, 20}));
    EXPECT_EQ(plan.commands[0].firstIndex, 0u);
    EXPECT_EQ(plan.commands[0].indexCount, 6u);
    EXPECT_EQ(plan.commands[1].texture, b);
    EXPECT_EQ(plan.commands[1].firstIndex, 6u);
}

TEST_F(PlanFixture, ClipsThatMatchOnceClampedShareADrawCall) {
    Quad(a);                    // unbounded clip
    Quad(a, {0, 0, 200, 100});  // the frame itself: a different command in the list
    Quad(a, {0, 0, 100, 100});
    Plan();
    // Three list commands become two: the first two clamp to the same box and use one texture,
    // giving 6 + 6 = 12 indices, and the third starts after them.
    ASSERT_EQ(plan.commands.size(), 2u);
    EXPECT_EQ(plan.commands[0].indexCount, 12u);
    EXPECT_EQ(plan.commands[1].firstIndex, 12u);
}

TEST_F(PlanFixture, WhatTheRasterizerDrawsAsNothingIsLeftOut) {
    Quad(a, {300, 0, 400, 50});  // entirely outside the frame
    Quad(999);                   // unknown texture
    Quad(b);
    // An index past the vertices, and a command past the end of the list.
    const DrawVertex one{};
    const uint32_t bad[3] = {0, 0, 50};
    list.AddTriangles(b, {0, 0, 10, 10}, &one, 1, bad, 3);
    // Starts exactly at the end of the index list and asks for 6 more, so reading it would run out
    // of bounds.
    list.commands.push_back({a, {}, uint32_t(list.indices.size()), 6});
    Plan();
    ASSERT_EQ(plan.commands.size(), 1u);
    EXPECT_EQ(plan.commands[0].texture, b);
    // Four draws are left out but two are counted: the quad outside the frame and the command past
    // the end do not add to this number. The texture used by those two is not uploaded either.
    EXPECT_EQ(plan.dropped, 2u);  // the unknown texture and the bad index
    EXPECT_EQ(plan.uploads, (std::vector<GpuUpload>{{b, TextureUpload::Create}}));
}

TEST_F(PlanFixture, PartialTrianglesAtTheEndOfAListAreCut) {
    Quad(a);
    list.commands[0].indexCount = 5;
    Plan();
    ASSERT_EQ(plan.commands.size(), 1u);
    // Five indices hold one whole triangle; the two left over are cut.
    EXPECT_EQ(plan.commands[0].indexCount, 3u);
}

// ---- picture comparison ----

struct DiffCase {
    const char* name;
    int pixel;    // which of the 4 pixels is changed, -1 for none
    int channel;  // 0..3 (3 is alpha, which an opaque canvas does not have)
    int delta;    // added to that channel
    int maxDiff;
    uint64_t over;  // over a tolerance of 24
};
class Diff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(Diff, CountsColourChannelsOverTheTolerance) {
    const DiffCase& c = GetParam();
    Frame ref(2, 2);
    // With red in the lowest byte this is red 0x80, green 0x60 and blue 0x40, the same colour as
    // the bytes filled in below.
    ref.Clear(0xFF406080u);
    std::vector<uint8_t> gpu(16);
    for (int i = 0; i < 4; ++i)
        gpu[size_t(i * 4)] = 0x80, gpu[size_t(i * 4 + 1)] = 0x60, gpu[size_t(i * 4 + 2)] = 0x40,
                       gpu[size_t(i * 4 + 3)] = 0xFF;
    // The cast would wrap round past 0 or 255; the deltas in the table stay inside, such as 0x80 +
    // 25 = 153 and 0x40 - 40 = 24.
    if (c.pixel >= 0) gpu[size_t(c.pixel * 4 + c.channel)] = uint8_t(gpu[size_t(c.pixel * 4 + c.channel)] + c.delta);
    const FrameDiff d = CompareFrames(ref, gpu.data(), 24);
    EXPECT_EQ(d.maxDiff, c.maxDiff);
    EXPECT_EQ(d.pixelsOver, c.over);
    EXPECT_DOUBLE_EQ(d.shareOver, double(c.over) / 4);
    // At most one pixel differs, so the mean over 4 pixels is a quarter of the maximum: 24 / 4 =
    // 6. A mean over the 12 colour channels would give 2 and fail.
    EXPECT_DOUBLE_EQ(d.meanDiff, double(c.maxDiff) / 4);
}

// The tolerance itself still passes: a difference of 24 is not counted, 25 is. The darker blue
// shows that the size of the difference counts, not its sign.
INSTANTIATE_TEST_SUITE_P(Pictures, Diff,
                         ::testing::Values(DiffCase{"same", -1, 0, 0, 0, 0}, DiffCase{"red_within", 1, 0, 24, 24, 0},
                                           DiffCase{"red_over", 1, 0, 25, 25, 1},
                                           DiffCase{"blue_darker", 3, 2, -40, 40, 1},
                                           DiffCase{"alpha_ignored", 2, 3, -100, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grooble
