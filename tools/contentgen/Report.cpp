/*
 * Measures a level's rendered loops, the UI sounds and the theme, and turns the figures into text:
 * report lines to print, and refusals whose empty string means the content passes. Stage figures
 * share one path: StageSum adds the loops of a set of characters, LoudestStage uses it to pick a
 * demanding cast, and MeasureMixPeak reads the peak before and after the limiter. Percussion takes
 * two steps: PercussionTones renders single hits and measures their pitch, then its results go to
 * PercussionProblem and LevelReport. No state is kept here between calls; the loops must be
 * rendered beforehand.
 */
#include "tools/contentgen/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Measure.h"

namespace grooble::contentgen {
namespace {

// Non-finite values are caught before formatting and ignore `decimals` and `sign`, so a silent
// band prints as plain "-inf". NaN compares false with 0 and comes out as "inf".
std::string Fixed(double v, int decimals = 1, bool sign = false) {
    if (!std::isfinite(v)) return v < 0 ? "-inf" : "inf";
    char buf[32];
    std::snprintf(buf, sizeof buf, sign ? "%+.*f" : "%.*f", decimals, v);
    return buf;
}

// Ids come in level order, which LoudestStage relies on to settle ties.
std::vector<std::string> AllIds(const LevelSrc& l) {
    std::vector<std::string> ids;
    for (const CharacterSrc& ch : l.levelItems) ids.push_back(ch.id);
    return ids;
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
}

// Onset offsets of the melodic parts from the step grid (swing included), ms: mean absolute.
double OnsetSpreadMs(const ContentSources& c, const LevelSrc& l) {
    double sum = 0;
    int n = 0;
    for (const CharacterSrc& ch : l.levelItems) {
        const InstrumentSrc& inst = c.instruments.at(ch.instrument);
        // Drums are left out, so the mean speaks for melodic parts alone.
        if (IsLaneInstrument(inst) || inst.kind == InstrumentKind::GmDrums) continue;
        for (const VariationSrc& v : ch.animSoundConfig) {
            const PatternSrc& p = c.patterns.at(v.pattern);
            // Seconds per step: at 4 beats per bar, 120 BPM and 16 steps this is 4 * 60 / 120 / 16
            // = 0.125 s. NoteEvent starts are divided by it below, so both must stay in the same
            // unit.
            const double step = l.beatsPerBar * 60.0 / l.bpm / p.steps;
            for (const NoteEvent& e : Sequence(l, p, inst, v.bars > 0 ? v.bars : l.bars)) {
                // The small addend keeps an onset that division leaves a hair under a grid line in
                // the step that begins there.
                const double k = std::floor(e.start / step + 1e-9);
                double d = HUGE_VAL;
                // An onset is compared with the start of its step, the swung position inside it
                // and the start of the next step, and the nearest counts. With a 0.125 s step and
                // swing 0.2 these are 0, 0.025 and 0.125 s, so an onset at 0.120 s is 5 ms early
                // rather than 120 ms late.
                for (double g : {k * step, k * step + l.swing * step, (k + 1) * step})
                    d = std::min(d, std::fabs(e.start - g));
                sum += d * 1000;
                ++n;
            }
        }
    }
    return n ? sum / n : 0;
}

// Velocity spread of the note events of one kind of part (drums or not): distinct levels (to
// 1/100) and the range.
std::string VelocitySpread(const ContentSources& c, const LevelSrc& l, bool drums) {
    // Keyed by hundredths of velocity, so 0.496 and 0.504 both fall under 50 and count as one
    // level. Only the number of keys is reported. The range starts inverted (lo 1, hi 0) so that
    // velocities within 0..1 pull both ends into place.
    std::map<int, int> levels;
    float lo = 1, hi = 0;
    for (const CharacterSrc& ch : l.levelItems) {
        const InstrumentSrc& inst = c.instruments.at(ch.instrument);
        if (IsLaneInstrument(inst) != drums) continue;
        for (const VariationSrc& v : ch.animSoundConfig)
            for (const NoteEvent& e : Sequence(l, c.patterns.at(v.pattern), inst, v.bars > 0 ? v.bars : l.bars)) {
                ++levels[static_cast<int>(std::lround(e.velocity * 100))];
                lo = std::min(lo, e.velocity);
                hi = std::max(hi, e.velocity);
            }
    }
    if (levels.empty()) return "none";
    return Fixed(lo, 2) + ".." + Fixed(hi, 2) + " (" + std::to_string(levels.size()) + " levels)";
}

// RMS of consecutive windows of `window` frames over the buffer played as a loop, dB.
std::vector<double> WindowDb(const std::vector<float>& x, size_t window) {
    std::vector<double> out;
    for (size_t at = 0; at < x.size(); at += window / 2) {
        double sum = 0;
        for (size_t i = 0; i < window; ++i) {
            const double v = x[(at + i) % x.size()];
            sum += v * v;
        }
        // The tiny addend keeps the logarithm finite: digital silence reads -200 dB.
        out.push_back(10 * std::log10(sum / window + 1e-20));
    }
    return out;
}

// Largest rise of the level from one window to the next (a re-attack), dB.
double LargestRiseDb(const std::vector<double>& w) {
    // The last window is compared with the first, so a jump at the loop's join counts.
    // Neighbouring windows share half their samples, so each rise spans half a window of time.
    double rise = 0;
    for (size_t i = 0; i < w.size(); ++i) rise = std::max(rise, w[(i + 1) % w.size()] - w[i]);
    return rise;
}

// Short sounds are below the 400 ms gate of integrated loudness: the loudest 100 ms window
// stands in for how loud a sound is heard, for UI sounds and loops alike.
double LoudestWindowDb(const std::vector<float>& x) {
    // Running sum of squares: each sample is added and the one a window earlier is dropped, which
    // avoids summing every window afresh. Unlike WindowDb it does not wrap. The sum is divided by
    // the full 100 ms even for a shorter sound, so a steady 50 ms tone reads about 3 dB below its
    // own RMS.
    double sum = 0, best = 0;
    const size_t win = kSampleRate / 10;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += static_cast<double>(x[i]) * x[i];
        if (i >= win) sum -= static_cast<double>(x[i - win]) * x[i - win];
        best = std::max(best, sum);
    }
    return 10 * std::log10(best / win + 1e-20);
}

}  // namespace

