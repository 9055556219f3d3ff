/*
 * Reads the note text of patterns against a level's key and chords, and measures how the patterns
 * sound and differ. ParseHarmony turns the level's text into a tonic and chord list, PlayedBars
 * spreads a lane over the loop, and ParseNoteToken and TokenPitch turn each token into a pitch.
 * The figures, comparisons and report lines are built on these steps. A Harmony has to come from a
 * successful ParseHarmony, because ChordTones takes the bar modulo the number of chords. No state
 * is kept between calls.
 */
#include "tools/contentgen/Notes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>
#include <sstream>

namespace grooble::contentgen {
namespace {

// Reads a letter A to G and at most one accidental at s[i], and leaves i on the character after
// them so the caller can read the chord suffix from there. The result is 0 to 11 with C as 0.
int PitchClass(const std::string& s, size_t& i, const std::string& where) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (i >= s.size() || s[i] < 'A' || s[i] > 'G') throw ContentError(where + ": bad note name \"" + s + "\"");
    int pc = base[s[i] - 'A'];
    ++i;
    if (i < s.size() && s[i] == '#') {
        ++pc;
        ++i;
    } else if (i < s.size() && s[i] == 'b') {
        --pc;
        ++i;
    }
    // The added 12 keeps a flattened C in range: Cb is 0 - 1 = -1, which becomes 11.
    return (pc + 12) % 12;
}

// Rounds down where plain C++ division rounds toward zero, so that negative degrees fall into the
// octave below. FloorDiv(-1, 3) is -1 and Mod(-1, 3) is 2: the top chord tone, one octave down.
// Both need a positive b.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int Mod(int a, int b) { return ((a % b) + b) % b; }

std::vector<std::string> Tokens(const std::string& bar) {
    std::istringstream in(bar);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// Everything that is neither a rest nor a hold counts, so this works for drum lanes as well as for
// note tokens.
bool IsOnset(const std::string& t) { return t != "." && t != "_"; }

std::string Percent(double share) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 100 * share);
    return buf;
}

// The pointer refers into p and is valid only while p lives; null means the pattern has no lane of
// that name.
const LaneSrc* NotesLane(const PatternSrc& p) {
    for (const LaneSrc& l : p.lanes)
        if (l.name == "notes") return &l;
    return nullptr;
}

// Mean MIDI pitch of the notes of a pattern over the loop; NaN without notes.
double MeanPitch(const Harmony& h, const PatternSrc& p, int base, int bars) {
    const LaneSrc* lane = NotesLane(p);
    if (!lane) return NAN;
    double sum = 0;
    int n = 0;
    const std::vector<std::string> played = PlayedBars(*lane, bars);
    for (int bar = 0; bar < static_cast<int>(played.size()); ++bar)
        for (const std::string& text : Tokens(played[bar])) {
            const std::optional<NoteToken> t = ParseNoteToken(text);
            if (!t || t->kind == NoteKind::Rest || t->kind == NoteKind::Hold) continue;
            if (t->kind == NoteKind::Triad) {
                // The triad's middle: its root nearest the tonic plus the mean of its intervals.
                const std::array<int, 3> tones = ChordTones(h, bar);
                // Wraps the root to -5..6 semitones around the tonic, as TokenPitch does, so
                // triads and single notes are measured in the same octave. A G chord in C gives 7,
                // then -5.
                int offs = Mod(tones[0] - h.tonic, 12);
                if (offs > 6) offs -= 12;
                // The intervals are 0, the third and 7, so a major triad adds (4 + 7) / 3, about
                // 3.67 semitones above its root. Dividing by 3.0 keeps the fraction.
                sum += base + h.tonic + offs + (Mod(tones[1] - tones[0], 12) + 7) / 3.0;
            } else {
                sum += TokenPitch(*t, h, bar, base);
            }
            ++n;
        }
    return n ? sum / n : NAN;
}

