// The master limiter against crafted worst cases, measured with a finer true-peak meter of the
// test's own (16x windowed sinc) than the limiter's 4x detector; transparency under the
// ceiling; the release after short and long loud stretches.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/TruePeakLimiter.h"

namespace grooble::audio {
namespace {

constexpr double kPi = std::numbers::pi;
const float kCeiling = std::pow(10.0f, -1.0f / 20.0f);  // -1 dBTP

// True peak of one channel of interleaved stereo, 16x oversampled, 64 taps each side.
float Meter16x(const std::vector<float>& s, int channel) {
    constexpr int kUp = 16, kReach = 64;
    const int64_t frames = int64_t(s.size() / 2);
    auto x = [&](int64_t f) { return f >= 0 && f < frames ? double(s[size_t(f) * 2 + size_t(channel)]) : 0.0; };
    auto i0 = [](double v) {
        double sum = 1, term = 1;
        for (int k = 1; k < 40; ++k) sum += (term *= (v / (2 * k)) * (v / (2 * k)));
        return sum;
    };
    std::vector<std::vector<double>> taps(kUp, std::vector<double>(2 * kReach));
    for (int k = 0; k < kUp; ++k)
        for (int i = -kReach; i < kReach; ++i) {
            const double u = double(i) - double(k) / kUp;  // sample m + i seen from m + k/16
            const double sinc = u == 0 ? 1 : std::sin(kPi * u) / (kPi * u);
            const double r = u / (kReach + 1);
            taps[size_t(k)][size_t(i + kReach)] = sinc * i0(9.0 * std::sqrt(std::max(0.0, 1 - r * r))) / i0(9.0);
        }
    double peak = 0;
    for (int64_t m = 0; m < frames; ++m) {
        peak = std::max(peak, std::abs(x(m)));
        for (int k = 1; k < kUp; ++k) {
            double v = 0;
            for (int i = -kReach; i < kReach; ++i) v += taps[size_t(k)][size_t(i + kReach)] * x(m + i);
            peak = std::max(peak, std::abs(v));
        }
    }
    return float(peak);
}

float MeterBoth(const std::vector<float>& s) { return std::max(Meter16x(s, 0), Meter16x(s, 1)); }

// In blocks of `block` frames, plus the latency of silence so the last input comes out.
std::vector<float> Limit(std::vector<float> in, int block = 128, TruePeakLimiterConfig config = {}) {
    TruePeakLimiter limiter(config);
    in.resize(in.size() + size_t(TruePeakLimiter::kLatencyFrames) * 2, 0.0f);
    const int frames = int(in.size() / 2);
    for (int at = 0; at < frames; at += block) limiter.Process(&in[size_t(at) * 2], std::min(block, frames - at));
    return in;
}

using Wave = std::function<double(int64_t)>;
// `frames` of `wave` on the left, and on the right too unless `leftOnly`.
std::vector<float> Make(int64_t frames, const Wave& wave, bool leftOnly = false) {
    std::vector<float> s(size_t(frames) * 2, 0.0f);
    for (int64_t f = 0; f < frames; ++f) {
        s[size_t(f) * 2] = float(wave(f));
        if (!leftOnly) s[size_t(f) * 2 + 1] = float(wave(f));
    }
    return s;
}

Wave Square(int period, double amp) {
    return [=](int64_t f) { return (f % period) < period / 2 ? amp : -amp; };
}
Wave Sine(double cyclesPerFrame, double amp, double phase = 0) {
    return [=](int64_t f) { return amp * std::sin(2 * kPi * cyclesPerFrame * double(f) + phase); };
}

struct WorstCase {
    std::string name;
    Wave wave;
    bool leftOnly;
};
class TruePeakCeiling : public ::testing::TestWithParam<WorstCase> {};

TEST_P(TruePeakCeiling, IsNeverPassed) {
    const WorstCase& c = GetParam();
    const auto in = Make(9600, c.wave, c.leftOnly);
    const auto out = Limit(in);
    const float peak = MeterBoth(out);
    EXPECT_LE(peak, kCeiling) << c.name << ": " << 20 * std::log10(peak) << " dBTP";
    EXPECT_GT(peak, kCeiling * 0.8f) << c.name << ": limited, not silenced";
    if (c.leftOnly) {
        EXPECT_EQ(Meter16x(out, 1), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TruePeakCeiling,
    ::testing::Values(
        // Samples at +-1, the wave between them at 1.41 (+3 dBTP).
        WorstCase{"square_full_scale_quarter_rate", Square(4, 1.0), false},
        WorstCase{"square_full_scale_period_8", Square(8, 1.0), false},
        WorstCase{"square_full_scale_period_7", Square(7, 1.0), true},
        WorstCase{"square_full_scale_100Hz", Square(480, 1.0), false},
        // Samples at +-0.707, the wave between them at 1.0 (and at 2.0).
        WorstCase{"quarter_rate_sine_45_degrees", Sine(0.25, 1.0, kPi / 4), false},
        WorstCase{"quarter_rate_sine_45_degrees_loud", Sine(0.25, 2.0, kPi / 4), true},
        WorstCase{"near_nyquist_sine", Sine(0.45, 1.0, 0.3), false},
        WorstCase{"impulses", [](int64_t f) { return f % 1200 == 600 ? 1.0 : 0.0; }, false},
        WorstCase{"alternating_impulse_pairs",
                  [](int64_t f) { return f % 1200 == 600   ? 1.0
                                         : f % 1200 == 601 ? -1.0
                                                           : 0.0; }, true},
        WorstCase{"step_to_plus_12_dB_sine",
                  [](int64_t f) { return f < 4800 ? 0.0 : 4.0 * std::sin(2 * kPi * 997.0 / 48000 * double(f)); },
                  false},
        WorstCase{"step_to_plus_12_dB_dc", [](int64_t f) { return f < 4800 ? 0.0 : 3.98; }, true}),
    [](const auto& info) { return info.param.name; });

TEST(TruePeakLimiter, UnderTheCeilingTheOutputIsTheInputDelayed) {
    // Two low tones reaching just under the detector's ceiling, with a full-scale burst in the middle:
    // before the burst and once it has released, every sample is the delayed input exactly.
    TruePeakLimiter limiter;
    const float level = limiter.ceiling() * 0.9f;
    auto in = Make(5 * 48000, [&](int64_t f) {
        return level * 0.5 * (std::sin(0.031 * double(f)) + std::sin(0.0173 * double(f) + 1));
    });
    for (int64_t f = 20000; f < 20480; ++f) in[size_t(f) * 2] = in[size_t(f) * 2 + 1] = f % 2 ? 1.0f : -1.0f;
    const auto out = Limit(in, 300);
    constexpr int64_t d = TruePeakLimiter::kLatencyFrames;
    for (int64_t f = 0; f < d; ++f) ASSERT_EQ(out[size_t(f) * 2], 0.0f) << "the delay starts silent";
    for (int64_t f = 0; f < 19000; ++f)
        for (int c = 0; c < 2; ++c) ASSERT_EQ(out[size_t(f + d) * 2 + size_t(c)], in[size_t(f) * 2 + size_t(c)]) << f;
    for (int64_t f = 4 * 48000; f < 5 * 48000; ++f)
        for (int c = 0; c < 2; ++c) ASSERT_EQ(out[size_t(f + d) * 2 + size_t(c)], in[size_t(f) * 2 + size_t(c)]) << f;
}

TEST(TruePeakLimiter, GainSlopesDownAcrossTheLookAheadBeforeAPeak) {
    // A quiet tone with one loud click: the tone is turned down gradually before the click comes
    // out, not in one step.
    auto in = Make(9600, Sine(0.01, 0.3));
    in[4800 * 2] = in[4800 * 2 + 1] = 2.0f;
    const auto out = Limit(in, 64);
    constexpr int64_t d = TruePeakLimiter::kLatencyFrames;
    double largestStep = 0;
    int reduced = 0;
    for (int64_t f = 4800 - d + 1; f < 4800; ++f) {
        const double ratio = double(out[size_t(f + d) * 2]) / in[size_t(f) * 2];
        if (std::abs(in[size_t(f) * 2]) > 0.05 && ratio < 0.999) ++reduced;
        const double prev = double(out[size_t(f + d - 1) * 2]) - in[size_t(f - 1) * 2];
        largestStep = std::max(largestStep, std::abs(double(out[size_t(f + d) * 2]) - in[size_t(f) * 2] - prev));
    }
    EXPECT_GT(reduced, 40) << "the gain moves before the peak";
    EXPECT_LT(largestStep, 0.03) << "in small steps";
    EXPECT_LE(MeterBoth(out), kCeiling);
}

// Frames after a loud stretch ends until the gain is back within 0.1 dB of unity.
int64_t RecoveryFrames(int64_t loudFrames) {
    TruePeakLimiter limiter;
    std::vector<float> block(2 * 64);
    int64_t f = 0, back = -1;
    const int64_t end = loudFrames + 4 * 48000;
    while (f < end && back < 0) {
        for (int i = 0; i < 64; ++i, ++f)
            block[size_t(i) * 2] = block[size_t(i) * 2 + 1] =
                f < loudFrames ? float(2.0 * std::sin(0.05 * double(f))) : 0.0f;
        limiter.Process(block.data(), 64);
        if (f > loudFrames + TruePeakLimiter::kLatencyFrames && limiter.gain() > 0.9886f) back = f - loudFrames;
    }
    return back;
}

TEST(TruePeakLimiter, ReleasesFastAfterATransientAndSlowlyAfterALoudStretch) {
    const int64_t transient = RecoveryFrames(240), sustained = RecoveryFrames(2 * 48000);
    ASSERT_GT(transient, 0);
    ASSERT_GT(sustained, 0);
    EXPECT_LT(transient, 48000 / 4) << "a click lets go within a quarter second";
    EXPECT_GT(sustained, 2 * transient) << "a loud passage comes back slowly, without pumping";
    EXPECT_LT(sustained, 2 * 48000);
}

TEST(TruePeakLimiter, IsTheSameInAnyBlockSize) {
    const auto in =
        Make(20000, [](int64_t f) { return 1.7 * std::sin(0.013 * double(f)) * std::sin(0.0002 * double(f)); });
    const auto a = Limit(in, 1), b = Limit(in, 128), c = Limit(in, 4096);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}

TEST(TruePeakLimiter, DetectorSeesTheInterSamplePeak) {
    // Faded in and out, so only the tone's own peaks count: samples at 0.707, the wave at 1.0.
    const auto s = Make(4800, [](int64_t f) {
        const double fade = std::sin(kPi * double(f) / 4800);
        return fade * fade * std::sin(kPi / 2 * double(f) + kPi / 4);
    });
    float samplePeak = 0;
    for (float x : s) samplePeak = std::max(samplePeak, std::abs(x));
    EXPECT_LT(samplePeak, 0.7072f);
    EXPECT_NEAR(TruePeakLimiter::TruePeakOf(s.data(), 4800), 1.0f, 0.01f);
}

}  // namespace
}  // namespace grooble::audio
