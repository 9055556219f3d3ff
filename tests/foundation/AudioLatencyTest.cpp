// The latency setting (stored, or what the platform reports) and the tap-along calibration.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/setup/Subsystems.h"
#include "game/foundation/AudioLatency.h"
#include "game/foundation/SoundController.h"

using namespace grooble;

namespace {

// Claps every 0.6 s from 1 s; each tap lands `offsets[k]` seconds after clap `claps[k]`.
struct TapCase {
    // Shown when a case fails. The names contain spaces, so they are not used as test name
    // suffixes.
    const char* name;
    // Runs parallel to the offsets and must be at least as long, since the loop is bounded by the
    // offsets. Gaps stand for missed claps, negative numbers for beats before the first clap.
    std::vector<int> claps;
    std::vector<double> offsets;
    // Empty when the taps do not add up to a result, which is distinct from a measured latency of
    // 0.
    std::optional<int> expectedMs;
};
class CalibrationMedian : public ::testing::TestWithParam<TapCase> {};
TEST_P(CalibrationMedian, IsTheMedianTapOffset) {
    const TapCase& c = GetParam();
    LatencyCalibration cal(1.0, 0.6);
    // Clap n sounds at 1.0 + 0.6 * n seconds, so clap 3 is at 2.8 s.
    for (size_t k = 0; k < c.offsets.size(); ++k) cal.OnTap(cal.ClapTime(c.claps[k]) + c.offsets[k]);
    EXPECT_EQ(cal.ResultMs(), c.expectedMs) << c.name;
}
// Sorted, the seven jittery offsets have 0.204 in the middle, and the 0.47 outlier does not pull
// it. The even case averages 0.14 and 0.15 to 145 ms. The early case has a median of -0.02, which
// is clamped to 0. Five readings are enough and four are not, so the last case gives nothing: its
// taps at -0.1 s and 0.5 s are dropped and four remain.
INSTANTIATE_TEST_SUITE_P(
    Taps, CalibrationMedian,
    ::testing::Values(
        TapCase{"steady", {0, 1, 2, 3, 4}, {0.2, 0.2, 0.2, 0.2, 0.2}, 200},
        TapCase{"jitter and one late outlier",
                {0, 1, 2, 3, 4, 5, 6},
                {0.183, 0.221, 0.195, 0.47, 0.204, 0.176, 0.212},
                204},
        TapCase{"even count takes the middle pair", {0, 1, 2, 3, 4, 5}, {0.14, 0.16, 0.15, 0.13, 0.17, 0.02}, 145},
        TapCase{"missed claps still pair up", {0, 2, 3, 7, 8}, {0.3, 0.31, 0.29, 0.3, 0.32}, 300},
        TapCase{
            "a little early reads as early, clamped to none", {1, 2, 3, 4, 5}, {-0.03, -0.02, -0.05, 0.01, -0.01}, 0},
        TapCase{"too few taps", {0, 1, 2, 3}, {0.2, 0.2, 0.2, 0.2}, std::nullopt},
        TapCase{"taps before the first clap are not readings",
                {-2, -1, 0, 1, 2, 3},
                {0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
                std::nullopt}));

TEST(CalibrationOffsets, WrapIntoTheBeatTheTapBelongsTo) {
    LatencyCalibration cal(1.0, 0.6);
    cal.OnTap(cal.ClapTime(3) - 0.05);  // just before clap 3: early for it, not late for clap 2
    // This tap is at 3.3 s, only 0.1 s before clap 4 at 3.4 s, yet it counts as 0.5 s late. The
    // window is lopsided: it leaves far more room for late taps than for early ones.
    cal.OnTap(cal.ClapTime(3) + 0.5);   // late for clap 3
    ASSERT_EQ(cal.offsets().size(), 2u);
    EXPECT_NEAR(cal.offsets()[0], -0.05, 1e-9);
    EXPECT_NEAR(cal.offsets()[1], 0.5, 1e-9);
}

struct DefaultCase {
    int64_t frames;
    int ms;
};
class LatencyDefault : public ::testing::TestWithParam<DefaultCase> {};
TEST_P(LatencyDefault, RoundsReportedFramesToMilliseconds) {
    EXPECT_EQ(AudioLatency::DefaultMs(GetParam().frames), GetParam().ms);
}
// The cases work out to 48 frames per millisecond: 7200 / 48 = 150. Half a millisecond rounds up,
// so 24 frames give 1 and 23 give 0. Negative reports count as none, and five seconds' worth is
// cut to the maximum.
INSTANTIATE_TEST_SUITE_P(Frames, LatencyDefault,
                         ::testing::Values(DefaultCase{0, 0}, DefaultCase{-480, 0}, DefaultCase{7200, 150},
                                           DefaultCase{14400, 300}, DefaultCase{23, 0}, DefaultCase{24, 1},
                                           DefaultCase{48000 * 5, AudioLatency::kMaxMs}));

// A real-time output that reports `latency` frames after the mixer (a Bluetooth headset).
class ReportingDevice : public audio::IAudioDevice {
public:
    explicit ReportingDevice(int64_t latency) : latency_(latency) {}
    // Reports success without ever pulling from the mixer; the tests need only the latency figure
    // and the real-time flag.
    bool Start(audio::Mixer&) override { return true; }
    void Stop() override {}
    audio::DevicePosition position() const override { return {}; }
    int blockFrames() const override { return 512; }
    bool realtime() const override { return true; }
    int64_t outputLatencyFrames() const override { return latency_; }

private:
    int64_t latency_;
};

struct LatencySetting : ::testing::Test {
    StandardEngine engine;
    // Attached by address in the tests that need it, so it stays owned by the fixture.
    ReportingDevice headset{9600};  // 200 ms
    // Detaches the device while it still exists. Members are destroyed in reverse order, so the
    // headset goes before the engine.
    void TearDown() override { AudioEngine::Of(engine).SetDevice(nullptr); }
    int ExpectedReported() {
        auto& audio = AudioEngine::Of(engine);
        // The frames are added up first and converted once, so rounding happens a single time. The
        // 9600 must match the headset's figure above.
        return AudioLatency::DefaultMs(int64_t(audio.clock().lookAheadFrames()) + audio::Mixer::kLatencyFrames + 9600);
    }
};

TEST_F(LatencySetting, OfflineOutputReportsNone) {
    // No device has been set in this test, so there is no reported delay to make up for.
    EXPECT_EQ(AudioLatency::Ms(engine), 0);
    AudioLatency::Apply(engine);
    EXPECT_EQ(engine.time().pictureDelay, 0);
}

TEST_F(LatencySetting, DefaultsToTheLookAheadLimiterAndReportedOutput) {
    AudioEngine::Of(engine).SetDevice(&headset);
    EXPECT_FALSE(AudioLatency::IsStored(engine));
    // The headset alone accounts for 200 ms. Exceeding 250 shows that the look-ahead and limiter
    // really add to the sum, so the equality below is not met by the device's figure alone.
    EXPECT_GT(ExpectedReported(), 250);
    EXPECT_EQ(AudioLatency::Ms(engine), ExpectedReported());
}

TEST_F(LatencySetting, StoredValueWinsUntilForgotten) {
    AudioEngine::Of(engine).SetDevice(&headset);
    AudioLatency::SetMs(engine, 120);
    // The fallback of -1 can't be mistaken for a stored setting, since those start at 0.
    EXPECT_EQ(PlayerPrefs::Of(engine).GetInt(AudioLatency::KEY_LATENCY, -1), 120);
    EXPECT_EQ(AudioLatency::Ms(engine), 120);
    // The setting is in milliseconds and the picture delay in seconds. SetMs has already applied
    // it, with no separate Apply call.
    EXPECT_DOUBLE_EQ(engine.time().pictureDelay, 0.12);
    // Forgetting the stored value also takes effect at once: the picture delay moves to the
    // reported figure.
    AudioLatency::UseReported(engine);
    EXPECT_FALSE(AudioLatency::IsStored(engine));
    EXPECT_DOUBLE_EQ(engine.time().pictureDelay, ExpectedReported() / 1000.0);
}

TEST_F(LatencySetting, OutOfRangeValuesAreClamped) {
    AudioLatency::SetMs(engine, -40);
    EXPECT_EQ(AudioLatency::Ms(engine), 0);
    // Writing through the prefs bypasses the clamp in SetMs, so the value has to be limited again
    // when it is read.
    PlayerPrefs::Of(engine).SetInt(AudioLatency::KEY_LATENCY, 99999);  // a hand-edited store
    EXPECT_EQ(AudioLatency::Ms(engine), AudioLatency::kMaxMs);
}

TEST_F(LatencySetting, SoundServiceKeepsThePictureAtTheSetting) {
    engine.CreateObject({.name = "Sound"}).AddComponent<SoundController>();
    // Stored directly, without SetMs or Apply, so the picture delay can only follow if the
    // component picks the setting up itself.
    PlayerPrefs::Of(engine).SetInt(AudioLatency::KEY_LATENCY, 250);
    // Two frames of 1/64 s.
    engine.Advance(1.0 / 32, 1.0 / 64);
    EXPECT_DOUBLE_EQ(engine.time().pictureDelay, 0.25);
}

}  // namespace
