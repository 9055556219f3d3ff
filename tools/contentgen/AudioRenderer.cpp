// Note events into sound: the SoundFont (libfluidsynth) and our own voices, loops, phrases
// and themes with their tails, percussion tuning and the voices' presence.
#include "tools/contentgen/Audio.h"
#include "tools/contentgen/AudioSynth.h"
#include "tools/contentgen/Measure.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include <fluidsynth.h>

namespace grooble::contentgen {

using namespace synth;  // kPi, kSr, MidiHz, Biquad, ...

// Renders note events to mono buffers and builds finished loops, phrase parts and themes from
// them. Renderer::Render sends General MIDI instruments to one shared FluidSynth instance and the
// rest to the synthesis voices. RenderLoop and RenderPhrasePart sequence a pattern, tune its
// percussion, render past the end, then apply tone and reverb; a loop folds its tail back onto its
// start, while a phrase cuts it. RenderTheme writes its own notes and joins its ends with a
// crossfade. SoundFont ids and measured drum pitches are cached in the Renderer, so later calls
// reuse them.
struct Renderer::Fluid {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::string fluidR3;             // file of "fluidr3" (the --soundfont option)
    std::map<std::string, int> ids;  // source name -> SoundFont id, each loaded once
};

Renderer::Renderer(const std::string& soundFont) : fluid_(std::make_unique<Fluid>()) {
    // Log levels other than panic and error get no handler, which silences them.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        if (level != FLUID_PANIC && level != FLUID_ERR) fluid_set_log_function(level, nullptr, nullptr);
    fluid_->settings = new_fluid_settings();
    fluid_settings_setnum(fluid_->settings, "synth.sample-rate", kSr);
    fluid_settings_setint(fluid_->settings, "synth.reverb.active", 0);
    fluid_settings_setint(fluid_->settings, "synth.chorus.active", 0);
    fluid_settings_setint(fluid_->settings, "synth.cpu-cores", 1);
    fluid_settings_setint(fluid_->settings, "synth.polyphony", 256);
    fluid_settings_setnum(fluid_->settings, "synth.gain", 0.4);
    // The synth is created from these settings, so they have to be filled in first.
    fluid_->synth = new_fluid_synth(fluid_->settings);
    fluid_->fluidR3 = soundFont;
    // Loading the main SoundFont now makes a bad path fail at construction, not at the first note.
    SoundFontId("fluidr3");
}

Renderer::~Renderer() {
    // The synth refers to the settings, so it has to go first.
    if (fluid_->synth) delete_fluid_synth(fluid_->synth);
    if (fluid_->settings) delete_fluid_settings(fluid_->settings);
}

int Renderer::SoundFontId(const std::string& source) {
    auto it = fluid_->ids.find(source);
    if (it != fluid_->ids.end()) return it->second;
    // The path given to the constructor wins for "fluidr3"; if it is empty, the file listed in
    // SoundSources is used, as for the other sources.
    std::string file = source == "fluidr3" ? fluid_->fluidR3 : "";
    std::string package;
    for (const SoundSource& s : SoundSources())
        if (source == s.name) {
            if (file.empty()) file = s.file;
            package = s.package;
        }
    if (file.empty()) throw ContentError("unknown SoundFont \"" + source + "\"");
    const int id = fluid_synth_sfload(fluid_->synth, file.c_str(), 0);
    if (id == FLUID_FAILED) throw ContentError(file + ": cannot load the SoundFont (package " + package + ")");
    // Only successful loads are remembered, so a failed one is tried again on the next request.
    return fluid_->ids[source] = id;
}

std::string Renderer::PresetName(const std::string& source, int bank, int program) {
    fluid_sfont_t* sf = fluid_synth_get_sfont_by_id(fluid_->synth, SoundFontId(source));
    fluid_preset_t* p = sf ? fluid_sfont_get_preset(sf, bank, program) : nullptr;
    // An empty name means the SoundFont lacks the preset; DrumBank and Describe both rely on that.
    return p ? fluid_preset_get_name(p) : "";
}

std::string Renderer::Describe(const InstrumentSrc& inst) {
    if (inst.kind != InstrumentKind::Gm && inst.kind != InstrumentKind::GmDrums)
        return "own synthesis \"" + inst.style + "\"";
    const bool drums = inst.kind == InstrumentKind::GmDrums;
    // A preset that does not exist is shown as "missing" here, whereas rendering it throws.
    auto one = [&](const std::string& source, int bank, int program) {
        const std::string name = PresetName(source, bank, program);
        return source + " " + std::to_string(bank) + ":" + std::to_string(program) + " \"" +
               (name.empty() ? "missing" : name) + "\"";
    };
    std::string d = one(inst.source, drums ? DrumBank(inst) : inst.bank, inst.program);
    for (const LayerSrc& l : inst.layers) {
        std::ostringstream g;
        g << l.gain;
        d += " + " + one(l.source, l.bank, l.program) + " at " + g.str() + " dB";
    }
    return d;
}

int Renderer::DrumBank(const InstrumentSrc& inst) {
    // GM kits sit in bank 128; a SoundFont of one kit (the AVL kits) keeps it in bank 0.
    return inst.bank != 0 ? inst.bank : (PresetName(inst.source, 128, inst.program).empty() ? 0 : 128);
}

std::vector<float> Renderer::RenderGm(const InstrumentSrc& inst, const std::vector<NoteEvent>& events, int64_t frames) {
    const bool drums = inst.kind == InstrumentKind::GmDrums;
    std::vector<float> out =
        RenderProgram(inst, inst.source, drums ? DrumBank(inst) : inst.bank, inst.program, events, frames);
    for (const LayerSrc& l : inst.layers) {
        const std::vector<float> layer = RenderProgram(inst, l.source, l.bank, l.program, events, frames);
        // Layer gain is in dB: -6 gives a factor of about 0.5. The layers play the same events as
        // the main program and are summed sample by sample.
        const float g = static_cast<float>(std::pow(10.0, l.gain / 20));
        for (int64_t i = 0; i < frames; ++i) out[i] += g * layer[i];
    }
    return out;
}

std::vector<float> Renderer::RenderProgram(const InstrumentSrc& inst, const std::string& source, int bank, int program,
                                           const std::vector<NoteEvent>& events, int64_t frames) {
    fluid_synth_t* s = fluid_->synth;
    const int sfid = SoundFontId(source);
    // The synth is shared by all renders, so notes, programs and bends left by the previous one
    // are cleared first.
    fluid_synth_system_reset(s);
    const bool drums = inst.kind == InstrumentKind::GmDrums;
    // Retuned hits play on a drum channel of their own, bent by the pitch wheel (12 semitones
    // of range); a kit has few lanes, so the 16 channels are plenty.
    std::map<long, int> channelOfTune;
    auto channelFor = [&](double tune) {
        // Tunings are told apart to a thousandth of a semitone: 1.2501 and 1.2504 both give key
        // 1250 and share a channel.
        const long key = std::lround(tune * 1000);
        auto it = channelOfTune.find(key);
        if (it != channelOfTune.end()) return it->second;
        static const int order[] = {9, 10, 11, 12, 13, 14, 15, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        // Drums take channels in this order, starting with 9, the usual MIDI drum channel; a
        // melodic instrument stays on channel 0.
        const int chan = drums ? order[std::min<size_t>(channelOfTune.size(), 15)] : 0;
        if (drums) fluid_synth_set_channel_type(s, chan, CHANNEL_TYPE_DRUM);
        if (fluid_synth_program_select(s, chan, sfid, bank, program) != FLUID_OK)
            throw ContentError("instrument \"" + inst.name + "\": " + source + " has no program " +
                               std::to_string(bank) + ":" + std::to_string(program));
        // The wheel rests at 8192 and spans 12 semitones each way: a tune of 2 gives 8192 + 1365 =
        // 9557. A full +12 would give 16384, so it is clamped to 16383.
        if (tune != 0) {
            fluid_synth_pitch_wheel_sens(s, chan, 12);
            fluid_synth_pitch_bend(s, chan,
                                   std::clamp(8192 + static_cast<int>(std::lround(tune / 12 * 8192)), 0, 16383));
        }
        channelOfTune[key] = chan;
        return chan;
    };
    // Untuned notes claim the first channel, and a missing program is reported even when there are
    // no events.
    channelFor(0);
    struct Ev {
        int64_t frame;
        bool on;
        int key;
        int vel;
        int chan;
    };
    std::vector<Ev> evs;
    for (const NoteEvent& e : events) {
        if (e.pitch < 0 || e.pitch > 127) continue;
        const int chan = channelFor(drums ? e.tune : 0);
        const int64_t on = std::llround(e.start * kSr);
        // The key is let go at 95 % of the length, which leaves a gap before a repeat of the same
        // note.
        const int64_t off = std::llround((e.start + e.length * 0.95) * kSr);
        // MIDI reads a note-on with velocity 0 as a note-off, so the quietest note is held at 1. A
        // velocity of 0.62 becomes 78.
        evs.push_back({on, true, e.pitch, std::clamp(static_cast<int>(e.velocity * 127), 1, 127), chan});
        // A note of zero length still sounds for one frame, and its off never comes before its on.
        evs.push_back({std::max(off, on + 1), false, e.pitch, 0, chan});
    }
    // On the same frame offs go before ons; otherwise the end of one note would silence a new
    // strike of its key. The stable sort keeps the order of the events for the remaining ties.
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on); });
    std::vector<float> l(frames), r(frames);
    int64_t pos = 0;
    auto renderTo = [&](int64_t to) {
        // Sound is rendered up to each event before the event is sent, which places notes to the
        // exact frame. Events beyond the buffer add no sound.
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
    // Averaging, not adding, keeps a centred sound at its level.
    for (int64_t i = 0; i < frames; ++i) mono[i] = 0.5f * (l[i] + r[i]);
    return mono;
}