// Merges the onsets of all lanes into steps counted from the start of the loop: with 16 steps a
// bar, token 4 of bar 1 is step 20. Lanes that strike together give one entry.
std::set<int> OnsetSteps(const PatternSrc& p, int bars) {
    std::set<int> steps;
    for (const LaneSrc& lane : p.lanes) {
        const std::vector<std::string> played = PlayedBars(lane, bars);
        for (int bar = 0; bar < static_cast<int>(played.size()); ++bar) {
            const std::vector<std::string> tokens = Tokens(played[bar]);
            for (int s = 0; s < static_cast<int>(tokens.size()); ++s)
                if (IsOnset(tokens[s])) steps.insert(bar * p.steps + s);
        }
    }
    return steps;
}

}  // namespace

Harmony ParseHarmony(const LevelSrc& level) {
    const std::string where = "level \"" + level.modeId + "\"";
    Harmony h;
    size_t i = 0;
    h.tonic = PitchClass(level.key, i, where + ": key");
    h.minor = level.key.find("minor") != std::string::npos;
    for (const std::string& ch : level.chords) {
        size_t j = 0;
        h.chordRoots.push_back(PitchClass(ch, j, where + ": chords"));
        // The suffix after the root decides: "m" and "m7" are minor, while "maj7" also begins with
        // m and has to be excluded.
        h.chordMinor.push_back(ch.substr(j).rfind("m", 0) == 0 && ch.substr(j).rfind("maj", 0) != 0);
    }
    if (h.chordRoots.empty()) throw ContentError(where + ": chords: no chord progression");
    return h;
}

// The progression repeats when the loop is longer: bar 5 over four chords uses chord 1. The tones
// are pitch classes, not rising pitches: A minor gives {9, 0, 4}, so callers take the third's
// interval through Mod.
std::array<int, 3> ChordTones(const Harmony& h, int bar) {
    const int c = Mod(bar, static_cast<int>(h.chordRoots.size()));
    const int root = h.chordRoots[c];
    return {root, (root + (h.chordMinor[c] ? 3 : 4)) % 12, (root + 7) % 12};
}

// Accepts ".", "_", "C", or a letter c, p or s with an optional minus, one or two digits and an
// optional + or -, then accent marks. "c-1+!" is chord tone -1 raised a semitone at velocity 1.0.
// Any other text gives nullopt.
std::optional<NoteToken> ParseNoteToken(const std::string& text) {
    NoteToken t;
    std::string s = text;
    // The accent mark that stands first after the note counts (as the sequencer has always read it).
    while (!s.empty() && (s.back() == '!' || s.back() == '?')) {
        // Marks are stripped from the end and each one overwrites the last, so the leftmost wins:
        // "c0!?" is set to 0.5, then to 1.0.
        t.velocity = s.back() == '!' ? 1.0f : 0.5f;
        s.pop_back();
    }
    if (s == "." || s == "_") {
        if (s.size() != text.size()) return std::nullopt;  // a rest or a hold takes no accent
        t.kind = s == "." ? NoteKind::Rest : NoteKind::Hold;
        return t;
    }
    if (s == "C") {
        t.kind = NoteKind::Triad;
        return t;
    }
    // Guarantees that s[1] exists for the sign test below.
    if (s.size() < 2) return std::nullopt;
    switch (s[0]) {
        case 'c': t.kind = NoteKind::ChordTone; break;
        case 'p': t.kind = NoteKind::Pentatonic; break;
        case 's': t.kind = NoteKind::Scale; break;
        default: return std::nullopt;
    }
    size_t i = 1;
    // A minus before the digits is the sign of the degree, one after them lowers the pitch: "s-2-"
    // is degree -2, a semitone down.
    const bool negative = s[i] == '-';
    if (negative) ++i;
    const size_t digits = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // The limit of two digits also keeps std::stoi within range.
    if (i == digits || i - digits > 2) return std::nullopt;
    t.degree = std::stoi(s.substr(digits, i - digits)) * (negative ? -1 : 1);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) t.alter = s[i++] == '+' ? 1 : -1;
    if (i != s.size()) return std::nullopt;
    return t;
}

