#include "tools/contentgen/Dance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "tools/contentgen/Art.h"
#include "tools/contentgen/Rng.h"

namespace grooble::contentgen {
namespace {

using nlohmann::ordered_json;
constexpr double kPi = 3.14159265358979323846;

double At(double t) { return std::round(t * 1e6) / 1e6; }

// Keys of one timeline: `f` sampled at `times` (seconds, sorted), eased between; values kept
// to `step` (0.1 degrees or units, 0.001 of scale). A key the ease between its neighbours
// already gives (within half a step) is dropped: dense hits leave long flat stretches.
using Sample = std::function<std::vector<double>(double)>;
ordered_json Track(const std::vector<double>& times, const std::vector<const char*>& fields, double step,
                   const Sample& f) {
    struct K {
        double t;
        std::vector<double> v;
    };
    const double per = std::round(1 / step);  // divided, not multiplied, so 0.3 prints as 0.3
    std::vector<K> ks;
    for (double t : times) {
        std::vector<double> v = f(t);
        for (double& x : v) x = std::round(x * per) / per;
        ks.push_back({t, v});
    }
    // The ease [0.25, 0, 0.75, 1] at the middle fraction of an interval is close to smoothstep.
    auto eased = [](double u) { return u * u * (3 - 2 * u); };
    std::vector<K> kept;
    for (size_t i = 0; i < ks.size(); ++i) {
        if (!kept.empty() && i + 1 < ks.size()) {
            const K& a = kept.back();
            const K& b = ks[i + 1];
            const double lin = (ks[i].t - a.t) / std::max(b.t - a.t, 1e-9);
            const double u = b.t - a.t >= 0.15 ? eased(lin) : lin;
            bool redundant = true;
            for (size_t j = 0; j < ks[i].v.size() && redundant; ++j)
                redundant = std::abs(a.v[j] + (b.v[j] - a.v[j]) * u - ks[i].v[j]) <= step * 0.5;
            if (redundant) continue;
        }
        kept.push_back(ks[i]);
    }
    ordered_json keys = ordered_json::array();
    for (size_t n = 0; n < kept.size(); ++n) {
        const K& k = kept[n];
        ordered_json j;
        j["time"] = At(k.t);
        for (size_t i = 0; i < fields.size(); ++i) j[fields[i]] = k.v[i];
        // Snaps (a squash, a stretch) stay linear; slower moves ease in and out.
        if (n + 1 < kept.size() && kept[n + 1].t - k.t >= 0.15) j["curve"] = {0.25, 0, 0.75, 1};
        keys.push_back(j);
    }
    return keys;
}

ordered_json Animation(const std::string& name, double duration, ordered_json bones, ordered_json slots) {
    ordered_json a;
    a["name"] = name;
    a["duration"] = At(duration);
    a["bones"] = std::move(bones);
    a["slots"] = std::move(slots);
    return a;
}

// The choreography of one dance, drawn from its seed.
enum class Style { Bob, Sway, Hop, Twist, Lean, Shimmy, Nod, Wave };
struct Moves {
    Style style = Style::Bob;
    int period = 2;          // beats per sway or lean cycle
    double sway = 6;         // degrees
    double bob = 10;         // skeleton units
    bool offbeat = false;    // bounces up on the beat instead of down
    double armRest = 30;     // degrees out from the body
    double armSwing = 30;    // degrees of the groove's arm swing
    bool armsMirror = true;  // both arms swing out together (else opposite)
    double hop = 30;         // skeleton units of an accent's hop
    double tilt = 9;         // degrees an accent throws the body
    double squash = 0.07;    // a full-velocity hit's squash
    double nod = 6;          // degrees the head nods on a hit
    double phase = 0;        // 0 or 1: which side the groove starts on
};

Style StyleNamed(const std::string& s, Style fallback) {
    static const std::map<std::string, Style> names = {
        {"bob", Style::Bob},   {"bounce", Style::Bob},    {"drum", Style::Bob},    {"sway", Style::Sway},
        {"jump", Style::Hop},  {"hop", Style::Hop},       {"twist", Style::Twist}, {"groove", Style::Twist},
        {"lean", Style::Lean}, {"shimmy", Style::Shimmy}, {"nod", Style::Nod},     {"sing", Style::Nod},
        {"wave", Style::Wave}};
    auto it = names.find(s);
    return it == names.end() ? fallback : it->second;
}

Moves Choreography(const LevelSrc& level, const CharacterSrc& ch, const VariationSrc& v, int beats) {
    Rng r(Hash(level.modeId + "/" + ch.id + "/" + v.animationName));
    Moves m;
    // Each family leans to its own moves; the seed picks among them.
    static const std::map<std::string, std::vector<Style>> families = {
        {"beats", {Style::Bob, Style::Hop, Style::Nod, Style::Shimmy}},
        {"effects", {Style::Twist, Style::Shimmy, Style::Wave, Style::Hop}},
        {"melodies", {Style::Sway, Style::Lean, Style::Wave, Style::Twist}},
        {"voices", {Style::Nod, Style::Sway, Style::Lean, Style::Bob}}};
    auto fam = families.find(ch.family);
    const std::vector<Style>& pool = fam == families.end() ? families.at("beats") : fam->second;
    m.style = StyleNamed(v.dance, pool[static_cast<size_t>(r.Pick(static_cast<int>(pool.size())))]);
    std::vector<int> periods;
    for (int p : {2, 4, 1})
        if (beats % p == 0) periods.push_back(p);
    m.period = periods[static_cast<size_t>(r.Pick(static_cast<int>(periods.size())))];
    m.sway = r.In(4, 9);
    m.bob = r.In(5, 14);
    m.offbeat = r.Uniform() < 0.4;
    m.armRest = r.In(15, 55);
    m.armSwing = r.In(15, 40);
    m.armsMirror = r.Uniform() < 0.5;
    m.hop = r.In(20, 42);
    m.tilt = r.In(6, 13) * (r.Uniform() < 0.5 ? -1 : 1);
    m.squash = r.In(0.05, 0.09);
    m.nod = r.In(3, 8);
    m.phase = r.Uniform() < 0.5 ? 0 : 1;
    return m;
}

// How a hit moves the body after it, `tau` seconds on: the squash at once, a stretch past
// rest at 90 ms, settled by 270 ms. 1 = the full squash.
double Squash(double tau) {
    if (tau < 0) return 0;
    if (tau < 0.09) return 1 - 1.5 * tau / 0.09;
    return -0.5 * std::exp(-(tau - 0.09) / 0.06);
}
// An accent's hop: up and down again over `len` seconds.
double HopCurve(double tau, double len) { return tau < 0 || tau > len ? 0 : std::sin(kPi * tau / len); }

struct DanceState {
    double dur, beat, bar;
    std::vector<Hit> hits;
    std::vector<double> hopLen;  // per hit: its hop's length (accents only)
    Moves m;
};

// The hits around the loop (one loop either side), so every move wraps seamlessly.
template <class F>
double OverHits(const DanceState& s, double t, F f) {
    double sum = 0;
    for (size_t i = 0; i < s.hits.size(); ++i)
        for (double shift : {-s.dur, 0.0, s.dur}) sum += f(s.hits[i], i, t - (s.hits[i].time + shift));
    return sum;
}

double Groove(const DanceState& s, double t, double cycleBeats, double phase = 0) {
    return std::cos(2 * kPi * (t / (s.beat * cycleBeats) + phase + s.m.phase * 0.5));
}

// A mouth's shape on a syllable (scale x, y): rounder for o and u, taller for a, wider for e
// and i; a hum ("mm", "n") keeps its shape.
std::pair<double, double> VowelShape(const std::string& syllable) {
    for (char c : syllable) {
        const char v = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (v == 'o' || v == 'u') return {0.8, 1.25};
        if (v == 'a') return {1.1, 1.2};
        if (v == 'e' || v == 'i') return {1.2, 0.9};
    }
    return {1.0, 1.0};
}

// A character's signature move with its prop, one entry per moment of its part: how far it
// throws each arm, the body and the face (degrees) over `len` seconds from `at`.
struct Signature {
    double at, len;
    double armR = 0, armL = 0, body = 0, face = 0;
    bool hold = false;  // rises, holds and falls (long notes); else winds up and strikes at its end
};
// A strike winds up for 0.2 s to its peak just before the hit and is back by 90 ms after it:
// the times the squash already keys, so a strike adds no keys of its own (the download budget).
constexpr double kStrikeLen = 0.33, kWindUp = 0.2 / kStrikeLen;
double SignatureEnvelope(const Signature& g, double tau) {
    if (tau < 0 || tau > g.len) return 0;
    const double u = tau / g.len;
    if (g.hold) return u < 0.2 ? u / 0.2 : u > 0.8 ? (1 - u) / 0.2 : 1;
    return u < kWindUp ? u / kWindUp : (1 - u) / (1 - kWindUp);
}

// Keyed from the part: sticks strike on every hit, mallets alternate, a shaker rattles, a
// guitar strums, keys press with both hands, a record scratches, a wand sweeps on accents, a
// bass leans into its roots (its lowest pitch), and singers and flutes reach up through their
// long notes. A strike ends on its hit.
std::vector<Signature> Signatures(const std::string& prop, const std::vector<Hit>& hits,
                                  const std::vector<NoteEvent>& notes, double beat, double dur) {
    std::vector<Signature> out;
    int n = 0;
    for (const Hit& h : hits) {
        const double v = 0.5 + 0.5 * std::clamp(static_cast<double>(h.velocity), 0.0, 1.0);
        const double len = kStrikeLen, at = h.time - 0.04 - 0.2;
        const double alt = n % 2 ? 1 : -1;
        if (prop == "sticks") out.push_back({at, len, -55 * v, 0, 0, 0});
        else if (prop == "mallets") out.push_back({at, len, n % 2 ? 0 : -45 * v, n % 2 ? 45 * v : 0, 0, 0});
        else if (prop == "shaker") out.push_back({at, len, 30 * alt * v, 0, 0, 0});
        else if (prop == "guitar") out.push_back({at, len, -35 * v, 0, 2 * v, 0});
        else if (prop == "keys") out.push_back({at, len, -25 * v, 25 * v, 0, -4 * v});
        else if (prop == "record") out.push_back({at, len, 30 * alt * v, 0, 0, 0});
        else if (prop == "wand" && h.accent) out.push_back({at, len, 70 * v, 0, -3 * v, 0});
        ++n;
    }
    int lowest = 1000;
    for (const NoteEvent& e : notes) lowest = std::min(lowest, e.pitch);
    for (const NoteEvent& e : notes) {
        const double at = std::fmod(std::fmod(e.start, dur) + dur, dur);
        if (prop == "bass" && e.pitch == lowest)
            out.push_back({at - 0.03, std::clamp(e.length, 0.2, beat * 1.5), 0, 0, -7, 3, true});
        if ((prop == "mic" || prop == "flute") && e.length >= beat * 0.9)
            out.push_back({at, std::min(e.length, dur / 2), prop == "mic" ? 0.0 : 20.0, prop == "mic" ? -110.0 : 0.0, 0,
                           6, true});
    }
    return out;
}

}  // namespace

std::vector<Hit> Hits(const std::vector<NoteEvent>& notes, double loopSeconds, double barSeconds) {
    std::vector<Hit> raw;
    for (const NoteEvent& e : notes) {
        double t = std::fmod(e.start, loopSeconds);
        if (t < 0) t += loopSeconds;
        if (t > loopSeconds - 1e-6) t = 0;
        raw.push_back({t, e.velocity, false});
    }
    std::sort(raw.begin(), raw.end(), [](const Hit& a, const Hit& b) { return a.time < b.time; });
    std::vector<Hit> hits;
    for (const Hit& h : raw) {
        if (!hits.empty() && h.time - hits.back().time < 0.03) {
            hits.back().velocity = std::max(hits.back().velocity, h.velocity);
            continue;
        }
        hits.push_back(h);
    }
    // A hit just before the loop's end that sounds with the first one is the first one.
    if (hits.size() > 1 && hits.back().time > loopSeconds - 0.03 && hits.front().time < 0.03) {
        hits.front().velocity = std::max(hits.front().velocity, hits.back().velocity);
        hits.pop_back();
    }
    if (hits.empty()) return hits;
    std::vector<float> v;
    for (const Hit& h : hits) v.push_back(h.velocity);
    std::sort(v.begin(), v.end());
    const float usual = v[v.size() / 2], loudest = v.back();
    if (loudest > usual + 0.05f) {
        for (Hit& h : hits) h.accent = h.velocity > usual + 0.05f && h.velocity >= loudest - 0.12f;
    } else {
        int lastBar = -1;
        for (Hit& h : hits) {
            const int bar = static_cast<int>(std::floor(h.time / barSeconds + 1e-9));
            h.accent = bar != lastBar;
            lastBar = bar;
        }
    }
    return hits;
}

ordered_json DanceAnimation(const LevelSrc& level, const CharacterSrc& ch, const VariationSrc& v,
                            const std::vector<NoteEvent>& notes) {
    DanceState s;
    s.beat = 60.0 / level.bpm;
    s.dur = level.timeReset;
    s.bar = s.beat * level.beatsPerBar;
    const int beats = std::max(1, static_cast<int>(std::lround(s.dur / s.beat)));
    // A squash needs about a fifth of a second to read: on denser parts only every hit that
    // far from the last danced one, and every accent, moves the body.
    for (const Hit& h : Hits(notes, s.dur, s.bar))
        if (h.accent || s.hits.empty() || h.time - s.hits.back().time >= 0.18) s.hits.push_back(h);
    s.m = Choreography(level, ch, v, beats);
    const Moves& m = s.m;
    for (size_t i = 0; i < s.hits.size(); ++i) {
        const double next =
            s.hits.size() > 1 ? std::fmod(s.hits[(i + 1) % s.hits.size()].time - s.hits[i].time + s.dur, s.dur) : s.dur;
        s.hopLen.push_back(std::clamp(next * 0.9, 0.12, std::min(0.4, s.beat * 0.9)));
    }

    // Key times: the groove's quarter beats, each hit, just before it (so the squash snaps),
    // and where its squash, stretch and hop turn.
    std::vector<double> times;
    const int perBeat = m.style == Style::Shimmy ? 4 : 2;
    for (int k = 0; k <= beats * perBeat; ++k) times.push_back(k * s.beat / perBeat);
    for (size_t i = 0; i < s.hits.size(); ++i) {
        const Hit& h = s.hits[i];
        const size_t n = s.hits.size();
        const double gapAfter = n > 1 ? std::fmod(s.hits[(i + 1) % n].time - h.time + s.dur, s.dur) : s.dur;
        const double gapBefore = n > 1 ? std::fmod(h.time - s.hits[(i + n - 1) % n].time + s.dur, s.dur) : s.dur;
        times.push_back(h.time);
        if (gapBefore > 0.12) times.push_back(h.time - 0.04);
        if (gapAfter > 0.1) times.push_back(h.time + 0.09);
        if (gapAfter > 0.32) times.push_back(h.time + 0.27);
        if (h.accent) times.push_back(h.time + s.hopLen[i] / 2), times.push_back(h.time + s.hopLen[i]);
    }
    const std::vector<Signature> sigs = Signatures(PropOfCharacter(ch), s.hits, notes, s.beat, s.dur);
    for (const Signature& g : sigs) {
        if (!g.hold) continue;  // strikes fall on the hits' own keys
        for (double u : {0.0, 0.2, 0.8, 1.0}) times.push_back(g.at + g.len * u);
    }
    for (double& t : times) t = std::fmod(std::fmod(t, s.dur) + s.dur, s.dur);
    times.push_back(s.dur);
    std::sort(times.begin(), times.end());
    std::vector<double> keyTimes;
    for (double t : times)
        if (keyTimes.empty() || t - keyTimes.back() > 0.012) keyTimes.push_back(t);
    if (keyTimes.back() < s.dur - 1e-9) keyTimes.back() = s.dur;  // the loop's end keeps its key

    auto squash = [&](double t) {
        return OverHits(s, t, [&](const Hit& h, size_t, double tau) { return Squash(tau) * h.velocity; });
    };
    auto accentHop = [&](double t) {
        return OverHits(s, t, [&](const Hit& h, size_t i, double tau) {
            return h.accent ? HopCurve(tau, s.hopLen[i]) * h.velocity : 0.0;
        });
    };
    // Accents throw the body to alternating sides.
    std::vector<double> side(s.hits.size(), 0);
    for (size_t i = 0, n = 0; i < s.hits.size(); ++i)
        if (s.hits[i].accent) side[i] = (n++ % 2 == 0) ? 1 : -1;
    auto accentSide = [&](double t) {
        return OverHits(s, t,
                        [&](const Hit&, size_t i, double tau) { return side[i] * HopCurve(tau, s.hopLen[i] * 1.4); });
    };
    // Hits strike with alternating arms.
    auto armHit = [&](double t, int arm) {
        return OverHits(s, t, [&](const Hit& h, size_t i, double tau) {
            if (h.accent || static_cast<int>(i % 2) != arm) return 0.0;
            return std::max(0.0, Squash(tau)) * h.velocity;
        });
    };

    // The signature move, around the loop either side so it wraps seamlessly.
    auto signature = [&](double t, double Signature::*field) {
        double sum = 0;
        for (const Signature& g : sigs)
            for (double shift : {-s.dur, 0.0, s.dur}) sum += g.*field * SignatureEnvelope(g, t - (g.at + shift));
        return sum;
    };
    auto grooveY = [&](double t) {
        const double bounce = 0.5 - 0.5 * std::cos(2 * kPi * (t / s.beat + (m.offbeat ? 0.5 : 0)));
        switch (m.style) {
            case Style::Bob:
            case Style::Hop: return m.bob * bounce;
            case Style::Shimmy:
            case Style::Nod: return m.bob * 0.5 * bounce;
            default: return m.bob * 0.3 * bounce;
        }
    };
    auto grooveRot = [&](double t) {
        switch (m.style) {
            case Style::Sway:
            case Style::Twist: return m.sway * Groove(s, t, m.period);
            case Style::Lean:
                return m.sway * 1.3 * Groove(s, t, beats % level.beatsPerBar == 0 ? level.beatsPerBar : m.period);
            case Style::Wave: return m.sway * 0.6 * Groove(s, t, m.period, 0.25);
            default: return m.sway * 0.25 * Groove(s, t, beats % 2 == 0 ? 2 : 1);
        }
    };
    auto grooveX = [&](double t) {
        switch (m.style) {
            case Style::Sway: return 9 * Groove(s, t, m.period);
            case Style::Shimmy: return 6 * Groove(s, t, 1);
            case Style::Lean: return 5 * Groove(s, t, m.period);
            default: return 0.0;
        }
    };
    auto arm = [&](double t, int which) {  // -1 left, +1 right; degrees
        const double swing = m.armsMirror ? Groove(s, t, m.period) : which * Groove(s, t, m.period);
        double a = m.armRest + m.armSwing * 0.5 * (1 + swing);
        if (m.style == Style::Wave) a += 25 * (0.5 + 0.5 * Groove(s, t, 1, which > 0 ? 0.25 : 0));
        a += 40 * armHit(t, which < 0 ? 0 : 1);
        a += 95 * accentHop(t);  // arms thrown up on the accents
        a -= signature(t, which < 0 ? &Signature::armL : &Signature::armR);
        a = std::clamp(a, -20.0, 160.0);
        return which < 0 ? -a : a;
    };

    ordered_json bones = ordered_json::object();
    bones["body"]["scale"] = Track(keyTimes, {"x", "y"}, 0.001, [&](double t) {
        const double q = m.squash * squash(t);
        return std::vector<double>{1 + q, 1 - 1.15 * q};
    });
    bones["body"]["translate"] = Track(keyTimes, {"x", "y"}, 0.1, [&](double t) {
        const double hop = (m.style == Style::Hop ? 1.35 : 1.0) * m.hop * accentHop(t);
        return std::vector<double>{grooveX(t) + 10 * accentSide(t), grooveY(t) + hop};
    });
    bones["body"]["rotate"] = Track(keyTimes, {"value"}, 0.1, [&](double t) {
        return std::vector<double>{grooveRot(t) + m.tilt * accentSide(t) + signature(t, &Signature::body)};
    });
    bones["face"]["rotate"] = Track(keyTimes, {"value"}, 0.1, [&](double t) {
        const double nod = m.nod * std::max(0.0, squash(t)) * (m.style == Style::Nod ? 1.6 : 1.0);
        return std::vector<double>{-grooveRot(t) * 0.6 - nod + signature(t, &Signature::face)};
    });
    // The hat lags: it lifts off on each squash and on the way down of a hop.
    bones["hat"]["translate"] = Track(keyTimes, {"x", "y"}, 0.1, [&](double t) {
        return std::vector<double>{0, 10 * std::max(0.0, squash(t)) + 6 * accentHop(t)};
    });
    bones["armL"]["rotate"] =
        Track(keyTimes, {"value"}, 0.1, [&](double t) { return std::vector<double>{arm(t, -1)}; });
    bones["armR"]["rotate"] = Track(keyTimes, {"value"}, 0.1, [&](double t) { return std::vector<double>{arm(t, 1)}; });

    // Mouth: voices sing each note, open for its length and shaped by its syllable's vowel;
    // everybody else shouts on its accents.
    ordered_json mouth = ordered_json::array();
    ordered_json shape = ordered_json::array();
    struct Open {
        double at, length;
        std::pair<double, double> vowel;
    };
    std::vector<Open> opens;
    if (ch.family == "voices") {
        std::vector<NoteEvent> sung = notes;
        for (NoteEvent& e : sung) e.start = std::fmod(std::fmod(e.start, s.dur) + s.dur, s.dur);
        std::sort(sung.begin(), sung.end(), [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
        for (const NoteEvent& e : sung)
            if (opens.empty() || e.start - opens.back().at >= 0.06)
                opens.push_back({e.start, std::max(e.length, 0.08), VowelShape(e.syllable)});
    } else {
        for (const Hit& h : s.hits)
            if (h.accent) opens.push_back({h.time, s.beat * 0.35, {1, 1}});
    }
    for (size_t i = 0; i < opens.size(); ++i) {
        const double next = i + 1 < opens.size() ? opens[i + 1].at : s.dur;
        const double close =
            std::min({s.dur, opens[i].at + opens[i].length, std::max(opens[i].at + 0.04, next - 0.03)});
        mouth.push_back({{"time", At(opens[i].at)}, {"name", "mouth_open"}});
        if (At(close) < At(next) || i + 1 == opens.size()) mouth.push_back({{"time", At(close)}, {"name", "mouth"}});
        if (ch.family == "voices") {
            shape.push_back({{"time", At(opens[i].at)}, {"x", opens[i].vowel.first}, {"y", opens[i].vowel.second}});
            shape.push_back({{"time", At(close)}, {"x", 1}, {"y", 1}});
        }
    }
    if (!shape.empty()) {
        shape.insert(shape.begin(), ordered_json{{"time", 0}, {"x", 1}, {"y", 1}});
        shape.push_back({{"time", At(s.dur)}, {"x", 1}, {"y", 1}});
        bones["mouth"]["scale"] = shape;
    }
    ordered_json slots = ordered_json::object();
    if (!mouth.empty()) slots["mouth"] = {{"attachment", mouth}};
    return Animation(v.animationName, s.dur, bones, slots);
}

std::string ComboAnimationName(const ComboSrc& combo) { return "Combo_" + combo.id; }

ordered_json ComboDanceAnimation(const LevelSrc& level, const CharacterSrc&, const ComboSrc& combo,
                                 const std::vector<NoteEvent>& phraseNotes) {
    // Keyed on half beats only (a few kB per member): the same moves for every member, a step
    // each beat, arms thrown up on the phrase's accents, a big pose on every bar's last beat.
    const double beat = 60.0 / level.bpm, dur = level.timeReset, bar = beat * level.beatsPerBar;
    const int beats = std::max(1, static_cast<int>(std::lround(dur / beat)));
    std::vector<double> times;
    for (int k = 0; k <= beats * 2; ++k) times.push_back(k * beat / 2);
    std::vector<bool> accent(static_cast<size_t>(beats), false);
    for (const Hit& h : Hits(phraseNotes, dur, bar))
        if (h.accent) accent[static_cast<size_t>(std::min(beats - 1, static_cast<int>(h.time / beat + 0.25)))] = true;
    const Style style = StyleNamed(combo.routine, Style::Bob);
    auto beatOf = [&](double t) { return std::min(beats - 1, static_cast<int>(std::fmod(t, dur) / beat + 1e-6)); };
    auto big = [&](double t) { return (beatOf(t) + 1) % level.beatsPerBar == 0; };
    auto lift = [&](double t) {  // 0 on the beat, 1 half way: one step per beat
        return std::sin(kPi * std::fmod(t, beat) / beat);
    };
    ordered_json bones = ordered_json::object();
    bones["body"]["translate"] = Track(times, {"x", "y"}, 0.1, [&](double t) {
        const double side = style == Style::Shimmy || style == Style::Twist ? 10 * std::sin(2 * kPi * t / beat) : 0;
        const double up = (style == Style::Hop ? 26 : 10) * lift(t) + (big(t) ? 12 * lift(t) : 0);
        return std::vector<double>{side, up};
    });
    bones["body"]["rotate"] = Track(times, {"value"}, 0.1, [&](double t) {
        const double amp = style == Style::Sway || style == Style::Lean ? 9 : 4;
        return std::vector<double>{amp * std::sin(kPi * t / beat)};  // side to side, a beat each way
    });
    auto arm = [&](double t, double sign) {
        const double up = big(t) || accent[static_cast<size_t>(beatOf(t))] ? 95 : 35;
        const double wave = style == Style::Wave ? 25 * std::sin(2 * kPi * t / beat) : 15 * std::sin(kPi * t / beat);
        return std::vector<double>{sign * (up + wave)};
    };
    bones["armL"]["rotate"] = Track(times, {"value"}, 0.1, [&](double t) { return arm(t, -1); });
    bones["armR"]["rotate"] = Track(times, {"value"}, 0.1, [&](double t) { return arm(t, 1); });
    bones["face"]["rotate"] = Track(
        times, {"value"}, 0.1, [&](double t) { return std::vector<double>{5 * std::sin(kPi * t / beat + kPi / 2)}; });
    return Animation(ComboAnimationName(combo), dur, bones, ordered_json::object());
}

ordered_json IdleAnimation(const LevelSrc& level, const CharacterSrc& ch) {
    Rng r(Hash(level.modeId + "/" + ch.id + "/Idle"));
    // Two slow breaths of about four seconds each, a whole number of beats (so the idle keeps
    // the tempo's grid) but far slower than any dance move: resting, not dancing.
    const double beat = 60.0 / level.bpm;
    const int beats = std::max(2, static_cast<int>(std::lround(4.1 / beat)) + r.Pick(3) - 1);
    const double breath = beats * beat, dur = 2 * breath;
    std::vector<double> times;
    for (int k = 0; k <= 8; ++k) times.push_back(k * dur / 8);
    auto inhale = [&](double t) { return 0.5 - 0.5 * std::cos(2 * kPi * t / breath); };
    const double droop = r.In(4, 10);
    ordered_json bones = ordered_json::object();
    bones["body"]["scale"] = Track(times, {"x", "y"}, 0.001, [&](double t) {
        const double b = inhale(t);
        return std::vector<double>{1 + 0.008 * b, 0.985 + 0.02 * b};
    });
    bones["body"]["translate"] = Track(times, {"x", "y"}, 0.1, [&](double t) {
        return std::vector<double>{0, -3 + 2 * inhale(t)};
    });
    bones["face"]["rotate"] =
        Track(times, {"value"}, 0.1, [&](double t) { return std::vector<double>{-droop + 1.5 * inhale(t)}; });
    bones["armL"]["rotate"] =
        Track(times, {"value"}, 0.1, [&](double t) { return std::vector<double>{-4 - 3 * inhale(t)}; });
    bones["armR"]["rotate"] =
        Track(times, {"value"}, 0.1, [&](double t) { return std::vector<double>{4 + 3 * inhale(t)}; });
    // Eyes dozing: closed through each long out-breath, open for the in-breath.
    ordered_json eyes = ordered_json::array();
    for (int b = 0; b < 2; ++b) {
        eyes.push_back({{"time", At(b * breath)}, {"name", "eyes_blink"}});
        eyes.push_back({{"time", At(b * breath + breath * 0.3)}, {"name", "eyes"}});
        eyes.push_back({{"time", At(b * breath + breath * 0.55)}, {"name", "eyes_blink"}});
    }
    ordered_json slots = ordered_json::object();
    slots["eyes"] = {{"attachment", eyes}};
    slots["mouth"] = {{"attachment", ordered_json::array({{{"time", 0}, {"name", "mouth"}}})}};
    return Animation("Idle", dur, bones, slots);
}

std::string DanceSignature(const ordered_json& animation) {
    return animation.value("bones", ordered_json::object()).dump() + "/" +
           std::to_string(animation.value("duration", 0.0));
}

namespace {

// One channel's value at `t`: linear between keys (the curves' ease is left out), held before
// the first and after the last; `rest` without keys.
double KeyAt(const ordered_json& keys, const char* field, double t, double rest) {
    if (!keys.is_array() || keys.empty()) return rest;
    double prevT = keys.front().value("time", 0.0), prevV = keys.front().value(field, rest);
    if (t <= prevT) return prevV;
    for (const ordered_json& k : keys) {
        const double kt = k.value("time", 0.0), kv = k.value(field, rest);
        if (t <= kt) return kt > prevT ? prevV + (kv - prevV) * (t - prevT) / (kt - prevT) : kv;
        prevT = kt, prevV = kv;
    }
    return prevV;
}

// Every channel either animation moves, as "bone/kind/field" with its rest value.
std::vector<std::tuple<std::string, std::string, const char*, double>> Channels(const ordered_json& a,
                                                                                const ordered_json& b) {
    std::set<std::pair<std::string, std::string>> seen;
    for (const ordered_json* anim : {&a, &b}) {
        if (!anim->contains("bones")) continue;
        for (const auto& [bone, kinds] : (*anim)["bones"].items())
            for (const auto& [kind, keys] : kinds.items()) seen.insert({bone, kind});
    }
    std::vector<std::tuple<std::string, std::string, const char*, double>> out;
    for (const auto& [bone, kind] : seen) {
        if (kind == "rotate") out.emplace_back(bone, kind, "value", 0.0);
        else
            for (const char* f : {"x", "y"}) out.emplace_back(bone, kind, f, kind == "scale" ? 1.0 : 0.0);
    }
    return out;
}

}  // namespace

double PoseDistance(const ordered_json& a, const ordered_json& b, double loopSeconds) {
    constexpr int kSamples = 96;
    // Units brought together: a degree, a hundredth of scale and a skeleton unit of travel
    // (a fifth of it for translations, which run larger) weigh about alike.
    double diff = 0, energy = 0;
    for (const auto& [bone, kind, field, rest] : Channels(a, b)) {
        const double unit = kind == "scale" ? 100.0 : kind == "translate" ? 0.2 : 1.0;
        const ordered_json none;
        const ordered_json& ka = a.contains("bones") && a["bones"].contains(bone) && a["bones"][bone].contains(kind)
                                     ? a["bones"][bone][kind]
                                     : none;
        const ordered_json& kb = b.contains("bones") && b["bones"].contains(bone) && b["bones"][bone].contains(kind)
                                     ? b["bones"][bone][kind]
                                     : none;
        std::vector<double> va, vb;
        for (int i = 0; i < kSamples; ++i) {
            const double t = loopSeconds * i / kSamples;
            va.push_back(KeyAt(ka, field, t, rest) * unit);
            vb.push_back(KeyAt(kb, field, t, rest) * unit);
        }
        double ma = 0, mb = 0;
        for (int i = 0; i < kSamples; ++i) ma += va[i] / kSamples, mb += vb[i] / kSamples;
        for (int i = 0; i < kSamples; ++i) {
            diff += (va[i] - vb[i]) * (va[i] - vb[i]);
            energy += ((va[i] - ma) * (va[i] - ma) + (vb[i] - mb) * (vb[i] - mb)) / 2;
        }
    }
    if (energy <= 1e-12) return diff <= 1e-12 ? 0.0 : 1e9;
    return std::sqrt(diff / energy);
}

std::vector<std::vector<NoteEvent>> VariationNotes(const ContentSources& c, const LevelSrc& level,
                                                   const CharacterSrc& ch) {
    std::vector<std::vector<NoteEvent>> out;
    const InstrumentSrc& inst = c.instruments.at(ch.instrument);
    for (const VariationSrc& v : ch.animSoundConfig)
        out.push_back(Sequence(level, c.patterns.at(v.pattern), inst, v.bars > 0 ? v.bars : level.bars));
    return out;
}

std::vector<std::string> DanceFigures(const ContentSources& c) {
    std::vector<std::string> lines;
    for (const LevelSrc& l : c.levels) {
        std::set<std::string> distinct;
        size_t dances = 0;
        for (const CharacterSrc& ch : l.levelItems) {
            const auto notes = VariationNotes(c, l, ch);
            for (size_t v = 0; v < ch.animSoundConfig.size(); ++v, ++dances)
                distinct.insert(DanceSignature(DanceAnimation(l, ch, ch.animSoundConfig[v], notes[v])));
        }
        lines.push_back("level " + l.modeId + ": " + std::to_string(distinct.size()) + " distinct dances of " +
                        std::to_string(dances));
    }
    return lines;
}

}  // namespace grooble::contentgen