std::vector<float> Renderer::Render(const InstrumentSrc& inst, const std::vector<NoteEvent>& events, int64_t frames) {
    if (inst.kind == InstrumentKind::Gm || inst.kind == InstrumentKind::GmDrums) return RenderGm(inst, events, frames);
    std::vector<float> out(frames);
    // Seeding from the instrument's name makes a render repeatable. The events share one
    // generator, so adding or reordering notes changes the random values of those after them.
    Rng rng(Hash(inst.name));
    for (const NoteEvent& e : events) {
        if (IsLaneInstrument(inst)) RenderHit(out, e, inst.style, rng);
        else if (inst.kind == InstrumentKind::Voice) RenderVoiceNote(out, e, inst, rng);
        else RenderFxNote(out, e, inst, rng);
    }
    return out;
}

// Returns 0 when the hit is shorter than one frame of 2048 samples or no frame has a clear peak in
// the band.
double HitPitchHz(const std::vector<float>& hit, double lowHz, double highHz) {
    // Frames of 43 ms every 11 ms; in each the strongest peak between lowHz and highHz (a DFT of
    // just those bins, zero-padded to 5.9 Hz, parabolic between bins), averaged in log frequency
    // weighted by its power: a hit that sweeps or glides sits on its centre, not its attack.
    const int frame = 2048, hop = 512, pad = 8192;
    const double binHz = static_cast<double>(kSampleRate) / pad;
    // The range reaches past the band so that peaks at its edges still have neighbours to compare
    // with. For 60 to 200 Hz and bins of 5.86 Hz, k runs from 9 to 36.
    const int k0 = std::max(1, static_cast<int>(lowHz / binHz) - 1), k1 = static_cast<int>(highHz / binHz) + 2;
    std::vector<double> window(frame), cosT(pad), sinT(pad);
    for (int i = 0; i < frame; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / (frame - 1));
    for (int i = 0; i < pad; ++i) {
        cosT[i] = std::cos(2 * kPi * i / pad);
        sinT[i] = std::sin(2 * kPi * i / pad);
    }
    double sumW = 0, sumLog = 0;
    std::vector<double> power(k1 - k0 + 1);
    for (size_t at = 0; at + frame <= hit.size(); at += hop) {
        for (int k = k0; k <= k1; ++k) {
            double re = 0, im = 0;
            // The phase steps through the tables modulo pad, which replaces a sine and cosine call
            // per sample. Samples past the frame count as zero, so only 2048 are summed.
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
            // Keeps a bin only if it lies in the band, is no lower than its neighbours and beats
            // the best peak so far.
            if (hz < lowHz || hz > highHz || p < power[k - k0 - 1] || p < power[k - k0 + 1] || p <= best) continue;
            const double a = std::log(power[k - k0 - 1] + 1e-30), b = std::log(p + 1e-30),
                         c = std::log(power[k - k0 + 1] + 1e-30);
            // Vertex of the parabola through the three log powers, in bins from k: values 2, 4, 3
            // give 0.5 * (2 - 3) / (2 - 8 + 3) = 0.17, towards the higher neighbour. A flat top
            // gives 0.
            const double d = a - 2 * b + c != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
            best = p;
            bestHz = (k + d) * binHz;
        }
        if (best > 1e-12 && bestHz > 0) {
            sumW += best;
            // The mean is taken over log2, so it is a musical one: equal power at 100 and 200 Hz
            // gives 141 Hz, not 150.
            sumLog += best * std::log2(bestHz);
        }
    }
    return sumW > 0 ? std::exp2(sumLog / sumW) : 0;
}

