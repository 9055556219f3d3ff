/*
 * Measures audio buffers: peaks, DC, stereo width, crest factor, octave balance, agreement with a
 * key, the pitch of a hit and how far two loops differ. The spectral measures share one path:
 * ForEachFrame windows the buffer, transforms it and hands the power spectrum of a frame to a
 * callback, which sums bins by octave or picks out peaks. KeyMatch, PitchedKeyShare and KeyShares
 * all enter KeyPass and differ in hop and in the measures they ask for. Multichannel buffers are
 * interleaved, but the spectral code reads its input as one channel, so stereo has to go through
 * MidOf first. Nothing but constant tables outlives a call.
 */
#include "tools/contentgen/Measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include <ebur128.h>

#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
using Complex = std::complex<double>;

// The plain product, without the library's NaN and infinity recovery (a call per multiply).
inline Complex Mul(const Complex& x, const Complex& y) {
    return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

// In-place radix-2 FFT; n is a power of two. Analysis only, so a plain one does.
void Fft(std::vector<Complex>& a) {
    const size_t n = a.size();
    // Bit-reversal reordering: j counts like i but carries from the top bit down. For n = 8, i = 1
    // pairs with j = 4 and i = 3 with 6; the i < j test swaps a pair once instead of swapping it
    // back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const Complex w = std::polar(1.0, -2 * kPi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            Complex wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk = Mul(wk, w)) {
                // Both inputs are read before either slot is overwritten, as the butterfly works
                // in place.
                const Complex u = a[i + k], v = Mul(a[i + k + len / 2], wk);
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Power spectra of Hann-windowed frames of `size` samples every `hop` samples.
template <typename Fn>
void ForEachFrame(const std::vector<float>& x, size_t size, size_t hop, Fn&& fn) {
    std::vector<double> win(size);
    for (size_t i = 0; i < size; ++i) win[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / size);
    std::vector<Complex> buf(size);
    std::vector<double> power(size / 2);
    // A buffer shorter than `size` still gets one frame, padded with zeros. In a longer one, a
    // tail that fills no whole frame is left out: 5000 samples at size 4096 and hop 2048 give one
    // frame, and the last 904 samples go unseen.
    for (size_t at = 0; at + size <= std::max(x.size(), size); at += hop) {
        for (size_t i = 0; i < size; ++i) buf[i] = at + i < x.size() ? x[at + i] * win[i] : 0.0;
        Fft(buf);
        for (size_t k = 0; k < size / 2; ++k) power[k] = std::norm(buf[k]);
        // `power` is reused for the next frame, so a callback must copy whatever it wants to keep.
        fn(power);
        if (x.size() <= size) break;
    }
}

// Index of the octave band holding `hz`, or -1 outside 20 to 20480 Hz; the last band has no upper
// edge in the table, so it ends at twice its lower one. 100 Hz gives band 2 (80 to 160).
int BandOf(double hz) {
    const auto& e = OctaveEdges();
    if (hz < e.front() || hz >= e.back() * 2) return -1;
    int b = 0;
    while (b + 1 < static_cast<int>(e.size()) && hz >= e[b + 1]) ++b;
    return b;
}

}  // namespace

double TruePeak(const std::vector<float>& x, int channels) {
    if (x.empty()) return 0;
    ebur128_state* st = ebur128_init(channels, kSampleRate, EBUR128_MODE_TRUE_PEAK);
    // The library counts frames, not samples, hence the division by the channel count.
    ebur128_add_frames_float(st, x.data(), x.size() / channels);
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double p = 0;
        ebur128_true_peak(st, c, &p);
        peak = std::max(peak, p);
    }
    ebur128_destroy(&st);
    return peak;
}

