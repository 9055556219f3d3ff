/*
 * Converts interleaved stereo between sample rates with a table of windowed-sinc filters, one row
 * per fractional position. Push appends input to a sliding buffer, Pull computes output frames
 * until it lacks input, and Finish pads the end so the last frames can come out. Positions are
 * whole-number frame counts scaled by the reduced ratio up_/down_, so rounding errors do not build
 * up over a long stream.
 */
#include "engine/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace grooble::audio {
namespace {

constexpr int kHalfTapsAtUnity = 24;    // 48 taps per phase when not decimating
constexpr double kKaiserBeta = 8.6;     // about -90 dB stop band
constexpr double kPassFraction = 0.92;  // cut-off relative to the lower Nyquist

double BesselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

}  // namespace

int64_t Resampler::OutputFrames(int64_t inFrames, int inRate, int outRate) {
    const int64_t g = std::gcd(inRate, outRate);
    const int64_t up = outRate / g, down = inRate / g;
    // Rounds up. From 44100 to 48000 Hz the ratio is 160/147, so 100 input frames give 109 output
    // frames (108.8 before rounding).
    return (inFrames * up + down - 1) / down;
}

Resampler::Resampler(int inRate, int outRate, int maxPushFrames) {
    const int64_t g = std::gcd(inRate, outRate);
    up_ = outRate / g;
    down_ = inRate / g;
    if (!IsPassthrough()) {
        const double cutoff = std::min(1.0, double(up_) / double(down_)) * kPassFraction;
        // Decimation lowers the cut-off, so the filter is widened to match. From 48000 to 44100 Hz
        // the ratio is 147/160 and half_ becomes 27, or 54 taps.
        half_ = int(std::ceil(kHalfTapsAtUnity / std::min(1.0, double(up_) / double(down_))));
        const int taps = 2 * half_;
        table_.resize(size_t(up_) * taps);
        const double i0beta = BesselI0(kKaiserBeta);
        for (int64_t p = 0; p < up_; ++p) {
            double sum = 0;
            float* row = &table_[size_t(p) * taps];
            for (int k = 0; k < taps; ++k) {
                // Distance from the output position to the input frame under tap k. Pull lays the
                // taps out the same way, from i0 - half_ + 1 to i0 + half_.
                const double d = double(p) / double(up_) + (half_ - 1 - k);  // input frames
                const double x = d / half_;
                double w = 0;
                if (std::abs(x) < 1) {
                    const double s = d == 0 ? 1.0 : std::sin(M_PI * cutoff * d) / (M_PI * cutoff * d);
                    w = cutoff * s * BesselI0(kKaiserBeta * std::sqrt(1 - x * x)) / i0beta;
                }
                row[k] = float(w);
                sum += w;
            }
            for (int k = 0; k < taps; ++k) row[k] = float(row[k] / sum);  // unity gain at DC
        }
    }
    bufCapacity_ = maxPushFrames + 4 * half_ + 8;
    buf_.assign(size_t(bufCapacity_) * 2, 0.0f);
    Restart(0, 0);
}

void Resampler::Restart(int64_t inputIndex, int64_t outputIndex) {
    // Silence before the first input frame: half_ zero frames of history.
    bufStart_ = inputIndex - half_;
    bufCount_ = half_;
    std::fill(buf_.begin(), buf_.begin() + 2 * half_, 0.0f);
    nextOut_ = outputIndex;
    inTotal_ = inputIndex;
    outEnd_ = -1;
    finished_ = false;
}

// May take fewer frames than offered, even none, when the buffer is full; the caller has to Pull
// and then offer the rest again. After Finish it takes nothing.
int Resampler::Push(const float* in, int frames) {
    if (finished_) return 0;
    Compact();
    const int room = bufCapacity_ - bufCount_ - 2 * half_;  // keep room for the Finish tail
    const int n = std::max(0, std::min(frames, room));
    std::memcpy(&buf_[size_t(bufCount_) * 2], in, sizeof(float) * 2 * size_t(n));
    bufCount_ += n;
    inTotal_ += n;
    return n;
}

// The half_ frames of silence give the last real input frame the look-ahead that Pull demands.
// outEnd_ then stops the output where the input ends; until here it is -1, meaning no end is
// known.
void Resampler::Finish() {
    if (finished_) return;
    finished_ = true;
    Compact();
    std::fill(buf_.begin() + size_t(bufCount_) * 2, buf_.begin() + size_t(bufCount_ + half_) * 2, 0.0f);
    bufCount_ += half_;
    outEnd_ = (inTotal_ * up_ + down_ - 1) / down_;
}

bool Resampler::Done() const { return finished_ && nextOut_ >= outEnd_; }

int Resampler::Pull(float* out, int maxFrames) {
    int produced = 0;
    const int taps = 2 * half_;
    const int64_t bufEnd = bufStart_ + bufCount_;
    while (produced < maxFrames) {
        if (outEnd_ >= 0 && nextOut_ >= outEnd_) break;
        const int64_t pos = nextOut_ * down_;
        const int64_t i0 = pos / up_;
        if (IsPassthrough()) {
            if (i0 >= bufEnd) break;
            const float* src = &buf_[size_t(i0 - bufStart_) * 2];
            out[2 * produced] = src[0];
            out[2 * produced + 1] = src[1];
        } else {
            // The last tap reads frame i0 + half_, so output waits until that frame is buffered.
            if (i0 + half_ >= bufEnd) break;
            const float* row = &table_[size_t(pos % up_) * taps];
            const float* src = &buf_[size_t(i0 - half_ + 1 - bufStart_) * 2];
            float l = 0, r = 0;
            for (int k = 0; k < taps; ++k) {
                l += row[k] * src[2 * k];
                r += row[k] * src[2 * k + 1];
            }
            out[2 * produced] = l;
            out[2 * produced + 1] = r;
        }
        ++produced;
        ++nextOut_;
    }
    return produced;
}

void Resampler::Compact() {
    // Drop input frames that no future output frame reads.
    const int64_t i0 = (nextOut_ * down_) / up_;
    const int64_t firstNeeded = IsPassthrough() ? i0 : i0 - half_ + 1;
    // The clamp keeps the drop within what is buffered: if the next output lies beyond the buffer,
    // all of it goes and bufStart_ advances by just that much.
    const int drop = int(std::clamp<int64_t>(firstNeeded - bufStart_, 0, bufCount_));
    if (drop == 0) return;
    std::memmove(buf_.data(), buf_.data() + size_t(drop) * 2, sizeof(float) * 2 * size_t(bufCount_ - drop));
    bufCount_ -= drop;
    bufStart_ += drop;
}

}  // namespace grooble::audio