double Renderer::BodyHz(const InstrumentSrc& inst, const std::string& lane, double tune) {
    // The cache knows an instrument only by its name, so two different instruments must not share
    // one within a Renderer.
    const std::string key = inst.name + "/" + lane + "/" + std::to_string(std::lround(tune * 1000));
    auto it = bodyHz_.find(key);
    if (it != bodyHz_.end()) return it->second;
    double lo = 0, hi = 0;
    double hz = 0;
    // PitchedLane also supplies the search band. Lanes it rejects keep 0, meaning no pitch to
    // tune, and that result is cached too.
    if (PitchedLane(lane, inst.kind != InstrumentKind::GmDrums, lo, hi)) {
        NoteEvent e;
        e.length = 0.125;
        e.pitch = DrumNote(lane);
        e.lane = lane;
        e.tune = tune;
        // A single hit is rendered for half a second through the normal path, so the measurement
        // includes the bend that tune causes.
        hz = HitPitchHz(Render(inst, {e}, kSampleRate / 2), lo, hi);
    }
    return bodyHz_[key] = hz;
}

void Renderer::TunePercussion(const LevelSrc& level, const InstrumentSrc& inst, std::vector<NoteEvent>& events) {
    if (!IsLaneInstrument(inst)) return;
    const Harmony h = ParseHarmony(level);
    std::map<std::string, double> tuneOf;
    // The tuning is worked out at a lane's first event and reused, so all hits of a lane share one
    // pitch.
    for (NoteEvent& e : events) {
        auto it = tuneOf.find(e.lane);
        if (it == tuneOf.end()) {
            // Nearest tonic or fifth to the measured body tone; a second pass corrects what the
            // bend did not move exactly (a drum's partials do not all follow the wheel).
            double tune = 0;
            for (int pass = 0; pass < 2; ++pass) {
                // The second pass measures the hit with the first correction applied, so what it
                // finds is the error still left.
                const double hz = BodyHz(inst, e.lane, tune);
                if (hz <= 0) break;
                // Fractional MIDI note: 440 Hz is 69 and 100 Hz is about 43.35.
                const double note = 69 + 12 * std::log2(hz / 440.0);
                double best = 0, bestDist = 99;
                for (int target : {h.tonic, h.tonic + 7})
                    for (int oct = -1; oct <= 11; ++oct) {
                        // For a tonic of C the candidates include 36, 43 and 48, so a hit at 43.35
                        // moves by -0.35 to the G. Tonics and fifths lie at most 7 semitones
                        // apart, which keeps a shift within 3.5.
                        const double d = 12.0 * oct + target % 12 - note;
                        if (std::fabs(d) < std::fabs(bestDist)) {
                            bestDist = d;
                            best = d;
                        }
                    }
                // A hit less than a quarter of a semitone off is left as it is.
                if (std::fabs(best) < 0.25) break;
                tune += best;
            }
            it = tuneOf.emplace(e.lane, tune).first;
        }
        e.tune = it->second;
    }
}

