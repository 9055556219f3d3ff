#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClock.h"
#include "engine/audio/Mixer.h"
#include "tests/audio/MixerFixture.h"

namespace grooble::audio {
namespace {

TEST(AudioClock, StampsMapToWholeStepsAheadOfTheDevice) {
    AudioClock clock;
    const int L = clock.lookAheadFrames();
    EXPECT_EQ(clock.FrameOfStep(0), L);
    EXPECT_EQ(clock.FrameOfStep(640), L + 640 * 375);  // a 5 s loop is 240000 frames
    EXPECT_EQ(clock.FrameOfTime(5.0), clock.FrameOfStep(640));
    EXPECT_EQ(clock.RenderTargetFor(5.0) + L, clock.FrameOfTime(5.0));
}

TEST(AudioClock, AttachKeepsGameTimeContinuous) {
    AudioClock clock;
    clock.Attach(50000, 3.0);
    EXPECT_DOUBLE_EQ(clock.GameTimeFor({50000, 0.0}, 0.0, 1024), 3.0);
    EXPECT_EQ(clock.FrameOfTime(3.0), 50000 + clock.lookAheadFrames());
}

TEST(AudioClock, ExtrapolatesByAtMostOneBlockAndNeverGoesBack) {
    AudioClock clock;
    const double base = clock.GameTimeFor({1024, 10.0}, 10.0, 1024);
    EXPECT_NEAR(clock.GameTimeFor({1024, 10.0}, 10.01, 1024) - base, 0.01, 1e-9);
    EXPECT_NEAR(clock.GameTimeFor({1024, 10.0}, 11.0, 1024) - base, 1024.0 / 48000, 1e-9);  // device stalled
    // The next callback lands a little earlier than extrapolated: time holds, it does not step back.
    const double held = clock.GameTimeFor({2048, 10.0205}, 10.0205, 1024);
    EXPECT_NEAR(held - base, 1024.0 / 48000, 1e-9);
    EXPECT_GT(clock.GameTimeFor({2048, 10.0205}, 10.03, 1024), held);
}

// A 4-minute session against a simulated real-time device: 1024-frame callbacks,
// a 60 Hz game loop that runs fixed steps up to the clock's game time (at most
// 1/3 s per frame), a 5 s loop clock restarting six looping clips, and main-thread
// stalls longer than the look-ahead right before some ticks. Every clip starts
// with an impulse, so the mix is non-zero exactly on the frames where loops start.
TEST(SyncSession, FourMinutesOfSixLoopsHaveZeroFramesOfError) {
    constexpr int kBlock = 1024;
    constexpr int64_t kLoopSteps = 640;  // 5 s
    constexpr int64_t kLoopFrames = kLoopSteps * kFramesPerStep;
    constexpr double kSession = 240.0;  // seconds of wall time
    constexpr float kImpulse = 0.1f;

    // Dry (no room, no DC blocker), so the output is non-zero exactly where impulses are.
    Mixer mixer(testing::DryConfig());
    AudioClock clock;
    std::vector<ChannelId> channels;
    std::vector<AudioClip> clips;
    for (int i = 0; i < 6; ++i) {
        channels.push_back(mixer.CreateChannel());
        clips.push_back(testing::ImpulseClip(kLoopFrames, kImpulse));
    }

    std::vector<float> block(size_t(kBlock) * 2);
    DevicePosition position{0, 0.0};
    double wall = 0.001, nextCallback = 0.001, nextFrame = 0.002;
    int64_t nextStep = 0, nextTick = 3, ticks = 0, lateTicks = 0, errors = 0, heard = 0;
    double gameTime = 0;
    std::vector<int64_t> tickFrames;
    size_t nextExpected = 0;
    // The grid: the first tick at step 3, then one every loop. A late restart joins a
    // loop that is already playing, so its impulse is still heard on the grid.
    for (int64_t step = 3; double(step) / kFixedStepsPerSecond < kSession + 1; step += kLoopSteps)
        tickFrames.push_back(clock.FrameOfStep(step));

    while (wall < kSession) {
        if (nextCallback <= nextFrame) {
            wall = nextCallback;
            const int64_t first = mixer.frame();
            mixer.Render(block.data(), kBlock);
            position = {mixer.frame(), wall};
            for (int i = 0; i < kBlock; ++i) {
                const float l = block[size_t(i) * 2];
                if (l == 0 && block[size_t(i) * 2 + 1] == 0) continue;
                const int64_t f = first + i - testing::kLate;  // the mixer frame heard now
                ++heard;
                const bool onTick = nextExpected < tickFrames.size() && tickFrames[nextExpected] == f;
                if (!onTick || std::abs(l - 6 * kImpulse) > 1e-6f) {
                    if (++errors < 5) ADD_FAILURE() << "sound at frame " << f << " value " << l;
                } else {
                    ++nextExpected;
                }
            }
            nextCallback += double(kBlock) / kSampleRate;
            continue;
        }
        wall = nextFrame;
        const double target = std::min(clock.GameTimeFor(position, wall, kBlock), gameTime + 1.0 / 3.0);
        while (double(nextStep) / kFixedStepsPerSecond <= target) {
            if (nextStep == nextTick) {
                const int64_t frame = clock.FrameOfStep(nextStep);
                if (frame < mixer.frame()) ++lateTicks;
                for (int i = 0; i < 6; ++i) mixer.Play(channels[size_t(i)], clips[size_t(i)], frame, {.loop = true});
                nextTick += kLoopSteps;
                ++ticks;
            }
            ++nextStep;
        }
        gameTime = std::max(gameTime, target);
        mixer.Update();
        nextFrame += 1.0 / 60.0;
        // Every third loop, stall the main thread 0.3 s starting 0.1 s before the tick.
        const double tickWall = double(nextTick) / kFixedStepsPerSecond - double(clock.lookAheadFrames()) / kSampleRate;
        if (ticks % 3 == 2 && nextFrame > tickWall - 0.1 && nextFrame < tickWall) nextFrame = tickWall + 0.2;
    }
    EXPECT_EQ(errors, 0);
    EXPECT_GE(ticks, 47);
    EXPECT_EQ(mixer.Voices().size(), 6u);  // restarts at the boundary free the old voices
    EXPECT_GT(lateTicks, 10);              // the stalls really made commands late
    // Every tick whose frame has come out was heard on its frame, with all six clips.
    int64_t rendered = 0;
    for (int64_t f : tickFrames) rendered += f < mixer.frame() - testing::kLate;
    EXPECT_EQ(int64_t(nextExpected), rendered);
    EXPECT_EQ(heard, rendered);
}

}  // namespace
}  // namespace grooble::audio
