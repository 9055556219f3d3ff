/*
 * Turns level, pattern and instrument data into audio. Sequence expands pattern tokens into timed
 * note events, and Renderer plays those through FluidSynth or the synthesis code here into a mono
 * float buffer. The loop functions then shape the tone, add reverb and bring the buffer to loop
 * length, so they render extra frames first: WrapTail adds that surplus back over the start, while
 * CrossfadeLoop blends it in. Randomness comes from Rng objects seeded with hashes of names, so
 * the same input in the same order repeats the same sound. Loudness, limiting, DC removal and
 * encoding work on interleaved frames with an explicit channel count.
 */
#include "tools/contentgen/Audio.h"

#include "tools/contentgen/Measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <sstream>

#include <ebur128.h>
#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>

#include "tools/contentgen/Rng.h"

namespace grooble::contentgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSr = kSampleRate;

// Equal temperament around note 69 at 440 Hz. Fractions are allowed, so a bend or a drift can be
// added in semitones: 81 gives 880 Hz.
double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Second-order filter in transposed direct form II. z1 and z2 carry the signal history from one
// Process call to the next, so each signal needs its own instance. The default coefficients pass
// the input unchanged.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  double Process(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
  // Numerator c and denominator d, both divided by d0 so Process needs no division. z1 and z2 are
  // left alone, which lets a sweep retune the filter in the middle of a note without restarting
  // it.
  void Set(double c0, double c1, double c2, double d0, double d1, double d2) {
    b0 = c0 / d0; b1 = c1 / d0; b2 = c2 / d0; a1 = d1 / d0; a2 = d2 / d0;
  }
  // Band-pass with 0 dB peak.
  void Bandpass(double f, double q) {
    // The upper clamp stays under half the sample rate. Beyond that sin(w) turns negative, al with
    // it, and the poles would leave the unit circle.
    f = std::clamp(f, 20.0, kSr * 0.45);
    // al sets the bandwidth: a larger q gives a smaller al and a narrower band.
    const double w = 2 * kPi * f / kSr, al = std::sin(w) / (2 * q);
    Set(al, 0, -al, 1 + al, -2 * std::cos(w), 1 - al);
  }
  // A q of 0.707 is the Butterworth case, flat up to the corner; a higher q adds a resonant bump
  // there. The gain at DC is 1 for any q.
  void Lowpass(double f, double q = 0.707) {
    f = std::clamp(f, 20.0, kSr * 0.45);
    const double w = 2 * kPi * f / kSr, al = std::sin(w) / (2 * q), c = std::cos(w);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
  }
  // Bell cut or boost of `db` at f (RBJ cookbook).
  void Peaking(double f, double q, double db) {
    f = std::clamp(f, 20.0, kSr * 0.45);
    // A is the square root of the linear gain, hence db / 40 and not db / 20: it enters the
    // numerator and, inverted, the denominator, so the gain at f is A * A. For -6 dB, A is 0.708
    // and the gain at f is 0.501.
    const double A = std::pow(10.0, db / 40), w = 2 * kPi * f / kSr, al = std::sin(w) / (2 * q), c = std::cos(w);
    Set(1 + al * A, -2 * c, 1 - al * A, 1 + al / A, -2 * c, 1 - al / A);
  }
  // Shelf of `db` above f (slope 1).
  void HighShelf(double f, double db) {
    f = std::clamp(f, 20.0, kSr * 0.45);
    const double A = std::pow(10.0, db / 40), w = 2 * kPi * f / kSr, c = std::cos(w);
    const double al = std::sin(w) / 2 * std::sqrt(2.0), sa = 2 * std::sqrt(A) * al;
    // The gain is 1 at DC and A * A at the top of the spectrum, with the transition centred on f.
    Set(A * ((A + 1) + (A - 1) * c + sa), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - sa),
        (A + 1) - (A - 1) * c + sa, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - sa);
  }
  void Highpass(double f, double q = 0.707) {
    f = std::clamp(f, 20.0, kSr * 0.45);
    const double w = 2 * kPi * f / kSr, al = std::sin(w) / (2 * q), c = std::cos(w);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
  }
};

// Correction for the jump of a saw or square whose phase t runs over [0, 1) in steps of dt. It is
// non-zero only within one step of the wrap, where subtracting it rounds the edge and lowers
// aliasing. With dt 0.01 and t 0.005 it returns 0.5 + 0.5 - 0.25 - 1 = -0.25. The phase must be
// wrapped before the call.
double PolyBlep(double t, double dt) {
  if (t < dt) { t /= dt; return t + t - t * t - 1.0; }
  if (t > 1.0 - dt) { t = (t - 1.0) / dt; return t * t + t + t + 1.0; }
  return 0.0;
}

// Mixes into the buffer instead of overwriting, so notes may overlap. Indexes outside it are
// dropped, which lets a note ring past the end without a check at the caller: the buffer's length
// decides how much tail is kept.
void AddAt(std::vector<float>& out, int64_t i, double v) {
  if (i >= 0 && i < static_cast<int64_t>(out.size())) out[i] += static_cast<float>(v);
}

// ---- voices -------------------------------------------------------------------------