// Averages, over five vowels, how far the strongest harmonic between 2 and 4 kHz lies above or
// below the fundamental, in dB. Instruments other than sung voices return 0.
double VoicePresenceDb(Renderer& r, const InstrumentSrc& inst) {
    if (inst.kind != InstrumentKind::Voice || IsLaneInstrument(inst)) return 0;
    // The fifth above C of the instrument's octave: octave 4 gives 12 * 5 + 7 = 67, about 392 Hz.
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
        // Tone shaping is part of what is measured, as in a finished loop, but reverb is not.
        ShapeTone(note, inst);
        // Power of one harmonic over the held vowel (Hann window), searched +-3 % for the vibrato.
        const int64_t from = kSampleRate / 4, n = kSampleRate * 4 / 5;
        auto harmonic = [&](double hz) {
            double best = 0;
            // Tries 13 pitches in steps of 0.5 %; the bound of 0.0301 keeps rounding from dropping
            // the last one.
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
        // Starts at the first harmonic at or above 2 kHz: for 392 Hz the sixth, 2352 Hz, up to the
        // tenth, 3920 Hz.
        for (int h = static_cast<int>(std::ceil(2000 / f0)); h * f0 <= 4000; ++h) top = std::max(top, harmonic(h * f0));
        // A silent vowel has no ratio and is left out of the average.
        if (fundamental <= 0) continue;
        sum += 10 * std::log10(std::max(top, 1e-30) / fundamental);
        ++vowels;
    }
    return vowels ? sum / vowels : 0;
}