// The base is the MIDI number of the C that the tonic is counted from. In C major with base 60,
// scale degree -1 takes entry 6 (11) and drops an octave: 60 + 11 - 12 = 59. Only chord tones
// depend on the bar. Callers filter out rests, holds and triads first, since those would come back
// as the plain tonic.
int TokenPitch(const NoteToken& t, const Harmony& h, int bar, int base) {
    static const int majPent[] = {0, 2, 4, 7, 9}, minPent[] = {0, 3, 5, 7, 10};
    static const int major[] = {0, 2, 4, 5, 7, 9, 11}, minor[] = {0, 2, 3, 5, 7, 8, 10};
    const int k = t.degree;
    int pitch = base + h.tonic;
    if (t.kind == NoteKind::ChordTone) {
        const std::array<int, 3> tones = ChordTones(h, bar);
        // The chord's root nearest the tonic, so chord tone 0 stays in the instrument's octave.
        int offs = Mod(tones[0] - h.tonic, 12);
        if (offs > 6) offs -= 12;
        const int intervals[3] = {0, Mod(tones[1] - tones[0], 12), 7};
        // Every three degrees climb one octave: degree 3 is the root again, 12 semitones higher.
        pitch += offs + intervals[Mod(k, 3)] + 12 * FloorDiv(k, 3);
    } else if (t.kind == NoteKind::Pentatonic) {
        pitch += (h.minor ? minPent : majPent)[Mod(k, 5)] + 12 * FloorDiv(k, 5);
    } else if (t.kind == NoteKind::Scale) {
        pitch += (h.minor ? minor : major)[Mod(k, 7)] + 12 * FloorDiv(k, 7);
    }
    return pitch + t.alter;
}

// A lane shorter than the loop starts over, so two bars over four play 0, 1, 0, 1; a longer one is
// cut off. A lane without bars gives an empty result, which also avoids a modulo by zero.
std::vector<std::string> PlayedBars(const LaneSrc& lane, int bars) {
    std::vector<std::string> out;
    if (lane.bars.empty()) return out;
    for (int b = 0; b < bars; ++b) out.push_back(lane.bars[b % lane.bars.size()]);
    return out;
}

// Returns the step, counted across the lane's bars, of the first hold with nothing to prolong, or
// -1. In "c0 _ . _" it is step 3. A note may be held over a bar line, because the sounding state
// carries on into the next bar.
int FirstEmptyHold(const LaneSrc& lane) {
    // The loop restarts every performer, so nothing sounds before the first bar's first step.
    bool sounding = false;
    int step = 0;
    for (const std::string& bar : lane.bars)
        for (const std::string& t : Tokens(bar)) {
            if (t == "_" && !sounding) return step;
            if (t == ".") sounding = false;
            else if (t != "_") sounding = true;
            ++step;
        }
    return -1;
}

// An instrument missing from the content counts as not melodic.
bool IsMelodic(const ContentSources& c, const std::string& family, const std::string& instrument) {
    if (family != "melodies" && family != "voices") return false;
    auto it = c.instruments.find(instrument);
    return it != c.instruments.end() && !IsLaneInstrument(it->second);
}

// Gathers the melody counts of a level. If its key or chords cannot be parsed, or a pattern is
// unknown, the affected part is left out instead of throwing, so the counts may be zero.
MelodyFigures LevelMelody(const ContentSources& c, const LevelSrc& l) {
    MelodyFigures f;
    Harmony h;
    try {
        h = ParseHarmony(l);
    } catch (const ContentError&) {
        return f;
    }
    for (const CharacterSrc& ch : l.levelItems) {
        if (!IsMelodic(c, ch.family, ch.instrument)) continue;
        for (const VariationSrc& v : ch.animSoundConfig) {
            auto p = c.patterns.find(v.pattern);
            if (p == c.patterns.end()) continue;
            const LaneSrc* lane = NotesLane(p->second);
            if (!lane) continue;
            ++f.variations;
            const std::vector<std::string> played = PlayedBars(*lane, v.bars > 0 ? v.bars : l.bars);
            std::set<std::string> distinct;
            for (const std::string& bar : played) {
                std::string norm;
                // Rejoining the tokens with single spaces makes bars equal that differ only in
                // spacing.
                for (const std::string& t : Tokens(bar)) norm += t + " ";
                distinct.insert(norm);
            }
            // A loop of a single bar cannot vary, so it is not listed as repeating.
            if (distinct.size() == 1 && played.size() > 1) f.oneBar.push_back(ch.id + " " + v.animationName);
            for (int bar = 0; bar < static_cast<int>(played.size()); ++bar)
                for (const std::string& text : Tokens(played[bar])) {
                    const std::optional<NoteToken> t = ParseNoteToken(text);
                    if (!t || t->kind == NoteKind::Rest || t->kind == NoteKind::Hold || t->kind == NoteKind::Triad)
                        continue;
                    ++f.notes;
                    const std::array<int, 3> tones = ChordTones(h, bar);
                    // Any multiple of 12 would do as the base, since only the pitch class is
                    // compared. The alteration is included, so a raised chord tone can count as
                    // off the chord.
                    const int pc = Mod(TokenPitch(*t, h, bar, 60), 12);
                    if (std::find(tones.begin(), tones.end(), pc) == tones.end()) ++f.nonChord;
                }
        }
    }
    return f;
}

