#include "engine/audio/TruePeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace grooble::audio {
namespace {

constexpr int kHalf = TruePeakLimiter::kTapsPerPhase / 2;  // frames the detector looks ahead
constexpr int kSpread = 2;  // frames each side of an output frame whose peaks its gain must cover
// The gain ramp and the hold window, so that the ramp has reached a peak's gain on every frame
// within kSpread of it when that frame comes out of the delay.
constexpr int kRampFrames = TruePeakLimiter::kLatencyFrames + 1 - kHalf - kSpread;
constexpr int kHoldFrames = kRampFrames + 2 * kSpread;
static_assert(kRampFrames > 16);

// The detector reads 4x points, which can miss the true peak between them by up to ~0.7 dB for
// content at the top of the band; a margin under the ceiling keeps the output's true peak,
// measured finer, under it too.
constexpr float kMarginDb = 0.7f;

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

double Sinc(double x) { return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

double Coefficient(double seconds, double rate) { return 1.0 - std::exp(-1.0 / std::max(1e-6, seconds * rate)); }

}  // namespace

const std::array<TruePeakLimiter::Phase, TruePeakLimiter::kOversampling>& TruePeakLimiter::Phases() {
    // Windowed sinc cut at the input's Nyquist frequency (Kaiser, beta 7): phase 0 is the input
    // sample itself, phases 1..3 the points a quarter, a half and three quarters of a frame on.
    static const auto phases = [] {
        std::array<Phase, kOversampling> p{};
        constexpr double beta = 7.0, reach = kHalf + 0.5;
        for (int k = 0; k < kOversampling; ++k) {
            double sum = 0;
            for (int j = 0; j < kTapsPerPhase; ++j) {
                const double u = double(j - (kHalf - 1)) - double(k) / kOversampling;
                const double w =
                    BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - (u / reach) * (u / reach)))) / BesselI0(beta);
                p[size_t(k)][size_t(j)] = float(Sinc(u) * w);
                sum += Sinc(u) * w;
            }
            for (float& c : p[size_t(k)]) c = float(c / sum);  // unity at DC
        }
        return p;
    }();
    return phases;
}

TruePeakLimiter::TruePeakLimiter(TruePeakLimiterConfig config)
    : config_(config),
      minValue_(size_t(kHoldFrames) + 1),
      minIndex_(size_t(kHoldFrames) + 1),
      ramp_(size_t(kRampFrames)),
      delay_(size_t(kLatencyFrames) * 2) {
    ceiling_ = std::pow(10.0f, (config.ceilingDbtp - kMarginDb) / 20.0f);
    fastRelease_ = Coefficient(config.fastReleaseSeconds, config.sampleRate);
    slowAttack_ = Coefficient(config.slowAttackSeconds, config.sampleRate);
    slowRelease_ = Coefficient(config.slowReleaseSeconds, config.sampleRate);
    Phases();  // built here, not on the audio thread
    Reset();
}

void TruePeakLimiter::Reset() {
    for (auto& h : history_) h.fill(0);
    historyAt_ = 0;
    minHead_ = minSize_ = 0;
    index_ = 0;
    fast_ = slow_ = 1;
    std::fill(ramp_.begin(), ramp_.end(), 0.0f);
    rampAt_ = 0;
    rampSum_ = 0;
    rampBusy_ = 0;
    std::fill(delay_.begin(), delay_.end(), 0.0f);
    delayAt_ = 0;
    lastGain_ = 1;
}

float TruePeakLimiter::Detect(int channel) const {
    const float* w = &history_[size_t(channel)][size_t(historyAt_)];  // oldest first
    const auto& phases = Phases();
    float peak = std::abs(w[kHalf - 1]);
    for (int k = 1; k < kOversampling; ++k) {
        const Phase& c = phases[size_t(k)];
        float v = 0;
        for (int j = 0; j < kTapsPerPhase; ++j) v += c[size_t(j)] * w[j];
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

void TruePeakLimiter::Process(float* io, int frames) {
    const int capacity = kHoldFrames + 1;
    for (int i = 0; i < frames; ++i) {
        float* frame = io + size_t(i) * 2;
        for (int c = 0; c < 2; ++c) {
            if (!std::isfinite(frame[c])) frame[c] = 0;
            auto& h = history_[size_t(c)];
            h[size_t(historyAt_)] = h[size_t(historyAt_ + kTapsPerPhase)] = frame[c];
        }
        historyAt_ = (historyAt_ + 1) % kTapsPerPhase;
        const float peak = std::max(Detect(0), Detect(1));
        const float wanted = peak > ceiling_ ? ceiling_ / peak : 1.0f;

        // Sliding minimum over the last kHoldFrames + 1 wanted gains.
        while (minSize_ > 0 && minValue_[size_t((minHead_ + minSize_ - 1) % capacity)] >= wanted) --minSize_;
        const int back = (minHead_ + minSize_) % capacity;
        minValue_[size_t(back)] = wanted;
        minIndex_[size_t(back)] = index_;
        ++minSize_;
        while (minIndex_[size_t(minHead_)] < index_ - kHoldFrames) {
            minHead_ = (minHead_ + 1) % capacity;
            --minSize_;
        }
        ++index_;
        const double hold = minValue_[size_t(minHead_)];

        // Fast stage: down at once, back up quickly. Slow stage: engaged only by loud stretches.
        if (hold < fast_) fast_ = hold;
        else fast_ += (hold - fast_) * fastRelease_;
        slow_ += (hold - slow_) * (hold < slow_ ? slowAttack_ : slowRelease_);
        // Within 0.0001 dB of unity is unity, so the output goes back to being the input exactly.
        if (hold == 1.0 && fast_ > 0.99999) fast_ = 1;
        if (hold == 1.0 && slow_ > 0.99999) slow_ = 1;
        const float reduction = float(1.0 - std::min(fast_, slow_));

        // The ramp: a moving average of the reduction, so the gain slopes down across the
        // look-ahead instead of stepping.
        float& slot = ramp_[size_t(rampAt_)];
        rampBusy_ += (reduction != 0) - (slot != 0);
        rampSum_ += double(reduction) - double(slot);
        slot = reduction;
        rampAt_ = (rampAt_ + 1) % kRampFrames;
        if (rampBusy_ == 0) rampSum_ = 0;
        const float gain = float(1.0 - rampSum_ / kRampFrames);

        float* delayed = &delay_[size_t(delayAt_) * 2];
        for (int c = 0; c < 2; ++c) {
            const float in = frame[c];
            frame[c] = gain == 1.0f ? delayed[c] : delayed[c] * gain;
            delayed[c] = in;
        }
        delayAt_ = (delayAt_ + 1) % kLatencyFrames;
        lastGain_ = gain;
    }
}

float TruePeakLimiter::TruePeakOf(const float* interleaved, int64_t frames) {
    const auto& phases = Phases();
    float peak = 0;
    auto at = [&](int64_t f, int c) { return f >= 0 && f < frames ? interleaved[size_t(f) * 2 + size_t(c)] : 0.0f; };
    for (int64_t m = -1; m < frames; ++m)
        for (int c = 0; c < 2; ++c) {
            peak = std::max(peak, std::abs(at(m, c)));
            for (int k = 1; k < kOversampling; ++k) {
                float v = 0;
                for (int j = 0; j < kTapsPerPhase; ++j) v += phases[size_t(k)][size_t(j)] * at(m - (kHalf - 1) + j, c);
                peak = std::max(peak, std::abs(v));
            }
        }
    return peak;
}

}  // namespace grooble::audio
