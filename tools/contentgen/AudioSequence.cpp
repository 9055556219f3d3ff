// Patterns into note events: drum lanes, step weights, chord voicing, sung ranges.
#include "tools/contentgen/Audio.h"
#include "tools/contentgen/AudioSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace grooble::contentgen {

using namespace synth;  // kPi, kSr, MidiHz, ...

int DrumNote(const std::string& lane) {
    static const std::pair<const char*, int> table[] = {
        {"kick", 36},    {"kick2", 35},     {"snare", 38},    {"snare2", 40},    {"rim", 37},      {"clap", 39},
        {"hat", 42},     {"pedalhat", 44},  {"openhat", 46},  {"tomlo", 45},     {"tommid", 47},   {"tomhi", 50},
        {"crash", 49},   {"ride", 51},      {"ridebell", 53}, {"tamb", 54},      {"cowbell", 56},  {"bongohi", 60},
        {"bongolo", 61}, {"congamute", 62}, {"congahi", 63},  {"congalo", 64},   {"timbale", 65},  {"agogo", 67},
        {"cabasa", 69},  {"maracas", 70},   {"claves", 75},   {"woodblock", 76}, {"triangle", 81}, {"shaker", 82},
        {"snap", 39},    {"crackle", 0}};
    for (const auto& [n, v] : table)
        if (lane == n) return v;
    return -1;
}

namespace {

// Metric weight of a step: the downbeat strongest, then the backbeats, the other beats, the
// off-beat eighths and the sixteenths.
double MetricWeight(int step, int steps, int beatsPerBar) {
    const int perBeat = std::max(1, steps / std::max(1, beatsPerBar));
    if (step == 0) return 1.0;
    if (step % perBeat == 0) return (step / perBeat) % 2 == 1 ? 0.96 : 0.9;
    if (perBeat >= 2 && step % (perBeat / 2) == 0) return 0.78;
    return 0.64;
}

// The triad of a "C" token voiced close to the previous one (smallest total movement), from
// close inversions and open spreads whose lowest note stays in the instrument's register.
std::vector<int> VoiceChord(int root, int third, int registerLow, const std::vector<int>& previous) {
    static const int shapes[][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {0, 2, 4}, {1, 3, 5}, {2, 4, 6}};
    const int tones[3] = {0, third, 7};
    std::vector<int> best;
    int bestCost = 1 << 30;
    for (const auto& sh : shapes)
        for (int oct = -2; oct <= 2; ++oct) {
            std::vector<int> v;
            for (int k : sh) v.push_back(root + 12 * oct + tones[k % 3] + 12 * (k / 3));
            if (v.front() < registerLow - 2 || v.front() > registerLow + 10) continue;
            int cost = 0;
            for (size_t i = 0; i < 3; ++i) cost += std::abs(v[i] - previous[i]);
            // Open spreads thin out the low middle, where the stage gets thick.
            if (sh[2] - sh[0] > 2) cost -= 1;
            if (cost < bestCost) {
                bestCost = cost;
                best = v;
            }
        }
    return best;
}

constexpr int kTopSungNote = 77;  // F5: above it a voice folds down an octave (a singer's range)

}  // namespace

std::vector<NoteEvent> Sequence(const LevelSrc& level, const PatternSrc& p, const InstrumentSrc& inst, int bars) {
    const Harmony h = ParseHarmony(level);
    const double barLen = level.beatsPerBar * 60.0 / level.bpm;
    const double stepLen = barLen / p.steps;
    const int base = 12 * (inst.octave + 1);
    std::vector<NoteEvent> events;
    size_t syl = 0;
    const uint64_t seed = Hash(p.name + "/" + inst.name + "/" + level.modeId);
    const int totalSteps = std::max(1, bars * p.steps);
    for (const LaneSrc& lane : p.lanes) {
        const bool drums = lane.name != "notes";
        const bool ghostLane = lane.name == "snare" || lane.name == "snare2" || lane.name == "rim";
        std::vector<size_t> holding;  // events that a "_" extends (across a bar line too)
        std::vector<int> voicing = {base + h.tonic, base + h.tonic + (h.minor ? 3 : 4), base + h.tonic + 7};
        for (int bar = 0; bar < bars; ++bar) {
            std::istringstream in(lane.bars[bar % lane.bars.size()]);
            std::vector<std::string> tokens;
            for (std::string t; in >> t;) tokens.push_back(t);
            const NoteToken rootToken{NoteKind::ChordTone, 0, 0, 0};
            const int root = TokenPitch(rootToken, h, bar, base);
            const std::array<int, 3> chord = ChordTones(h, bar);
            const int third = (chord[1] - chord[0] + 12) % 12;
            for (int s = 0; s < static_cast<int>(tokens.size()); ++s) {
                const std::string& t = tokens[s];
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
                    holding.clear();
                    continue;
                }
                if (t == ".") {
                    holding.clear();
                    continue;
                }
                if (t == "_") {
                    for (size_t k : holding) events[k].length += stepLen;
                    continue;
                }
                double vel = 0.8;
                std::optional<NoteToken> note;
                if (drums) {
                    vel = t == "X" ? 1.0 : t == "o" ? 0.38 : 0.82;
                } else {
                    note = ParseNoteToken(t);
                    if (!note)
                        throw ContentError("pattern \"" + p.name + "\": lanes.notes: unknown token \"" + t + "\"");
                    if (note->velocity > 0) vel = note->velocity;
                }
                // Velocity follows the metre and the accent curve, with a little randomness.
                vel *= drums ? (0.6 + 0.4 * metric) * arc * (1 + 0.07 * r.Bipolar())
                             : (0.8 + 0.2 * metric) * arc * (1 + 0.06 * r.Bipolar());
                vel = std::clamp(vel, 0.05, 1.0);
                NoteEvent e;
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
                    voicing = VoiceChord(root, third, base, voicing);
                    pitches = voicing;
                } else {
                    pitches.push_back(TokenPitch(*note, h, bar, base));
                }
                if (inst.kind == InstrumentKind::Voice)
                    for (int& pitch : pitches)
                        while (pitch > kTopSungNote) pitch -= 12;
                if (!drums && !p.syllables.empty()) e.syllable = p.syllables[syl++ % p.syllables.size()];
                for (size_t k = 0; k < pitches.size(); ++k) {
                    e.pitch = pitches[k];
                    holding.push_back(events.size());
                    events.push_back(e);
                    if (pitches.size() > 1) e.start += 0.003;  // a chord rolls up by a few milliseconds
                }
            }
        }
    }
    return events;
}

}  // namespace grooble::contentgen