// The rhythm change is the share of all struck steps that the two patterns do not have in common.
// Onsets {0, 4, 8, 12} against {0, 4, 10, 12} share 3 of 5 steps, which gives 0.4.
VariationChange CompareVariations(const LevelSrc& l, const PatternSrc& a, const PatternSrc& b,
                                  const InstrumentSrc& inst, int bars) {
    VariationChange v;
    const std::set<int> sa = OnsetSteps(a, bars), sb = OnsetSteps(b, bars);
    std::vector<int> both, either;
    std::set_intersection(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(both));
    std::set_union(sa.begin(), sa.end(), sb.begin(), sb.end(), std::back_inserter(either));
    // Patterns of different step counts do not share a grid: their rhythms differ.
    v.rhythm = a.steps != b.steps ? 1.0 : either.empty() ? 0.0 : 1.0 - static_cast<double>(both.size()) / either.size();
    try {
        const Harmony h = ParseHarmony(l);
        // Octave 4 gives 60.
        const int base = 12 * (inst.octave + 1);
        const double ma = MeanPitch(h, a, base, bars), mb = MeanPitch(h, b, base, bars);
        // MeanPitch is NaN for a pattern without notes; registerShift then keeps its initial
        // value, as it does when the harmony cannot be parsed.
        if (std::isfinite(ma) && std::isfinite(mb)) v.registerShift = std::fabs(ma - mb);
    } catch (const ContentError&) {}
    return v;
}

// Returns an empty string when the second pattern is different enough. isNew() makes that
// decision; the limits in the message are plain text and have to be kept in step with it by hand.
std::string SameFigure(const LevelSrc& l, const PatternSrc& first, const PatternSrc& second, const InstrumentSrc& inst,
                       int bars) {
    const VariationChange v = CompareVariations(l, first, second, inst, bars);
    if (v.isNew()) return "";
    char shift[32];
    std::snprintf(shift, sizeof shift, "%.1f", v.registerShift);
    return "pattern \"" + second.name + "\" keeps the rhythm of \"" + first.name + "\" (" + Percent(v.rhythm) +
           " % of the onsets differ, at least 25 %) and its register (" + shift +
           " semitones apart, at least 5): a second variation needs a new rhythm or register";
}

// Keeps only the kick lanes in a copy, so OnsetSteps can merge them; the result is ascending and
// without duplicates.
std::vector<int> KickSteps(const PatternSrc& p, int bars) {
    PatternSrc kicks = p;
    kicks.lanes.clear();
    for (const LaneSrc& lane : p.lanes)
        if (lane.name == "kick" || lane.name == "kick2") kicks.lanes.push_back(lane);
    const std::set<int> s = OnsetSteps(kicks, bars);
    return {s.begin(), s.end()};
}