int64_t LoopFrames(const LevelSrc& level) { return std::llround(level.timeReset * kSr); }

// The buffer must hold sound beyond loopFrames, and the fade shrinks to what is there. The first
// output sample is almost purely the one that followed the loop's end, so the jump from last frame
// to first goes on without a step.
void CrossfadeLoop(std::vector<float>& buf, int64_t loopFrames, int64_t fadeFrames) {
    fadeFrames = std::min<int64_t>(fadeFrames, static_cast<int64_t>(buf.size()) - loopFrames);
    // Equal-power: what follows the loop's end fades out over its start, which fades in.
    for (int64_t i = 0; i < fadeFrames; ++i) {
        // The squares of sine and cosine add up to 1, which holds the power of unrelated signals.
        // The half-frame offset keeps the curve symmetric: a fade of 4 frames uses 11.25, 33.75,
        // 56.25 and 78.75 degrees.
        const double k = 0.5 * kPi * (i + 0.5) / fadeFrames;
        buf[i] = static_cast<float>(buf[i] * std::sin(k) + buf[loopFrames + i] * std::cos(k));
    }
    buf.resize(loopFrames);
}

void WrapTail(std::vector<float>& buf, int64_t loopFrames) {
    // The modulo lets a tail longer than the loop go round more than once: with a loop of 4
    // frames, frame 9 is added to frame 1. Requires loopFrames above zero.
    for (size_t i = loopFrames; i < buf.size(); ++i) buf[i % loopFrames] += buf[i];
    buf.resize(loopFrames);
}

std::vector<float> RenderLoop(Renderer& r, const ContentSources& c, const LevelSrc& level, const CharacterSrc& ch,
                              const VariationSrc& v) {
    const InstrumentSrc& inst = c.instruments.at(ch.instrument);
    const PatternSrc& p = c.patterns.at(v.pattern);
    // A variation without a bar count of its own takes the level's.
    const int bars = v.bars > 0 ? v.bars : level.bars;
    const int64_t loop = LoopFrames(level);
    const int64_t tail = std::llround(c.wrapTail * kSr);
    std::vector<NoteEvent> events = Sequence(level, p, inst, bars);
    // Tuning is written into the events, so it has to come before the render.
    r.TunePercussion(level, inst, events);
    std::vector<float> buf = r.Render(inst, events, loop + tail);
    ShapeTone(buf, inst);
    // Reverb runs before the wrap, so its ringing is folded into the loop's start along with the
    // notes' tails.
    Reverb(buf, inst.reverb, 0.78);
    // The last half second of the tail fades, so cutting it leaves no step inside the loop.
    FadeOut(buf, loop + tail - std::min<int64_t>(tail, kSampleRate / 2), loop + tail);
    WrapTail(buf, loop);
    return buf;
}

