// What the web backends rely on to keep time under a slow main thread: the sizing rule of what
// they keep ahead, the position pair handed across threads, the clock's adjustable look-ahead,
// and the mixer's count of starts that came too late.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/audio/AheadSizing.h"
#include "engine/audio/AudioClock.h"
#include "engine/audio/PositionSeqlock.h"
#include "tests/audio/MixerFixture.h"

namespace grooble::audio {
namespace {

// The middle fields are arguments of NextAheadFrames in call order: frames kept ahead now, the gap
// seen in frames, and the seconds to shrink over.
struct SizingCase {
    const char* what;
    int current;
    int64_t gap;
    double elapsed;
    int expected;
};
class AheadSizingRule : public ::testing::TestWithParam<SizingCase> {};

TEST_P(AheadSizingRule, GrowsAtOnceShrinksSlowlyStaysInBounds) {
    const SizingCase c = GetParam();
    const AheadSizing sizing{
        .minFrames = 2400, .maxFrames = 12000, .margin = 1.25, .extraFrames = 512, .shrinkFramesPerSecond = 480};
    EXPECT_EQ(NextAheadFrames(sizing, c.current, c.gap, c.elapsed, 12000), c.expected) << c.what;
}

// The need is gap * 1.25 + 512, held within 2400 and 12000: a gap of 4800 needs 6512, and one of
// 11000 needs 14262, so 12000. Shrinking takes 8000 to 7520 in a second, but stops at the need,
// 6762 for a gap of 5000. The 20000 gap changes nothing: no growth, and not even the 192 frames
// that 0.4 s would take off.
INSTANTIATE_TEST_SUITE_P(
    Cases, AheadSizingRule,
    ::testing::Values(SizingCase{"short gaps keep the minimum", 2400, 800, 0.016, 2400},
                      SizingCase{"a 100 ms gap grows it at once", 2400, 4800, 0.1, 4800 * 5 / 4 + 512},
                      SizingCase{"growth is bounded", 4000, 11000, 0.2, 12000},
                      SizingCase{"a stall is not sizing input", 4000, 20000, 0.4, 4000},
                      SizingCase{"quiet time shrinks by 480 frames a second", 8000, 800, 1.0, 7520},
                      SizingCase{"shrinking stops at what the gap needs", 8000, 5000, 10.0, 5000 * 5 / 4 + 512},
                      SizingCase{"shrinking stops at the minimum", 2600, 0, 10.0, 2400},
                      SizingCase{"an amount out of bounds is brought back", 50000, 800, 0.0, 12000}));

TEST(PositionSeqlock, ReaderNeverSeesATornPair) {
    PositionSeqlock lock;
    std::atomic<bool> stop{false};
    // Each pair written has wallSeconds == frames / 4, so a pair mixed from two writes shows.
    std::thread writer([&] {
        // Division by 4 is exact in a double here, so the reader can compare with ==. The flag
        // only ends the loop and hands over no data, so relaxed order is enough.
        for (int64_t f = 1; !stop.load(std::memory_order_relaxed); ++f) lock.Store({f, double(f) / 4});
    });
    int64_t last = 0;
    for (int i = 0; i < 200000; ++i) {
        const DevicePosition p = lock.Load();
        ASSERT_EQ(p.wallSeconds, double(p.frames) / 4) << "read " << i;
        // The writer only counts up, so a smaller frame would be an older pair.
        ASSERT_GE(p.frames, last);
        last = p.frames;
    }
    stop = true;
    writer.join();
    EXPECT_GT(last, 0);
}

TEST(AudioClock, ALongerLookAheadMovesGameTimeButNotTheGrid) {
    AudioClock clock;
    clock.Attach(48000, 2.0);
    const int64_t step = clock.FrameOfStep(512);
    const double before = clock.GameTimeFor({48000, 0.0}, 0.0, 512);
    // 4800 frames are 0.1 s. The same device position now stands for a later game time, while the
    // frame of a step must stay, or loops would leave their grid.
    clock.SetLookAhead(clock.lookAheadFrames() + 4800);
    EXPECT_EQ(clock.FrameOfStep(512), step);
    EXPECT_NEAR(clock.GameTimeFor({48000, 0.0}, 0.0, 512) - before, 0.1, 1e-12);
}

using MixerLateStarts = testing::MixerTest;

TEST_F(MixerLateStarts, AreCountedWithTheirLateness) {
    const ChannelId ch = mixer.CreateChannel();
    ASSERT_TRUE(mixer.Play(ch, testing::ConstantClip(48000, 0.1f), 1000, {.loop = true}));
    Render(4096);
    EXPECT_EQ(mixer.lateStarts(), 0);  // on time
    // The mixer is at frame 4096 by now, so a start at 3796 is 300 frames late.
    ASSERT_TRUE(mixer.Play(ch, testing::ConstantClip(48000, 0.1f), 4096 - 300, {.loop = true}));
    Render(1024);
    EXPECT_EQ(mixer.lateStarts(), 1);
    EXPECT_EQ(mixer.lastLateFrames(), 300);
}

}  // namespace
}  // namespace grooble::audio