// A formant of the vocal tract: a two-pole resonator with unity gain at DC, so a cascade of
// them shapes the source the way a tract does (each formant lifts its own band, the levels
// between them follow).
struct Resonator {
  double a = 1, b = 0, c = 0, y1 = 0, y2 = 0;
  void Set(double f, double bw) {
    f = std::clamp(f, 50.0, kSr * 0.45);
    // c is minus the squared pole radius. A positive bandwidth keeps the radius under 1, so the
    // resonance decays, and a wider band decays faster.
    c = -std::exp(-2 * kPi * bw / kSr);
    b = 2 * std::exp(-kPi * bw / kSr) * std::cos(2 * kPi * f / kSr);
    // Makes the gain at DC exactly 1 whatever f and bw are, since the response there is a / (1 - b
    // - c).
    a = 1 - b - c;
  }
  double Process(double x) {
    const double y = a * x + b * y1 + c * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct Formants { double f[3]; double bw[3]; };  // Hz: centres and bandwidths

// The lookup cannot fail, because an unlisted letter gets the 'u' set. The 'm' set serves both as
// a held hum and as the mouth shape from which the onsets m and n open.
Formants Vowel(char v) {
  switch (v) {
    case 'a': return {{800, 1150, 2900}, {80, 90, 120}};
    case 'e': return {{480, 1720, 2520}, {70, 100, 120}};
    case 'i': return {{300, 2200, 3000}, {50, 100, 120}};
    case 'o': return {{450, 800, 2830}, {70, 80, 100}};
    case 'm': return {{280, 1300, 2800}, {90, 110, 140}};  // nasal: damped, not gone
    default: return {{325, 700, 2530}, {50, 60, 170}};  // 'u'
  }
}

struct Syllable {
  std::string onset;  // "", b, d, t, k, p, m, n, l, w, y, sh, s, h, z
  char vowel = 'u';
  char coda = 0;  // p, t, m, n or 0
};

// Splits a syllable into onset, vowel and closing consonant. "doot" matches onset "d", leaves
// "oot", starts with "oo" and so gets vowel 'u', and ends in 't', which becomes the coda.
Syllable ParseSyllable(const std::string& s) {
  Syllable y;
  size_t i = 0;
  // The first match wins, so "sh" has to stand before "s".
  static const char* onsets[] = {"sh", "b", "d", "t", "k", "p", "m", "n", "l", "w", "y", "s", "h", "z", "j"};
  // Handled before the onset search, which would otherwise read the first m as an onset and the
  // remainder as an 'a'.
  if (s == "mm" || s == "hm" || s == "m") { y.onset = s == "hm" ? "h" : ""; y.vowel = 'm'; return y; }
  for (const char* o : onsets)
    if (s.compare(0, std::strlen(o), o) == 0) { y.onset = o; i = std::strlen(o); break; }
  std::string rest = s.substr(i);
  // The order matters: "oo" must be tested before "o", and "ee" before "e". Whatever matches none
  // of them, an empty rest included, is sung as 'a'.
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
  // formantShift multiplies the vowel's formant centres, vibrato is a depth in semitones, breath
  // scales the noise sent through the tract, and brightness scales the 8 kHz low-pass on the
  // source.
  double formantShift = 1.0, vibrato = 0.25, breath = 0.03, brightness = 1.0;
  double ring = 18;  // dB of the singer's formant (the same for every vowel)
  bool square = false;
  double attack = 0.012;
};

// A style that is not listed keeps the defaults, so an unknown name still sings.
VoiceStyle StyleOf(const std::string& style) {
  VoiceStyle v;
  if (style == "diva") { v.formantShift = 1.17; v.vibrato = 0.45; v.attack = 0.04; }
  else if (style == "hum") { v.vibrato = 0.15; v.breath = 0.025; v.attack = 0.05; v.ring = 30; }
  else if (style == "robo") { v.square = true; v.vibrato = 0; v.breath = 0; v.formantShift = 1.05; }
  else if (style == "soft") { v.formantShift = 1.1; v.breath = 0.06; v.attack = 0.02; }
  return v;
}

// Source and filter synthesis of one sung note. A saw or square plus breath noise runs through the
// ring filter and five resonators in series, while the consonant's noise is added beside them. The
// rng is shared by the notes of an instrument, so the order of the calls affects the sound.
void RenderVoiceNote(std::vector<float>& out, const NoteEvent& e, const InstrumentSrc& inst, Rng& rng) {
  const VoiceStyle st = StyleOf(inst.style);
  // The hum style ignores the lyrics, and a note without a syllable is sung as "doo".
  Syllable syl = ParseSyllable(inst.style == "hum" ? "mm" : (e.syllable.empty() ? "doo" : e.syllable));
  const int64_t start = static_cast<int64_t>(std::llround(e.start * kSr));
  // The note sounds for its length plus the release, which is at least 30 ms so that it does not
  // stop with a click.
  const double len = e.length, rel = std::max(0.03, inst.release);
  const int64_t n = static_cast<int64_t>((len + rel) * kSr);
  const Formants target = Vowel(syl.vowel);
  // The formants start at `from` and glide to `target`. That movement is what makes w, y, l, m and
  // n audible, since these onsets get no noise of their own.
  Formants from = target;
  if (syl.onset == "w") from = Vowel('u');
  if (syl.onset == "y") from = Vowel('i');
  if (syl.onset == "m" || syl.onset == "n") from = Vowel('m');
  if (syl.onset == "l") { from = target; from.f[1] = 1200; }
  const bool plosive = syl.onset == "b" || syl.onset == "d" || syl.onset == "t" || syl.onset == "k" ||
                       syl.onset == "p" || syl.onset == "j";
  const bool fric = syl.onset == "sh" || syl.onset == "s" || syl.onset == "z" || syl.onset == "h";
  // Seconds of consonant before the voice enters: 12 ms in "doo", 45 ms in "soo", none in "loo".
  const double fricLen = fric ? 0.045 : 0, burstLen = plosive ? 0.012 : 0;
  // The first three resonators follow the vowel; the last two stay near fixed frequencies above
  // it.
  Resonator tract[5];
  Biquad noiseBp, tilt, ring;
  tilt.Lowpass(8000 * st.brightness, 0.6);
  // The singer's formant: F3 to F5 drawn together near 3 kHz, the ring that carries a voice
  // over a band.
  ring.Peaking(3000 * std::sqrt(st.formantShift), 1.2, st.ring);
  // The consonant's place in the spectrum: low for the lips, higher for the teeth. d, t, j and h
  // share 3200 Hz, where h has the lower q and so the wider, softer band.
  noiseBp.Bandpass(syl.onset == "sh" ? 2800 : syl.onset == "s" || syl.onset == "z" ? 6000
                   : syl.onset == "b" || syl.onset == "p" ? 900 : syl.onset == "k" ? 2000 : 3200,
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
    // Closing 0.04 % of the gap per sample gives a time constant of 2500 samples, about ten times
    // the 256 between new aims, so the pitch wanders and does not jump.
    drift += (driftTarget - drift) * 0.0004;
    // The same kind of smoothing with a time constant of 50 samples for jitter and 100 for
    // shimmer, which acts on loudness instead of pitch.
    jitter += (0.06 * rng.Bipolar() - jitter) * 0.02;
    shimmer += (0.04 * rng.Bipolar() - shimmer) * 0.01;
    const double vibIn = std::clamp((t - vibDelay) / 0.35, 0.0, 1.0);
    // The inner 0.4 Hz sine bends the vibrato's phase, so its cycles are not all of equal length.
    const double vib = vibDepth * vibIn * std::sin(2 * kPi * vibRate * t + 0.7 * std::sin(2 * kPi * 0.4 * t));
    // The note is approached from 0.6 semitones below; after 30 ms 0.22 semitones of that are
    // left.
    const double scoop = -0.6 * std::exp(-t / 0.03);
    const double f = f0 * std::pow(2.0, (vib + scoop + drift + jitter) / 12.0);
    // Coefficients are refreshed every 32 samples to save the exp and cos calls. The refresh at i
    // = 0 is needed, because a resonator passes its input unchanged until Set is called.
    if ((i & 31) == 0) {
      // Position of the glide from `from` to `target`: 0 until the fricative ends, 1 from 60 ms
      // after that.
      const double k = std::clamp((t - fricLen) / 0.06, 0.0, 1.0);
      for (int b = 0; b < 3; ++b) {
        double fc = (from.f[b] + (target.f[b] - from.f[b]) * k) * st.formantShift;
        // A high note opens the mouth: the first formants ride above the pitch instead of
        // sitting between harmonics (which would leave one harmonic whistling alone).
        if (b == 0) fc = std::max(fc, f * 1.15);
        // For a 440 Hz 'u' without a shift, the first formant rises from 325 to 506 Hz and the
        // second from 700 to 924 Hz.
        if (b == 1) fc = std::max(fc, f * 2.1);
        // A wide first formant: the fundamental under it does not swamp the upper harmonics.
        tract[b].Set(fc, target.bw[b] * (b == 0 ? 2.6 : 1.3) * (b == 0 && fc > 900 ? 1.6 : 1.0));
      }
      const double nasal = syl.vowel == 'm' ? 1.4 : 1.0;  // a hum's upper formants are damped
      // Only the square root of the shift applies up here, so these two move less than the vowel's
      // formants do.
      tract[3].Set(3250 * std::sqrt(st.formantShift), 300 * nasal);
      tract[4].Set(3900 * std::sqrt(st.formantShift), 420 * nasal);
    }
    const double dt = f / kSr;
    // The phase adds up the changing frequency. Computing it as f * t would make it jump whenever
    // the vibrato or drift moves f.
    phase += dt;
    if (phase >= 1) phase -= 1;
    // A square has two edges per cycle, so it needs a second correction, half a cycle on and with
    // the opposite sign. The saw has one edge, at the wrap.
    double src = st.square ? (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) -
                                 PolyBlep(std::fmod(phase + 0.5, 1.0), dt)
                           : 2 * phase - 1 - PolyBlep(phase, dt);
    // Breath goes through the vocal tract with the voice, strongest as the note starts.
    const double breath = st.breath * (1.0 + 2.0 * std::exp(-t / 0.06));
    src = tilt.Process(src) * (1 + shimmer) + breath * aspiration.Process(rng.Bipolar()) * 6.0;
    // Amplitude: voice starts after the consonant; coda closes early.
    const double tv = t - fricLen - burstLen;
    double env = tv < 0 ? 0 : std::min(1.0, tv / st.attack);
    // With a coda the voice shuts at 80 % of the length, with a 15 ms decay. Without one it decays
    // from the full length at a third of the release time, which leaves about 5 % when the loop
    // ends.
    const double closeAt = syl.coda ? len * 0.8 : len;
    if (t > closeAt) env *= std::exp(-(t - closeAt) / (syl.coda ? 0.015 : rel / 3));
    double v = ring.Process(src);
    for (Resonator& r : tract) v = r.Process(v);
    // The envelope comes after the filters, so their ringing closes together with the note.
    v *= env * 0.12;
    // The noise runs 20 ms into the voice so that no gap opens between consonant and vowel. Its
    // half-sine envelope starts and ends at zero.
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
  // The style picks the family of sounds and the lane picks the sound. "beatbox" is complete in
  // its own block and returns; other styles go on to the noise hits below.
  const int64_t start = static_cast<int64_t>(std::llround(e.start * kSr));
  const std::string& l = e.lane;
  Biquad f1, f2;
  // Filtered noise with a linear attack and an exponential decay, in seconds. It runs through f1
  // and then f2, so both must be set before the call.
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
        // The voiced layer is a saw one octave above the body, low-passed so that it reads as a
        // hum.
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
        // The fricative starts 8 ms after the pop. Until then no noise is drawn for it and its
        // filters stay at rest.
        const double tf = t - 0.008;
        const double fricative = tf < 0 ? 0 : f2.Process(f1.Process(rng.Bipolar())) * 1.7 * std::min(1.0, tf / 0.006) *
                                                  std::exp(-tf / 0.065);
        AddAt(out, start + i, (plosive + fricative) * e.velocity);
      }
    } else {  // hat / openhat: "ts"
      Biquad c1;
      c1.Bandpass(4200, 1.5);
      f1.Highpass(5200, 0.9);
      f2.Bandpass(7800, 0.8);
      // Lanes other than kick and snare end up here, and all but "openhat" get the short closed
      // sound.
      const double decay = l == "openhat" ? 0.09 : 0.022, dur = l == "openhat" ? 0.28 : 0.08;
      for (int64_t i = 0; i < static_cast<int64_t>(dur * kSr); ++i) {
        const double t = i / kSr;
        const double click = c1.Process(rng.Bipolar()) * 1.6 * std::exp(-t / 0.0015);
        const double ts = t - 0.004;
        const double hiss = ts < 0 ? 0 : f2.Process(f1.Process(rng.Bipolar())) * 2.0 * std::min(1.0, ts / 0.008) *
                                             std::exp(-ts / decay);
        AddAt(out, start + i, (click + hiss) * e.velocity);
      }
    }
    return;
  }
  // noisehits
  if (l == "shaker") { f1.Highpass(5000); f2.Bandpass(8000, 0.8); noise(0.09, 0.012, 0.025, 1.0); }
  else if (l == "snap") {
    // A narrow band lets little of the noise through, which the gain of 4 makes up for.
    f1.Bandpass(2300, 3); f2.Highpass(800);
    noise(0.06, 0.0005, 0.012, 4.0);
  } else if (l == "clap") {
    // Three bursts of 10 ms start at 0, 11 and 22 ms, and a longer tail follows at 33 ms: several
    // hands that do not quite meet.
    f1.Bandpass(1200, 1.2); f2.Highpass(400);
    for (int k = 0; k < 3; ++k) {
      const int64_t o = static_cast<int64_t>(k * 0.011 * kSr);
      for (int64_t i = 0; i < static_cast<int64_t>(0.01 * kSr); ++i)
        AddAt(out, start + o + i, f1.Process(rng.Bipolar()) * std::exp(-(i / kSr) / 0.003) * 2.0 * e.velocity);
    }
    const int64_t o = static_cast<int64_t>(0.033 * kSr);
    for (int64_t i = 0; i < static_cast<int64_t>(0.15 * kSr); ++i)
      AddAt(out, start + o + i, f2.Process(f1.Process(rng.Bipolar())) * std::exp(-(i / kSr) / 0.04) * 2.0 * e.velocity);
  } else if (l == "crackle") {
    // A soft hiss bed under a few random clicks across the note's length.
    f1.Bandpass(3000, 0.5); f2.Highpass(1500);
    // The one noise hit that follows the event's length, so holding it with "_" in the pattern
    // stretches the bed.
    const int64_t n = static_cast<int64_t>(e.length * kSr);
    for (int64_t i = 0; i < n; ++i) AddAt(out, start + i, f1.Process(rng.Bipolar()) * 0.05 * e.velocity);
    const int clicks = 2 + static_cast<int>(rng.Uniform() * 4);
    for (int k = 0; k < clicks; ++k) {
      const int64_t at = start + static_cast<int64_t>(rng.Uniform() * n);
      const double amp = (0.3 + 0.7 * rng.Uniform()) * (rng.Uniform() < 0.5 ? -1 : 1);
      // Each click is a single impulse into f2, followed by 39 samples of its ringing. The hiss
      // above goes through f1 alone, so the two do not disturb each other.
      for (int j = 0; j < 40; ++j) AddAt(out, at + j, f2.Process(j == 0 ? amp : 0) * 0.8 * e.velocity);
    }
  } else {  // woodblock-like tick
    // Also the fallback for a lane with no sound of its own: a 1400 Hz sine at tune 0.
    double ph = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(0.08 * kSr); ++i) {
      ph += 1400 * std::pow(2.0, e.tune / 12) / kSr;
      AddAt(out, start + i, std::sin(2 * kPi * ph) * std::exp(-(i / kSr) / 0.015) * e.velocity);
    }
  }
}