// Returns a linear peak like TruePeak, but interpolates only beside samples that reach half of
// their channel's sample peak. The result is at least the sample peak.
double NearTruePeak(const std::vector<float>& x, int channels) {
    // Interpolation kernel at 1/4, 2/4, 3/4 of a sample: sinc in a Hann window, 16 taps.
    constexpr int kHalf = 8;
    static const auto kernel = [] {
        std::array<std::array<double, 2 * kHalf>, 3> h{};
        for (int p = 0; p < 3; ++p) {
            const double t = (p + 1) / 4.0;
            for (int k = -kHalf + 1; k <= kHalf; ++k) {
                // t is a quarter, half or three quarters and k is whole, so d is never 0 and the
                // sinc needs no special case. |d| stays within 7.75, inside the window's half
                // width of 8.5.
                const double d = t - k;  // distance from tap k to the point
                const double sinc = std::sin(kPi * d) / (kPi * d);
                const double w = 0.5 + 0.5 * std::cos(kPi * d / (kHalf + 0.5));
                h[p][k + kHalf - 1] = sinc * w;
            }
        }
        return h;
    }();
    const int64_t frames = static_cast<int64_t>(x.size()) / channels;
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        // Samples beyond either end read as silence, so the kernel can overhang the buffer; a loop
        // is not wrapped round here.
        auto at = [&](int64_t i) { return i >= 0 && i < frames ? static_cast<double>(x[i * channels + c]) : 0.0; };
        double sp = 0;
        for (int64_t i = 0; i < frames; ++i) sp = std::max(sp, std::fabs(at(i)));
        double best = sp;
        int64_t done = -1;  // last interval [i, i+1] interpolated
        for (int64_t i = 0; i < frames; ++i) {
            if (std::fabs(at(i)) < 0.5 * sp) continue;
            // Covers the intervals on both sides of the loud sample, while `done` keeps neighbours
            // from repeating work: loud samples 10 and 11 interpolate intervals 9 and 10, then
            // only 11.
            for (int64_t i0 = std::max(i - 1, done + 1); i0 <= i; ++i0) {
                for (int p = 0; p < 3; ++p) {
                    double y = 0;
                    for (int k = -kHalf + 1; k <= kHalf; ++k) y += at(i0 + k) * kernel[p][k + kHalf - 1];
                    best = std::max(best, std::fabs(y));
                }
                done = i0;
            }
        }
        peak = std::max(peak, best);
    }
    return peak;
}

double DcOffset(const std::vector<float>& x, int channels) {
    const size_t frames = x.size() / channels;
    if (frames == 0) return 0;
    double worst = 0;
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (size_t i = 0; i < frames; ++i) sum += x[i * channels + c];
        // The worst channel counts, so opposite offsets left and right cannot cancel out.
        worst = std::max(worst, std::fabs(sum / frames));
    }
    return worst;
}

double SideMidDb(const std::vector<float>& x) {
    double mid = 0, side = 0;
    for (size_t i = 0; i + 1 < x.size(); i += 2) {
        const double m = 0.5 * (x[i] + x[i + 1]), s = 0.5 * (x[i] - x[i + 1]);
        mid += m * m;
        side += s * s;
    }
    // Side is tested first, so silence reports the same minus infinity as pure mono. Sound in one
    // channel alone has equal mid and side and gives 0 dB.
    if (side <= 0) return -HUGE_VAL;
    if (mid <= 0) return HUGE_VAL;
    return 10 * std::log10(side / mid);
}

std::vector<float> MidOf(const std::vector<float>& x) {
    std::vector<float> m(x.size() / 2);
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (x[2 * i] + x[2 * i + 1]);
    return m;
}

// For amplitudes: 0.5 gives about -6 dB. Powers, as in SideMidDb and OctaveBalanceDb, take 10 *
// log10 instead.
double ToDb(double linear) { return linear > 0 ? 20 * std::log10(linear) : -HUGE_VAL; }

double CrestFactorDb(const std::vector<float>& x) {
    double sum = 0, peak = 0;
    for (float v : x) {
        sum += static_cast<double>(v) * v;
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    }
    // Silence has no ratio and reports 0 dB; a full sine wave gives about 3 dB.
    if (sum <= 0) return 0;
    return ToDb(peak / std::sqrt(sum / x.size()));
}

// Lower band edges in Hz. BandOf relies on their ascending order, and the size of this table sets
// the number of bands in OctaveBalanceDb and LoopDifference.
const std::vector<double>& OctaveEdges() {
    static const std::vector<double> e = {20, 40, 80, 160, 320, 640, 1280, 2560, 5120, 10240};
    return e;
}

std::vector<double> OctaveBalanceDb(const std::vector<float>& x) {
    const size_t n = 4096;
    std::vector<double> band(OctaveEdges().size(), 0.0);
    ForEachFrame(x, n, n / 2, [&](const std::vector<double>& p) {
        // Bin 0 is DC and is skipped. Bins here are four times as wide as KeyPass's, about 11.7
        // Hz, so the lowest band rests on just bins 2 and 3.
        for (size_t k = 1; k < p.size(); ++k) {
            const int b = BandOf(k * static_cast<double>(kSampleRate) / n);
            if (b >= 0) band[b] += p[k];
        }
    });
    double total = 0;
    for (double v : band) total += v;
    // Each band is a share of the total, so the buffer's level drops out: half the power reads -3
    // dB, and an empty band minus infinity.
    for (double& v : band) v = total > 0 && v > 0 ? 10 * std::log10(v / total) : -HUGE_VAL;
    return band;
}

