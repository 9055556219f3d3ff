// Loudness (libebur128), peaks, limiting, reverb and DC removal on rendered buffers.
#include "tools/contentgen/Audio.h"
#include "tools/contentgen/AudioSynth.h"
#include "tools/contentgen/Measure.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <sstream>

#include <ebur128.h>

namespace grooble::contentgen {

using namespace synth;  // kPi, kSr, ...

// Measures and sets the level of rendered sample buffers. The functions that change a buffer do so
// in place, on interleaved floats; Reverb takes a single channel. Limit does the peak control:
// MasterLimit hands a fixed target to TruePeakLimit, which runs Limit on copies under a falling
// ceiling until TruePeak is low enough. With wrap set, Limit and RemoveDc treat the buffer as a
// loop, so their state at its first frame already comes from its end.
double Loudness(const std::vector<float>& x, int channels) {
    ebur128_state* st = ebur128_init(channels, kSampleRate, EBUR128_MODE_I);
    ebur128_add_frames_float(st, x.data(), x.size() / channels);
    double l = -HUGE_VAL;
    ebur128_loudness_global(st, &l);
    ebur128_destroy(&st);
    return l;
}

double NormaliseLoudness(std::vector<float>& x, int channels, double target) {
    const double l = Loudness(x, channels);
    // Silence, or a clip too short to measure, reads as minus infinity; it keeps its level and
    // unity gain is returned.
    if (!std::isfinite(l)) return 1.0;
    // From dB to a linear factor: -20 measured against a target of -14 gives 10^(6/20), about 2.0,
    // and the peaks grow by as much.
    const double g = std::pow(10.0, (target - l) / 20.0);
    for (float& v : x) v = static_cast<float>(v * g);
    return g;
}

float Peak(const std::vector<float>& buf) {
    float p = 0;
    for (float v : buf) p = std::max(p, std::fabs(v));
    return p;
}

void Limit(std::vector<float>& x, int channels, float ceiling, bool wrap) {
    const int64_t frames = x.size() / channels;
    if (frames == 0) return;
    const int64_t look = 96;  // frames (2 ms)
    const double release = 1.0 - std::exp(-1.0 / (0.08 * kSr));
    const int64_t pre = wrap ? std::min<int64_t>(frames, kSampleRate) : 0;  // warm-up from the loop end
    const int64_t total = pre + frames;
    // When wrapping, index pre is the buffer's first frame and lower ones count back from the end:
    // with 100000 frames and pre = 48000, i = 0 reads frame 52000.
    auto at = [&](int64_t i) -> int64_t { return wrap ? ((i - pre) % frames + frames) % frames : i; };
    std::vector<float> target(total + look);
    for (int64_t i = 0; i < total + look; ++i) {
        const int64_t f = i < total ? at(i) : (wrap ? at(i) : -1);
        float p = 0;
        if (f >= 0)
            for (int c = 0; c < channels; ++c) p = std::max(p, std::fabs(x[f * channels + c]));
        // One gain for all channels of a frame keeps their balance: a peak of 1.2 under a ceiling
        // of 0.9 asks for 0.75.
        target[i] = p > ceiling ? ceiling / p : 1.0f;
    }
    // m[i] = min of target over [i, i + look]; average of m over [i - look, i] stays <= target[i].
    std::vector<float> m(total + look);
    std::deque<int64_t> dq;
    // Walking backwards, the deque holds indices whose targets rise from front to back, so its
    // front is the window's minimum and the pass stays linear.
    for (int64_t i = total + look - 1; i >= 0; --i) {
        while (!dq.empty() && target[dq.back()] >= target[i]) dq.pop_back();
        dq.push_back(i);
        while (dq.front() > i + look) dq.pop_front();
        m[i] = target[dq.front()];
    }
    double sum = 0, g = 1;
    std::vector<float> gains(total);
    for (int64_t i = 0; i < total; ++i) {
        sum += m[i];
        if (i > look) sum -= m[i - look - 1];
        const double a = sum / std::min<int64_t>(i + 1, look + 1);
        const double avg = i < look ? std::min<double>(a, m[i]) : a;
        // Falls at once to the average, which the look-ahead has already turned into a ramp, and
        // recovers with a time constant of 80 ms. It never exceeds avg, so the ceiling also holds
        // during release.
        g = avg < g ? avg : g + release * (avg - g);
        gains[i] = static_cast<float>(g);
    }
    for (int64_t i = pre; i < total; ++i) {
        const int64_t f = i - pre;
        for (int c = 0; c < channels; ++c) x[f * channels + c] *= gains[i];
    }
}

void MasterLimit(std::vector<float>& x, int channels, bool wrap) {
    TruePeakLimit(x, channels, wrap, 0.8610);  // -1.3 dBTP: the 4x measure can miss a few tenths, and a WAV rounds
}

void TruePeakLimit(std::vector<float>& x, int channels, bool wrap, double target) {
    // The sample-peak limiter lets inter-sample peaks through: lower its ceiling by what the
    // 4x oversampled measure still finds, until the mix is under the target.
    float ceiling = static_cast<float>(target * 1.005);
    for (int round = 0; round < 6; ++round) {
        // Each round limits a fresh copy of the input, so the reductions of earlier rounds do not
        // pile up.
        std::vector<float> y = x;
        Limit(y, channels, ceiling, wrap);
        const double tp = TruePeak(y, channels);
        if (tp <= target || round == 5) {
            // What the rounds leave over the target goes as plain gain (a fraction of a dB).
            if (tp > target)
                for (float& v : y) v = static_cast<float>(v * target / tp);
            x = std::move(y);
            return;
        }
        // With a target of 0.861 and a ceiling of 0.8653, a measured 0.88 lowers the ceiling to
        // about 0.8466.
        ceiling = static_cast<float>(ceiling * target / tp);
    }
}

void Reverb(std::vector<float>& mono, double wet, double room) {
    if (wet <= 0) return;
    // A small Schroeder/Freeverb-style room: 6 damped combs into 3 all-passes.
    static const int combLen[] = {1557, 1617, 1491, 1422, 1277, 1356};
    static const int apLen[] = {556, 441, 341};
    std::vector<std::vector<float>> comb(6), ap(3);
    // The lengths are scaled from 44 to 48 in integers: 1557 becomes 1698 samples.
    for (int i = 0; i < 6; ++i) comb[i].assign(combLen[i] * 48 / 44, 0.f);
    for (int i = 0; i < 3; ++i) ap[i].assign(apLen[i] * 48 / 44, 0.f);
    size_t ci[6] = {}, ai[3] = {};
    float filt[6] = {};
    const float fb = static_cast<float>(room), damp = 0.3f;
    for (float& s : mono) {
        const float in = s * 0.05f;
        float out = 0;
        for (int i = 0; i < 6; ++i) {
            float y = comb[i][ci[i]];
            // A one-pole low-pass inside the feedback path, so high frequencies die away sooner
            // than low ones.
            filt[i] = y * (1 - damp) + filt[i] * damp;
            comb[i][ci[i]] = in + filt[i] * fb;
            if (++ci[i] >= comb[i].size()) ci[i] = 0;
            out += y;
        }
        for (int i = 0; i < 3; ++i) {
            float b = ap[i][ai[i]];
            ap[i][ai[i]] = out + b * 0.5f;
            out = b - out;
            if (++ai[i] >= ap[i].size()) ai[i] = 0;
        }
        s = s + static_cast<float>(wet) * out;
    }
}

void RemoveDc(std::vector<float>& x, int channels, bool wrap) {
    const int64_t frames = static_cast<int64_t>(x.size()) / channels;
    if (frames == 0) return;
    // Pole of a one-pole high-pass with its corner near 5 Hz; at 48 kHz r is about 0.99935.
    const double r = 1.0 - 2 * kPi * 5.0 / kSr;
    for (int c = 0; c < channels; ++c) {
        double px = 0, py = 0;
        if (wrap)  // a loop is its own past: settle on it before writing
            for (int64_t i = 0; i < frames; ++i) {
                const double v = x[i * channels + c];
                py = v - px + r * py;
                px = v;
            }
        for (int64_t i = 0; i < frames; ++i) {
            const double v = x[i * channels + c];
            py = v - px + r * py;
            px = v;
            x[i * channels + c] = static_cast<float>(py);
        }
    }
}

std::string DcProblem(const std::string& clip, const std::vector<float>& x, int channels) {
    const double dc = DcOffset(x, channels);
    if (dc < kMaxDcOffset) return "";
    std::ostringstream s;
    s.precision(4);
    s << clip << ": DC offset " << std::fixed << dc << " of full scale (at most " << kMaxDcOffset << ")";
    return s.str();
}

}  // namespace grooble::contentgen
