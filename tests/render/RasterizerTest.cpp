#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/Rasterizer.h"

namespace grooble {
namespace {

Rgba8 Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }
// Channel 0 is red and channel 3 is alpha, matching Pack.
uint32_t Chan(Rgba8 p, int i) { return (p >> (8 * i)) & 255; }

// The colour is premultiplied and comes before the texture coordinates. Positions are in pixels.
DrawVertex V(float x, float y, Rgba8 c, float u = 0, float v = 0) { return {{x, y}, {u, v}, c}; }

void AddTri(DrawList& list, const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
            TextureId tex = kWhiteTexture, ClipRect clip = {}) {
    DrawVertex v[3] = {a, b, c};
    uint32_t idx[3] = {0, 1, 2};
    list.AddTriangles(tex, clip, v, 3, idx, 3);
}

// ---- coverage: meshes that tile a shape must cover each pixel exactly once ----

struct CoverageCase {
    const char* name;
    float x0, y0, x1, y1;  // outer rectangle, pixels (fractional on purpose)
    int cols, rows;        // grid of vertices inside
    // Total range, not radius: 5 moves a vertex by at most 2.5 pixels either way along an axis.
    float jitter;          // pixels of displacement of inner vertices
    float rotation;        // degrees about the rectangle's centre
    bool fastPath;
};

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(Coverage, SharedEdgesNeitherDoubleBlendNorLeaveGaps) {
    const CoverageCase& c = GetParam();
    const Rgba8 half = Pack(128, 128, 128, 128);
    std::vector<Vec2> grid;
    uint32_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) - 0.5f;
    };
    float cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
    float rs = std::sin(c.rotation * 3.14159265f / 180), rc = std::cos(c.rotation * 3.14159265f / 180);
    for (int j = 0; j <= c.rows; ++j)
        for (int i = 0; i <= c.cols; ++i) {
            float x = c.x0 + (c.x1 - c.x0) * float(i) / float(c.cols);
            float y = c.y0 + (c.y1 - c.y0) * float(j) / float(c.rows);
            if (i > 0 && i < c.cols) x += rnd() * c.jitter;
            if (j > 0 && j < c.rows) y += rnd() * c.jitter;
            grid.push_back({cx + (x - cx) * rc - (y - cy) * rs, cy + (x - cx) * rs + (y - cy) * rc});
        }
    DrawList list;
    auto at = [&](int i, int j) {
        return V(grid[size_t(j * (c.cols + 1) + i)].x, grid[size_t(j * (c.cols + 1) + i)].y, half);
    };
    for (int j = 0; j < c.rows; ++j)
        for (int i = 0; i < c.cols; ++i) {
            DrawVertex q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if ((i + j) % 2) {
                list.AddQuad(kWhiteTexture, {}, q);  // diagonal TL-BR
            } else {
                AddTri(list, q[0], q[1], q[3]);  // diagonal TR-BL, mixed windings
                AddTri(list, q[2], q[1], q[3]);
            }
        }
    TextureStore textures;
    Frame frame(64, 64);
    Rasterizer r;
    r.SetQuadFastPaths(c.fastPath);
    r.Render(list, textures, frame, 0);

    int covered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            Rgba8 p = frame.At(x, y);
            ASSERT_TRUE(p == 0 || p == half) << "pixel " << x << "," << y << " blended twice: " << std::hex << p;
            // Pixel centre in the rectangle's own frame, to tell clearly inside from clearly outside.
            float px = float(x) + 0.5f - cx, py = float(y) + 0.5f - cy;
            float lx = px * rc + py * rs + cx, ly = -px * rs + py * rc + cy;
            float inside = std::min({lx - c.x0, c.x1 - lx, ly - c.y0, c.y1 - ly});
            if (inside > 0.01f) {
                EXPECT_EQ(p, half) << "gap at " << x << "," << y;
            } else if (inside < -0.01f) {
                EXPECT_EQ(p, 0u) << "spill at " << x << "," << y;
            }
            covered += p != 0;
        }
    EXPECT_GT(covered, 0);
}