namespace {

// Both key measures over one pass of 16384-point frames (2.9 Hz bins: a semitone apart even at
// 65 Hz) every `hop` samples. Either pointer may be null: that measure is skipped.
void KeyPass(const std::vector<float>& x, int tonic, bool minor, size_t hop, double* peaks, double* pitched) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11}, natMinor[] = {0, 2, 3, 5, 7, 8, 10};
    bool inKey[12] = {};
    // Pitch classes count from C = 0, and tonic must not be negative. Tonic 9 in minor marks 9,
    // 11, 0, 2, 4, 5 and 7, the same notes as C major.
    for (int d : minor ? natMinor : major) inKey[(tonic + d) % 12] = true;
    const size_t n = 16384;
    const double binHz = static_cast<double>(kSampleRate) / n;
    const size_t lo = static_cast<size_t>(100 / binHz), hi = static_cast<size_t>(3000 / binHz) + 1;
    // Pitch class of the peak at bin k, by parabolic interpolation in log power (finer than a bin).
    auto pitchClass = [&](const std::vector<double>& p, size_t k) {
        // The tiny addend keeps the logarithm finite for empty bins. k needs a neighbour on both
        // sides, which the loops below ensure.
        const double a = std::log(p[k - 1] + 1e-30), b = std::log(p[k] + 1e-30), c = std::log(p[k + 1] + 1e-30);
        const double d = a - 2 * b + c != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
        const double f = (k + d) * binHz;
        // Rounds to the nearest MIDI note, where 69 is A at 440 Hz: 261.6 Hz gives 60, class 0.
        // The second modulo guards against negative notes.
        return (static_cast<int>(std::lround(69 + 12 * std::log2(f / 440.0))) % 12 + 12) % 12;
    };
    double on = 0, all = 0, tonalOn = 0, tonalAll = 0;
    std::vector<double> around;
    ForEachFrame(x, n, hop, [&](const std::vector<double>& p) {
        if (peaks) {
            // The bar is 40 dB under the frame's strongest bin, even when that bin lies outside
            // the 65 to 2100 Hz searched.
            double frameMax = 0;
            for (double v : p) frameMax = std::max(frameMax, v);
            for (size_t k = 2; k + 2 < p.size(); ++k) {
                const double hz = k * binHz;
                if (hz < 65 || hz > 2100) continue;
                // A pitched component: a local maximum well above the floor of the frame.
                if (p[k] < p[k - 1] || p[k] < p[k + 1] || p[k] < p[k - 2] || p[k] < p[k + 2] || p[k] < frameMax * 1e-4)
                    continue;
                // The window spreads a steady tone over adjacent bins, so the neighbours' power is
                // counted too. Weighting by power lets loud notes outweigh faint ones.
                const double e = p[k] + p[k - 1] + p[k + 1];
                all += e;
                if (inKey[pitchClass(p, k)]) on += e;
            }
        }
        if (pitched) {
            for (size_t k = lo; k <= hi && k + 2 < p.size(); ++k) {
                if (p[k] <= 0 || p[k] < p[k - 1] || p[k] < p[k + 1]) continue;
                // The floor around the peak: the median of the bins a third of an octave either side.
                const size_t w = std::max<size_t>(6, k / 8);
                // A copy, because nth_element reorders its range and the spectrum is still needed.
                // At k = 400, w is 50 and the median is taken over bins 350 to 450.
                around.assign(p.begin() + static_cast<long>(k > w ? k - w : 0),
                              p.begin() + static_cast<long>(std::min(p.size(), k + w + 1)));
                std::nth_element(around.begin(), around.begin() + static_cast<long>(around.size() / 2), around.end());
                // A peak must stand 10 dB over that local median, which keeps most ripples of
                // broadband noise out of this measure.
                if (p[k] < 10 * around[around.size() / 2]) continue;
                const double e = p[k] + p[k - 1] + p[k + 1];
                tonalAll += e;
                if (inKey[pitchClass(p, k)]) tonalOn += e;
            }
        }
    });
    // With no peak found, the result is 1: silence or unpitched sound counts as fully in key.
    if (peaks) *peaks = all > 0 ? on / all : 1.0;
    if (pitched) *pitched = tonalAll > 0 ? tonalOn / tonalAll : 1.0;
}

}  // namespace

double KeyMatch(const std::vector<float>& x, int tonic, bool minor) {
    double k = 1;
    KeyPass(x, tonic, minor, 8192, &k, nullptr);
    return k;
}

double PitchedKeyShare(const std::vector<float>& x, int tonic, bool minor) {
    double k = 1;
    KeyPass(x, tonic, minor, 8192, nullptr, &k);
    return k;
}