// The theme must not be empty, because the lowest window is read without a check. Bands are summed
// as power, not in dB: one at -20 dB of the total adds 0.01, or 1 %. Bands with no energy are
// skipped.
std::string ThemeReport(const std::vector<float>& theme) {
    const std::vector<double> ob = OctaveBalanceDb(theme);
    double high = 0;
    for (size_t b = 0; b < ob.size(); ++b)
        if (OctaveEdges()[b] >= 2560 && std::isfinite(ob[b])) high += std::pow(10.0, ob[b] / 10);
    const std::vector<double> w = WindowDb(theme, kSampleRate * 2 / 5);
    // The mean is taken over power and then turned back into dB. Averaging the dB values instead
    // would let a few near-silent windows drag it far down.
    double mean = 0;
    for (double v : w) mean += std::pow(10.0, v / 10);
    mean = 10 * std::log10(mean / w.size());
    return "  theme: " + Fixed(100 * high, 2) + " % of the energy above 2.5 kHz, level sags to " +
           Fixed(*std::min_element(w.begin(), w.end()) - mean) + " dB of its mean, largest re-attack +" +
           Fixed(LargestRiseDb(w)) + " dB";
}

std::vector<std::string> SfxReport(const ContentSources& c) {
    std::vector<std::string> out;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const SfxSrc& s : c.sounds) {
        const std::vector<float> x = FinishedSfx(s);
        const double db = LoudestWindowDb(x);
        lo = std::min(lo, db);
        hi = std::max(hi, db);
        // The "shimmer" style is the one treated as looping, so its wrapped re-attack is measured;
        // the other styles only enter the loudness range.
        if (s.style == "shimmer") {
            const std::vector<double> w = WindowDb(x, kSampleRate / 20);
            out.push_back("ui sound " + s.name + " (looping): largest re-attack +" + Fixed(LargestRiseDb(w)) +
                          " dB (50 ms windows, wrapped)");
        }
    }
    out.push_back("ui sounds: loudest 100 ms RMS " + Fixed(lo) + ".." + Fixed(hi) + " dBFS");
    return out;
}