// GridOnPixelCentres puts vertices on the tie cases of the fill rule. ThinSlivers makes cells 62 /
// 40 = 1.55 pixels wide, and with a single row it has no inner vertices to move vertically.
INSTANTIATE_TEST_SUITE_P(
    Meshes, Coverage,
    ::testing::Values(CoverageCase{"QuadPixelAligned", 4, 4, 40, 30, 1, 1, 0, 0, false},
                      CoverageCase{"QuadFractional", 3.3f, 5.7f, 41.25f, 33.5f, 1, 1, 0, 0, false},
                      CoverageCase{"QuadFractionalFastPath", 3.3f, 5.7f, 41.25f, 33.5f, 1, 1, 0, 0, true},
                      CoverageCase{"GridOnPixelCentres", 2.5f, 2.5f, 50.5f, 42.5f, 6, 4, 0, 0, true},
                      CoverageCase{"JitteredGrid", 2.1f, 3.9f, 58.6f, 55.2f, 7, 6, 5.f, 0, false},
                      CoverageCase{"JitteredGridRotated", 12.f, 12.f, 52.f, 50.f, 5, 5, 4.f, 27, false},
                      CoverageCase{"Rotated45", 14.f, 14.f, 50.f, 50.f, 3, 3, 0, 45, true},
                      CoverageCase{"ThinSlivers", 1.f, 1.f, 63.f, 9.f, 40, 1, 0.5f, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Axis-aligned quads take the rect path and other parallelograms the one-pass quad path; coverage
// and colour must match drawing each quad as two triangles.
TEST(QuadFastPaths, MatchTrianglePath) {
    TextureStore textures;
    std::vector<Rgba8> px(16 * 16);
    for (int i = 0; i < 256; ++i) px[size_t(i)] = Pack(uint32_t(i), uint32_t(255 - i), uint32_t(i * 7 % 256), 255);
    // One translucent texel keeps the texture from being opaque, so the paths under test have to
    // blend.
    px[5] = Pack(10, 0, 0, 40);
    TextureId tex = textures.Create("ramp", 16, 16, px);
    DrawList list;
    uint32_t seed = 7;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < 30; ++i) {
        // Origins run from -10 to 90 and 70 over an 80 x 60 frame, so quads can cross an edge or
        // miss the frame.
        float x = rnd(-10, 90), y = rnd(-10, 70), w = rnd(1, 40), h = rnd(1, 40);
        // Cycles through no tint, an even translucent tint and one that differs per channel.
        Rgba8 tint = i % 3 == 0 ? 0xFFFFFFFFu : i % 3 == 1 ? Pack(100, 100, 100, 100) : Pack(200, 50, 20, 220);
        float u0 = rnd(0, 0.5f), v0 = rnd(0, 0.5f), u1 = rnd(0.5f, 1), v1 = rnd(0.5f, 1);
        // Swapping u while the corners stay in place mirrors the image, and the quad still has to
        // count as a rect.
        if (i % 4 == 0) std::swap(u0, u1);  // mirrored
        DrawVertex q[4] = {V(x, y, tint, u0, v0), V(x + w, y, tint, u1, v0), V(x + w, y + h, tint, u1, v1),
                           V(x, y + h, tint, u0, v1)};
        list.AddQuad(i % 5 == 0 ? kWhiteTexture : tex, {}, q);
    }
    for (int i = 0; i < 20; ++i) {  // rotated and sheared images: the affine quad path
        // Well-conditioned (rotated, mildly sheared): slivers amplify the 1/256 px vertex snapping into UVs.
        float angle = rnd(0, 6.283f), w = rnd(8, 40), h = rnd(8, 40), shear = rnd(-0.3f, 0.3f);
        Vec2 o{rnd(-10, 90), rnd(-10, 70)}, ax{w * std::cos(angle), w * std::sin(angle)};
        // With no shear this is at right angles to the other side. The shear tilts it by at most
        // 0.3 radians.
        Vec2 ay{-h * std::sin(angle + shear), h * std::cos(angle + shear)};
        Rgba8 tint = i % 2 ? 0xFFFFFFFFu : Pack(120, 60, 30, 160);
        // The third corner is the sum of both sides, so the shape is a parallelogram and one
        // affine mapping of the texture holds across both halves.
        DrawVertex q[4] = {V(o.x, o.y, tint, 0, 0), V(o.x + ax.x, o.y + ax.y, tint, 1, 0),
                           V(o.x + ax.x + ay.x, o.y + ax.y + ay.y, tint, 1, 1), V(o.x + ay.x, o.y + ay.y, tint, 0, 1)};
        list.AddQuad(i % 7 == 0 ? kWhiteTexture : tex, {}, q);
    }
    Frame fast(80, 60), slow(80, 60);
    Rasterizer r;
    r.Render(list, textures, fast, Pack(0, 0, 40, 255));
    // Exactly the quads of the first loop, mirrored ones included. A rotated quad taken for a rect
    // would raise the number.
    EXPECT_EQ(r.stats().rects, 30u);
    // Twenty quads give at most 40 triangles, so the bound leaves room for five quads that are not
    // counted.
    EXPECT_GE(r.stats().triangles, 30u);  // the affine quads count as two triangles each
    r.SetQuadFastPaths(false);
    r.Render(list, textures, slow, Pack(0, 0, 40, 255));
    EXPECT_EQ(r.stats().rects, 0u);
    // The two paths may round differently, so each channel may be off by two levels but no more.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_LE(std::abs(int(Chan(fast.At(x, y), ch)) - int(Chan(slow.At(x, y), ch))), 2)
                    << x << "," << y << " channel " << ch;
}

// A scaled image drawn the same way frame after frame is copied from resampled texels after the
// first frame; the pixels must not change, and editing the texture must show up at once.
TEST(ScaledCache, RepeatsAreIdenticalAndTextureChangesShow) {
    TextureStore textures;
    std::vector<Rgba8> px(64 * 64);
    for (size_t i = 0; i < px.size(); ++i) px[i] = Pack(uint32_t(i % 64 * 4), uint32_t(i / 64 * 4), 90, 255);
    // Row 1, column 36 becomes translucent, so the cached copy has to carry alpha as well as
    // colour.
    px[100] = Pack(10, 10, 10, 60);
    TextureId tex = textures.Create("big", 64, 64, px);
    DrawList list;
    Rgba8 tint = Pack(200, 200, 200, 200);
    // 64 x 64 texels are stretched to 97 x 87.75 pixels from a fractional origin, so the draw
    // needs resampling.
    DrawVertex q[4] = {V(3.5f, 2.25f, tint, 0, 0), V(100.5f, 2.25f, tint, 1, 0), V(100.5f, 90, tint, 1, 1),
                       V(3.5f, 90, tint, 0, 1)};
    list.AddQuad(tex, {}, q);
    Rasterizer cached, plain;
    plain.SetScaledCache(false);
    Frame a(110, 100), b(110, 100);
    uint32_t hits = 0;
    for (int frame = 0; frame < 5; ++frame) {
        if (frame == 3) {  // the texture changes between frames
            // No Refresh follows, so the call to GetMutable itself must be enough for the stale
            // copy to be dropped.
            textures.GetMutable(tex)->pixels[0] = Pack(255, 0, 0, 255);
        }
        cached.Render(list, textures, a, Pack(5, 5, 5, 255));
        plain.Render(list, textures, b, Pack(5, 5, 5, 255));
        // Equality is exact here, unlike the tolerance between the quad and triangle paths.
        ASSERT_EQ(a.Hash(), b.Hash()) << "frame " << frame;
        // The statistics cover one render at a time, so the hits are summed over the frames.
        hits += cached.stats().cachedRects;
        EXPECT_EQ(plain.stats().cachedRects, 0u);
    }
    EXPECT_EQ(hits, 3u);  // frames 1, 2 and 4: a draw is cached once it repeats, and again after the change
}

// ---- clip rects ----

struct ClipCase {
    const char* name;
    ClipRect clip;
    int x0, y0, x1, y1;  // expected drawn pixels, [x0, x1) x [y0, y1)
};
class Clip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clip, DrawsOnlyInsideTheClipAndTheFrame) {
    const ClipCase& c = GetParam();
    TextureStore textures;
    // Both passes share this frame, and Render clears it to 0 first, so nothing from the rect pass
    // can satisfy the triangle pass.
    Frame frame(40, 30);
    for (bool rotatedPath : {false, true}) {
        DrawList list;
        Rgba8 red = Pack(255, 0, 0, 255);
        if (rotatedPath) {  // a big triangle pair that is not an axis-aligned quad
            // The two triangles share a diagonal and together cover -100..200 on both axes, far
            // more than the frame, so the clip alone decides what is drawn.
            AddTri(list, V(-100, -100, red), V(200, -100, red), V(-100, 200, red), kWhiteTexture, c.clip);
            AddTri(list, V(200, -100, red), V(200, 200, red), V(-100, 200, red), kWhiteTexture, c.clip);
        } else {
            list.AddRect(c.clip, {-5, -5, 100, 100}, Color::Rgb8(255, 0, 0));
        }
        Rasterizer r;
        r.Render(list, textures, frame, 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(frame.At(x, y), in ? red : 0u) << x << "," << y << (rotatedPath ? " triangles" : " rect");
            }
    }
}

// The last three rows expect 0, 0, 0, 0, a range that contains no pixel, so the whole frame must
// stay clear.
INSTANTIATE_TEST_SUITE_P(Rects, Clip,
                         ::testing::Values(ClipCase{"Default", {}, 0, 0, 40, 30},
                                           ClipCase{"Inside", {5, 6, 17, 20}, 5, 6, 17, 20},
                                           ClipCase{"PastTheFrame", {-10, 25, 100, 100}, 0, 25, 40, 30},
                                           ClipCase{"OnePixel", {39, 29, 40, 30}, 39, 29, 40, 30},
                                           ClipCase{"Empty", {10, 10, 10, 20}, 0, 0, 0, 0},
                                           ClipCase{"Inverted", {20, 20, 10, 10}, 0, 0, 0, 0},
                                           ClipCase{"OutsideFrame", {50, 0, 60, 30}, 0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- premultiplied "over" ----

struct BlendCase {
    const char* name;
    // Premultiplied colours, except in the row that tests clamping.
    Rgba8 dst, src, expected;
};
class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, PremultipliedOver) {
    const BlendCase& c = GetParam();
    TextureStore textures;
    Frame frame(4, 4);
    DrawList list;
    DrawVertex q[4] = {V(0, 0, c.src), V(4, 0, c.src), V(4, 4, c.src), V(0, 4, c.src)};
    list.AddQuad(kWhiteTexture, {}, q);
    Rasterizer r;
    r.Render(list, textures, frame, c.dst);
    // Pixel (2, 2) is well inside the 4 x 4 quad, so edge rules play no part.
    EXPECT_EQ(frame.At(2, 2), c.expected) << std::hex << frame.At(2, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Math, Blend,
    ::testing::Values(
        BlendCase{"OpaqueReplaces", Pack(10, 20, 30, 255), Pack(200, 100, 50, 255), Pack(200, 100, 50, 255)},
        BlendCase{"TransparentKeeps", Pack(10, 20, 30, 255), Pack(0, 0, 0, 0), Pack(10, 20, 30, 255)},
        // 255 * 127 / 255 = 127, + 128
        BlendCase{"HalfWhiteOverWhite", Pack(255, 255, 255, 255), Pack(128, 128, 128, 128), Pack(255, 255, 255, 255)},
        BlendCase{"HalfWhiteOverBlack", Pack(0, 0, 0, 255), Pack(128, 128, 128, 128), Pack(128, 128, 128, 255)},
        // dst 200 * (255 - 64) / 255 = 149.8 -> 150, + src
        BlendCase{"QuarterRedOverGrey", Pack(200, 200, 200, 255), Pack(64, 0, 0, 64), Pack(214, 150, 150, 255)},
        // over a transparent frame the result is the source, alpha included
        BlendCase{"OverTransparent", Pack(0, 0, 0, 0), Pack(30, 60, 90, 100), Pack(30, 60, 90, 100)},
        // 100 * (255 - 100) / 255 = 60.78 -> 61 (alpha: 100 + 61)
        BlendCase{"TranslucentOverTranslucent", Pack(100, 0, 0, 100), Pack(0, 50, 0, 100), Pack(61, 50, 0, 161)},
        // a colour channel above alpha is not premultiplied; it is clamped, never carried
        BlendCase{"InvalidColourClamped", Pack(0, 0, 0, 255), Pack(255, 255, 255, 10), Pack(10, 10, 10, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

// Textured draws blend four pixels at a time; every pixel must still follow the exact formula.
TEST(Blend, TexturedRunsMatchTheFormulaPerPixel) {
    uint32_t seed = 99;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto premul = [&] {
        uint32_t a = rnd(4) == 0 ? 0 : rnd(4) == 0 ? 255 : rnd(256);
        return Pack(rnd(a + 1), rnd(a + 1), rnd(a + 1), a);
    };
    const int w = 37, h = 5;  // not a multiple of four: the scalar tail runs too
    std::vector<Rgba8> texels(size_t(w * h)), background(size_t(w * h));
    for (auto& t : texels) t = premul();
    for (auto& b : background) b = premul();
    texels[4] = texels[5] = texels[6] = texels[7] = 0;                     // an all-transparent group
    texels[8] = texels[9] = texels[10] = texels[11] = Pack(1, 2, 3, 255);  // an all-opaque group
    TextureStore textures;
    TextureId tex = textures.Create("noise", w, h, texels);
    DrawList list;
    Rgba8 white = 0xFFFFFFFFu;
    DrawVertex q[4] = {V(0, 0, white, 0, 0), V(float(w), 0, white, 1, 0), V(float(w), float(h), white, 1, 1),
                       V(0, float(h), white, 0, 1)};
    list.AddQuad(tex, {}, q);
    Frame frame(w, h);
    std::copy(background.begin(), background.end(), frame.data());
    Rasterizer r;
    r.Draw(list, textures, frame);
    auto div255 = [](uint32_t x) { return (x + 127) / 255; };  // round to nearest (ties cannot occur)
    for (size_t i = 0; i < texels.size(); ++i) {
        Rgba8 s = texels[i], d = background[i];
        uint32_t ia = 255 - (s >> 24);
        Rgba8 expected = 0;
        for (int ch = 0; ch < 4; ++ch) expected |= (Chan(s, ch) + div255(Chan(d, ch) * ia)) << (8 * ch);
        ASSERT_EQ(frame.pixels()[i], expected) << "pixel " << i;
    }
}

TEST(Tint, ModulatesTexelsPerChannel) {
    TextureStore textures;
    TextureId tex = textures.Create("px", 1, 2, {Pack(200, 100, 50, 255), Pack(100, 100, 100, 100)});
    Frame frame(2, 2);
    DrawList list;
    Rgba8 tint = Pack(128, 255, 0, 255);
    // The 1 x 2 texture covers 2 x 2 pixels, so row 0 shows the first texel and row 1 the second.
    DrawVertex q[4] = {V(0, 0, tint, 0, 0), V(2, 0, tint, 1, 0), V(2, 2, tint, 1, 1), V(0, 2, tint, 0, 1)};
    list.AddQuad(tex, {}, q);
    Rasterizer r;
    r.Render(list, textures, frame, Pack(0, 0, 0, 255));
    EXPECT_EQ(frame.At(0, 0), Pack(100, 100, 0, 255));  // 200 * 128 / 255 = 100.4
    // Alpha comes out as 100 + 155 = 255, because the backdrop is opaque.
    EXPECT_EQ(frame.At(1, 1), Pack(50, 100, 0, 255));   // 100*128/255 = 50.2 over black
}

// ---- bilinear sampling ----

struct SampleCase {
    const char* name;
    float scale;  // destination pixels per texel
    bool fastPath;
    bool rotate180;                  // the same mapping through the general triangle path with flipped UVs
    std::vector<uint32_t> expected;  // grey level per destination pixel
};
class Bilinear : public ::testing::TestWithParam<SampleCase> {};

// A 2x1 texture, black then white, drawn scale times wider: texel centres land on exact values,
// the edges clamp, and in between the grey ramps linearly.
TEST_P(Bilinear, TexelCentresAreExactEdgesClamp) {
    const SampleCase& c = GetParam();
    TextureStore textures;
    TextureId tex = textures.Create("bw", 2, 1, {Pack(0, 0, 0, 255), Pack(255, 255, 255, 255)});
    // Scale 2.5 gives a frame of exactly 5 pixels, so the truncation loses nothing.
    int w = int(2 * c.scale);
    Frame frame(w, 1);
    DrawList list;
    Rgba8 white = 0xFFFFFFFFu;
    float fw = float(w);
    if (c.rotate180) {  // the mirrored mapping, drawn as a quad with its corners listed from the right
        // u runs from 0 at the right edge to 1 at the left, so black ends up on the right and the
        // expected row is reversed.
        DrawVertex q[4] = {V(fw, 1, white, 0, 1), V(0, 1, white, 1, 1), V(0, 0, white, 1, 0), V(fw, 0, white, 0, 0)};
        list.AddQuad(tex, {}, q);
    } else {
        DrawVertex q[4] = {V(0, 0, white, 0, 0), V(fw, 0, white, 1, 0), V(fw, 1, white, 1, 1), V(0, 1, white, 0, 1)};
        list.AddQuad(tex, {}, q);
    }
    Rasterizer r;
    r.SetQuadFastPaths(c.fastPath);
    r.Render(list, textures, frame, 0);
    ASSERT_EQ(c.expected.size(), size_t(w));
    for (int x = 0; x < w; ++x) {
        int got = int(Chan(frame.At(x, 0), 0));
        // One grey level of rounding is allowed. At scale 2.5, pixel 1 samples at 1.5 / 2.5 - 0.5
        // = 0.1, which is 25.5 and listed as 26.
        EXPECT_NEAR(got, int(c.expected[size_t(x)]), 1) << "pixel " << x;
        EXPECT_EQ(Chan(frame.At(x, 0), 3), 255u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, Bilinear,
    ::testing::Values(SampleCase{"OneToOne", 1, true, false, {0, 255}},
                      SampleCase{"OneToOneTriangles", 1, false, false, {0, 255}},
                      // centres at s = (x + 0.5) / 4 - 0.5: clamp, clamp, 1/8, 3/8, 5/8, 7/8, clamp, clamp
                      SampleCase{"Magnified", 4, true, false, {0, 0, 32, 96, 159, 223, 255, 255}},
                      SampleCase{"MagnifiedTriangles", 4, false, false, {0, 0, 32, 96, 159, 223, 255, 255}},
                      SampleCase{"MagnifiedMirrored", 4, false, true, {255, 255, 223, 159, 96, 32, 0, 0}},
                      SampleCase{"NonIntegerScale", 2.5f, true, false, {0, 26, 128, 230, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rasterizer, SkipsBadInputWithoutTouchingPixels) {
    TextureStore textures;
    Frame frame(8, 8);
    DrawList list;
    Rgba8 red = Pack(255, 0, 0, 255);
    float nan = std::nanf("");
    AddTri(list, V(0, 0, red), V(8, 0, red), V(0, 8, red), 999);
    AddTri(list, V(nan, 0, red), V(8, 0, red), V(0, 8, red));
    AddTri(list, V(0, 0, red), V(4, 4, red), V(8, 8, red));  // zero area
    list.indices.push_back(12345);                           // a dangling index must not be read
    list.indices.push_back(0);
    list.indices.push_back(1);
    list.commands.back().indexCount += 3;
    Rasterizer r;
    r.Render(list, textures, frame, Pack(1, 2, 3, 255));
    for (Rgba8 p : frame.pixels()) ASSERT_EQ(p, Pack(1, 2, 3, 255));
    EXPECT_EQ(r.stats().missingTexture, 1u);
    EXPECT_EQ(r.stats().skipped, 3u);
}

// ---- a full-frame opaque backdrop hides what was drawn before it ----

struct CoverCase {
    const char* name;
    Rect cover;     // pixels
    Color color;    // the backdrop's tint
    ClipRect clip;  // the backdrop's clip
    bool dropped;   // what was drawn below it is left out
};

// Compares the picture before and after culling, then checks the shape of the culled list.
class FullCover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(FullCover, DropsOnlyWhatIsPaintedOverAndKeepsTheFrame) {
    const CoverCase& c = GetParam();
    TextureStore textures;
    DrawList list;
    list.AddRect({}, {0, 0, 16, 16}, Color{0, 0, 1, 1});  // the screen below
    AddTri(list, V(0, 0, Pack(0, 255, 0, 255)), V(16, 0, Pack(0, 255, 0, 255)), V(0, 16, Pack(0, 255, 0, 255)), 999);
    list.AddRect({}, {2, 2, 4, 4}, Color{1, 1, 0, 1});
    list.AddRect(c.clip, c.cover, c.color);                // the backdrop
    list.AddRect({}, {5, 5, 3, 3}, Color{1, 0, 0, 0.5f});  // in front of it
    const DrawList before = list;
    DropHiddenBelowFullCover(list, textures, 16, 16);
    Frame kept(16, 16), culled(16, 16);
    Rasterizer r;
    r.Render(before, textures, kept, Pack(9, 9, 9, 255));
    r.Render(list, textures, culled, Pack(9, 9, 9, 255));
    EXPECT_EQ(culled.pixels(), kept.pixels());
    if (c.dropped) {
        ASSERT_EQ(list.commands.size(), 1u) << "the backdrop and what follows merge into one white command";
        EXPECT_EQ(list.commands[0].indexCount, 12u);
    } else {
        EXPECT_EQ(list.commands.size(), before.commands.size());
        EXPECT_EQ(list.commands[0].firstIndex, 0u);
    }
}

// Covering needs an opaque colour as well as the full area: alpha 0.99 still lets the screen below
// through, and a height of 15.5 or a clip ending at row 12 leaves part of the 16 rows open.
INSTANTIATE_TEST_SUITE_P(
    Backdrops, FullCover,
    ::testing::Values(CoverCase{"ExactFrame", {0, 0, 16, 16}, {0.2f, 0.3f, 0.4f, 1}, {}, true},
                      CoverCase{"LargerThanFrame", {-3, -3, 30, 30}, {0.2f, 0.3f, 0.4f, 1}, {}, true},
                      CoverCase{"Translucent", {0, 0, 16, 16}, {0.2f, 0.3f, 0.4f, 0.99f}, {}, false},
                      CoverCase{"ShortOfTheEdge", {0, 0, 16, 15.5f}, {0.2f, 0.3f, 0.4f, 1}, {}, false},
                      CoverCase{"ClippedSmaller", {0, 0, 16, 16}, {0.2f, 0.3f, 0.4f, 1}, {0, 0, 16, 12}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a backdrop cut from an atlas page is opaque where it samples, not over the whole page ----

struct SampledCoverCase {
    const char* name;
    Rect uv;    // texels of the 20 x 20 page, whose outer 2 texels are transparent
    bool hole;  // one transparent texel in the middle of the page
    bool dropped;
};

class SampledCover : public ::testing::TestWithParam<SampledCoverCase> {};

TEST_P(SampledCover, JudgesTheTexelsTheQuadReads) {
    const SampledCoverCase& c = GetParam();
    constexpr int kPage = 20, kBorder = 2;
    std::vector<Rgba8> page(kPage * kPage, 0);
    for (int y = kBorder; y < kPage - kBorder; ++y)
        for (int x = kBorder; x < kPage - kBorder; ++x)
            page[size_t(y * kPage + x)] = Pack(uint32_t(x * 12), uint32_t(y * 12), 128, 255);
    if (c.hole) page[10 * kPage + 10] = 0;
    TextureStore textures;
    const TextureId atlas = textures.Create("page", kPage, kPage, std::move(page));
    ASSERT_FALSE(textures.Get(atlas)->opaque);
    DrawList list;
    list.AddRect({}, {0, 0, 16, 16}, Color{0, 0, 1, 1});  // the screen below
    list.AddRect({}, {2, 2, 4, 4}, Color{1, 1, 0, 1});
    const float u0 = c.uv.x / kPage, u1 = c.uv.xMax() / kPage, v0 = c.uv.y / kPage, v1 = c.uv.yMax() / kPage;
    const Rgba8 white = Pack(255, 255, 255, 255);
    list.AddQuad(atlas, {},
                 {V(0, 0, white, u0, v0), V(16, 0, white, u1, v0), V(16, 16, white, u1, v1), V(0, 16, white, u0, v1)});
    list.AddRect({}, {5, 5, 3, 3}, Color{1, 0, 0, 0.5f});  // in front of it
    const DrawList before = list;
    DropHiddenBelowFullCover(list, textures, 16, 16);
    EXPECT_EQ(list.commands.size() < before.commands.size(), c.dropped);
    Frame kept(16, 16), culled(16, 16);
    Rasterizer r;
    r.Render(before, textures, kept, Pack(9, 9, 9, 255));
    r.Render(list, textures, culled, Pack(9, 9, 9, 255));
    EXPECT_EQ(culled.pixels(), kept.pixels());
}

INSTANTIATE_TEST_SUITE_P(Backdrops, SampledCover,
                         ::testing::Values(SampledCoverCase{"InsideTheBorderAtUnitScale", {2, 2, 16, 16}, false, true},
                                           SampledCoverCase{"MirroredInsideTheBorder", {18, 2, -16, 16}, false, true},
                                           SampledCoverCase{"MagnifiedInside", {4, 4, 8, 8}, false, true},
                                           // At 2x a pixel centre samples a quarter texel outside the rect: the border.
                                           SampledCoverCase{"MagnifiedUpToTheBorder", {2, 2, 8, 8}, false, false},
                                           SampledCoverCase{"HalfATexelIntoTheBorder", {1.5f, 2, 16, 16}, false, false},
                                           SampledCoverCase{"OneRowIntoTheBorder", {2, 1, 16, 16}, false, false},
                                           SampledCoverCase{"TheWholePage", {0, 0, 20, 20}, false, false},
                                           SampledCoverCase{"AHoleInside", {2, 2, 16, 16}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace grooble
