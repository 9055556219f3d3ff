/*
 * Records the music stages and menu tracks of the parsed content as the game would play them,
 * measures the recordings and lists where they break the mix rules. CheckStages drives it: it
 * builds a MixSet per level, plus one for Mix Beats when present, measures the sets and tracks on
 * several threads, then writes the report and gathers the problems in content order. The audio
 * work sits in MeasureMixSet and MeasureTrack, while the problem and report functions read the
 * finished figures. Judge is a separate step that splits problems into refused and reported.
 * Placed parts point into MixSet::parts, so that vector must not change while a set is measured.
 */
#include "tools/contentgen/StageCheck.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

#include <ebur128.h>

#include "engine/audio/ClipStream.h"
#include "game/stage_core/StageMix.h"
#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Measure.h"
#include "tools/contentgen/Rng.h"
#include "tools/contentgen/Sources.h"

namespace grooble::contentgen {
namespace {

// Where the slot core puts the performer in slot `slot`: its own pan, or in Mix Beats (whose
// monsters have none) the slot's spread.
float PanOf(const MixSet& set, const StagePart& p, int slot) {
    // `slot` is the performer's position in the placed list, so in Mix Beats the pan depends on
    // the order in which a stage was filled.
    return set.spreadBySlot ? stage_mix::SpreadPan(slot, set.slots) : p.pan;
}

// Infinite values need their own text because a silent recording has a loudness of minus infinity;
// NaN also comes out as "inf". With `sign`, a positive finite value gets a plus: Fixed(0.5, 2,
// true) gives "+0.50".
std::string Fixed(double v, int decimals = 1, bool sign = false) {
    if (!std::isfinite(v)) return v < 0 ? "-inf" : "inf";
    char buf[32];
    std::snprintf(buf, sizeof buf, sign ? "%+.*f" : "%.*f", decimals, v);
    return buf;
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
}

// Loudness and true peak of interleaved stereo in one pass of libebur128.
void LoudnessAndPeak(const std::vector<float>& x, double& lufs, double& peakDb) {
    // Both mode flags are needed: the global loudness query depends on the first and the true peak
    // query on the second. The library counts frames, hence half the number of samples.
    ebur128_state* st = ebur128_init(2, kSampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(st, x.data(), x.size() / 2);
    // Minus infinity stands for a loudness that could not be computed. It lies outside the
    // tolerance in TrackProblems, so such a track is reported rather than passed.
    if (ebur128_loudness_global(st, &lufs) != EBUR128_SUCCESS) lufs = -HUGE_VAL;
    double peak = 0;
    for (unsigned c = 0; c < 2; ++c) {
        double p = 0;
        ebur128_true_peak(st, c, &p);
        // The peaks are linear amplitudes; the larger of the two channels counts, and it is turned
        // into dB once after the loop.
        peak = std::max(peak, p);
    }
    ebur128_destroy(&st);
    peakDb = ToDb(peak);
}

// The limiter's deepest gain reduction, dB: the output is the bus times the limiter's gain,
// frame for frame (both through the same look-ahead), so their ratio is that gain.
double GainReductionDb(const std::vector<float>& bus, const std::vector<float>& out) {
    // Starting at 1 means that a stage the limiter leaves alone yields no reduction. A frame of
    // 0.8 on the bus and 0.4 in the output gives a ratio of 0.5, about 6 dB.
    double lowest = 1;
    for (size_t i = 0; i + 1 < std::min(bus.size(), out.size()); i += 2) {
        const double in = std::max(std::fabs(bus[i]), std::fabs(bus[i + 1]));
        // Frames below 0.001 on the bus are skipped: they would divide by zero or by values so
        // small that the ratio is mostly rounding noise.
        if (in < 1e-3) continue;
        lowest = std::min(lowest, std::max(std::fabs(out[i]), std::fabs(out[i + 1])) / in);
    }
    return -ToDb(lowest);
}

double Energy(const std::vector<float>& x) {
    double e = 0;
    for (float v : x) e += static_cast<double>(v) * v;
    return e;
}

// Energy through the loudness meters' K-weighting (48 kHz: the head's high shelf, then a high
// pass at about 38 Hz), of interleaved stereo. Who is the loudest is heard this way; a kick's
// raw energy sits mostly below what the ear weighs.
double WeightedEnergy(const std::vector<float>& x) {
    struct Biquad {
        double b0, b1, b2, a1, a2;
    };
    // These coefficients hold for 48 kHz alone, so a change of kSampleRate needs new ones.
    constexpr Biquad kShelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    constexpr Biquad kHighPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    double e = 0;
    for (size_t c = 0; c < 2; ++c) {
        // The filter memory is declared inside the channel loop so that the right channel starts
        // from silence and not from the end of the left one.
        double s1[4] = {}, s2[4] = {};  // x1 x2 y1 y2 of each stage
        for (size_t i = c; i < x.size(); i += 2) {
            const double in = x[i];
            const double y1 =
                kShelf.b0 * in + kShelf.b1 * s1[0] + kShelf.b2 * s1[1] - kShelf.a1 * s1[2] - kShelf.a2 * s1[3];
            // The order matters: the older sample takes over the newer one before that is
            // overwritten. The comma operator guarantees this left-to-right sequence, here and in
            // the second stage.
            s1[1] = s1[0], s1[0] = in, s1[3] = s1[2], s1[2] = y1;
            const double y2 = kHighPass.b0 * y1 + kHighPass.b1 * s2[0] + kHighPass.b2 * s2[1] - kHighPass.a1 * s2[2] -
                              kHighPass.a2 * s2[3];
            s2[1] = s2[0], s2[0] = y1, s2[3] = s2[2], s2[2] = y2;
            e += y2 * y2;
        }
    }
    return e;
}

// The performer heard loudest in a stage (K-weighted shares; the energy shares where a figure
// has none).
size_t Loudest(const StageFigures& f) {
    // On a tie the first performer wins. An empty stage gives index 0, which points at nothing, so
    // callers check `ids` before they use the result as an index.
    const std::vector<double>& by = f.loudShares.size() == f.ids.size() ? f.loudShares : f.shares;
    return static_cast<size_t>(std::max_element(by.begin(), by.end()) - by.begin());
}

double Median(std::vector<double> v) {
    if (v.empty()) return 1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// `dryTheme`: the theme alone for one tick without the room (empty: no theme).
StageFigures Figure(const MixSet& set, std::string name, const std::vector<PlacedPart>& placed, int loops,
                    const std::vector<std::vector<double>>& energy, const std::vector<std::vector<double>>& weighted,
                    const std::vector<float>& dryTheme) {
    StageSetup s{.loopFrames = set.loopFrames,
                 .loops = loops,
                 .volume = stage_mix::kPerformerVolume,
                 .theme = set.theme,
                 .themeVolume = stage_mix::kThemeVolume};
    const std::vector<float> out = RecordStage(placed, s);
    // The same stage is recorded again with just the limiter switched off. GainReductionDb
    // compares the two frame by frame, so nothing else in the setup may differ between the
    // recordings.
    s.limited = false;
    const std::vector<float> bus = RecordStage(placed, s);
    // Without the room the mixer only places and sums the voices: the dry stage is the sum of
    // the dry stems (the DC blocker aside, which does not move the side/mid).
    std::vector<float> dry(static_cast<size_t>(set.loopFrames * loops * 2), 0.0f);
    for (int k = 0; k < loops; ++k) {
        // Start of loop k in interleaved samples: with 1000 frames a loop, loop 2 begins at sample
        // 4000.
        const size_t at = static_cast<size_t>(set.loopFrames * k * 2);
        // The theme may be shorter than a loop or reach past the end of the buffer; the smaller of
        // the two lengths bounds the sum.
        for (size_t i = 0; i < std::min(dryTheme.size(), dry.size() - at); ++i) dry[at + i] += dryTheme[i];
        for (const PlacedPart& p : placed) {
            // The variation moves on by one with each loop, as in the energy shares below: a
            // performer that starts on variation 1 plays index 2 in the second loop. The stem must
            // fit into one loop, since it is added over its full length.
            const std::vector<float> stem =
                DryStem(*p.part, p.firstVariation + k, set.loopFrames, stage_mix::kPerformerVolume, p.pan);
            for (size_t i = 0; i < stem.size(); ++i) dry[at + i] += stem[i];
        }
    }
    StageFigures f;
    f.drySideMidDb = SideMidDb(dry);
    f.name = std::move(name);
    LoudnessAndPeak(out, f.lufs, f.truePeakDb);
    f.gainReductionDb = GainReductionDb(bus, out);
    f.dc = DcOffset(out, 2);
    f.sideMidDb = SideMidDb(out);
    const std::vector<float> mid = MidOf(out);
    KeyShares(mid, set.tonic, set.minor, f.keyPeaks, f.keyPitched);
    // Gives each placed performer its part of the stage's summed energy, in the order of `placed`,
    // so that the result lines up with `ids`. Energies 3 and 1 become 0.75 and 0.25.
    const auto shares = [&](const std::vector<std::vector<double>>& of) {
        std::vector<double> out;
        double total = 0;
        for (const PlacedPart& p : placed) {
            // The index comes from pointer arithmetic, so `part` must point into this set's own
            // `parts` vector; the address of a copy would give a meaningless index.
            const std::vector<double>& e = of[static_cast<size_t>(p.part - set.parts.data())];
            double sum = 0;
            // Wraps over the performer's own number of variations: with two of them, index 2 reads
            // the energy of variation 0 again.
            for (int k = 0; k < loops; ++k) sum += e[(static_cast<size_t>(p.firstVariation) + k) % e.size()];
            out.push_back(sum);
            total += sum;
        }
        // A silent stage has a total of 0 and gets shares of 0 instead of a division by zero.
        for (double& v : out) v = total > 0 ? v / total : 0;
        return out;
    };
    for (const PlacedPart& p : placed) f.ids.push_back(p.part->id);
    f.shares = shares(energy);
    f.loudShares = shares(weighted);
    return f;
}

// DC offset of a clip as the game decodes it.
double ClipDcOffset(const std::string& asset, const audio::AudioClip& clip) {
    std::vector<float> x;
    int channels = 2;
    if (clip.streamed()) {
        // A long clip streams in the game: read it through the same stream, whole.
        std::string error;
        std::unique_ptr<audio::ClipStream> stream = audio::ClipStream::Open(clip.data()->encoded, error);
        if (!stream) throw ContentError(asset + ": " + error);
        x.resize(static_cast<size_t>(clip.frames() * 2));
        // Reads at most 65536 frames at a time and stops when the clip's frame count is reached or
        // the stream delivers nothing more. The buffer holds two samples a frame, hence the
        // doubled offset.
        int64_t got = 0;
        for (int n; got < clip.frames() &&
                    (n = stream->Read(x.data() + got * 2,
                                      static_cast<int>(std::min<int64_t>(1 << 16, clip.frames() - got)))) > 0;)
            got += n;
        // A read that returns nothing may be the plain end or a decoding error; asking the stream
        // afterwards tells them apart.
        if (stream->Failed()) throw ContentError(asset + ": does not decode");
        // Cuts the buffer to the frames really delivered. The zeros left behind by a shorter
        // stream would otherwise pull the mean towards 0 and hide an offset.
        x.resize(static_cast<size_t>(got * 2));
    } else {
        // A clip that is not streamed has to be prepared before its samples are looked at; if
        // there are none afterwards, it did not decode.
        clip.Prepare();
        const auto& pcm = clip.data()->pcm;
        if (!pcm) throw ContentError(asset + ": does not decode");
        channels = pcm->channels;
        x.resize(static_cast<size_t>(pcm->frames() * channels));
        for (int64_t i = 0; i < pcm->frames(); ++i)
            for (int c = 0; c < channels; ++c) x[static_cast<size_t>(i * channels + c)] = pcm->Sample(i, c);
    }
    return DcOffset(x, channels);
}

std::string StageField(const MixSet& set, const StageFigures& f) {
    return set.asset + ": stage \"" + f.name + "\" (" + Join(f.ids) + "): ";
}

}  // namespace

// The switch has no default so that compilers can warn when a new rule has no name here; the last
// return covers values outside the enum.
std::string_view RuleName(MixRule rule) {
    switch (rule) {
        case MixRule::TruePeak: return "true peak";
        case MixRule::GainReduction: return "gain reduction";
        case MixRule::DcOffset: return "DC offset";
        case MixRule::Mono: return "side/mid";
        case MixRule::KeyMatch: return "key match";
        case MixRule::RoleBalance: return "role balance";
        case MixRule::TrackLoudness: return "loudness";
    }
    return "?";
}

// Works in a fixed order: the DC of the clips, then the stems and their energies together with the
// hardest stage of each variation, then the random stages. The random ones come last because they
// may pick a variation whose energy is known only after the whole variation loop.
MixMeasure MeasureMixSet(const MixSet& set) {
    MixMeasure m;
    for (const auto& [asset, clip] : set.clips)
        if (clip) m.clips.push_back({asset, ClipDcOffset(asset, clip)});
    // Without performers or a loop length there is no stage to record; the clip figures are still
    // returned, and the problem and report functions cope with an empty stage list.
    if (set.parts.empty() || set.loopFrames <= 0) return m;
    // The performer with the most variations sets how many hardest stages are searched, and there
    // is at least one.
    size_t variations = 1;
    for (const StagePart& p : set.parts) variations = std::max(variations, p.variations.size());
    // Stems: each performer alone, dry, one tick per variation. Their energies give the role
    // balance of every stage (the room would add the same few per cent to each); their sums guide
    // the search for the hardest stage, which is then recorded through the whole mixer.
    std::vector<std::vector<double>> energy(set.parts.size()), weighted(set.parts.size());
    StageSetup one{.loopFrames = set.loopFrames, .loops = 1, .volume = stage_mix::kPerformerVolume, .limited = false};
    std::vector<float> themeBus, dryTheme;
    if (set.theme) {
        // The theme is recorded twice: with the room for the search of the hardest stage, and
        // without it for the dry side/mid in Figure.
        StageSetup t = one;
        t.theme = set.theme;
        t.themeVolume = stage_mix::kThemeVolume;
        themeBus = RecordStage({}, t);
        t.room = false;
        dryTheme = RecordStage({}, t);
    }
    for (size_t v = 0; v < variations; ++v) {
        std::vector<std::vector<float>> stems(set.parts.size());
        for (size_t k = 0; k < set.parts.size(); ++k) {
            // Searched at the performer's own pan (Mix Beats: centred; the slot moves a peak little).
            stems[k] = DryStem(set.parts[k], static_cast<int>(v), set.loopFrames, stage_mix::kPerformerVolume,
                               set.spreadBySlot ? 0.0f : set.parts[k].pan);
            // Stores an energy just once for each variation a performer has. In pass v a list
            // holds v + 1 entries or the performer's full number, so the wrapped index in Figure
            // already finds the right one while the lists are still growing.
            if (v < set.parts[k].variations.size()) {
                energy[k].push_back(Energy(stems[k]));
                weighted[k].push_back(WeightedEnergy(stems[k]));
            }
        }
        std::vector<PlacedPart> placed;
        for (int k : HardestStage(stems, themeBus, set.slots)) {
            const StagePart& p = set.parts[static_cast<size_t>(k)];
            // The size of `placed` is read before the new entry is added, so the first performer
            // gets slot 0.
            placed.push_back({&p, static_cast<int>(v), PanOf(set, p, static_cast<int>(placed.size()))});
        }
        StageFigures f = Figure(set, "hardest Sound_" + std::to_string(v + 1), placed, 1, energy, weighted, dryTheme);
        // Marks the stage for the gain reduction rule, which MixSetProblems does not apply to
        // random stages.
        f.hardest = true;
        m.stages.push_back(std::move(f));
    }
    // Seeded random stages, one tick each, every performer on its own variation (placed at
    // different times).
    Rng rng(Hash(set.asset, kStageSeed));
    // A positive `fewest` selects the Mix Beats way: its own number of random stages, and a
    // varying number of performers in them.
    const int random = set.fewest > 0 ? kRandomBeatStages : kRandomStages;
    // The draws come from one generator in a fixed order: count where it varies, performers, then
    // a variation for each. One more draw, or a different order, changes the stages that follow
    // and so their figures.
    for (int r = 0; r < random; ++r) {
        // Adding 1 makes the full stage possible, as Pick(n) is used here for 0 to n - 1. With
        // `fewest` 3 and 7 slots, Pick(5) gives 3 to 7 performers.
        const int count = set.fewest > 0 ? set.fewest + rng.Pick(set.slots - set.fewest + 1) : set.slots;
        std::vector<PlacedPart> placed;
        for (int k : PickDistinct(static_cast<int>(set.parts.size()), count, rng.Next())) {
            const StagePart& p = set.parts[static_cast<size_t>(k)];
            const int variation = rng.Pick(static_cast<int>(std::max<size_t>(1, p.variations.size())));
            placed.push_back({&p, variation, PanOf(set, p, static_cast<int>(placed.size()))});
        }
        m.stages.push_back(Figure(set, "random " + std::to_string(r + 1), placed, 1, energy, weighted, dryTheme));
    }
    return m;
}

TrackFigures MeasureTrack(const std::string& asset, const audio::AudioClip& clip) {
    TrackFigures t;
    t.asset = asset;
    const std::vector<float> out = RecordClip(clip, stage_mix::kTrackVolume);
    LoudnessAndPeak(out, t.lufs, t.truePeakDb);
    t.dc = DcOffset(out, 2);
    t.sideMidDb = SideMidDb(out);
    return t;
}

// A stage can break several rules and then yields a line for each. True peak, gain reduction, DC
// and mono are judged stage by stage, key match over the stages together, and role balance per
// performer.
std::vector<MixProblem> MixSetProblems(const MixSet& set, const MixMeasure& m) {
    std::vector<MixProblem> out;
    for (const ClipDc& c : m.clips)
        if (c.dc >= kDcLimit)
            out.push_back(
                {MixRule::DcOffset, c.asset + ": DC offset: " + Fixed(c.dc, 4) + ", at or over " + Fixed(kDcLimit, 3)});
    std::vector<double> keys;
    for (const StageFigures& f : m.stages) {
        const std::string at = StageField(set, f);
        // The margin of 0.001 dB keeps a peak that sits on the ceiling from being reported because
        // of rounding. The DC limit has no such margin: reaching it is already a problem.
        if (f.truePeakDb > kOutputTruePeakDb + 1e-3)
            out.push_back({MixRule::TruePeak, at + "true peak: " + Fixed(f.truePeakDb, 2, true) + " dBTP, over the " +
                                                  Fixed(kOutputTruePeakDb, 1, true) + " dBTP ceiling"});
        if (f.hardest && f.gainReductionDb > kHardestGainReductionDb + 1e-3)
            out.push_back({MixRule::GainReduction, at + "gain reduction: " + Fixed(f.gainReductionDb) +
                                                       " dB, more than the " + Fixed(kHardestGainReductionDb) +
                                                       " dB allowed"});
        if (f.dc >= kDcLimit)
            out.push_back(
                {MixRule::DcOffset, at + "DC offset: " + Fixed(f.dc, 4) + ", at or over " + Fixed(kDcLimit, 3)});
        // The room's answer is decorrelated and alone lifts a mono stage to about -14 dB: the
        // performers' own spread is what makes the stage stereo.
        if (f.drySideMidDb < kMonoSideMidDb)
            out.push_back({MixRule::Mono, at + "side/mid: " + Fixed(f.drySideMidDb) + " dB without the room, under " +
                                              Fixed(kMonoSideMidDb, 0) + " dB (mono)"});
        keys.push_back(f.keyPitched);
    }
    if (!keys.empty()) {
        // Two separate limits: the median judges the set as a whole, the lowest value catches a
        // single stage that the median would hide. Both can be reported for the same set.
        const double median = Median(keys), lowest = *std::min_element(keys.begin(), keys.end());
        if (median < kKeyMedianMin)
            out.push_back({MixRule::KeyMatch, set.asset + ": stages: key match: median " + Fixed(100 * median) +
                                                  " % of the pitched energy on the key, under " +
                                                  Fixed(100 * kKeyMedianMin, 0) + " %"});
        if (lowest < kKeyLowestMin) {
            // `keys` holds bare numbers, so the stage is looked up again to name it and its
            // performers in the message.
            const auto it = std::min_element(
                m.stages.begin(), m.stages.end(),
                [](const StageFigures& a, const StageFigures& b) { return a.keyPitched < b.keyPitched; });
            out.push_back({MixRule::KeyMatch, StageField(set, *it) + "key match: " + Fixed(100 * lowest) +
                                                  " % of the pitched energy on the key, under " +
                                                  Fixed(100 * kKeyLowestMin, 0) + " %"});
        }
    }
    // Role balance over the stages a performer is in, with someone to share them.
    for (const StagePart& p : set.parts) {
        int stages = 0, loudest = 0, quiet = 0;
        for (const StageFigures& f : m.stages) {
            // A lone performer is trivially the loudest with the whole energy, so such stages
            // would distort its count.
            if (f.ids.size() < 2) continue;
            const auto it = std::find(f.ids.begin(), f.ids.end(), p.id);
            if (it == f.ids.end()) continue;
            const size_t k = static_cast<size_t>(it - f.ids.begin());
            ++stages;
            // Two measures on purpose: the loudest is found by the K-weighted shares where
            // present, while quiet is judged by the plain energy share.
            if (Loudest(f) == k) ++loudest;
            if (f.shares[k] < kQuietEnergyShare) ++quiet;
        }
        if (stages == 0) continue;
        const std::string at = set.asset + ": item \"" + p.id + "\": role balance: ";
        const auto share = [&](int n) {
            // For 7 of 20 stages this reads "7 of its 20 stages (35 %)".
            return std::to_string(n) + " of its " + std::to_string(stages) + " stages (" +
                   Fixed(100.0 * n / stages, 0) + " %)";
        };
        if (loudest > kLoudestShareMax * stages)
            out.push_back({MixRule::RoleBalance, at + "the loudest in " + share(loudest) + ", more than " +
                                                     Fixed(100 * kLoudestShareMax, 0) + " %"});
        // The words "more than half" in the message are fixed text and have to be kept in step
        // with kQuietStagesMax by hand.
        if (quiet > kQuietStagesMax * stages)
            out.push_back({MixRule::RoleBalance, at + "under " + Fixed(100 * kQuietEnergyShare, 0) +
                                                     " % of the energy in " + share(quiet) + ", more than half"});
    }
    return out;
}

std::vector<MixProblem> TrackProblems(const TrackFigures& t) {
    std::vector<MixProblem> out;
    if (t.truePeakDb > kOutputTruePeakDb + 1e-3)
        out.push_back({MixRule::TruePeak, t.asset + ": true peak: " + Fixed(t.truePeakDb, 2, true) +
                                              " dBTP, over the " + Fixed(kOutputTruePeakDb, 1, true) +
                                              " dBTP ceiling"});
    if (t.dc >= kDcLimit)
        out.push_back(
            {MixRule::DcOffset, t.asset + ": DC offset: " + Fixed(t.dc, 4) + ", at or over " + Fixed(kDcLimit, 3)});
    // Written as a negated "within" so that NaN, for which each comparison is false, is reported
    // as well; a plain "greater than" would let it through.
    if (!(std::fabs(t.lufs - kTrackLufs) <= kTrackLufsTolerance))
        out.push_back({MixRule::TrackLoudness, t.asset + ": loudness: " + Fixed(t.lufs, 2) + " LUFS, outside " +
                                                   Fixed(kTrackLufs, 0) + " ± " + Fixed(kTrackLufsTolerance, 0) +
                                                   " LUFS"});
    return out;
}

std::vector<std::string> MixSetReport(const MixSet& set, const MixMeasure& m) {
    std::vector<std::string> out;
    out.push_back("recorded stages of " + set.title + " (" + std::to_string(set.slots) +
                  " slots, through the game's mixer):");
    std::vector<double> pitched, peaks, tp, gr, dc, sm, lu;
    for (const StageFigures& f : m.stages) {
        const size_t top = Loudest(f);
        out.push_back("  " + f.name + ": " + Fixed(f.truePeakDb, 2, true) + " dBTP, gain reduction " +
                      Fixed(f.gainReductionDb) + " dB, DC " + Fixed(f.dc, 4) + ", side/mid " + Fixed(f.sideMidDb) +
                      " dB (" + Fixed(f.drySideMidDb) + " dB dry), " + Fixed(f.lufs) + " LUFS, key " +
                      Fixed(100 * f.keyPitched) + " % (peaks " + Fixed(100 * f.keyPeaks) + " %), loudest " +
                      (f.ids.empty()
                           ? "-"
                           : f.ids[top] + " " +
                                 Fixed(100 * (f.loudShares.size() == f.ids.size() ? f.loudShares : f.shares)[top], 0) +
                                 " %") +
                      " (" + Join(f.ids) + ")");
        pitched.push_back(f.keyPitched);
        peaks.push_back(f.keyPeaks);
    }
    // The minimum of an empty list must not be dereferenced, so a set without stages gets no key
    // line.
    if (!pitched.empty())
        out.push_back("  key match of the stages: pitched energy median " + Fixed(100 * Median(pitched)) +
                      " %, lowest " + Fixed(100 * *std::min_element(pitched.begin(), pitched.end())) +
                      " %; peaks median " + Fixed(100 * Median(peaks)) + " %, lowest " +
                      Fixed(100 * *std::min_element(peaks.begin(), peaks.end())) + " %");
    // The 3 % in this heading is fixed text; the count itself uses kQuietEnergyShare, so the two
    // change together.
    std::string roles = "  role balance (loudest in / under 3 % in / stages):";
    for (const StagePart& p : set.parts) {
        int stages = 0, loudest = 0, quiet = 0;
        for (const StageFigures& f : m.stages) {
            const auto it = std::find(f.ids.begin(), f.ids.end(), p.id);
            if (f.ids.size() < 2 || it == f.ids.end()) continue;
            const size_t k = static_cast<size_t>(it - f.ids.begin());
            ++stages;
            loudest += Loudest(f) == k;
            quiet += f.shares[k] < kQuietEnergyShare;
        }
        if (stages)
            roles +=
                " " + p.id + " " + std::to_string(loudest) + "/" + std::to_string(quiet) + "/" + std::to_string(stages);
    }
    out.push_back(roles);
    double worst = 0;
    std::string who = "-";
    // Comparing with "at or over" from 0 names a clip even if the largest offset is 0; among
    // equals the later clip wins. The dash remains when no clip was measured.
    for (const ClipDc& c : m.clips)
        if (c.dc >= worst) {
            worst = c.dc;
            who = c.asset;
        }
    out.push_back("  largest DC of a clip: " + Fixed(worst, 4) + " (" + who + ")");
    return out;
}

std::string TrackReport(const TrackFigures& t) {
    return "menu track " + t.asset + ": " + Fixed(t.lufs) + " LUFS, " + Fixed(t.truePeakDb, 2, true) + " dBTP, DC " +
           Fixed(t.dc, 4) + ", side/mid " + Fixed(t.sideMidDb) + " dB";
}

// A problem is refused only if the rules are on and its rule is not pending. With the rules on and
// KeyMatch pending, a key match line is merely reported while a true peak line is refused. Both
// lists keep the order of `problems`.
MixVerdict Judge(const std::vector<MixProblem>& problems, bool rulesOn, std::span<const MixRule> pending) {
    MixVerdict v;
    for (const MixProblem& p : problems) {
        const bool waits = std::find(pending.begin(), pending.end(), p.rule) != pending.end();
        (rulesOn && !waits ? v.refused : v.reported).push_back(p.line);
    }
    return v;
}

namespace {

// A level's music stage as the recorder plays it, from the level's clips as the game loads them.
MixSet LevelMixSet(const LevelSrc& l, const ClipLookup& clipAt) {
    MixSet set;
    set.asset = l.file;
    set.title = "level " + l.modeId;
    const Harmony h = ParseHarmony(l);
    set.tonic = h.tonic;
    set.minor = h.minor;
    set.slots = l.isUsingForm2 ? stage_mix::kForm2Slots : stage_mix::kForm1Slots;
    set.loopFrames = LoopFrames(l);
    for (const CharacterSrc& ch : l.levelItems) {
        StagePart p{.id = ch.id, .pan = static_cast<float>(ch.pan)};
        for (const VariationSrc& v : ch.animSoundConfig) {
            // Character "kick" of level "a" with "Sound_1" gives clips/a/kick_Sound_1.ogg.
            const std::string path = "clips/" + l.modeId + "/" + ch.id + "_" + v.animationName + ".ogg";
            p.variations.push_back(clipAt(path));
            // The clip is listed a second time with its path: `variations` feeds the stages,
            // `clips` the DC check, whose messages need the name.
            set.clips.emplace_back(path, p.variations.back());
        }
        set.parts.push_back(std::move(p));
    }
    if (!l.soundTheme.empty()) {
        const std::string path = "Sounds/" + l.soundTheme + ".ogg";
        set.theme = clipAt(path);
        set.clips.emplace_back(path, set.theme);
    }
    return set;
}

// Mix Beats: every beat with its alternate (the main clip again where it has none), looping.
MixSet BeatsMixSet(const MonsterSources& ms, const ClipLookup& clipAt) {
    MixSet set;
    set.asset = "monsters.json";
    set.title = "Mix Beats";
    const Harmony h = ParseHarmony(ms.music);
    set.tonic = h.tonic;
    set.minor = h.minor;
    set.slots = stage_mix::kMixBeatsSlots;
    // A value above 0 switches MeasureMixSet to stages of varying size; the minimum keeps it from
    // exceeding the number of slots.
    set.fewest = std::min(3, stage_mix::kMixBeatsSlots);
    set.spreadBySlot = true;
    set.loopFrames = LoopFrames(ms.music);
    for (const MonsterBeatSrc& b : ms.beats) {
        // A beat without a pattern has no clip, so it takes no part in the stages.
        if (b.pattern.empty()) continue;
        StagePart p{.id = b.name, .loopClip = true};
        const std::string main = "Beats/" + b.name + ".ogg";
        p.variations.push_back(clipAt(main));
        set.clips.emplace_back(main, p.variations.back());
        if (b.pattern2.empty()) {
            // Repeating the main clip gives each beat two variations. It is not added to `clips`
            // again, which would measure and report the same file twice.
            p.variations.push_back(p.variations.front());
        } else {
            const std::string alternate = "Beats/" + b.name + "_2.ogg";
            p.variations.push_back(clipAt(alternate));
            set.clips.emplace_back(alternate, p.variations.back());
        }
        set.parts.push_back(std::move(p));
    }
    return set;
}

}  // namespace

// Returns the problems without deciding on them and writes the figures to `report`. Clips are
// looked up here on the calling thread before the pool starts, so `clipAt` is not called from
// several threads.
std::vector<MixProblem> CheckStages(const ContentSources& c, const ClipLookup& clipAt, int jobs, std::ostream& report) {
    std::vector<MixSet> sets;
    for (const LevelSrc& l : c.levels) sets.push_back(LevelMixSet(l, clipAt));
    if (c.monsters.present) sets.push_back(BeatsMixSet(c.monsters, clipAt));
    std::vector<std::pair<std::string, audio::AudioClip>> tracks;
    for (const TrackSrc& t : c.playlist)
        tracks.emplace_back("Sounds/" + t.id + ".ogg", clipAt("Sounds/" + t.id + ".ogg"));

    // One task per set and per track, on `jobs` threads; reported in content order.
    std::vector<MixMeasure> measures(sets.size());
    // Both result vectors get their full size up front: the threads write to different elements
    // without a lock, which holds only as long as neither vector is resized.
    std::vector<TrackFigures> trackFigures(tracks.size());
    std::atomic<size_t> next{0};
    std::mutex errMutex;
    std::string error;
    auto work = [&] {
        // Sets and tracks share one counter. With 2 sets and 3 tracks, index 3 is the second
        // track; a thread ends when it draws an index past the last task.
        for (size_t i; (i = next++) < sets.size() + tracks.size();) {
            try {
                if (i < sets.size()) measures[i] = MeasureMixSet(sets[i]);
                else
                    trackFigures[i - sets.size()] =
                        MeasureTrack(tracks[i - sets.size()].first, tracks[i - sets.size()].second);
            } catch (const std::exception& e) {
                // An exception that leaves a thread's function would end the program, so it is
                // kept as text. The remaining tasks still run, and if several fail, the last one
                // stored is thrown.
                std::lock_guard<std::mutex> lock(errMutex);
                error = e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works too, so only `jobs` - 1 threads are started; 0 or a negative number
    // means that it does the work alone.
    for (int t = 1; t < std::max(1, jobs); ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    // Read without the lock because the threads have been joined. On a failure nothing has been
    // written to `report` yet.
    if (!error.empty()) throw ContentError(error);

    std::vector<MixProblem> problems;
    for (size_t i = 0; i < sets.size(); ++i) {
        for (const std::string& line : MixSetReport(sets[i], measures[i])) report << line << "\n";
        for (MixProblem& p : MixSetProblems(sets[i], measures[i])) problems.push_back(std::move(p));
    }
    for (const TrackFigures& t : trackFigures) {
        report << TrackReport(t) << "\n";
        for (MixProblem& p : TrackProblems(t)) problems.push_back(std::move(p));
    }
    return problems;
}

}  // namespace grooble::contentgen