// The frequency is rounded to the nearest MIDI note (A at 440 Hz is 69) and reduced to a pitch
// class. For example 660 Hz is 7.02 semitones above 440, so note 76, class 4, which is the fifth
// of tonic 9: (9 + 7) % 12 = 4. The second modulo keeps the class in 0..11 for notes below 0. Zero
// or less means no tone and is refused before the logarithm.
bool OnTonicOrFifth(double hz, int tonic) {
    if (hz <= 0) return false;
    const int pc = (static_cast<int>(std::lround(69 + 12 * std::log2(hz / 440.0))) % 12 + 12) % 12;
    return pc == tonic % 12 || pc == (tonic + 7) % 12;
}

std::vector<PercussionTone> PercussionTones(Renderer& r, const ContentSources& c, const LevelSrc& l) {
    std::vector<PercussionTone> tones;
    const Harmony h = ParseHarmony(l);
    for (const CharacterSrc& ch : l.levelItems) {
        const InstrumentSrc& inst = c.instruments.at(ch.instrument);
        if (!IsLaneInstrument(inst)) continue;
        std::vector<std::string> lanes;
        // Lanes are gathered across all variations without repeats, in order of first use, so a
        // lane shared by two patterns is rendered and reported once.
        for (const VariationSrc& v : ch.animSoundConfig)
            for (const LaneSrc& lane : c.patterns.at(v.pattern).lanes)
                if (std::find(lanes.begin(), lanes.end(), lane.name) == lanes.end()) lanes.push_back(lane.name);
        for (const std::string& lane : lanes) {
            double lo = 0, hi = 0;
            // Lanes without a pitch are skipped. For the others the call fills in `lo` and `hi`,
            // the range HitPitchHz then searches.
            if (!PitchedLane(lane, inst.kind != InstrumentKind::GmDrums, lo, hi)) continue;
            // One hit of the lane, sequenced and rendered as a loop would be.
            PatternSrc one;
            one.name = "tone_" + lane;
            one.lanes.push_back({lane, {"x . . . . . . . . . . . . . . ."}});
            std::vector<NoteEvent> ev = Sequence(l, one, inst, 1);
            // Must run between Sequence and Render: the measured tone has to be that of the tuned
            // events, as the loops play them.
            r.TunePercussion(l, inst, ev);
            const std::vector<float> hit = r.Render(inst, ev, kSampleRate / 2);
            PercussionTone t;
            t.character = ch.id;
            t.lane = lane;
            t.hz = HitPitchHz(hit, lo, hi);
            // When no tone is found, pitchClass stays -1 and onKey comes out false, so `hz` has to
            // be checked to tell "no tone" from "off the key".
            if (t.hz > 0)
                t.pitchClass = (static_cast<int>(std::lround(69 + 12 * std::log2(t.hz / 440.0))) % 12 + 12) % 12;
            t.onKey = OnTonicOrFifth(t.hz, h.tonic);
            tones.push_back(t);
        }
    }
    return tones;
}

std::string PercussionProblem(const LevelSrc& l, const PercussionTone& t) {
    // A lane with no measurable tone passes: onKey is false for it too, but there is no pitch to
    // object to.
    if (t.onKey || t.hz <= 0) return "";
    const Harmony h = ParseHarmony(l);
    return "level \"" + l.modeId + "\" item \"" + t.character + "\": lane " + t.lane + ": body tone " +
           PitchName(t.pitchClass) + " (" + Fixed(t.hz, 0) + " Hz) is off the key of " + l.key + " (tonic " +
           PitchName(h.tonic) + " or fifth " + PitchName(h.tonic + 7) + "); retune the hit or leave the lane out";
}

