// The voices the generator renders itself: sung notes, beatbox and noise hits, pitched effects.
#include "tools/contentgen/AudioSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace grooble::contentgen::synth {
namespace {

// ---- voices -------------------------------------------------------------------------

// A formant of the vocal tract: a two-pole resonator with unity gain at DC, so a cascade of
// them shapes the source the way a tract does (each formant lifts its own band, the levels
// between them follow).
struct Resonator {
    double a = 1, b = 0, c = 0, y1 = 0, y2 = 0;
    void Set(double f, double bw) {
        f = std::clamp(f, 50.0, kSr * 0.45);
        c = -std::exp(-2 * kPi * bw / kSr);
        b = 2 * std::exp(-kPi * bw / kSr) * std::cos(2 * kPi * f / kSr);
        a = 1 - b - c;
    }
    double Process(double x) {
        const double y = a * x + b * y1 + c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Formants {
    double f[3];
    double bw[3];
};  // Hz: centres and bandwidths

Formants Vowel(char v) {
    switch (v) {
        case 'a': return {{800, 1150, 2900}, {80, 90, 120}};
        case 'e': return {{480, 1720, 2520}, {70, 100, 120}};
        case 'i': return {{300, 2200, 3000}, {50, 100, 120}};
        case 'o': return {{450, 800, 2830}, {70, 80, 100}};
        case 'm': return {{280, 1300, 2800}, {90, 110, 140}};  // nasal: damped, not gone
        default: return {{325, 700, 2530}, {50, 60, 170}};     // 'u'
    }
}

struct Syllable {
    std::string onset;  // "", b, d, t, k, p, m, n, l, w, y, sh, s, h, z
    char vowel = 'u';
    char coda = 0;  // p, t, m, n or 0
};

Syllable ParseSyllable(const std::string& s) {
    Syllable y;
    size_t i = 0;
    static const char* onsets[] = {"sh", "b", "d", "t", "k", "p", "m", "n", "l", "w", "y", "s", "h", "z", "j"};
    if (s == "mm" || s == "hm" || s == "m") {
        y.onset = s == "hm" ? "h" : "";
        y.vowel = 'm';
        return y;
    }
    for (const char* o : onsets)
        if (s.compare(0, std::strlen(o), o) == 0) {
            y.onset = o;
            i = std::strlen(o);
            break;
        }
    std::string rest = s.substr(i);
    if (rest.rfind("oo", 0) == 0 || rest.rfind("u", 0) == 0) y.vowel = 'u';
    else if (rest.rfind("ee", 0) == 0 || rest.rfind("i", 0) == 0) y.vowel = 'i';
    else if (rest.rfind("ay", 0) == 0 || rest.rfind("e", 0) == 0) y.vowel = 'e';
    else if (rest.rfind("o", 0) == 0) y.vowel = 'o';
    else y.vowel = 'a';
    if (!rest.empty()) {
        const char last = rest.back();
        if (last == 'p' || last == 't' || last == 'm' || last == 'n') y.coda = last;
    }
    return y;
}

struct VoiceStyle {
    double formantShift = 1.0, vibrato = 0.25, breath = 0.03, brightness = 1.0;
    double ring = 18;  // dB of the singer's formant (the same for every vowel)
    bool square = false;
    double attack = 0.012;
};

VoiceStyle StyleOf(const std::string& style) {
    VoiceStyle v;
    if (style == "diva") {
        v.formantShift = 1.17;
        v.vibrato = 0.45;
        v.attack = 0.04;
    } else if (style == "hum") {
        v.vibrato = 0.15;
        v.breath = 0.025;
        v.attack = 0.05;
        v.ring = 30;
    } else if (style == "robo") {
        v.square = true;
        v.vibrato = 0;
        v.breath = 0;
        v.formantShift = 1.05;
    } else if (style == "soft") {
        v.formantShift = 1.1;
        v.breath = 0.06;
        v.attack = 0.02;
    }
    return v;
}

}  // namespace

void RenderVoiceNote(std::vector<float>& out, const NoteEvent& e, const InstrumentSrc& inst, Rng& rng) {
    const VoiceStyle st = StyleOf(inst.style);
    Syllable syl = ParseSyllable(inst.style == "hum" ? "mm" : (e.syllable.empty() ? "doo" : e.syllable));
    const int64_t start = static_cast<int64_t>(std::llround(e.start * kSr));
    const double len = e.length, rel = std::max(0.03, inst.release);
    const int64_t n = static_cast<int64_t>((len + rel) * kSr);
    const Formants target = Vowel(syl.vowel);
    Formants from = target;
    if (syl.onset == "w") from = Vowel('u');
    if (syl.onset == "y") from = Vowel('i');
    if (syl.onset == "m" || syl.onset == "n") from = Vowel('m');
    if (syl.onset == "l") {
        from = target;
        from.f[1] = 1200;
    }
    const bool plosive = syl.onset == "b" || syl.onset == "d" || syl.onset == "t" || syl.onset == "k" ||
                         syl.onset == "p" || syl.onset == "j";
    const bool fric = syl.onset == "sh" || syl.onset == "s" || syl.onset == "z" || syl.onset == "h";
    const double fricLen = fric ? 0.045 : 0, burstLen = plosive ? 0.012 : 0;
    Resonator tract[5];
    Biquad noiseBp, tilt, ring;
    tilt.Lowpass(8000 * st.brightness, 0.6);
    // The singer's formant: F3 to F5 drawn together near 3 kHz, the ring that carries a voice
    // over a band.
    ring.Peaking(3000 * std::sqrt(st.formantShift), 1.2, st.ring);
    noiseBp.Bandpass(syl.onset == "sh"                      ? 2800
                     : syl.onset == "s" || syl.onset == "z" ? 6000
                     : syl.onset == "b" || syl.onset == "p" ? 900
                     : syl.onset == "k"                     ? 2000
                                                            : 3200,
                     syl.onset == "h" ? 0.7 : 2.0);
    double phase = rng.Uniform();
    const double f0 = MidiHz(e.pitch);
    // A singer never holds a pitch still: a slow drift, a fast jitter, and a vibrato that comes
    // in late at its own rate and depth for every note.
    const double vibRate = 4.8 + 1.2 * rng.Uniform(), vibDelay = 0.18 + 0.22 * rng.Uniform();
    const double vibDepth = st.vibrato * (0.75 + 0.5 * rng.Uniform());
    double drift = 0.08 * rng.Bipolar(), driftTarget = drift, jitter = 0, shimmer = 0;
    Biquad aspiration;
    aspiration.Highpass(1200, 0.7);
    for (int64_t i = 0; i < n; ++i) {
        const double t = i / kSr;
        if ((i & 255) == 0) driftTarget = 0.12 * rng.Bipolar();  // semitones, new aim every 5 ms
        drift += (driftTarget - drift) * 0.0004;
        jitter += (0.06 * rng.Bipolar() - jitter) * 0.02;
        shimmer += (0.04 * rng.Bipolar() - shimmer) * 0.01;
        const double vibIn = std::clamp((t - vibDelay) / 0.35, 0.0, 1.0);
        const double vib = vibDepth * vibIn * std::sin(2 * kPi * vibRate * t + 0.7 * std::sin(2 * kPi * 0.4 * t));
        const double scoop = -0.6 * std::exp(-t / 0.03);
        const double f = f0 * std::pow(2.0, (vib + scoop + drift + jitter) / 12.0);
        if ((i & 31) == 0) {
            const double k = std::clamp((t - fricLen) / 0.06, 0.0, 1.0);
            for (int b = 0; b < 3; ++b) {
                double fc = (from.f[b] + (target.f[b] - from.f[b]) * k) * st.formantShift;
                // A high note opens the mouth: the first formants ride above the pitch instead of
                // sitting between harmonics (which would leave one harmonic whistling alone).
                if (b == 0) fc = std::max(fc, f * 1.15);
                if (b == 1) fc = std::max(fc, f * 2.1);
                // A wide first formant: the fundamental under it does not swamp the upper harmonics.
                tract[b].Set(fc, target.bw[b] * (b == 0 ? 2.6 : 1.3) * (b == 0 && fc > 900 ? 1.6 : 1.0));
            }
            const double nasal = syl.vowel == 'm' ? 1.4 : 1.0;  // a hum's upper formants are damped
            tract[3].Set(3250 * std::sqrt(st.formantShift), 300 * nasal);
            tract[4].Set(3900 * std::sqrt(st.formantShift), 420 * nasal);
        }
        const double dt = f / kSr;
        phase += dt;
        if (phase >= 1) phase -= 1;
        double src = st.square
                         ? (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 0.5, 1.0), dt)
                         : 2 * phase - 1 - PolyBlep(phase, dt);
        // Breath goes through the vocal tract with the voice, strongest as the note starts.
        const double breath = st.breath * (1.0 + 2.0 * std::exp(-t / 0.06));
        src = tilt.Process(src) * (1 + shimmer) + breath * aspiration.Process(rng.Bipolar()) * 6.0;
        // Amplitude: voice starts after the consonant; coda closes early.
        const double tv = t - fricLen - burstLen;
        double env = tv < 0 ? 0 : std::min(1.0, tv / st.attack);
        const double closeAt = syl.coda ? len * 0.8 : len;
        if (t > closeAt) env *= std::exp(-(t - closeAt) / (syl.coda ? 0.015 : rel / 3));
        double v = ring.Process(src);
        for (Resonator& r : tract) v = r.Process(v);
        v *= env * 0.12;
        if (fric && t < fricLen + 0.02) {
            const double fe = std::sin(kPi * std::min(1.0, t / (fricLen + 0.02)));
            v += noiseBp.Process(rng.Bipolar()) * fe * (syl.onset == "h" ? 0.15 : 0.35);
        }
        if (plosive && t < burstLen + 0.005) v += noiseBp.Process(rng.Bipolar()) * 0.5 * std::exp(-t / 0.004);
        AddAt(out, start + i, v * e.velocity);
    }
}

// ---- percussive own sounds (beatbox, noise hits) -------------------------------------

void RenderHit(std::vector<float>& out, const NoteEvent& e, const std::string& style, Rng& rng) {
    const int64_t start = static_cast<int64_t>(std::llround(e.start * kSr));
    const std::string& l = e.lane;
    Biquad f1, f2;
    auto noise = [&](double dur, double attack, double decay, double gain) {
        const int64_t n = static_cast<int64_t>(dur * kSr);
        for (int64_t i = 0; i < n; ++i) {
            const double t = i / kSr;
            const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
            AddAt(out, start + i, f2.Process(f1.Process(rng.Bipolar())) * env * gain * e.velocity);
        }
    };
    if (style == "beatbox") {
        // Mouth sounds: a lip "b" (a voiced thump after a lip pop), a "pf" (lip plosive then a
        // lip fricative) and a "ts" (tongue click then a sibilant), each with its own envelope.
        const double ratio = std::pow(2.0, e.tune / 12);
        if (l == "kick") {
            double ph = 0, buzz = 0;
            f1.Bandpass(700, 1.2);
            f2.Lowpass(320, 0.9);
            for (int64_t i = 0; i < static_cast<int64_t>(0.24 * kSr); ++i) {
                const double t = i / kSr;
                // A short drop onto a body that holds its pitch, so the tuned kick stays on its note.
                const double f = (50 + 80 * std::exp(-t / 0.01)) * ratio;
                ph += f / kSr;
                buzz += f * 2 / kSr;
                const double body = std::sin(2 * kPi * ph) * std::exp(-t / 0.07) * std::min(1.0, t / 0.002);
                const double voiced = f2.Process(2 * std::fmod(buzz, 1.0) - 1) * 0.5 * std::exp(-t / 0.04);
                const double pop = f1.Process(rng.Bipolar()) * 0.9 * std::exp(-t / 0.003);
                AddAt(out, start + i, (body + voiced + pop) * e.velocity);
            }
        } else if (l == "snare") {
            Biquad p1, p2;
            p1.Lowpass(1100, 0.8);
            f1.Bandpass(3200, 0.6);
            f2.Highpass(1300);
            for (int64_t i = 0; i < static_cast<int64_t>(0.22 * kSr); ++i) {
                const double t = i / kSr;
                const double plosive = p1.Process(rng.Bipolar()) * 2.2 * std::exp(-t / 0.005);
                const double tf = t - 0.008;
                const double fricative = tf < 0 ? 0
                                                : f2.Process(f1.Process(rng.Bipolar())) * 1.7 *
                                                      std::min(1.0, tf / 0.006) * std::exp(-tf / 0.065);
                AddAt(out, start + i, (plosive + fricative) * e.velocity);
            }
        } else {  // hat / openhat: "ts"
            Biquad c1;
            c1.Bandpass(4200, 1.5);
            f1.Highpass(5200, 0.9);
            f2.Bandpass(7800, 0.8);
            const double decay = l == "openhat" ? 0.09 : 0.022, dur = l == "openhat" ? 0.28 : 0.08;
            for (int64_t i = 0; i < static_cast<int64_t>(dur * kSr); ++i) {
                const double t = i / kSr;
                const double click = c1.Process(rng.Bipolar()) * 1.6 * std::exp(-t / 0.0015);
                const double ts = t - 0.004;
                const double hiss = ts < 0 ? 0
                                           : f2.Process(f1.Process(rng.Bipolar())) * 2.0 * std::min(1.0, ts / 0.008) *
                                                 std::exp(-ts / decay);
                AddAt(out, start + i, (click + hiss) * e.velocity);
            }
        }
        return;
    }
    // noisehits
    if (l == "shaker") {
        f1.Highpass(5000);
        f2.Bandpass(8000, 0.8);
        noise(0.09, 0.012, 0.025, 1.0);
    } else if (l == "snap") {
        f1.Bandpass(2300, 3);
        f2.Highpass(800);
        noise(0.06, 0.0005, 0.012, 4.0);
    } else if (l == "clap") {
        f1.Bandpass(1200, 1.2);
        f2.Highpass(400);
        for (int k = 0; k < 3; ++k) {
            const int64_t o = static_cast<int64_t>(k * 0.011 * kSr);
            for (int64_t i = 0; i < static_cast<int64_t>(0.01 * kSr); ++i)
                AddAt(out, start + o + i, f1.Process(rng.Bipolar()) * std::exp(-(i / kSr) / 0.003) * 2.0 * e.velocity);
        }
        const int64_t o = static_cast<int64_t>(0.033 * kSr);
        for (int64_t i = 0; i < static_cast<int64_t>(0.15 * kSr); ++i)
            AddAt(out, start + o + i,
                  f2.Process(f1.Process(rng.Bipolar())) * std::exp(-(i / kSr) / 0.04) * 2.0 * e.velocity);
    } else if (l == "crackle") {
        // A soft hiss bed under a few random clicks across the note's length.
        f1.Bandpass(3000, 0.5);
        f2.Highpass(1500);
        const int64_t n = static_cast<int64_t>(e.length * kSr);
        for (int64_t i = 0; i < n; ++i) AddAt(out, start + i, f1.Process(rng.Bipolar()) * 0.05 * e.velocity);
        const int clicks = 2 + static_cast<int>(rng.Uniform() * 4);
        for (int k = 0; k < clicks; ++k) {
            const int64_t at = start + static_cast<int64_t>(rng.Uniform() * n);
            const double amp = (0.3 + 0.7 * rng.Uniform()) * (rng.Uniform() < 0.5 ? -1 : 1);
            for (int j = 0; j < 40; ++j) AddAt(out, at + j, f2.Process(j == 0 ? amp : 0) * 0.8 * e.velocity);
        }
    } else {  // woodblock-like tick
        double ph = 0;
        for (int64_t i = 0; i < static_cast<int64_t>(0.08 * kSr); ++i) {
            ph += 1400 * std::pow(2.0, e.tune / 12) / kSr;
            AddAt(out, start + i, std::sin(2 * kPi * ph) * std::exp(-(i / kSr) / 0.015) * e.velocity);
        }
    }
}

// ---- pitched effects ------------------------------------------------------------------

void RenderFxNote(std::vector<float>& out, const NoteEvent& e, const InstrumentSrc& inst, Rng& rng) {
    const std::string& s = inst.style;
    const int64_t start = static_cast<int64_t>(std::llround(e.start * kSr));
    const double f0 = MidiHz(e.pitch);
    double ph = 0, ph2 = 0;
    Biquad lp, bp;
    if (s == "bubbles" || s == "drops") {
        const double dur = s == "drops" ? 0.35 : 0.18;
        for (int64_t i = 0; i < static_cast<int64_t>(dur * kSr); ++i) {
            const double t = i / kSr;
            // A quick chirp up onto the note, where it rings: the sound sits on the written pitch.
            const double f =
                f0 * std::pow(2.0, -(s == "drops" ? 12 : 7) * std::exp(-t / (s == "drops" ? 0.02 : 0.008)) / 12.0);
            ph += f / kSr;
            const double env = std::min(1.0, t / 0.003) * std::exp(-t / (dur / 4));
            AddAt(out, start + i, std::sin(2 * kPi * ph) * env * e.velocity);
        }
    } else if (s == "sparkle" || s == "chime") {
        const double dur = s == "chime" ? 1.6 : 0.9, ratio = s == "chime" ? 2.0 : 3.5;
        for (int64_t i = 0; i < static_cast<int64_t>(dur * kSr); ++i) {
            const double t = i / kSr;
            ph += f0 / kSr;
            ph2 += f0 * ratio / kSr;
            const double idx = 2.5 * std::exp(-t / 0.08);
            const double env = std::min(1.0, t / 0.002) * std::exp(-t / (dur / 5));
            AddAt(out, start + i, std::sin(2 * kPi * ph + idx * std::sin(2 * kPi * ph2)) * env * 0.7 * e.velocity);
        }
    } else if (s == "zap" || s == "laser") {
        const double dur = s == "laser" ? 0.16 : 0.22;
        lp.Lowpass(s == "laser" ? 9000 : 2500, 2.0);
        for (int64_t i = 0; i < static_cast<int64_t>(dur * kSr); ++i) {
            const double t = i / kSr;
            const double f = f0 * std::pow(2.0, (s == "laser" ? 24 : 18) * std::exp(-t / 0.035) / 12.0);
            const double dt = f / kSr;
            ph += dt;
            if (ph >= 1) ph -= 1;
            double v = s == "laser" ? std::sin(2 * kPi * ph) : (2 * ph - 1 - PolyBlep(ph, dt));
            v = lp.Process(v);
            const double env = std::min(1.0, t / 0.002) * std::exp(-t / (dur / 3.5));
            AddAt(out, start + i, v * env * 0.8 * e.velocity);
        }
    } else if (s == "riser") {
        // Filtered noise that sweeps up over the note and stops with a short fade.
        const int64_t n = static_cast<int64_t>(e.length * kSr);
        for (int64_t i = 0; i < n; ++i) {
            const double k = static_cast<double>(i) / n;
            if ((i & 31) == 0) bp.Bandpass(300 * std::pow(20.0, k), 3.0);
            ph += f0 * (1 + k) / kSr;
            const double env = k * k * std::min(1.0, (n - i) / (0.02 * kSr));
            AddAt(out, start + i, (bp.Process(rng.Bipolar()) * 1.2 + 0.15 * std::sin(2 * kPi * ph)) * env * e.velocity);
        }
    } else if (s == "scratch") {
        // A record pushed back and forth: a saw buzz through a band-pass whose pitch wobbles.
        const int64_t n = static_cast<int64_t>(std::max(0.08, e.length) * kSr);
        for (int64_t i = 0; i < n; ++i) {
            const double t = i / kSr;
            const double speed = std::sin(2 * kPi * t / std::max(0.08, e.length) * 1.0);
            const double f = f0 * (0.25 + 1.5 * std::fabs(speed));
            const double dt = f / kSr;
            ph += dt;
            if (ph >= 1) ph -= 1;
            if ((i & 31) == 0) bp.Bandpass(600 + 2500 * std::fabs(speed), 1.5);
            const double v = bp.Process((2 * ph - 1) * 0.6 + rng.Bipolar() * 0.5);
            const double env = std::min(1.0, t / 0.004) * std::min(1.0, (n - i) / (0.01 * kSr));
            AddAt(out, start + i, v * env * 1.5 * e.velocity);
        }
    } else {  // "blip": a soft square blip
        lp.Lowpass(3000);
        for (int64_t i = 0; i < static_cast<int64_t>(0.15 * kSr); ++i) {
            const double t = i / kSr;
            ph += f0 / kSr;
            const double v = lp.Process(std::fmod(ph, 1.0) < 0.5 ? 1 : -1);
            AddAt(out, start + i, v * std::exp(-t / 0.04) * 0.5 * e.velocity);
        }
    }
}

void ShapeTone(std::vector<float>& buf, const InstrumentSrc& inst) {
    if (inst.highpass > 0) {
        Biquad a, b;
        a.Highpass(inst.highpass, 0.54);
        b.Highpass(inst.highpass, 1.31);
        for (float& v : buf) v = static_cast<float>(b.Process(a.Process(v)));
    }
    if (inst.dip != 0) {
        Biquad d;
        d.Peaking(350, 0.9, -std::fabs(inst.dip));
        for (float& v : buf) v = static_cast<float>(d.Process(v));
    }
}

void FadeOut(std::vector<float>& buf, int64_t from, int64_t to) {
    to = std::min<int64_t>(to, buf.size());
    for (int64_t i = from; i < to; ++i) buf[i] *= static_cast<float>(static_cast<double>(to - i) / (to - from));
}

}  // namespace grooble::contentgen::synth