int64_t PhraseFrames(const LevelSrc& level, const ComboSrc& combo) {
    // Rounded once, after multiplying: three loops of 96000.48 frames make 288001, not three times
    // 96000.
    return std::llround(combo.loops * level.timeReset * kSr);
}

// These are the notes as sequenced; RenderPhrasePart tunes the percussion afterwards on its own
// copy.
std::vector<NoteEvent> PhraseNotes(const ContentSources& c, const LevelSrc& level, const PhrasePartSrc& part,
                                   int bars) {
    return Sequence(level, c.patterns.at(part.pattern), c.instruments.at(part.instrument), bars);
}

std::vector<float> RenderPhrasePart(Renderer& r, const ContentSources& c, const LevelSrc& level, const ComboSrc& combo,
                                    const PhrasePartSrc& part) {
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
    // The fade shrinks to the whole buffer for a phrase shorter than 80 ms.
    FadeOut(buf, frames - std::min<int64_t>(frames, kSampleRate * 8 / 100), frames);
    return buf;
}

std::vector<float> RenderTheme(Renderer& r, const ContentSources& c, const LevelSrc& level, double seconds) {
    const InstrumentSrc& inst = c.instruments.at(level.themeInstrument);
    const Harmony h = ParseHarmony(level);
    const double fade = 3.0;  // s of crossfade at the join
    // The 5 s rendered past the loop cover the 3 s crossfade and leave 2 s to spare.
    const int64_t loop = std::llround(seconds * kSr), extra = std::llround((fade + 2.0) * kSr);
    // Octave 3 with tonic 9 gives 12 * 4 + 9 = 57.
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
        // Stops 50 ms short of the next strike, so a note's end cannot fall on the new one; the
        // last is cut at total. For 16 s the strikes fall at 0, 4, 8, 12 and 16 s.
        const double len = std::min(quarter - 0.05, total - at);
        add(at, len, base, 0.62f);
        add(at + 0.01, len, base + 7, 0.55f);
        // An octave up, softer: the shine that keeps the theme from sounding dull.
        add(at + 0.02, len, base + 24, 0.32f);
        add(at + 0.03, len, base + 19, 0.26f);
    }
    const int upper[4] = {base + 12 + third, base + 12 + (h.minor ? 7 : 2), base + 12 + 7, base + 12 + third};
    // The index wraps after four steps, so the notes past the loop's end repeat those of its start
    // and the crossfade blends like with like.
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
    // The air is scaled by the pad's own level, so their balance does not depend on how loud the
    // instrument is. A silent pad gets no air.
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
            // Dropping by octaves keeps the note in harmony: with base 57 the third sine is note
            // 117 at 7040 Hz, which becomes 105 at 3520 Hz.
            double pitch = airPitches[k];
            while (MidiHz(pitch) > 5000) pitch -= 12;
            // The three sines swell between 0 and 1 once, twice and three times per loop, each
            // from a random starting point.
            const double swell = 0.5 + 0.5 * std::sin(2 * kPi * (t * (k + 1) / seconds + ph0[k]));
            // Whole cycles per loop, so the crossfade blends the sine with itself in phase.
            const double hz = std::round(MidiHz(pitch) * seconds) / seconds;
            v += std::sin(2 * kPi * hz * t) * swell * (k == 2 ? 0.5 : 1.0);
        }
        v = v * 0.22 + hiss.Process(rng.Bipolar()) * 0.12;
        buf[i] += static_cast<float>(v * rms);
    }
    // Reverb comes before the crossfade, so its ringing past the loop's end is blended into the
    // start as well.
    Reverb(buf, 0.4, 0.82);
    CrossfadeLoop(buf, loop, std::llround(fade * kSr));
    return buf;
}

}  // namespace grooble::contentgen