// Ids without loops add nothing. The variation index wraps, so a character with a single loop
// plays it for variation 1 as well (1 % 1 = 0). The mix grows to the longest loop, and a shorter
// one is added once from the start. No gain is applied, so the sum may go well over full scale.
std::vector<float> StageSum(const LoopSet& set, const std::vector<std::string>& ids, int variation) {
    std::vector<float> mix;
    for (const std::string& id : ids) {
        auto it = set.loops.find(id);
        if (it == set.loops.end() || it->second.empty()) continue;
        const std::vector<float>& x = it->second[variation % it->second.size()];
        mix.resize(std::max(mix.size(), x.size()));
        for (size_t i = 0; i < x.size(); ++i) mix[i] += x[i];
    }
    return mix;
}

// Loops are judged by what they do to the sum, not by their own peak: a quieter loop that lines up
// with the peaks already there beats a louder one that partly cancels them. The first round has an
// empty sum and so takes the loudest single loop. Fewer than `count` ids come back when the level
// has fewer characters.
std::vector<std::string> LoudestStage(const LevelSrc& l, const LoopSet& set, int count, int variation) {
    std::vector<std::string> chosen, rest = AllIds(l);
    std::vector<float> sum;
    while (static_cast<int>(chosen.size()) < count && !rest.empty()) {
        size_t best = 0;
        float bestPeak = -1;
        for (size_t k = 0; k < rest.size(); ++k) {
            // Each candidate is tried on a copy, so the rejected ones leave no trace in the
            // running sum.
            std::vector<float> trial = sum;
            const std::vector<float> one = StageSum(set, {rest[k]}, variation);
            trial.resize(std::max(trial.size(), one.size()));
            for (size_t i = 0; i < one.size(); ++i) trial[i] += one[i];
            const float p = Peak(trial);
            // Strictly greater, so on a tie the earlier character in level order wins and the
            // result is repeatable.
            if (p > bestPeak) {
                bestPeak = p;
                best = k;
            }
        }
        const std::vector<float> one = StageSum(set, {rest[best]}, variation);
        sum.resize(std::max(sum.size(), one.size()));
        for (size_t i = 0; i < one.size(); ++i) sum[i] += one[i];
        chosen.push_back(rest[best]);
        rest.erase(rest.begin() + static_cast<long>(best));
    }
    return chosen;
}

// Taken by value because the limiter works on the buffer in place. The raw peak must be read
// before that call, as the plain sum is gone afterwards.
MixPeak MeasureMixPeak(std::vector<float> mono) {
    MixPeak p;
    p.rawDb = ToDb(TruePeak(mono, 1));
    MasterLimit(mono, 1, true);
    p.limitedDb = ToDb(TruePeak(mono, 1));
    return p;
}

// Gives one reason at most, the ceiling first. The second rule can refuse a mix whose limited peak
// is fine: with a ceiling of -1 and a budget of 6 dB the plain sum may reach +5 dBTP, so a sum at
// +5.4 needs 6.4 dB and is refused. The 0.001 dB margin stops rounding from failing a mix that
// sits exactly on a limit.
std::string MixPeakProblem(const std::string& what, const MixPeak& p) {
    if (p.limitedDb > kMixTruePeakDb + 1e-3)
        return what + ": true peak " + Fixed(p.limitedDb, 2, true) + " dBTP after the limiter is over the " +
               Fixed(kMixTruePeakDb, 1, true) + " dBTP limit";
    if (p.rawDb - kMixTruePeakDb > kLimiterBudgetDb + 1e-3)
        return what + ": true peak " + Fixed(p.rawDb, 2, true) + " dBTP needs " + Fixed(p.rawDb - kMixTruePeakDb) +
               " dB of limiting, more than the " + Fixed(kLimiterBudgetDb) + " dB the limiter may take";
    return "";
}

