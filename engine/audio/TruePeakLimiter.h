// A look-ahead limiter that holds interleaved stereo float at 48 kHz under a true-peak
// ceiling (-1 dBTP by default), inter-sample peaks included.
//
// Peaks are found on a 4x oversampled copy (a polyphase windowed-sinc interpolator); the gain
// falls along a straight ramp across the look-ahead before a peak, so it has reached its floor
// when the peak comes out, and comes back with a two-stage release: fast after a short
// transient, slow after a sustained loud passage, so the level does not pump. The output is the
// input delayed by exactly kLatencyFrames; while the input stays under the ceiling it is that
// delayed input bit for bit.
//
// One instance per stream; not thread-safe. Process never allocates: everything is sized in the
// constructor. Used on the mixer's master and by the content generator's offline renders.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace grooble::audio {

struct TruePeakLimiterConfig {
    float ceilingDbtp = -1.0f;         // the output's true peak never passes this
    double fastReleaseSeconds = 0.04;  // time constant after a transient
    double slowAttackSeconds = 0.25;   // how long a loud stretch takes to engage the slow stage
    double slowReleaseSeconds = 0.3;   // time constant of the slow stage
    int sampleRate = 48000;            // frames per second
};

class TruePeakLimiter {
public:
    // The fixed delay of the output, in frames (2.67 ms at 48 kHz).
    static constexpr int kLatencyFrames = 128;
    static constexpr int kOversampling = 4;
    static constexpr int kTapsPerPhase = 24;  // interpolator taps per output phase

    explicit TruePeakLimiter(TruePeakLimiterConfig config = {});

    // In place: `frames` interleaved stereo frames out, each kLatencyFrames behind its input.
    void Process(float* interleaved, int frames);
    // Back to silence and unity gain (the delay line emptied).
    void Reset();

    float ceiling() const { return ceiling_; }  // linear, what the 4x detector holds to
    float gain() const { return lastGain_; }    // the gain on the last frame out

    // The 4x interpolated true peak (linear) of a whole interleaved stereo buffer, as the
    // limiter's detector sees it (zeros before and after). For meters and offline checks.
    static float TruePeakOf(const float* interleaved, int64_t frames);

private:
    using Phase = std::array<float, kTapsPerPhase>;
    static const std::array<Phase, kOversampling>& Phases();
    float Detect(int channel) const;  // peak around the frame kTapsPerPhase / 2 back

    TruePeakLimiterConfig config_;
    float ceiling_ = 1;
    double fastRelease_ = 0, slowAttack_ = 0, slowRelease_ = 0;

    // Per channel, the last kTapsPerPhase inputs, written twice so a window is contiguous.
    std::array<std::array<float, 2 * kTapsPerPhase>, 2> history_{};
    int historyAt_ = 0;

    // Sliding minimum of the wanted gain over the hold window (a monotonic ring).
    std::vector<float> minValue_;
    std::vector<int64_t> minIndex_;
    int minHead_ = 0, minSize_ = 0;
    int64_t index_ = 0;

    double fast_ = 1, slow_ = 1;  // double: a slow release's steps are below a float's resolution near 1

    // Moving average of the reduction (1 - gain) over the ramp.
    std::vector<float> ramp_;
    int rampAt_ = 0;
    double rampSum_ = 0;
    int rampBusy_ = 0;  // entries of ramp_ that are not zero: at zero the sum is exactly 0

    // The audio delay, interleaved stereo.
    std::vector<float> delay_;
    int delayAt_ = 0;
    float lastGain_ = 1;
};

}  // namespace grooble::audio