// Finds a step of a that b strikes one step earlier or later, unless either side also strikes the
// other's step. {0, 8} against {1, 8} returns 0. Swapping a and b may change the step returned,
// but not whether one is found.
int FirstFlam(const std::vector<int>& a, const std::vector<int>& b, int loopSteps) {
    if (loopSteps <= 0) return -1;  // no grid (refused elsewhere)
    auto has = [](const std::vector<int>& v, int s) { return std::find(v.begin(), v.end(), s) != v.end(); };
    for (int s : a)
        for (int d : {-1, 1}) {
            // The loop wraps, so step 63 of 64 is the neighbour of step 0.
            const int n = Mod(s + d, loopSteps);
            if (has(b, n) && !has(b, s) && !has(a, n)) return s;
        }
    return -1;
}

std::vector<std::string> MelodyReport(const ContentSources& c, const LevelSrc& l) {
    const MelodyFigures f = LevelMelody(c, l);
    std::string oneBar;
    for (const std::string& s : f.oneBar) oneBar += (oneBar.empty() ? "" : ", ") + s;
    std::vector<std::string> out;
    // Without notes the share is reported as 0 instead of dividing by zero.
    out.push_back("  melodic notes off the chord: " + Percent(f.notes ? double(f.nonChord) / f.notes : 0) + " % (" +
                  std::to_string(f.nonChord) + " of " + std::to_string(f.notes) + ")");
    out.push_back("  melodic variations repeating one bar: " + std::to_string(f.oneBar.size()) + " of " +
                  std::to_string(f.variations) + (oneBar.empty() ? "" : " (" + oneBar + ")"));
    // Starts above the largest possible change of 1.0, so the first pair compared is always taken;
    // on a tie the earlier character stays.
    double smallest = 2;
    std::string who;
    for (const CharacterSrc& ch : l.levelItems) {
        if (ch.animSoundConfig.size() < 2) continue;
        auto a = c.patterns.find(ch.animSoundConfig[0].pattern), b = c.patterns.find(ch.animSoundConfig[1].pattern);
        auto inst = c.instruments.find(ch.instrument);
        if (a == c.patterns.end() || b == c.patterns.end() || inst == c.instruments.end()) continue;
        const VariationChange v = CompareVariations(l, a->second, b->second, inst->second, l.bars);
        if (v.rhythm < smallest) {
            smallest = v.rhythm;
            char shift[32];
            std::snprintf(shift, sizeof shift, "%.1f", v.registerShift);
            who = ch.id + ", register " + shift + " semitones";
        }
    }
    if (!who.empty())
        out.push_back("  smallest rhythm change of a second variation: " + Percent(smallest) + " % of the onsets (" +
                      who + ")");
    return out;
}

// Collects the kicks of both patterns of each beat, leaving out patterns that are unknown or have
// no kicks, and counts the clashing pairs between different beats.
std::string MonsterKickReport(const ContentSources& c) {
    const MonsterSources& m = c.monsters;
    std::set<int> steps;
    std::vector<std::pair<std::string, std::vector<int>>> kicks;
    int loopSteps = 0;
    for (const MonsterBeatSrc& b : m.beats)
        for (const std::string* p : {&b.pattern, &b.pattern2}) {
            auto pat = c.patterns.find(*p);
            if (p->empty() || pat == c.patterns.end()) continue;
            std::vector<int> k = KickSteps(pat->second, m.music.bars);
            if (k.empty()) continue;
            loopSteps = m.music.bars * pat->second.steps;
            // Folds loop steps onto one bar for the list: step 20 of a 16-step pattern shows as 4.
            for (int s : k) steps.insert(s % pat->second.steps);
            kicks.emplace_back(b.name, std::move(k));
        }
    int flams = 0;
    // Each pair is visited once, and the two patterns of one beat are not held against each other.
    for (size_t a = 0; a < kicks.size(); ++a)
        for (size_t b = a + 1; b < kicks.size(); ++b)
            if (kicks[a].first != kicks[b].first && FirstFlam(kicks[b].second, kicks[a].second, loopSteps) >= 0)
                ++flams;
    std::string list;
    for (int s : steps) list += (list.empty() ? "" : ", ") + std::to_string(s);
    return "monster beats: kicks of " + std::to_string(kicks.size()) + " clips on steps " +
           (list.empty() ? "-" : list) + " of a bar, " + std::to_string(flams) + " pairs a sixteenth apart";
}

}  // namespace grooble::contentgen