// ---- pitched effects ------------------------------------------------------------------

void RenderFxNote(std::vector<float>& out, const NoteEvent& e, const InstrumentSrc& inst, Rng& rng) {
  // The riser and the scratch follow the event's length; the other styles have a fixed duration
  // and ignore it. An unknown style becomes the blip at the end.
  const std::string& s = inst.style;
  const int64_t start = static_cast<int64_t>(std::llround(e.start * kSr));
  const double f0 = MidiHz(e.pitch);
  double ph = 0, ph2 = 0;
  Biquad lp, bp;
  if (s == "bubbles" || s == "drops") {
    // A drop starts an octave below its note and a bubble seven semitones below. Both close in
    // exponentially and never overshoot.
    const double dur = s == "drops" ? 0.35 : 0.18;
    for (int64_t i = 0; i < static_cast<int64_t>(dur * kSr); ++i) {
      const double t = i / kSr;
      // A quick chirp up onto the note, where it rings: the sound sits on the written pitch.
      const double f = f0 * std::pow(2.0, -(s == "drops" ? 12 : 7) * std::exp(-t / (s == "drops" ? 0.02 : 0.008)) / 12.0);
      ph += f / kSr;
      const double env = std::min(1.0, t / 0.003) * std::exp(-t / (dur / 4));
      AddAt(out, start + i, std::sin(2 * kPi * ph) * env * e.velocity);
    }
  } else if (s == "sparkle" || s == "chime") {
    // Two-operator frequency modulation. A ratio of 2 keeps the partials harmonic for the chime,
    // while 3.5 puts partials between the harmonics for the sparkle.
    const double dur = s == "chime" ? 1.6 : 0.9, ratio = s == "chime" ? 2.0 : 3.5;
    for (int64_t i = 0; i < static_cast<int64_t>(dur * kSr); ++i) {
      const double t = i / kSr;
      ph += f0 / kSr;
      ph2 += f0 * ratio / kSr;
      // The modulation fades within a fraction of a second, so a bright strike turns into a nearly
      // pure sine.
      const double idx = 2.5 * std::exp(-t / 0.08);
      const double env = std::min(1.0, t / 0.002) * std::exp(-t / (dur / 5));
      AddAt(out, start + i, std::sin(2 * kPi * ph + idx * std::sin(2 * kPi * ph2)) * env * 0.7 * e.velocity);
    }
  } else if (s == "zap" || s == "laser") {
    const double dur = s == "laser" ? 0.16 : 0.22;
    lp.Lowpass(s == "laser" ? 9000 : 2500, 2.0);
    for (int64_t i = 0; i < static_cast<int64_t>(dur * kSr); ++i) {
      const double t = i / kSr;
      // The sweep comes from above: a laser starts two octaves over the note, at four times its
      // frequency, and has 8.8 semitones left after 35 ms.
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
      // Exponential sweep from 300 to 6000 Hz, equal in octaves per time: halfway through the note
      // it is at 1342 Hz.
      if ((i & 31) == 0) bp.Bandpass(300 * std::pow(20.0, k), 3.0);
      // The sine under the noise climbs one octave, from f0 to 2 * f0.
      ph += f0 * (1 + k) / kSr;
      // k * k keeps the swell low for most of the note, and the second factor closes it over the
      // last 20 ms.
      const double env = k * k * std::min(1.0, (n - i) / (0.02 * kSr));
      AddAt(out, start + i, (bp.Process(rng.Bipolar()) * 1.2 + 0.15 * std::sin(2 * kPi * ph)) * env * e.velocity);
    }
  } else if (s == "scratch") {
    // A record pushed back and forth: a saw buzz through a band-pass whose pitch wobbles.
    const int64_t n = static_cast<int64_t>(std::max(0.08, e.length) * kSr);
    for (int64_t i = 0; i < n; ++i) {
      const double t = i / kSr;
      // One full sine cycle per note, so the record stands still at the start, the middle and the
      // end. Its absolute value drives the pitch between 0.25 and 1.75 times f0.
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

// The instrument's place in the mix: a 24 dB/octave high-pass and a bell cut where a full
// stage piles up.
void ShapeTone(std::vector<float>& buf, const InstrumentSrc& inst) {
  // A high-pass of 0 means none. The q values 0.54 and 1.31 are those of a fourth-order
  // Butterworth filter, so the pair has no bump and is 3 dB down at the corner.
  if (inst.highpass > 0) {
    Biquad a, b;
    a.Highpass(inst.highpass, 0.54);
    b.Highpass(inst.highpass, 1.31);
    for (float& v : buf) v = static_cast<float>(b.Process(a.Process(v)));
  }
  if (inst.dip != 0) {
    Biquad d;
    // The sign of dip is ignored: 3 and -3 both cut 3 dB at 350 Hz.
    d.Peaking(350, 0.9, -std::fabs(inst.dip));
    for (float& v : buf) v = static_cast<float>(d.Process(v));
  }
}

// Linear fade from 1 at `from` to 1 / (to - from) on the last frame. `to` is cut to the buffer,
// and with an empty range the loop does not run, so the division by zero cannot happen. `from`
// must not be negative.
void FadeOut(std::vector<float>& buf, int64_t from, int64_t to) {
  to = std::min<int64_t>(to, buf.size());
  for (int64_t i = from; i < to; ++i) buf[i] *= static_cast<float>(static_cast<double>(to - i) / (to - from));
}

}  // namespace

// ---- sequencing ------------------------------------------------------------------------

int DrumNote(const std::string& lane) {
  // General MIDI percussion keys, apart from "snap", which shares the clap's key, and "crackle",
  // which has 0.
  static const std::pair<const char*, int> table[] = {
      {"kick", 36}, {"kick2", 35}, {"snare", 38}, {"snare2", 40}, {"rim", 37}, {"clap", 39},
      {"hat", 42}, {"pedalhat", 44}, {"openhat", 46}, {"tomlo", 45}, {"tommid", 47}, {"tomhi", 50},
      {"crash", 49}, {"ride", 51}, {"ridebell", 53}, {"tamb", 54}, {"cowbell", 56}, {"bongohi", 60},
      {"bongolo", 61}, {"congamute", 62}, {"congahi", 63}, {"congalo", 64}, {"timbale", 65},
      {"agogo", 67}, {"cabasa", 69}, {"maracas", 70}, {"claves", 75}, {"woodblock", 76},
      {"triangle", 81}, {"shaker", 82}, {"snap", 39}, {"crackle", 0}};
  for (const auto& [n, v] : table)
    if (lane == n) return v;
  // An unknown lane yields -1, which RenderProgram skips as a pitch outside 0 to 127.
  return -1;
}

namespace {

// Metric weight of a step: the downbeat strongest, then the backbeats, the other beats, the
// off-beat eighths and the sixteenths.
double MetricWeight(int step, int steps, int beatsPerBar) {
  // With 16 steps and 4 beats perBeat is 4: steps 4 and 12 weigh 0.96, step 8 weighs 0.9, step 2
  // weighs 0.78 and step 1 weighs 0.64. The max calls keep both divisions away from zero.
  const int perBeat = std::max(1, steps / std::max(1, beatsPerBar));
  if (step == 0) return 1.0;
  if (step % perBeat == 0) return (step / perBeat) % 2 == 1 ? 0.96 : 0.9;
  if (perBeat >= 2 && step % (perBeat / 2) == 0) return 0.78;
  return 0.64;
}

// The triad of a "C" token voiced close to the previous one (smallest total movement), from
// close inversions and open spreads whose lowest note stays in the instrument's register.
std::vector<int> VoiceChord(int root, int third, int registerLow, const std::vector<int>& previous) {
  // Entries count chord tones upwards: 0 to 2 are root, third and fifth, 3 to 5 the same an octave
  // higher. {1, 2, 3} is thus the first inversion, or 4, 7 and 12 semitones above the root in
  // major.
  static const int shapes[][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {0, 2, 4}, {1, 3, 5}, {2, 4, 6}};
  const int tones[3] = {0, third, 7};
  std::vector<int> best;
  int bestCost = 1 << 30;
  for (const auto& sh : shapes)
    for (int oct = -2; oct <= 2; ++oct) {
      std::vector<int> v;
      for (int k : sh) v.push_back(root + 12 * oct + tones[k % 3] + 12 * (k / 3));
      // The window is 13 semitones wide, so the root position fits in some octave as long as the
      // root lies near the register.
      if (v.front() < registerLow - 2 || v.front() > registerLow + 10) continue;
      int cost = 0;
      // Sum of how far each voice moves, so `previous` must hold three notes. From 60 64 67 to 60
      // 65 69 costs 0 + 1 + 2 = 3.
      for (size_t i = 0; i < 3; ++i) cost += std::abs(v[i] - previous[i]);
      // Open spreads thin out the low middle, where the stage gets thick.
      if (sh[2] - sh[0] > 2) cost -= 1;
      // The strict comparison lets the earlier shape and the lower octave win a tie, which keeps
      // the choice repeatable.
      if (cost < bestCost) { bestCost = cost; best = v; }
    }
  return best;
}

constexpr int kTopSungNote = 77;  // F5: above it a voice folds down an octave (a singer's range)

}  // namespace

// Walks each lane bar by bar and turns its tokens into events: "." is a rest, "_" lengthens what
// sounds, and anything else strikes. Lanes are handled one after another, so the events are not
// sorted by time across lanes; RenderProgram sorts its own list.
std::vector<NoteEvent> Sequence(const LevelSrc& level, const PatternSrc& p, const InstrumentSrc& inst,
                                int bars) {
  const Harmony h = ParseHarmony(level);
  // At 120 bpm with 4 beats a bar lasts 2 s, and each of 16 steps 0.125 s.
  const double barLen = level.beatsPerBar * 60.0 / level.bpm;
  const double stepLen = barLen / p.steps;
  // MIDI number of the C that opens the octave: octave 4 gives 60.
  const int base = 12 * (inst.octave + 1);
  std::vector<NoteEvent> events;
  size_t syl = 0;
  // Pattern, instrument and mode all enter the seed, so the same pattern varies differently on
  // another instrument.
  const uint64_t seed = Hash(p.name + "/" + inst.name + "/" + level.modeId);
  const int totalSteps = std::max(1, bars * p.steps);
  for (const LaneSrc& lane : p.lanes) {
    const bool drums = lane.name != "notes";
    const bool ghostLane = lane.name == "snare" || lane.name == "snare2" || lane.name == "rim";
    std::vector<size_t> holding;  // events that a "_" extends (across a bar line too)
    // Root position of the tonic triad, the point from which VoiceChord measures its first chord.
    std::vector<int> voicing = {base + h.tonic, base + h.tonic + (h.minor ? 3 : 4), base + h.tonic + 7};
    for (int bar = 0; bar < bars; ++bar) {
      // A lane with fewer bars than the loop repeats, so it must have at least one bar.
      std::istringstream in(lane.bars[bar % lane.bars.size()]);
      std::vector<std::string> tokens;
      for (std::string t; in >> t;) tokens.push_back(t);
      const NoteToken rootToken{NoteKind::ChordTone, 0, 0, 0};
      const int root = TokenPitch(rootToken, h, bar, base);
      const std::array<int, 3> chord = ChordTones(h, bar);
      // Semitones from root to third. Adding 12 before the modulo keeps the result from going
      // negative if the third is numbered below the root.
      const int third = (chord[1] - chord[0] + 12) % 12;
      for (int s = 0; s < static_cast<int>(tokens.size()); ++s) {
        const std::string& t = tokens[s];
        // Every step has a generator of its own, so editing one token leaves the variation of the
        // others alone. Bar and step map to different numbers as long as a bar has at most 64
        // steps.
        Rng r(Hash(lane.name + std::to_string(bar * 64 + s), seed));
        // The accent curve over the loop: strongest at its start (and so at the wrap).
        const double arc = 0.94 + 0.06 * std::cos(2 * kPi * (bar * p.steps + s) / totalSteps);
        const double metric = MetricWeight(s, p.steps, level.beatsPerBar);
        if (t == "." && ghostLane && (s == 7 || s == 9 || s == 15) && tokens[s - 1] == "." &&
            r.Uniform() < 0.3) {
          // A ghost note in a rest before or after a backbeat: felt more than heard.
          NoteEvent g;
          g.start = bar * barLen + s * stepLen + ((s % 2 == 1) ? level.swing * stepLen : 0);
          g.length = stepLen;
          g.velocity = static_cast<float>(0.2 + 0.08 * r.Uniform());
          g.lane = lane.name;
          g.pitch = DrumNote(lane.name);
          events.push_back(g);
          // A "_" after a ghost note must neither stretch it nor reach back to the hit before it.
          holding.clear();
          continue;
        }
        if (t == ".") { holding.clear(); continue; }
        if (t == "_") {
          // "_" adds a step to every note of the last strike, so one strike and two holds last
          // three steps. After a rest the list is empty and nothing happens.
          for (size_t k : holding) events[k].length += stepLen;
          continue;
        }
        double vel = 0.8;
        std::optional<NoteToken> note;
        if (drums) {
          // Accent, soft hit, and everything else as a normal hit.
          vel = t == "X" ? 1.0 : t == "o" ? 0.38 : 0.82;
        } else {
          note = ParseNoteToken(t);
          if (!note) throw ContentError("pattern \"" + p.name + "\": lanes.notes: unknown token \"" + t + "\"");
          // A velocity of 0 means that the token gave none, so 0.8 stays.
          if (note->velocity > 0) vel = note->velocity;
        }
        // Velocity follows the metre and the accent curve, with a little randomness.
        vel *= drums ? (0.6 + 0.4 * metric) * arc * (1 + 0.07 * r.Bipolar())
                     : (0.8 + 0.2 * metric) * arc * (1 + 0.06 * r.Bipolar());
        vel = std::clamp(vel, 0.05, 1.0);
        NoteEvent e;
        // Swing delays every odd step by that fraction of a step: 0.2 at 0.125 s per step is 25
        // ms.
        e.start = bar * barLen + s * stepLen + ((s % 2 == 1) ? level.swing * stepLen : 0);
        // Players off the drums sit a few milliseconds around the grid.
        if (!drums) e.start = std::max(0.0, e.start + 0.004 * r.Bipolar() + 0.002);
        e.length = stepLen;
        e.velocity = static_cast<float>(vel);
        e.lane = lane.name;
        holding.clear();
        std::vector<int> pitches;
        if (drums) {
          pitches.push_back(DrumNote(lane.name));
        } else if (note->kind == NoteKind::Triad) {
          // The chosen voicing becomes the reference for the next chord, so the voices move
          // smoothly through the bars.
          voicing = VoiceChord(root, third, base, voicing);
          pitches = voicing;
        } else {
          pitches.push_back(TokenPitch(*note, h, bar, base));
        }
        if (inst.kind == InstrumentKind::Voice)
          for (int& pitch : pitches)
            while (pitch > kTopSungNote) pitch -= 12;
        // The words advance once per struck token. Rests and holds use none up, a chord shares one
        // syllable, and the list starts over when it runs out.
        if (!drums && !p.syllables.empty()) e.syllable = p.syllables[syl++ % p.syllables.size()];
        for (size_t k = 0; k < pitches.size(); ++k) {
          e.pitch = pitches[k];
          // A chord becomes one event per pitch. Each index is kept, so a following "_" extends
          // the whole chord.
          holding.push_back(events.size());
          events.push_back(e);
          if (pitches.size() > 1) e.start += 0.003;  // a chord rolls up by a few milliseconds
        }
      }
    }
  }
  return events;
}

// ---- renderer ------------------------------------------------------------------------

struct Renderer::Fluid {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::string fluidR3;            // file of "fluidr3" (the --soundfont option)
  std::map<std::string, int> ids;  // source name -> SoundFont id, each loaded once
};

Renderer::Renderer(const std::string& soundFont) : fluid_(std::make_unique<Fluid>()) {
  // Silences FluidSynth's warnings and chatter; only the panic and error levels keep their output.
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
    if (level != FLUID_PANIC && level != FLUID_ERR) fluid_set_log_function(level, nullptr, nullptr);
  fluid_->settings = new_fluid_settings();
  // The settings come before the synth is created from them, since it takes its sample rate at
  // that point. Its own reverb and chorus stay off because the callers add theirs with Reverb.
  fluid_settings_setnum(fluid_->settings, "synth.sample-rate", kSr);
  fluid_settings_setint(fluid_->settings, "synth.reverb.active", 0);
  fluid_settings_setint(fluid_->settings, "synth.chorus.active", 0);
  fluid_settings_setint(fluid_->settings, "synth.cpu-cores", 1);
  fluid_settings_setint(fluid_->settings, "synth.polyphony", 256);
  fluid_settings_setnum(fluid_->settings, "synth.gain", 0.4);
  fluid_->synth = new_fluid_synth(fluid_->settings);
  fluid_->fluidR3 = soundFont;
  // Loads the main SoundFont right away, so a bad path is reported here and not at the first note.
  SoundFontId("fluidr3");
}

// The synth was built on the settings, so it has to go first.
Renderer::~Renderer() {
  if (fluid_->synth) delete_fluid_synth(fluid_->synth);
  if (fluid_->settings) delete_fluid_settings(fluid_->settings);
}

// Loads a SoundFont on its first use and returns the remembered id afterwards. The constructor's
// path takes precedence for "fluidr3"; if it is empty, the table's file is used. The table also
// gives the package name for the error text.
int Renderer::SoundFontId(const std::string& source) {
  auto it = fluid_->ids.find(source);
  if (it != fluid_->ids.end()) return it->second;
  std::string file = source == "fluidr3" ? fluid_->fluidR3 : "";
  std::string package;
  for (const SoundSource& s : SoundSources())
    if (source == s.name) {
      if (file.empty()) file = s.file;
      package = s.package;
    }
  if (file.empty()) throw ContentError("unknown SoundFont \"" + source + "\"");
  // The 0 keeps the load from reassigning channel presets; RenderProgram selects its program
  // explicitly.
  const int id = fluid_synth_sfload(fluid_->synth, file.c_str(), 0);
  if (id == FLUID_FAILED) throw ContentError(file + ": cannot load the SoundFont (package " + package + ")");
  return fluid_->ids[source] = id;
}

// An empty string means that the preset does not exist, and DrumBank and Describe use it as that
// test.
std::string Renderer::PresetName(const std::string& source, int bank, int program) {
  fluid_sfont_t* sf = fluid_synth_get_sfont_by_id(fluid_->synth, SoundFontId(source));
  fluid_preset_t* p = sf ? fluid_sfont_get_preset(sf, bank, program) : nullptr;
  return p ? fluid_preset_get_name(p) : "";
}

std::string Renderer::Describe(const InstrumentSrc& inst) {
  if (inst.kind != InstrumentKind::Gm && inst.kind != InstrumentKind::GmDrums)
    return "own synthesis \"" + inst.style + "\"";
  const bool drums = inst.kind == InstrumentKind::GmDrums;
  auto one = [&](const std::string& source, int bank, int program) {
    const std::string name = PresetName(source, bank, program);
    return source + " " + std::to_string(bank) + ":" + std::to_string(program) + " \"" +
           (name.empty() ? "missing" : name) + "\"";
  };
  std::string d = one(inst.source, drums ? DrumBank(inst) : inst.bank, inst.program);
  for (const LayerSrc& l : inst.layers) {
    std::ostringstream g;
    // Printed through a stream so that a gain reads "-6" and not "-6.000000".
    g << l.gain;
    d += " + " + one(l.source, l.bank, l.program) + " at " + g.str() + " dB";
  }
  return d;
}

// A bank given in the instrument wins. Otherwise the kit is looked for in 128 first, and 0 is the
// fallback.
int Renderer::DrumBank(const InstrumentSrc& inst) {
  // GM kits sit in bank 128; a SoundFont of one kit (the AVL kits) keeps it in bank 0.
  return inst.bank != 0 ? inst.bank : (PresetName(inst.source, 128, inst.program).empty() ? 0 : 128);
}

std::vector<float> Renderer::RenderGm(const InstrumentSrc& inst, const std::vector<NoteEvent>& events,
                                      int64_t frames) {
  const bool drums = inst.kind == InstrumentKind::GmDrums;
  std::vector<float> out = RenderProgram(inst, inst.source, drums ? DrumBank(inst) : inst.bank, inst.program,
                                         events, frames);
  for (const LayerSrc& l : inst.layers) {
    const std::vector<float> layer = RenderProgram(inst, l.source, l.bank, l.program, events, frames);
    // Layers play the same events, and their gain is in dB relative to the main program: -6 scales
    // by 0.5.
    const float g = static_cast<float>(std::pow(10.0, l.gain / 20));
    for (int64_t i = 0; i < frames; ++i) out[i] += g * layer[i];
  }
  return out;
}

// Plays the events on the shared synth and returns their mono mix. The synth is reset before and
// after, so neither ringing notes nor bent channels leak from one instrument into the next.
std::vector<float> Renderer::RenderProgram(const InstrumentSrc& inst, const std::string& source, int bank,
                                           int program, const std::vector<NoteEvent>& events, int64_t frames) {
  fluid_synth_t* s = fluid_->synth;
  const int sfid = SoundFontId(source);
  fluid_synth_system_reset(s);
  const bool drums = inst.kind == InstrumentKind::GmDrums;
  // Retuned hits play on a drum channel of their own, bent by the pitch wheel (12 semitones
  // of range); a kit has few lanes, so the 16 channels are plenty.
  std::map<long, int> channelOfTune;
  auto channelFor = [&](double tune) {
    // Rounding to a thousandth of a semitone gives equal tunings the same key and with it the same
    // channel, which plain doubles would not guarantee.
    const long key = std::lround(tune * 1000);
    auto it = channelOfTune.find(key);
    if (it != channelOfTune.end()) return it->second;
    // Starts with channel index 9, MIDI's usual drum channel. Pitched instruments stay on channel
    // 0, as their events pass a tune of 0.
    static const int order[] = {9, 10, 11, 12, 13, 14, 15, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const int chan = drums ? order[std::min<size_t>(channelOfTune.size(), 15)] : 0;
    if (drums) fluid_synth_set_channel_type(s, chan, CHANNEL_TYPE_DRUM);
    if (fluid_synth_program_select(s, chan, sfid, bank, program) != FLUID_OK)
      throw ContentError("instrument \"" + inst.name + "\": " + source + " has no program " + std::to_string(bank) +
                         ":" + std::to_string(program));
    if (tune != 0) {
      fluid_synth_pitch_wheel_sens(s, chan, 12);
      // 8192 is the wheel's centre, and the range of 12 semitones fills each half. A tune of 3
      // gives 8192 + 2048 = 10240; a full 12 would be 16384, one past the top, hence the clamp.
      fluid_synth_pitch_bend(s, chan, std::clamp(8192 + static_cast<int>(std::lround(tune / 12 * 8192)), 0, 16383));
    }
    channelOfTune[key] = chan;
    return chan;
  };
  // Selects the program before looking at the events, so a missing one is reported even for an
  // empty list.
  channelFor(0);
  struct Ev { int64_t frame; bool on; int key; int vel; int chan; };
  std::vector<Ev> evs;
  for (const NoteEvent& e : events) {
    if (e.pitch < 0 || e.pitch > 127) continue;
    const int chan = channelFor(drums ? e.tune : 0);
    const int64_t on = std::llround(e.start * kSr);
    // Released at 95 % of the length, which leaves a gap before the next strike of the same key: a
    // 0.125 s step is let go after 0.119 s.
    const int64_t off = std::llround((e.start + e.length * 0.95) * kSr);
    // The velocity is at least 1, because MIDI reads a note-on with velocity 0 as a note-off.
    evs.push_back({on, true, e.pitch, std::clamp(static_cast<int>(e.velocity * 127), 1, 127), chan});
    // At least one frame after the strike, or the sort below would put the release first and the
    // note would hang.
    evs.push_back({std::max(off, on + 1), false, e.pitch, 0, chan});
  }
  // On the same frame releases come before strikes. Otherwise the end of an old note would cut off
  // a new one on the same key.
  std::stable_sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) {
    return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
  });
  std::vector<float> l(frames), r(frames);
  int64_t pos = 0;
  // Advances the synth to frame `to` in blocks. Its clock moves only by rendering, so each event
  // is sent once the audio before it is written. Events past the end render nothing more.
  auto renderTo = [&](int64_t to) {
    to = std::min(to, frames);
    while (pos < to) {
      const int n = static_cast<int>(std::min<int64_t>(to - pos, 4096));
      fluid_synth_write_float(s, n, l.data() + pos, 0, 1, r.data() + pos, 0, 1);
      pos += n;
    }
  };
  for (const Ev& e : evs) {
    renderTo(e.frame);
    if (e.on) fluid_synth_noteon(s, e.chan, e.key, e.vel);
    else fluid_synth_noteoff(s, e.chan, e.key);
  }
  renderTo(frames);
  fluid_synth_system_reset(s);
  std::vector<float> mono(frames);
  for (int64_t i = 0; i < frames; ++i) mono[i] = 0.5f * (l[i] + r[i]);
  return mono;
}

// FluidSynth plays the two GM kinds; the others are synthesised here into a buffer of exactly
// `frames` samples. One generator runs through all the notes, so adding or removing one changes
// the noise of those after it.
std::vector<float> Renderer::Render(const InstrumentSrc& inst, const std::vector<NoteEvent>& events,
                                    int64_t frames) {
  if (inst.kind == InstrumentKind::Gm || inst.kind == InstrumentKind::GmDrums)
    return RenderGm(inst, events, frames);
  std::vector<float> out(frames);
  Rng rng(Hash(inst.name));
  for (const NoteEvent& e : events) {
    // Tested before the kind, so a voice instrument with drum lanes gets hits and not sung notes.
    if (IsLaneInstrument(inst)) RenderHit(out, e, inst.style, rng);
    else if (inst.kind == InstrumentKind::Voice) RenderVoiceNote(out, e, inst, rng);
    else RenderFxNote(out, e, inst, rng);
  }
  return out;
}

// Returns 0 if the clip is shorter than one frame or no peak is found; callers take that as having
// no pitch.
double HitPitchHz(const std::vector<float>& hit, double lowHz, double highHz) {
  // Frames of 43 ms every 11 ms; in each the strongest peak between lowHz and highHz (a DFT of
  // just those bins, zero-padded to 5.9 Hz, parabolic between bins), averaged in log frequency
  // weighted by its power: a hit that sweeps or glides sits on its centre, not its attack.
  const int frame = 2048, hop = 512, pad = 8192;
  const double binHz = static_cast<double>(kSampleRate) / pad;
  // One more bin at each end gives a peak at the edge of the range both neighbours, which the
  // parabola needs.
  const int k0 = std::max(1, static_cast<int>(lowHz / binHz) - 1), k1 = static_cast<int>(highHz / binHz) + 2;
  std::vector<double> window(frame), cosT(pad), sinT(pad);
  for (int i = 0; i < frame; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / (frame - 1));
  // One full turn in pad steps. The phase below moves k entries per sample and wraps, which
  // replaces a sin and a cos per sample and bin.
  for (int i = 0; i < pad; ++i) { cosT[i] = std::cos(2 * kPi * i / pad); sinT[i] = std::sin(2 * kPi * i / pad); }
  double sumW = 0, sumLog = 0;
  std::vector<double> power(k1 - k0 + 1);
  for (size_t at = 0; at + frame <= hit.size(); at += hop) {
    for (int k = k0; k <= k1; ++k) {
      double re = 0, im = 0;
      // Only `frame` samples are summed although the angle step is that of `pad`: this is the
      // zero-padding, without storing any zeros.
      for (int i = 0, ph = 0; i < frame; ++i, ph = (ph + k) % pad) {
        const double v = hit[at + i] * window[i];
        re += v * cosT[ph];
        im -= v * sinT[ph];
      }
      power[k - k0] = re * re + im * im;
    }
    double best = 0, bestHz = 0;
    for (int k = k0 + 1; k < k1; ++k) {
      const double p = power[k - k0], hz = k * binHz;
      // Keeps local maxima inside the range that beat the best so far; a slope running out of the
      // range is no peak.
      if (hz < lowHz || hz > highHz || p < power[k - k0 - 1] || p < power[k - k0 + 1] || p <= best) continue;
      const double a = std::log(power[k - k0 - 1] + 1e-30), b = std::log(p + 1e-30), c = std::log(power[k - k0 + 1] + 1e-30);
      // Vertex of the parabola through the three log powers, in bins from k. Equal neighbours give
      // 0, and the test avoids dividing by zero on a flat top.
      const double d = a - 2 * b + c != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
      best = p;
      bestHz = (k + d) * binHz;
    }
    if (best > 1e-12 && bestHz > 0) {
      sumW += best;
      // Averaging logarithms treats octaves evenly: frames of equal power at 100 and 400 Hz give
      // 200 Hz, not 250.
      sumLog += best * std::log2(bestHz);
    }
  }
  return sumW > 0 ? std::exp2(sumLog / sumW) : 0;
}

// Measures the tone of one hit at a given tuning. Rendering and analysing are slow, so results are
// cached, including the 0 of a lane without a pitch. The key holds the instrument's name, which
// therefore has to be unique within one Renderer.
double Renderer::BodyHz(const InstrumentSrc& inst, const std::string& lane, double tune) {
  const std::string key = inst.name + "/" + lane + "/" + std::to_string(std::lround(tune * 1000));
  auto it = bodyHz_.find(key);
  if (it != bodyHz_.end()) return it->second;
  double lo = 0, hi = 0;
  double hz = 0;
  if (PitchedLane(lane, inst.kind != InstrumentKind::GmDrums, lo, hi)) {
    NoteEvent e;
    e.length = 0.125;
    e.pitch = DrumNote(lane);
    e.lane = lane;
    e.tune = tune;
    hz = HitPitchHz(Render(inst, {e}, kSampleRate / 2), lo, hi);
  }
  return bodyHz_[key] = hz;
}

// Sets e.tune, which the renderers read, so it must run before Render. Each lane is measured once
// and all its hits share the result, so a drum keeps one pitch through the loop.
void Renderer::TunePercussion(const LevelSrc& level, const InstrumentSrc& inst, std::vector<NoteEvent>& events) {
  if (!IsLaneInstrument(inst)) return;
  const Harmony h = ParseHarmony(level);
  std::map<std::string, double> tuneOf;
  for (NoteEvent& e : events) {
    auto it = tuneOf.find(e.lane);
    if (it == tuneOf.end()) {
      // Nearest tonic or fifth to the measured body tone; a second pass corrects what the
      // bend did not move exactly (a drum's partials do not all follow the wheel).
      double tune = 0;
      for (int pass = 0; pass < 2; ++pass) {
        const double hz = BodyHz(inst, e.lane, tune);
        // Without a measurable tone the lane keeps the tuning reached so far, which on the first
        // pass is none.
        if (hz <= 0) break;
        const double note = 69 + 12 * std::log2(hz / 440.0);
        double best = 0, bestDist = 99;
        // Looks through the octaves for the closest tonic or fifth. In C, a drum at 41.3 is 1.7
        // below the G at 43 and 5.3 above the C at 36, so it goes up 1.7 semitones.
        for (int target : {h.tonic, h.tonic + 7})
          for (int oct = -1; oct <= 11; ++oct) {
            const double d = 12.0 * oct + target % 12 - note;
            if (std::fabs(d) < std::fabs(bestDist)) { bestDist = d; best = d; }
          }
        // Within a quarter of a semitone the drum counts as in tune and is not bent further.
        if (std::fabs(best) < 0.25) break;
        tune += best;
      }
      it = tuneOf.emplace(e.lane, tune).first;
    }
    e.tune = it->second;
  }
}

// How far the strongest harmonic between 2 and 4 kHz lies above the fundamental, in dB, averaged
// over five vowels. The result is negative when the fundamental dominates, and 0 for an instrument
// that does not sing.
double VoicePresenceDb(Renderer& r, const InstrumentSrc& inst) {
  if (inst.kind != InstrumentKind::Voice || IsLaneInstrument(inst)) return 0;
  // The G above the instrument's base C: octave 3 gives 55, or 196 Hz.
  const int pitch = 12 * (inst.octave + 1) + 7;
  const double f0 = MidiHz(pitch);
  double sum = 0;
  int vowels = 0;
  for (const char* syllable : {"ah", "eh", "ee", "oh", "oo"}) {
    NoteEvent e;
    e.pitch = pitch;
    e.length = 1.2;
    e.syllable = syllable;
    e.lane = "notes";
    std::vector<float> note = r.Render(inst, {e}, kSampleRate * 3 / 2);
    // Measured after the tone shaping, as in the loops, because its high-pass can weaken the
    // fundamental.
    ShapeTone(note, inst);
    // Power of one harmonic over the held vowel (Hann window), searched +-3 % for the vibrato.
    const int64_t from = kSampleRate / 4, n = kSampleRate * 4 / 5;
    auto harmonic = [&](double hz) {
      double best = 0;
      for (double d = -0.03; d <= 0.0301; d += 0.005) {
        const double w = 2 * kPi * hz * (1 + d) / kSr;
        double re = 0, im = 0;
        for (int64_t i = 0; i < n; ++i) {
          const double v = note[from + i] * (0.5 - 0.5 * std::cos(2 * kPi * i / n));
          re += v * std::cos(w * i);
          im += v * std::sin(w * i);
        }
        best = std::max(best, re * re + im * im);
      }
      return best;
    };
    const double fundamental = harmonic(f0);
    double top = 0;
    // From the first harmonic at or above 2 kHz: at 196 Hz these are numbers 11 to 20.
    for (int h = static_cast<int>(std::ceil(2000 / f0)); h * f0 <= 4000; ++h) top = std::max(top, harmonic(h * f0));
    if (fundamental <= 0) continue;
    sum += 10 * std::log10(std::max(top, 1e-30) / fundamental);
    ++vowels;
  }
  return vowels ? sum / vowels : 0;
}

int64_t LoopFrames(const LevelSrc& level) { return std::llround(level.timeReset * kSr); }

// The frames after the loop's end continue the sound of its last frame. Fading them out over the
// start makes the jump back seamless, so the buffer must be longer than loopFrames by the fade; if
// it is not, the fade is shortened.
void CrossfadeLoop(std::vector<float>& buf, int64_t loopFrames, int64_t fadeFrames) {
  fadeFrames = std::min<int64_t>(fadeFrames, static_cast<int64_t>(buf.size()) - loopFrames);
  // Equal-power: what follows the loop's end fades out over its start, which fades in.
  for (int64_t i = 0; i < fadeFrames; ++i) {
    // Runs from 0 to a quarter turn, and sin² + cos² = 1 holds the power steady while the two
    // unrelated signals cross.
    const double k = 0.5 * kPi * (i + 0.5) / fadeFrames;
    buf[i] = static_cast<float>(buf[i] * std::sin(k) + buf[loopFrames + i] * std::cos(k));
  }
  buf.resize(loopFrames);
}

// Adds what rings past the loop's end onto its start, as it would sound on the next pass. The
// modulo also handles a tail longer than the loop: with 100 frames, frame 250 lands on 50.
// loopFrames must be above zero.
void WrapTail(std::vector<float>& buf, int64_t loopFrames) {
  for (size_t i = loopFrames; i < buf.size(); ++i) buf[i % loopFrames] += buf[i];
  buf.resize(loopFrames);
}

std::vector<float> RenderLoop(Renderer& r, const ContentSources& c, const LevelSrc& level,
                              const CharacterSrc& ch, const VariationSrc& v) {
  const InstrumentSrc& inst = c.instruments.at(ch.instrument);
  const PatternSrc& p = c.patterns.at(v.pattern);
  // A variation with 0 bars takes the level's count.
  const int bars = v.bars > 0 ? v.bars : level.bars;
  const int64_t loop = LoopFrames(level);
  const int64_t tail = std::llround(c.wrapTail * kSr);
  std::vector<NoteEvent> events = Sequence(level, p, inst, bars);
  r.TunePercussion(level, inst, events);
  // Renders loop plus tail, so that releases and reverb have room before WrapTail folds them back.
  std::vector<float> buf = r.Render(inst, events, loop + tail);
  ShapeTone(buf, inst);
  // Must come before WrapTail: only then does the reverb of the last notes reach the start of the
  // loop.
  Reverb(buf, inst.reverb, 0.78);
  // The last half second of the tail fades, so cutting it leaves no step inside the loop.
  FadeOut(buf, loop + tail - std::min<int64_t>(tail, kSampleRate / 2), loop + tail);
  WrapTail(buf, loop);
  return buf;
}

int64_t PhraseFrames(const LevelSrc& level, const ComboSrc& combo) {
  return std::llround(combo.loops * level.timeReset * kSr);
}

std::vector<NoteEvent> PhraseNotes(const ContentSources& c, const LevelSrc& level, const PhrasePartSrc& part,
                                   int bars) {
  return Sequence(level, c.patterns.at(part.pattern), c.instruments.at(part.instrument), bars);
}

std::vector<float> RenderPhrasePart(Renderer& r, const ContentSources& c, const LevelSrc& level,
                                    const ComboSrc& combo, const PhrasePartSrc& part) {
  const InstrumentSrc& inst = c.instruments.at(part.instrument);
  const int64_t frames = PhraseFrames(level, combo);
  const int64_t tail = std::llround(c.wrapTail * kSr);
  std::vector<NoteEvent> events = PhraseNotes(c, level, part, combo.bars);
  r.TunePercussion(level, inst, events);
  std::vector<float> buf = r.Render(inst, events, frames + tail);
  ShapeTone(buf, inst);
  Reverb(buf, inst.reverb, 0.78);
  // Played once, not looped: the tail is cut and the last 80 ms fade, so it ends on the grid
  // without a click.
  buf.resize(frames);
  // The min keeps the start of the fade from going negative in a phrase shorter than 80 ms.
  FadeOut(buf, frames - std::min<int64_t>(frames, kSampleRate * 8 / 100), frames);
  return buf;
}

// Builds a pad of `seconds` length that loops: struck chords and an upper line, brightened by a
// shelf, with high sines and noise on top, then reverb and a crossfade at the join.
std::vector<float> RenderTheme(Renderer& r, const ContentSources& c, const LevelSrc& level,
                               double seconds) {
  const InstrumentSrc& inst = c.instruments.at(level.themeInstrument);
  const Harmony h = ParseHarmony(level);
  const double fade = 3.0;  // s of crossfade at the join
  // Three seconds for the crossfade and two to spare; CrossfadeLoop drops what it does not use.
  const int64_t loop = std::llround(seconds * kSr), extra = std::llround((fade + 2.0) * kSr);
  const int base = 12 * (inst.octave + 1) + h.tonic;
  const int third = h.minor ? 3 : 4;
  std::vector<NoteEvent> ev;
  auto add = [&](double at, double len, int pitch, float vel) {
    NoteEvent e;
    e.start = at;
    e.length = len;
    e.pitch = pitch;
    e.velocity = vel;
    e.lane = "notes";
    ev.push_back(e);
  };
  // A pedal on tonic and fifth under a slow upper line: fits every chord of the level. Pads
  // that fade are struck again every quarter (a new strike of a key ends the old one, so they
  // abut), and everything runs on past the loop so the crossfade at the join has sound to blend.
  const double quarter = seconds / 4, total = seconds + fade + 1.0;
  for (double at = 0; at < total; at += quarter) {
    const double len = std::min(quarter - 0.05, total - at);
    add(at, len, base, 0.62f);
    add(at + 0.01, len, base + 7, 0.55f);
    // An octave up, softer: the shine that keeps the theme from sounding dull.
    add(at + 0.02, len, base + 24, 0.32f);
    add(at + 0.03, len, base + 19, 0.26f);
  }
  // One note per quarter. The pattern restarts with k % 4, so the fifth note, past the loop's end,
  // equals the first.
  const int upper[4] = {base + 12 + third, base + 12 + (h.minor ? 7 : 2), base + 12 + 7, base + 12 + third};
  for (int k = 0; k * quarter < total; ++k) add(k * quarter + 0.05, quarter - 0.1, upper[k % 4], 0.42f);
  std::vector<float> buf = r.Render(inst, ev, loop + extra);
  Biquad shelf;
  shelf.HighShelf(2500, 6.0);
  for (float& v : buf) v = static_cast<float>(shelf.Process(v));
  // Air over the pad: soft sines on tonic and fifth four and five octaves up (under 5 kHz),
  // each swelling at its own slow rate (whole cycles per loop, so the join stays smooth), and
  // a breath of band-passed noise.
  double rms = 0;
  for (int64_t i = 0; i < loop; ++i) rms += static_cast<double>(buf[i]) * buf[i];
  // The air is scaled by the level of the pad, so their balance holds for a loud or a soft
  // instrument, and a silent pad gets none.
  rms = std::sqrt(rms / std::max<int64_t>(1, loop));
  const double airPitches[] = {static_cast<double>(base + 48), base + 55.0, base + 60.0};
  Rng rng(Hash(level.modeId + "/air"));
  Biquad hiss;
  hiss.Bandpass(6000, 0.8);
  const double ph0[] = {rng.Uniform(), rng.Uniform(), rng.Uniform()};
  for (int64_t i = 0; i < static_cast<int64_t>(buf.size()); ++i) {
    const double t = i / kSr;
    double v = 0;
    for (int k = 0; k < 3; ++k) {
      double pitch = airPitches[k];
      while (MidiHz(pitch) > 5000) pitch -= 12;
      const double swell = 0.5 + 0.5 * std::sin(2 * kPi * (t * (k + 1) / seconds + ph0[k]));
      // Whole cycles per loop, so the crossfade blends the sine with itself in phase.
      const double hz = std::round(MidiHz(pitch) * seconds) / seconds;
      v += std::sin(2 * kPi * hz * t) * swell * (k == 2 ? 0.5 : 1.0);
    }
    v = v * 0.22 + hiss.Process(rng.Bipolar()) * 0.12;
    buf[i] += static_cast<float>(v * rms);
  }
  // Before the crossfade, so the reverb still ringing at the loop's end carries over into its
  // start.
  Reverb(buf, 0.4, 0.82);
  CrossfadeLoop(buf, loop, std::llround(fade * kSr));
  return buf;
}

// ---- sound effects -------------------------------------------------------------------

std::vector<float> RenderSfx(const SfxSrc& s) {
  // Most styles last exactly s.length. The shimmer gets one more second, which the crossfade at
  // the end consumes.
  const int64_t loopLen = std::llround(s.length * kSr);
  const int64_t n = s.style == "shimmer" ? loopLen + kSampleRate : loopLen;
  std::vector<float> out(n);
  Rng rng(Hash(s.name));
  std::vector<int> notes = s.notes.empty() ? std::vector<int>{72} : s.notes;
  // Seconds between note starts; the other styles strike their notes together. An arp of 4 notes
  // in 0.5 s gets min(0.09, 0.5 / 6) = 0.083 s, which leaves time for the last one to ring.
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
        ph += f0 * (1 + 1.5 * std::exp(-t / 0.01)) / kSr;
        v = std::sin(2 * kPi * ph) * std::exp(-t / 0.035);
      } else if (s.style == "click") {
        ph += f0 / kSr;
        v = std::sin(2 * kPi * ph) * std::exp(-t / 0.012) + lp.Process(rng.Bipolar()) * std::exp(-t / 0.002) * 0.4;
      } else if (s.style == "whoosh") {
        // The low-pass object is reused as a band-pass here and sweeps from 400 to 5400 Hz. The
        // update at i = 0 replaces the setting from above before the first sample.
        if ((i & 31) == 0) lp.Bandpass(400 + 5000 * t / s.length, 1.5);
        v = lp.Process(rng.Bipolar()) * std::sin(kPi * t / s.length) * 1.5;
      } else if (s.style == "marimba") {
        ph += f0 / kSr;
        // A partial two octaves up that fades in about 10 ms: the knock of the mallet.
        ph2 += f0 * 4.0 / kSr;
        v = (std::sin(2 * kPi * ph) + 0.3 * std::sin(2 * kPi * ph2) * std::exp(-t / 0.01)) * std::exp(-t / 0.09);
      } else {  // "bell", "arp", "fanfare", "shimmer"
        ph += f0 / kSr;
        ph2 += f0 * (s.style == "fanfare" ? 1.0 : 3.0) / kSr;
        const double idx = (s.style == "fanfare" ? 1.2 : 1.8) * std::exp(-t / 0.15);
        // Later notes have less time left, so they decay faster, down to a floor of 0.12 s.
        const double dec = s.style == "shimmer" ? 10.0 : std::max(0.12, (s.length - k * gap) / 4);
        v = std::sin(2 * kPi * ph + idx * std::sin(2 * kPi * ph2)) * std::exp(-t / dec);
        // Six swells per length, a whole number, so the level matches at the join. Adding k shifts
        // the notes against each other.
        if (s.style == "shimmer") v *= 0.5 + 0.5 * std::sin(2 * kPi * t * 6.0 / s.length + k);
      }
      const double atk = std::min(1.0, t / 0.002);
      // Later notes are softer, which limits the build-up where they overlap: the fourth is scaled
      // by 1 / sqrt(1.9) = 0.73.
      out[st + i] += static_cast<float>(v * atk * 0.6 / std::sqrt(1.0 + k * 0.3));
    }
  }
  if (s.style == "shimmer") {
    // The looping effect: rendered a second longer and crossfaded at the join, so it loops
    // without a new attack.
    Reverb(out, 0.3, 0.7);
    CrossfadeLoop(out, loopLen, n - loopLen);
  } else {
    Reverb(out, 0.12, 0.5);
    // The fade takes 50 ms, or a quarter of a clip shorter than 200 ms.
    FadeOut(out, n - std::min<int64_t>(n / 4, kSampleRate / 20), n);
  }
  return out;
}