void KeyShares(const std::vector<float>& x, int tonic, bool minor, double& peaks, double& pitched) {
    // One pass serves both measures. The frames do not overlap here, about half as many as in the
    // two functions above, so the figures can differ slightly from theirs.
    KeyPass(x, tonic, minor, 16384, &peaks, &pitched);
}

double BodyPitchHz(const std::vector<float>& hit, double lowHz, double highHz) {
    const size_t n = 8192;
    // At most one frame's worth, so the callback runs once, on the start of the hit.
    std::vector<float> head(hit.begin(), hit.begin() + std::min<size_t>(hit.size(), n));
    double best = 0, bestHz = 0;
    ForEachFrame(head, n, n, [&](const std::vector<double>& p) {
        for (size_t k = 1; k + 1 < p.size(); ++k) {
            const double hz = k * static_cast<double>(kSampleRate) / n;
            if (hz < lowHz || hz > highHz || p[k] < p[k - 1] || p[k] < p[k + 1] || p[k] <= best) continue;
            const double a = std::log(p[k - 1] + 1e-30), b = std::log(p[k] + 1e-30), c = std::log(p[k + 1] + 1e-30);
            // Bins are about 5.9 Hz wide while a semitone at 50 Hz is only about 3 Hz, so the peak
            // has to be placed between bins. The result can therefore fall up to half a bin
            // outside lowHz to highHz.
            const double d = a - 2 * b + c != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
            best = p[k];
            bestHz = (k + d) * kSampleRate / n;
        }
    });
    // 0 means that no peak of usable strength lay in the range.
    return best > 1e-12 ? bestHz : 0;
}

// One minus the cosine similarity of two band envelopes: 0 for the same shape, 1 for nothing in
// common. A plain change of gain does not count as a difference, but the same sounds at other
// times do.
double LoopDifference(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t n = 2048;
    auto envelope = [&](const std::vector<float>& x) {
        std::vector<double> env;
        ForEachFrame(x, n, n, [&](const std::vector<double>& p) {
            std::vector<double> band(OctaveEdges().size(), 0.0);
            for (size_t k = 1; k < p.size(); ++k) {
                const int bd = BandOf(k * static_cast<double>(kSampleRate) / n);
                if (bd >= 0) band[bd] += p[k];
            }
            for (double v : band) env.push_back(std::sqrt(v));
        });
        return env;
    };
    const std::vector<double> ea = envelope(a), eb = envelope(b);
    double dot = 0, na = 0, nb = 0;
    // Entries run frame by frame, band by band, so equal indexes mean the same moment and octave.
    // Frames beyond the shorter loop are ignored.
    for (size_t i = 0; i < std::min(ea.size(), eb.size()); ++i) {
        dot += ea[i] * eb[i];
        na += ea[i] * ea[i];
        nb += eb[i] * eb[i];
    }
    // Two silent loops are alike; a silent one against a sounding one differs fully.
    if (na <= 0 || nb <= 0) return na == nb ? 0.0 : 1.0;
    return std::clamp(1 - dot / std::sqrt(na * nb), 0.0, 1.0);
}

// Tells whether a drum lane has a pitch to measure and sets its range in Hz; lo and hi stay
// untouched when it returns false. Names must match exactly: with ownSynth, "kick" gives 35 to 160
// but "kick2" is refused.
bool PitchedLane(const std::string& lane, bool ownSynth, double& lo, double& hi) {
    // Our own mouth and noise hits have a tone only in the kick and the tick.
    if (ownSynth && lane != "kick" && lane != "tick") return false;
    static const struct {
        const char* lane;
        double lo, hi;
    } table[] = {{"kick", 35, 160},        {"kick2", 35, 160},      {"snare", 140, 420},   {"snare2", 140, 420},
                 {"tomlo", 60, 300},       {"tommid", 80, 400},     {"tomhi", 100, 500},   {"congalo", 150, 600},
                 {"congahi", 200, 800},    {"congamute", 200, 800}, {"bongolo", 200, 900}, {"bongohi", 250, 1200},
                 {"timbale", 200, 1000},   {"cowbell", 400, 1300},  {"agogo", 500, 1600},  {"claves", 1200, 3200},
                 {"woodblock", 500, 2600}, {"tick", 500, 2600}};
    for (const auto& t : table)
        if (lane == t.lane) {
            lo = t.lo;
            hi = t.hi;
            return true;
        }
    return false;
}

std::string PitchName(int pc) {
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The double modulo wraps any integer into the table: -1 gives B and 12 gives C.
    return names[(pc % 12 + 12) % 12];
}

}  // namespace grooble::contentgen