std::vector<std::string> CheckStageMixes(const LevelSrc& l, const LoopSet& set) {
    std::vector<std::string> problems;
    const std::string where = "level \"" + l.modeId + "\": ";
    for (int v = 0; v < 2; ++v) {
        const std::string var = " (Sound_" + std::to_string(v + 1) + ")";
        std::string p = MixPeakProblem(where + "full stage of " + std::to_string(l.levelItems.size()) + var,
                                       MeasureMixPeak(StageSum(set, AllIds(l), v)));
        if (!p.empty()) problems.push_back(p);
        // Chosen anew for each variation, since the seven that peak highest with Sound_1 need not
        // be the same with Sound_2.
        const std::vector<std::string> seven = LoudestStage(l, set, kStageSize, v);
        p = MixPeakProblem(where + "stage of " + Join(seven) + var, MeasureMixPeak(StageSum(set, seven, v)));
        if (!p.empty()) problems.push_back(p);
    }
    return problems;
}

// Stricter than StageSum about its input: a character absent from `set` makes at() throw, and each
// must have at least one loop. Loops must stand in the order of animSoundConfig, because the names
// printed are looked up by the same index.
std::vector<std::string> LevelReport(const ContentSources& c, const LevelSrc& l, const LoopSet& set,
                                     const std::vector<PercussionTone>& tones) {
    std::vector<std::string> out;
    const Harmony h = ParseHarmony(l);
    out.push_back("level " + l.modeId + " (" + l.key + ", " + Fixed(l.bpm, 0) + " BPM)");
    const std::vector<std::string> ids = AllIds(l);
    std::string key = "  key match, full mix:";
    for (int v = 0; v < 2; ++v)
        key += " Sound_" + std::to_string(v + 1) + " " +
               Fixed(100 * KeyMatch(StageSum(set, ids, v), h.tonic, h.minor)) + " %";
    out.push_back(key);
    {
        // The pitched loop furthest off the key: where a key match below the others comes from.
        double worst = 2;
        std::string who;
        for (const CharacterSrc& ch : l.levelItems)
            for (size_t v = 0; v < set.loops.at(ch.id).size(); ++v) {
                const double k = KeyMatch(set.loops.at(ch.id)[v], h.tonic, h.minor);
                // `worst` starts at 2, above any share of 1 or less, so the first loop measured
                // replaces it.
                if (k < worst) {
                    worst = k;
                    who = ch.id + " " + ch.animSoundConfig[v].animationName;
                }
            }
        out.push_back("  lowest key match of one loop: " + Fixed(100 * worst) + " % (" + who + ")");
    }
    for (int v = 0; v < 2; ++v) {
        const MixPeak full = MeasureMixPeak(StageSum(set, ids, v));
        const std::vector<std::string> seven = LoudestStage(l, set, kStageSize, v);
        const MixPeak part = MeasureMixPeak(StageSum(set, seven, v));
        out.push_back("  true peak Sound_" + std::to_string(v + 1) + ": 16 characters " +
                      Fixed(full.limitedDb, 2, true) + " dBTP (sum " + Fixed(full.rawDb, 2, true) + "), 7 characters " +
                      Fixed(part.limitedDb, 2, true) + " dBTP (sum " + Fixed(part.rawDb, 2, true) + "; " + Join(seven) +
                      ")");
    }
    // The octave balance, the fullest octave and the crest factor below are all taken from this
    // one mix of Sound_1.
    const std::vector<float> mix = StageSum(set, ids, 0);
    std::string bands = "  octave balance, full mix Sound_1 (dB of the total, band from Hz):";
    const std::vector<double> ob = OctaveBalanceDb(mix);
    for (size_t b = 0; b < ob.size(); ++b) bands += " " + Fixed(OctaveEdges()[b], 0) + ":" + Fixed(ob[b]);
    out.push_back(bands);
    {
        // Who fills the fullest octave: each character's energy there, as a share of the mix's.
        size_t top = 0;
        for (size_t b = 1; b < ob.size(); ++b)
            if (ob[b] > ob[top]) top = b;
        double mixEnergy = 0;
        for (float v : mix) mixEnergy += static_cast<double>(v) * v;
        std::vector<std::pair<double, std::string>> who;
        for (const CharacterSrc& ch : l.levelItems) {
            const std::vector<float>& x = set.loops.at(ch.id)[0];
            double e = 0;
            for (float v : x) e += static_cast<double>(v) * v;
            // The band's fraction of the loop's own energy, times that energy, over the energy of
            // the whole mix rather than of the band. A loop of energy 20 with the band at -3 dB
            // puts about 10 there, which is 5 % of a mix of 200. Loops reinforce or cancel each
            // other when summed, so the shares need not add up to the mix's own figure. The lower
            // bound avoids dividing by zero for a silent mix.
            const double share = std::pow(10.0, OctaveBalanceDb(x)[top] / 10) * e / std::max(mixEnergy, 1e-20);
            who.push_back({share, ch.id});
        }
        // Sorting through reverse iterators puts the largest share first.
        std::sort(who.rbegin(), who.rend());
        std::string line = "  fullest octave (from " + Fixed(OctaveEdges()[top], 0) + " Hz), loudest there:";
        for (size_t k = 0; k < std::min<size_t>(4, who.size()); ++k)
            line += " " + who[k].second + " " + Fixed(100 * who[k].first) + " %";
        out.push_back(line);
    }
    out.push_back("  crest factor, full mix Sound_1: " + Fixed(CrestFactorDb(mix)) + " dB");
    double smallest = 2;
    std::string who;
    for (const CharacterSrc& ch : l.levelItems) {
        const auto& v = set.loops.at(ch.id);
        // A character with one loop has nothing to compare. If none has two, the line reads 200.0
        // % with no name.
        if (v.size() < 2) continue;
        const double d = LoopDifference(v[0], v[1]);
        if (d < smallest) {
            smallest = d;
            who = ch.id;
        }
    }
    out.push_back("  smallest difference between the two variations: " + Fixed(100 * smallest) + " % (" + who + ")");
    std::map<std::string, std::pair<double, double>> fam;
    for (const CharacterSrc& ch : l.levelItems)
        for (const std::vector<float>& loop : set.loops.at(ch.id)) {
            const double lu = Loudness(loop, 1);
            // The first loop of a family sets both ends of its range, and later ones widen it. The
            // map also puts the families in alphabetical order.
            auto [it, fresh] = fam.try_emplace(ch.family, lu, lu);
            if (!fresh) it->second = {std::min(it->second.first, lu), std::max(it->second.second, lu)};
        }
    std::string loud = "  loudness per family (LUFS, loops):";
    for (const auto& [f, r] : fam) loud += " " + f + " " + Fixed(r.first) + ".." + Fixed(r.second);
    out.push_back(loud);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const CharacterSrc& ch : l.levelItems)
        for (const std::vector<float>& loop : set.loops.at(ch.id)) {
            // The same 100 ms measure as in SfxReport, so the two ranges can be compared directly.
            lo = std::min(lo, LoudestWindowDb(loop));
            hi = std::max(hi, LoudestWindowDb(loop));
        }
    out.push_back("  single loops: loudest 100 ms RMS " + Fixed(lo) + ".." + Fixed(hi) + " dBFS");
    std::string perc = "  percussion body tones:";
    // A lane with no tone found shows as "- (off)", though PercussionProblem does not refuse it.
    for (const PercussionTone& t : tones)
        perc += " " + t.character + "/" + t.lane + " " + (t.hz > 0 ? PitchName(t.pitchClass) : "-") +
                (t.onKey ? "" : " (off)");
    out.push_back(perc);
    // This line and the next are worked out from the sequenced note events, not from the rendered
    // loops.
    out.push_back("  onset offset from the grid, melodic parts: " + Fixed(OnsetSpreadMs(c, l), 2) + " ms mean");
    out.push_back("  velocities: drums " + VelocitySpread(c, l, true) + ", other parts " + VelocitySpread(c, l, false));
    return out;
}

}  // namespace grooble::contentgen