// ---- dynamics, loudness --------------------------------------------------------------

double Loudness(const std::vector<float>& x, int channels) {
  // Integrated loudness in LUFS after EBU R128. It is minus infinity when nothing passes the gate,
  // as with silence or a clip shorter than one 400 ms block.
  ebur128_state* st = ebur128_init(channels, kSampleRate, EBUR128_MODE_I);
  // The library counts frames, not single samples.
  ebur128_add_frames_float(st, x.data(), x.size() / channels);
  double l = -HUGE_VAL;
  ebur128_loudness_global(st, &l);
  ebur128_destroy(&st);
  return l;
}

// Brings x to the target and returns the gain used. Silence has no finite loudness, so it stays
// unchanged and returns 1. The gain may push peaks over full scale, so limiting belongs after it.
double NormaliseLoudness(std::vector<float>& x, int channels, double target) {
  const double l = Loudness(x, channels);
  if (!std::isfinite(l)) return 1.0;
  const double g = std::pow(10.0, (target - l) / 20.0);
  for (float& v : x) v = static_cast<float>(v * g);
  return g;
}

float Peak(const std::vector<float>& buf) {
  float p = 0;
  for (float v : buf) p = std::max(p, std::fabs(v));
  return p;
}

// Look-ahead limiter on the sample peaks. It works out the gain each frame needs, spreads every
// dip over the frames before it, and smooths the result. Each frame's channels share one gain, so
// the stereo image does not shift.
void Limit(std::vector<float>& x, int channels, float ceiling, bool wrap) {
  const int64_t frames = x.size() / channels;
  if (frames == 0) return;
  const int64_t look = 96;  // frames (2 ms)
  const double release = 1.0 - std::exp(-1.0 / (0.08 * kSr));
  // A loop first runs through up to a second of its own end, so that the release at frame 0 is in
  // the state it has on a repeat.
  const int64_t pre = wrap ? std::min<int64_t>(frames, kSampleRate) : 0;  // warm-up from the loop end
  const int64_t total = pre + frames;
  // Maps a position to a frame: the first `pre` positions fall on the loop's end. Adding frames
  // before the second modulo keeps negative values in range.
  auto at = [&](int64_t i) -> int64_t { return wrap ? ((i - pre) % frames + frames) % frames : i; };
  std::vector<float> target(total + look);
  for (int64_t i = 0; i < total + look; ++i) {
    // The look-ahead past the end sees the start again for a loop, and silence for a clip played
    // once.
    const int64_t f = i < total ? at(i) : (wrap ? at(i) : -1);
    float p = 0;
    if (f >= 0)
      for (int c = 0; c < channels; ++c) p = std::max(p, std::fabs(x[f * channels + c]));
    // A peak of 1.2 under a ceiling of 0.9 needs a gain of 0.75.
    target[i] = p > ceiling ? ceiling / p : 1.0f;
  }
  // m[i] = min of target over [i, i + look]; average of m over [i - look, i] stays <= target[i].
  std::vector<float> m(total + look);
  // Holds indexes whose targets grow from front to back, so the front is the minimum of the
  // window. Each index enters and leaves once, which keeps the pass linear in the number of
  // frames.
  std::deque<int64_t> dq;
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
    const double a = sum / std::min<int64_t>(i + 1, look + 1) ;
    // At the very start there is no earlier audio to ramp down over, so the gain begins at the
    // lower value.
    const double avg = i < look ? std::min<double>(a, m[i]) : a;
    // Falls at once with the average and recovers over about 80 ms. It never exceeds the average,
    // so the bound above still holds.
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
    // Every round starts again from the unlimited x, so the limiting of failed attempts does not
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
    // Lowers the ceiling by the overshoot: a peak of 0.9 against a target of 0.861 scales it by
    // 0.957.
    ceiling = static_cast<float>(ceiling * target / tp);
  }
}

