// Counts heap allocations, so a test can check that a warm frame allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/Rasterizer.h"
#include "engine/render/TextLayout.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Replacing the global operators affects the whole test binary, standard containers included. Size
// 0 becomes 1 because malloc(0) may return null, which would be taken here for a lack of memory.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single form, so an array counts once and its memory also comes from malloc,
// which the free calls below require.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace grooble {
namespace {

TEST(Allocation, WarmFramesAllocateNothing) {
    TextureStore textures;
    auto font = Font::LoadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font) << font.error;
    std::vector<Rgba8> px(256 * 256);
    // Every seventh texel has alpha 0x80 and the others 0xFF, so the texture mixes translucent and
    // opaque texels.
    for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 7 ? 0xFF204080u : 0x80402010u);
    TextureId tex = textures.Create("tex", 256, 256, px);
    DrawList list;
    Frame frame(320, 200);
    Rasterizer r;
    auto build = [&](float phase) {
        list.Clear();
        DrawVertex bg[4] = {{{0, 0}, {0, 0}, 0xFFFFFFFFu},
                            {{320, 0}, {1, 0}, 0xFFFFFFFFu},
                            {{320, 200}, {1, 1}, 0xFFFFFFFFu},
                            {{0, 200}, {0, 1}, 0xFFFFFFFFu}};
        list.AddQuad(tex, {}, bg);  // scaled: goes through the resample cache
        for (int i = 0; i < 10; ++i) {
            // Centres run from x = 30 to 282 in steps of 28. The phase turns the quads, so
            // measured frames from phase 0.1 on use angles the warm frames did not, with the same
            // number of vertices.
            Affine2 m = Affine2::TRS({30.f + 28.f * float(i), 100}, phase * 40 + float(i) * 9, {1, 1});
            DrawVertex q[4] = {{m.Apply({-12, -12}), {0, 0}, 0xFFFFFFFFu},
                               {m.Apply({12, -12}), {0.5f, 0}, 0xFFFFFFFFu},
                               {m.Apply({12, 12}), {0.5f, 0.5f}, 0xFFFFFFFFu},
                               {m.Apply({-12, 12}), {0, 0.5f}, 0xFFFFFFFFu}};
            list.AddQuad(tex, {10, 10, 300, 190}, q);
        }
        list.AddRect({}, {0, 150, 320, 50}, Color{0, 0, 0, 0.5f});
        DrawText(list, textures, **font, "Score 1234 \xC3\xA9", {0, 150, 320, 50},
                 {.pixelSize = 18, .alignH = TextAlignH::Center, .alignV = TextAlignV::Middle});
    };
    // Three frames of the same shape let buffers and caches reach their size before counting
    // starts. The measured frames must reuse the same list, frame and rasterizer, or their first
    // growth would be counted.
    for (int warm = 0; warm < 3; ++warm) {
        build(float(warm));
        r.Render(list, textures, frame, 0xFF000000u);
    }
    long before = g_allocations.load();
    for (int f = 0; f < 5; ++f) {
        build(float(f) * 0.1f);
        r.Render(list, textures, frame, 0xFF000000u);
    }
    EXPECT_EQ(g_allocations.load() - before, 0);
    long probe = g_allocations.load();
    {
        DrawList fresh;  // the counter itself works: a cold list allocates
        fresh.AddRect({}, {0, 0, 4, 4}, Color::White());
    }
    EXPECT_GT(g_allocations.load() - probe, 0);
    // Shows that cached drawing did take place, so the zero above covers that path too.
    EXPECT_GT(r.stats().cachedRects, 0u);
}

}  // namespace
}  // namespace grooble
