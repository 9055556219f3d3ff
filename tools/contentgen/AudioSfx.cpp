// The UI's sound effects, synthesised from their sources.
#include "tools/contentgen/Audio.h"
#include "tools/contentgen/AudioSynth.h"

#include <cmath>

namespace grooble::contentgen {

using namespace synth;  // kPi, kSr, MidiHz, Biquad, ...

// Mixes the notes into one mono buffer, then adds reverb and treats the end by style. Noise is
// seeded from the name, so a sound renders the same each time.
std::vector<float> RenderSfx(const SfxSrc& s) {
    const int64_t loopLen = std::llround(s.length * kSr);
    const int64_t n = s.style == "shimmer" ? loopLen + kSampleRate : loopLen;
    std::vector<float> out(n);
    Rng rng(Hash(s.name));
    std::vector<int> notes = s.notes.empty() ? std::vector<int>{72} : s.notes;
    // Arp and fanfare notes start in turn, other styles' together. Four notes in 0.3 s start 0.05
    // s apart, which leaves the last one 0.15 s to ring.
    const double gap = s.style == "arp" || s.style == "fanfare" ? std::min(0.09, s.length / (notes.size() + 2)) : 0;
    for (size_t k = 0; k < notes.size(); ++k) {
        const int64_t st = static_cast<int64_t>(k * gap * kSr);
        const double f0 = MidiHz(notes[k]);
        double ph = 0, ph2 = 0;
        Biquad lp;
        lp.Lowpass(5000);
        for (int64_t i = 0; st + i < n; ++i) {
            const double t = i / kSr;
            double v = 0;
            if (s.style == "pop") {
                // The pitch drops from 2.5 times the note onto it, so phase is summed per sample
                // to stay continuous.
                ph += f0 * (1 + 1.5 * std::exp(-t / 0.01)) / kSr;
                v = std::sin(2 * kPi * ph) * std::exp(-t / 0.035);
            } else if (s.style == "click") {
                ph += f0 / kSr;
                v = std::sin(2 * kPi * ph) * std::exp(-t / 0.012) +
                    lp.Process(rng.Bipolar()) * std::exp(-t / 0.002) * 0.4;
            } else if (s.style == "whoosh") {
                // Retuning replaces only the coefficients; the filter's state carries over, so the
                // sweep from 400 to 5400 Hz runs on without restarts.
                if ((i & 31) == 0) lp.Bandpass(400 + 5000 * t / s.length, 1.5);
                v = lp.Process(rng.Bipolar()) * std::sin(kPi * t / s.length) * 1.5;
            } else if (s.style == "marimba") {
                ph += f0 / kSr;
                ph2 += f0 * 4.0 / kSr;
                v = (std::sin(2 * kPi * ph) + 0.3 * std::sin(2 * kPi * ph2) * std::exp(-t / 0.01)) *
                    std::exp(-t / 0.09);
            } else {  // "bell", "arp", "fanfare", "shimmer"
                ph += f0 / kSr;
                ph2 += f0 * (s.style == "fanfare" ? 1.0 : 3.0) / kSr;
                // The modulation depth decays, so a note starts bright and mellows towards a plain
                // sine.
                const double idx = (s.style == "fanfare" ? 1.2 : 1.8) * std::exp(-t / 0.15);
                const double dec = s.style == "shimmer" ? 10.0 : std::max(0.12, (s.length - k * gap) / 4);
                v = std::sin(2 * kPi * ph + idx * std::sin(2 * kPi * ph2)) * std::exp(-t / dec);
                // Six whole cycles fit the loop length, so the tremolo is in phase at the join; k
                // staggers the notes' swells.
                if (s.style == "shimmer") v *= 0.5 + 0.5 * std::sin(2 * kPi * t * 6.0 / s.length + k);
            }
            const double atk = std::min(1.0, t / 0.002);
            out[st + i] += static_cast<float>(v * atk * 0.6 / std::sqrt(1.0 + k * 0.3));
        }
    }
    if (s.style == "shimmer") {
        // The looping effect: rendered a second longer and crossfaded at the join, so it loops
        // without a new attack.
        Reverb(out, 0.3, 0.7);
        CrossfadeLoop(out, loopLen, n - loopLen);
    } else {
        // Fading after the reverb takes its tail down too, over 50 ms or a quarter of a sound
        // under 0.2 s.
        Reverb(out, 0.12, 0.5);
        FadeOut(out, n - std::min<int64_t>(n / 4, kSampleRate / 20), n);
    }
    return out;
}

}  // namespace grooble::contentgen
