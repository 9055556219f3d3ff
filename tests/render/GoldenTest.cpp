// Golden image: a small scene rendered headless, compared by frame hash with the reference PNG
// in tests/render/golden/. After an intended change, regenerate it with
//   GROOBLE_UPDATE_GOLDEN=1 build/<dir>/tests/render/render_tests --gtest_filter='Golden*'
// and look at the new PNG before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/HeadlessPresenter.h"
#include "engine/render/PngCodec.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/TextLayout.h"

namespace grooble {
namespace {

namespace fs = std::filesystem;

// Red lands in the lowest byte and alpha in the highest: Pack(20, 60, 160, 255) is 0xFFA03C14.
// Each argument must be at most 255, or its upper bits spill into the next channel.
Rgba8 Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// Rects, a gradient, textured quads at 1:1 and magnified, a rotated quad, text and clipped content.
void BuildScene(DrawList& list, TextureStore& textures, Font& font) {
    std::vector<Rgba8> checker(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker[size_t(y * 8 + x)] = (x + y) % 2 ? Pack(240, 200, 40, 255) : Pack(20, 60, 160, 255);
    checker[0] = Pack(0, 0, 0, 0);  // a transparent corner shows the blending
    TextureId tex = textures.Create("checker", 8, 8, checker);

    Rgba8 top = Pack(30, 30, 60, 255), bottom = Pack(90, 20, 40, 255);
    // The two upper corners share one colour and the two lower ones another, so the gradient runs
    // from top to bottom.
    DrawVertex bg[4] = {
        {{0, 0}, {0, 0}, top}, {{160, 0}, {1, 0}, top}, {{160, 96}, {1, 1}, bottom}, {{0, 96}, {0, 1}, bottom}};
    list.AddQuad(kWhiteTexture, {}, bg);
    list.AddRect({}, {4, 4, 40, 24}, Color::Rgb8(200, 60, 60));
    // Overlaps the rect before it at x 24 to 44 and y 14 to 28, so the half-transparent green is
    // blended over red there and over the gradient elsewhere.
    list.AddRect({}, {24, 14, 40, 24}, Color{0.2f, 0.9f, 0.3f, 0.5f});
    // Draws the whole checker texture on a rect. Corners go clockwise from the top left, and the
    // matrix moves the positions but not the texture coordinates.
    auto quad = [&](Rect r, Affine2 m, Rgba8 c, ClipRect clip) {
        Vec2 p[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
        Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        DrawVertex q[4];
        for (int i = 0; i < 4; ++i) q[i] = {m.Apply(p[i]), uv[i], c};
        list.AddQuad(tex, clip, q);
    };
    quad({70, 4, 8, 8}, {}, 0xFFFFFFFFu, {});                                                     // 1:1
    quad({84, 4, 24.5f, 24.5f}, {}, 0xFFFFFFFFu, {});                                             // magnified, bilinear
    // The rect is centred on the origin, so the quad turns about its own middle before it is moved
    // to (135, 20).
    quad({-12, -12, 24, 24}, Affine2::TRS({135, 20}, 30, {1, 1}), Pack(128, 128, 128, 128), {});  // rotated, half alpha
    TextStyle style{.pixelSize = 14, .color = Color::White(), .alignH = TextAlignH::Center};
    // The escapes are the UTF-8 bytes of one non-ASCII letter. The space after them matters: a hex
    // escape takes in all hex digits that follow it.
    DrawText(list, textures, font, "Grooble \xC3\x84 mix", {0, 44, 160, 20}, style);
    // A ClipRect holds edges, so this spans x 10 to 90 and y 68 to 90, while the Rect in the next
    // call holds a position with width and height.
    ClipRect clip{10, 68, 90, 90};
    list.AddRect(clip, {0, 60, 160, 40}, Color{0.1f, 0.1f, 0.1f, 0.7f});
    style.color = Color::Rgb8(255, 220, 120);
    style.alignH = TextAlignH::Left;
    DrawText(list, textures, font, "clipped text runs past the edge", {14, 66, 400, 30}, style, clip);
    quad({-10, -10, 20, 20}, Affine2::TRS({92, 79}, -20, {1, 1}), 0xFFFFFFFFu, clip);  // half outside the clip
}

// Renders the scene anew for each test, so a test may change the frame without affecting the
// others.
class Golden : public ::testing::Test {
protected:
    void SetUp() override {
        auto f = Font::LoadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // font or an empty frame.
        ASSERT_TRUE(f) << f.error;
        font_ = std::move(*f);
        BuildScene(list_, textures_, *font_);
        frame_.Resize(160, 96);
        rasterizer_.Render(list_, textures_, frame_, Pack(0, 0, 0, 255));
    }
    std::unique_ptr<Font> font_;
    TextureStore textures_;
    DrawList list_;
    Frame frame_;
    Rasterizer rasterizer_;
};

TEST_F(Golden, SceneMatchesReferencePng) {
    const std::string reference = std::string(GROOBLE_SOURCE_DIR) + "/tests/render/golden/scene.png";
    // Looks at the first character alone, so an unset variable, an empty value or 0 leaves the
    // comparison on. The update path ends in a skip, so a run that writes the reference does not
    // count as a pass.
    if (const char* update = std::getenv("GROOBLE_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_EQ(frame_.SavePng(reference), "");
        GTEST_SKIP() << "wrote " << reference;
    }
    auto ref = DecodePngFile(reference);
    ASSERT_TRUE(ref) << ref.error << " (regenerate with GROOBLE_UPDATE_GOLDEN=1)";
    // Takes its size from the PNG, so the copy fits even if the scene's size has changed; the
    // hashes then differ.
    Frame expected(ref->width, ref->height);
    std::copy(ref->pixels.begin(), ref->pixels.end(), expected.data());
    if (frame_.Hash() != expected.Hash()) {
        std::string actual = (fs::temp_directory_path() / "grooble_golden_scene_actual.png").string();
        frame_.SavePng(actual);
        int differing = 0;
        // Pixels are compared by index, which makes sense just for equal sizes. With different
        // sizes the count stays 0, so a report of 0 pixels points to a changed size.
        if (expected.width() == frame_.width() && expected.height() == frame_.height())
            for (size_t i = 0; i < frame_.pixels().size(); ++i) differing += frame_.pixels()[i] != expected.pixels()[i];
        FAIL() << "frame differs from " << reference << " in " << differing << " pixels; actual frame written to "
               << actual << ". If the change is intended, regenerate with GROOBLE_UPDATE_GOLDEN=1.";
    }
    // A reference made from a scene with a missing texture would match its own picture, so the
    // hash alone could not catch that.
    EXPECT_EQ(rasterizer_.stats().missingTexture, 0u);
    EXPECT_GT(rasterizer_.stats().triangles, 0u);
    EXPECT_GT(rasterizer_.stats().rects, 0u);
}

TEST_F(Golden, HashSeesEveryPixelAndTheSize) {
    uint64_t h = frame_.Hash();
    Frame copy;
    copy.CopyFrom(frame_);
    EXPECT_EQ(copy.Hash(), h);
    // Flips the lowest bit of the last pixel of the 160 x 96 frame, the smallest change at the
    // place a short loop would miss.
    copy.At(159, 95) ^= 1;
    EXPECT_NE(copy.Hash(), h);
    // Both frames have 8 pixels and are built alike, so the hash has to take in the shape.
    Frame a(4, 2), b(2, 4);
    EXPECT_NE(a.Hash(), b.Hash());
}

TEST_F(Golden, HeadlessPresenterKeepsTheLastFrameAndWritesPng) {
    HeadlessPresenter presenter;
    const std::string path = (fs::temp_directory_path() / "grooble_presenter_shot.png").string();
    // A file left by an earlier run would make the check that none was written fail.
    fs::remove(path);
    {
        LogCapture log;
        EXPECT_NE(presenter.WritePng(path), "");  // nothing presented yet: an error, not an empty file
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_FALSE(fs::exists(path));
    }
    presenter.RequestScreenshot(path);
    presenter.Present(frame_);
    // One entry for the one request, and an empty string means it was written.
    EXPECT_EQ(presenter.LastScreenshotErrors(), std::vector<std::string>{""});
    frame_.Clear(0);  // the presenter holds its own copy
    EXPECT_NE(presenter.LastFrame().Hash(), frame_.Hash());
    auto shot = DecodePngFile(path);
    ASSERT_TRUE(shot) << shot.error;
    Frame decoded(shot->width, shot->height);
    std::copy(shot->pixels.begin(), shot->pixels.end(), decoded.data());
    EXPECT_EQ(decoded.Hash(), presenter.LastFrame().Hash());  // opaque frames survive the PNG round trip
    EXPECT_EQ(presenter.PresentedCount(), 1u);

    LogCapture log;
    presenter.RequestScreenshot("/nonexistent-dir/shot.png");
    presenter.Present(frame_);
    // The list covers the latest Present: the empty entry from the first screenshot is gone, not
    // kept in front of this one.
    ASSERT_EQ(presenter.LastScreenshotErrors().size(), 1u);
    EXPECT_NE(presenter.LastScreenshotErrors()[0].find("/nonexistent-dir/shot.png"), std::string::npos);
    EXPECT_TRUE(log.Contains("/nonexistent-dir/shot.png"));
    fs::remove(path);
}

}  // namespace
}  // namespace grooble
