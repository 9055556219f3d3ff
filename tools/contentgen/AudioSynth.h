// The generator's own synthesis, shared by its audio files: sample-rate constants, a biquad,
// band-limited steps, and the voices it renders itself (sung notes, beatbox and noise hits,
// pitched effects) with the filtering that seats an instrument in the mix. Internal to
// tools/contentgen; pure functions on the caller's buffers (mono, kSampleRate), any thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Rng.h"

namespace grooble::contentgen::synth {

inline constexpr double kPi = 3.14159265358979323846;
constexpr double kSr = kSampleRate;

inline double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    double Process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void Set(double c0, double c1, double c2, double d0, double d1, double d2) {
        b0 = c0 / d0;
        b1 = c1 / d0;
        b2 = c2 / d0;
        a1 = d1 / d0;
        a2 = d2 / d0;
    }
    // Band-pass with 0 dB peak.
    void Bandpass(double f, double q) {
        f = std::clamp(f, 20.0, kSr * 0.45);
        const double w = 2 * kPi * f / kSr, al = std::sin(w) / (2 * q);
        Set(al, 0, -al, 1 + al, -2 * std::cos(w), 1 - al);
    }
    void Lowpass(double f, double q = 0.707) {
        f = std::clamp(f, 20.0, kSr * 0.45);
        const double w = 2 * kPi * f / kSr, al = std::sin(w) / (2 * q), c = std::cos(w);
        Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
    }
    // Bell cut or boost of `db` at f (RBJ cookbook).
    void Peaking(double f, double q, double db) {
        f = std::clamp(f, 20.0, kSr * 0.45);
        const double A = std::pow(10.0, db / 40), w = 2 * kPi * f / kSr, al = std::sin(w) / (2 * q), c = std::cos(w);
        Set(1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
    }
    // Shelf of `db` above f (slope 1).
    void HighShelf(double f, double db) {
        f = std::clamp(f, 20.0, kSr * 0.45);
        const double A = std::pow(10.0, db / 40), w = 2 * kPi * f / kSr, c = std::cos(w);
        const double al = std::sin(w) / 2 * std::sqrt(2.0), sa = 2 * std::sqrt(A) * al;
        Set(A * ((A + 1) + (A - 1) * c + sa), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - sa),
            (A + 1) - (A - 1) * c + sa, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - sa);
    }
    void Highpass(double f, double q = 0.707) {
        f = std::clamp(f, 20.0, kSr * 0.45);
        const double w = 2 * kPi * f / kSr, al = std::sin(w) / (2 * q), c = std::cos(w);
        Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
    }
};

inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

inline void AddAt(std::vector<float>& out, int64_t i, double v) {
    if (i >= 0 && i < static_cast<int64_t>(out.size())) out[i] += static_cast<float>(v);
}

// Each mixes its note into `out` (mono samples from the loop's start).
void RenderVoiceNote(std::vector<float>& out, const NoteEvent& e, const InstrumentSrc& inst, Rng& rng);
void RenderHit(std::vector<float>& out, const NoteEvent& e, const std::string& style, Rng& rng);
void RenderFxNote(std::vector<float>& out, const NoteEvent& e, const InstrumentSrc& inst, Rng& rng);
// The instrument's place in the mix: a 24 dB/octave high-pass and a bell cut where a full
// stage piles up.
void ShapeTone(std::vector<float>& buf, const InstrumentSrc& inst);
// A linear fade to silence over frames [from, to).
void FadeOut(std::vector<float>& buf, int64_t from, int64_t to);

}  // namespace grooble::contentgen::synth