// Works in place and keeps the buffer's length, so an ending only rings out if the caller rendered
// extra frames. The dry signal stays at full level and `wet` scales what is added; 0 or less skips
// it.
void Reverb(std::vector<float>& mono, double wet, double room) {
  if (wet <= 0) return;
  // A small Schroeder/Freeverb-style room: 6 damped combs into 3 all-passes.
  static const int combLen[] = {1557, 1617, 1491, 1422, 1277, 1356};
  static const int apLen[] = {556, 441, 341};
  std::vector<std::vector<float>> comb(6), ap(3);
  // Scales the delay lengths from 44 to 48 kHz in integer arithmetic: 1557 becomes 1698. The
  // figures do not follow kSampleRate, so changing that would change the room.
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
      // A low-pass inside the feedback loop, so high frequencies die away faster than low ones.
      filt[i] = y * (1 - damp) + filt[i] * damp;
      // The comb decays only while fb is below 1; a larger room value rings longer.
      comb[i][ci[i]] = in + filt[i] * fb;
      if (++ci[i] >= comb[i].size()) ci[i] = 0;
      out += y;
    }
    for (int i = 0; i < 3; ++i) {
      float b = ap[i][ai[i]];
      // The incoming value has to be stored before the next line overwrites `out`.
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
  // Pole of a first-order high-pass with its corner at 5 Hz, far enough down to leave the music
  // alone.
  const double r = 1.0 - 2 * kPi * 5.0 / kSr;
  for (int c = 0; c < channels; ++c) {
    double px = 0, py = 0;
    // Without this pass the filter would start from zero at frame 0 but hold another state at the
    // end, and the loop would step at its join.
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

// Returns an empty string when the offset is below the limit and the message otherwise, so the
// caller decides what to do with it.
std::string DcProblem(const std::string& clip, const std::vector<float>& x, int channels) {
  const double dc = DcOffset(x, channels);
  if (dc < kMaxDcOffset) return "";
  std::ostringstream s;
  s.precision(4);
  s << clip << ": DC offset " << std::fixed << dc << " of full scale (at most " << kMaxDcOffset << ")";
  return s.str();
}

// ---- encoders ------------------------------------------------------------------------

std::vector<uint8_t> EncodeOgg(const std::vector<float>& x, int channels, float quality, uint32_t serial) {
  std::vector<uint8_t> bytes;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // libvorbis ties its low-pass to the quality; the clips keep theirs above 17 kHz.
  double lowpassKhz = kClipLowpassKhz;
  // The low-pass request must come between choosing the mode and setup_init, which fixes the
  // encoder's settings.
  if (vorbis_encode_setup_vbr(&vi, channels, kSampleRate, quality) != 0 ||
      vorbis_encode_ctl(&vi, OV_ECTL_LOWPASS_SET, &lowpassKhz) != 0 || vorbis_encode_setup_init(&vi) != 0)
    throw ContentError("vorbis: cannot set up the encoder");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The serial comes from the caller and is not drawn at random, so the same input can give the
  // same bytes. The mask keeps it non-negative as an int.
  ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  // A decoder needs these three headers first and in this order. Flushing after them makes the
  // audio start on a new page, as Ogg Vorbis demands.
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  ogg_page og;
  // Copies the page at once, since its pointers refer to memory that libogg reuses on later calls.
  auto put = [&](const ogg_page& p) {
    bytes.insert(bytes.end(), p.header, p.header + p.header_len);
    bytes.insert(bytes.end(), p.body, p.body + p.body_len);
  };
  while (ogg_stream_flush(&os, &og)) put(og);
  const int64_t frames = x.size() / channels;
  int64_t pos = 0;
  bool eos = false;
  while (!eos) {
    const int n = static_cast<int>(std::min<int64_t>(1024, frames - pos));
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = x[(pos + i) * channels + c];
      vorbis_analysis_wrote(&vd, n);
      pos += n;
    } else {
      // Zero samples tell the encoder that the input is over, so it pads the last block and marks
      // the final packet as the end of the stream.
      vorbis_analysis_wrote(&vd, 0);
    }
    // One chunk of input may complete no block or several, so everything that is ready is drained
    // before more is written.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          put(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    // Once the input is over and the encoder drained, this writes out a partly filled page.
    // Setting eos ends the loop even if no page carried the mark.
    if (n <= 0 && !eos) {
      while (ogg_stream_flush(&os, &og)) {
        put(og);
        if (ogg_page_eos(&og)) eos = true;
      }
      eos = true;
    }
  }
  // Cleared in dependency order: the block and the encoder state refer to the info, so
  // vorbis_info_clear comes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return bytes;
}

std::vector<uint8_t> EncodeWav16(const std::vector<float>& x, int channels) {
  std::vector<uint8_t> b;
  // Writes byte by byte, lowest first, because WAV is little-endian whatever the host is.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff); };
  auto u16 = [&](uint16_t v) { b.push_back(v & 0xff); b.push_back(v >> 8); };
  const uint32_t data = static_cast<uint32_t>(x.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header.
  u32(36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // A 16-byte format chunk of type 1, plain PCM, followed by channels and sample rate.
  u32(16); u16(1); u16(static_cast<uint16_t>(channels)); u32(kSampleRate);
  // Bytes per second, bytes per frame and bits per sample; a stereo frame takes 4 bytes.
  u32(kSampleRate * channels * 2); u16(static_cast<uint16_t>(channels * 2)); u16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(data);
  for (float v : x) {
    // Samples beyond full scale are clamped, as they would otherwise wrap to the opposite sign in
    // 16 bits. Scaling by 32767 maps 1 and -1 to 32767 and -32767.
    const int s = static_cast<int>(std::lrint(std::clamp(v, -1.f, 1.f) * 32767));
    u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  return b;
}

}  // namespace grooble::contentgen
