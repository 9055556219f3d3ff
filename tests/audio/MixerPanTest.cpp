// Where a voice sounds in the stereo field: the pan law, mono clips placed, stereo clips
// balanced with their image kept, and pan moves without steps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/Mixer.h"
#include "tests/audio/MixerFixture.h"

namespace grooble::audio {
namespace {

using testing::MixerTest;
using testing::PositionClip;

// The PCM is built by hand with one float per frame, because the fixture's clip helpers write two
// samples per frame and would give a stereo clip.
AudioClip MonoConstant(int64_t frames, float value) {
    auto pcm = std::make_shared<ClipPcm>();
    pcm->channels = 1;
    pcm->f32.assign(size_t(frames), value);
    return AudioClip::FromPcm("mono", std::move(pcm));
}

struct PanCase {
    float pan;
    // The squares of the two gains add up to 2 in each case, the power of the centre where both
    // are 1.
    float left, right;  // gains of a mono signal
};
class PanLaw : public ::testing::TestWithParam<PanCase> {};

// Checks each gain against the table and then the sum of squares: the centre gives 1 + 1, hard
// left gives 2 + 0.
TEST_P(PanLaw, KeepsThePowerOfTheCentre) {
    const auto [pan, left, right] = GetParam();
    const PanGainPair g = PanGains(pan);
    EXPECT_NEAR(g.left, left, 1e-6f);
    EXPECT_NEAR(g.right, right, 1e-6f);
    EXPECT_NEAR(g.left * g.left + g.right * g.right, 2.0f, 1e-5f);
}

constexpr float kR2 = std::numbers::sqrt2_v<float>;
INSTANTIATE_TEST_SUITE_P(Positions, PanLaw,
                         ::testing::Values(PanCase{0.0f, 1.0f, 1.0f}, PanCase{-1.0f, kR2, 0.0f},
                                           PanCase{1.0f, 0.0f, kR2}, PanCase{-0.5f, 1.30656296f, 0.5411961f},
                                           PanCase{0.35f, 0.69101477f, 1.23389566f}, PanCase{-3.0f, kR2, 0.0f},
                                           PanCase{7.0f, 0.0f, kR2}));

// The table test accepts a gain within 1e-6 of 1; this one demands equality, so that a centred
// voice passes through with its samples unchanged.
TEST(PanLawCentre, IsExactlyTheMonoSignal) {
    const PanGainPair g = PanGains(0.0f);
    EXPECT_EQ(g.left, 1.0f);
    EXPECT_EQ(g.right, 1.0f);
}

// A steady stretch well past any ramp, read from both sides.
struct Sides {
    float left, right;
};
// The frame counts from the start of the given buffer, not from the mixer's frame 0.
Sides SteadyAt(const std::vector<float>& out, int64_t frame) {
    return {out[size_t(frame) * 2], out[size_t(frame) * 2 + 1]};
}

TEST_F(MixerTest, MonoVoiceIsPlacedWhereItsChannelIsPanned) {
    const float pans[] = {0.0f, -1.0f, 1.0f, -0.35f, 0.6f};
    std::vector<ChannelId> channels;
    for (float pan : pans) {
        channels.push_back(mixer.CreateChannel());
        mixer.SetPan(channels.back(), pan, 0);
    }
    // One channel at a time, so each reading is that voice alone.
    for (size_t i = 0; i < std::size(pans); ++i) {
        // The clip starts on the first frame of the next render and is read in its middle.
        // Rendering 8000 frames for a 6000-frame clip leaves a gap, so that this voice has ended
        // before the next one starts. Constant clips keep their level here because the fixture
        // turns the DC blocker off.
        mixer.Play(channels[i], MonoConstant(6000, 0.25f), mixer.frame());
        const Sides s = SteadyAt(Render(8000), 3000);
        const PanGainPair g = PanGains(pans[i]);
        EXPECT_FLOAT_EQ(s.left, 0.25f * g.left) << "pan " << pans[i];
        EXPECT_FLOAT_EQ(s.right, 0.25f * g.right) << "pan " << pans[i];
        if (pans[i] < 0) {
            EXPECT_GT(s.left, s.right);
        } else if (pans[i] > 0) {
            EXPECT_LT(s.left, s.right);
        } else {
            EXPECT_EQ(s.left, 0.25f);
            EXPECT_EQ(s.right, 0.25f);
        }
    }
}

// The clip's right side is the negative of its left, so folding both sides together would cancel
// to silence. Panned hard left, the left side must instead come out sqrt(2) louder and the right
// side silent.
TEST_F(MixerTest, StereoClipKeepsItsImageAndIsBalanced) {
    const ChannelId centre = mixer.CreateChannel();
    mixer.Play(centre, PositionClip(4000), 0);
    const auto straight = Render(4000);
    const ChannelId left = mixer.CreateChannel();
    mixer.SetPan(left, -1.0f, mixer.frame());
    mixer.Play(left, PositionClip(4000), mixer.frame());
    const auto balanced = Render(4000);
    // Both clips start on the first frame of their own render, so equal indices compare equal clip
    // positions. The margins at both ends keep away from the pan ramp, the limiter's delay and the
    // first voice's last frames.
    for (int64_t f = 500; f < 3500; f += 250) {
        const Sides a = SteadyAt(straight, f), b = SteadyAt(balanced, f);
        EXPECT_NE(a.left, a.right) << "the clip's own image";
        EXPECT_FLOAT_EQ(b.left, a.left * kR2) << f;
        EXPECT_EQ(b.right, 0.0f) << f;
    }
}

// The impulse is one frame long, so a pan that ramped in from the centre after the channel was
// made would show as a wrong level on that frame.
TEST_F(MixerTest, AChannelMadeWithAPanSoundsThereFromItsFirstFrame) {
    const ChannelId ch = mixer.CreateChannel({.pan = -1.0f});
    mixer.Play(ch, testing::ImpulseClip(1000, 0.25f), 100);
    const Sides first = SteadyAt(Render(1000), 100 + testing::kLate);
    EXPECT_FLOAT_EQ(first.left, 0.25f * kR2);
    EXPECT_EQ(first.right, 0.0f);
}

TEST_F(MixerTest, VoicePanAddsToTheChannelPan) {
    const ChannelId ch = mixer.CreateChannel();
    mixer.SetPan(ch, -0.5f, 0);
    // The channel's -0.5 and the voice's 0.5 add up to 0, so both gains are 1 and the clip's level
    // comes out unchanged.
    mixer.Play(ch, MonoConstant(6000, 0.25f), 0, {.pan = 0.5f});
    const Sides s = SteadyAt(Render(6000), 3000);
    EXPECT_FLOAT_EQ(s.left, 0.25f);
    EXPECT_FLOAT_EQ(s.right, 0.25f);
}

TEST_F(MixerTest, PanMovesWithoutSteps) {
    const ChannelId ch = mixer.CreateChannel();
    mixer.Play(ch, MonoConstant(48000, 0.5f), 0, {.loop = true});
    // The first move covers one unit of pan and the second covers two, from one end to the other,
    // which is the widest move and the one the bound is worked out for.
    const int64_t toLeft = 10000, toRight = 20000;
    mixer.SetPan(ch, -1.0f, toLeft);
    mixer.SetPan(ch, 1.0f, toRight);
    const auto out = Render(30000);
    // The steepest slope of the law is sqrt(2) * pi / 4 per unit of pan, and a ramp moves the
    // pan by at most 2 / kRampFrames per frame.
    const float bound = 0.5f * kR2 * float(std::numbers::pi) / 4 * 2.0f / kRampFrames + 1e-5f;
    // The comparison starts one frame after the voice is first heard, since its onset is a real
    // step from 0 to 0.5.
    for (int64_t f = testing::kLate + 1; f < 30000; ++f)
        for (int side = 0; side < 2; ++side)
            ASSERT_LE(std::abs(out[size_t(f) * 2 + side] - out[size_t(f - 1) * 2 + side]), bound) << f;
    const Sides left = SteadyAt(out, 15000), right = SteadyAt(out, 25000);
    EXPECT_FLOAT_EQ(left.left, 0.5f * kR2);
    EXPECT_EQ(left.right, 0.0f);
    EXPECT_EQ(right.left, 0.0f);
    EXPECT_FLOAT_EQ(right.right, 0.5f * kR2);
}

}  // namespace
}  // namespace grooble::audio
