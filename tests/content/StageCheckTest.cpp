// The stage check: stages recorded through the game's mixer the way the stages play them,
// the measures taken on the recordings, and the refusals of content that breaks the limits
// (DC in a clip, a mono stage, an over-peak stage, a stage off the key, an unbalanced
// performer, a menu track at the wrong loudness), with the switch that holds some back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <set>

#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Measure.h"
#include "tools/contentgen/StageCheck.h"

namespace grooble::contentgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int64_t kLoop = 4800;  // 0.1 s loops keep the fixtures small

// Phase is in radians and dc is added to every sample, so the largest value can reach dc +
// amplitude. A tone loops without a jump only when it fits whole cycles into the clip: 440 Hz
// makes exactly 44 in kLoop, while 261.63 Hz makes 26.163 and steps at the seam.
std::vector<float> Sine(double hz, double amplitude, int64_t frames, double phase = 0, double dc = 0) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] =
            static_cast<float>(dc + amplitude * std::sin(2 * kPi * hz * static_cast<double>(i) / kSampleRate + phase));
    return x;
}

// Left and right of different notes: a stereo clip.
audio::AudioClip StereoClip(const std::string& name, double leftHz, double rightHz, double amplitude) {
    const std::vector<float> l = Sine(leftHz, amplitude, kLoop), r = Sine(rightHz, amplitude, kLoop);
    std::vector<float> x(static_cast<size_t>(kLoop * 2));
    // The samples are interleaved, left at even indices and right at odd ones, which is the layout
    // the measures and the recordings in these tests use.
    for (size_t i = 0; i < l.size(); ++i) {
        x[2 * i] = l[i];
        x[2 * i + 1] = r[i];
    }
    return audio::AudioClip::FromSamples(name, std::move(x));
}

// Reads the left channel only. from and frames count stereo frames, not floats, so from + frames
// must not pass half the vector's size, and frames must not be 0. A sine of amplitude 0.1 over
// whole cycles gives 0.1 / sqrt(2), about 0.071.
double RmsOf(const std::vector<float>& stereo, int64_t from, int64_t frames) {
    double sum = 0;
    for (int64_t i = from; i < from + frames; ++i)
        sum += static_cast<double>(stereo[static_cast<size_t>(2 * i)]) * stereo[static_cast<size_t>(2 * i)];
    return std::sqrt(sum / static_cast<double>(frames));
}

struct TurnCase {
    // Starting at 1 plays the louder clip first and then wraps round to the quiet one, so the two
    // expected levels swap.
    int firstVariation;
    float volume;
    double firstRms, secondRms;  // of each tick's loop, left channel
};
class RecorderTurns : public testing::TestWithParam<TurnCase> {};
TEST_P(RecorderTurns, EachTickPlaysTheNextVariationAtTheChannelVolume) {
    const TurnCase c = GetParam();
    const StagePart part{
        .id = "p", .variations = {ClipFromMono("a", Sine(440, 0.1, kLoop)), ClipFromMono("b", Sine(440, 0.4, kLoop))}};
    const std::vector<float> out =
        RecordStage({{&part, c.firstVariation}}, {.loopFrames = kLoop, .loops = 2, .volume = c.volume});
    // Two loops of 4800 frames with two channels each make 19200 floats.
    ASSERT_EQ(out.size(), static_cast<size_t>(kLoop * 4));
    // The room the mixer adds to every channel moves a pure tone's level by a few per cent.
    EXPECT_NEAR(RmsOf(out, 0, kLoop), c.firstRms, 0.2 * c.firstRms);
    // The second loop begins at frame kLoop. The clips differ by a factor of four (about 0.071
    // against 0.283), so a tolerance of 20 % still tells a wrong variation from the right one.
    EXPECT_NEAR(RmsOf(out, kLoop, kLoop), c.secondRms, 0.2 * c.secondRms);
}
INSTANTIATE_TEST_SUITE_P(Ticks, RecorderTurns,
                         testing::Values(TurnCase{0, 1.0f, 0.1 / std::sqrt(2.0), 0.4 / std::sqrt(2.0)},
                                         TurnCase{1, 1.0f, 0.4 / std::sqrt(2.0), 0.1 / std::sqrt(2.0)},
                                         TurnCase{0, 0.5f, 0.05 / std::sqrt(2.0), 0.2 / std::sqrt(2.0)}));

TEST(Recorder, StartsEveryPerformerOnTheSameFrame) {
    // Two copies of one clip, one inverted: started together they cancel to silence.
    std::vector<float> x = Sine(300, 0.3, kLoop), inv = x;
    for (float& v : inv) v = -v;
    const StagePart a{.id = "a", .variations = {ClipFromMono("a", x)}},
        b{.id = "b", .variations = {ClipFromMono("b", inv)}};
    const std::vector<float> out = RecordStage({{&a, 0}, {&b, 0}}, {.loopFrames = kLoop, .loops = 2});
    // The limit is tight enough to catch a single frame of delay: at 300 Hz that would leave a
    // tone of amplitude 2 * 0.3 * sin(pi * 300 / 48000), about 0.012, or 0.008 RMS.
    EXPECT_LT(RmsOf(out, 0, 2 * kLoop), 1e-6);
}

TEST(Recorder, PansAPerformerOnItsChannel) {
    const StagePart p{.id = "p", .variations = {ClipFromMono("a", Sine(440, 0.2, kLoop))}};
    // The third field is the pan, here hard left. The room is switched off so that the right side
    // holds only what the pan itself lets through.
    const std::vector<float> out = RecordStage({{&p, 0, -1.0f}}, {.loopFrames = kLoop, .room = false});
    double left = 0, right = 0;
    // Written as i + 1 < size() so that an empty recording ends the loop at once; size() - 1 would
    // wrap round to a huge unsigned number.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        left += static_cast<double>(out[i]) * out[i];
        right += static_cast<double>(out[i + 1]) * out[i + 1];
    }
    EXPECT_GT(left, 0.0);
    // Compares energies, so the factor 1e-9 asks for the right side to be at least 90 dB below the
    // left.
    EXPECT_LT(right, 1e-9 * left);
}

struct StemCase {
    float pan;
    bool loopClip;
    int64_t clipFrames;
    // The gains expected at the centre are 1 and 1, and hard right 0 and sqrt(2), so the summed
    // power of both sides stays 2. With the clip at 0.25 and the volume at 0.8, hard right gives
    // 0.25 * 0.8 * 1.414, about 0.283.
    float left, right;  // gain of each side at the start
    bool soundsAtTheEnd;
};
class DryStems : public testing::TestWithParam<StemCase> {};
TEST_P(DryStems, PlaceTheClipAsTheMixersVoicePathDoes) {
    const StemCase c = GetParam();
    // A constant clip makes every sounding sample show the gain directly, whatever its position in
    // the clip.
    const std::vector<float> x(static_cast<size_t>(c.clipFrames), 0.25f);
    const StagePart p{.id = "p", .variations = {ClipFromMono("a", x)}, .loopClip = c.loopClip};
    const std::vector<float> stem = DryStem(p, 0, kLoop, 0.8f, c.pan);
    // The stem has the length of the loop asked for, not of the clip, so the cases with half a
    // loop of clip must come back at full length too.
    ASSERT_EQ(stem.size(), static_cast<size_t>(kLoop * 2));
    EXPECT_NEAR(stem[0], 0.25f * 0.8f * c.left, 1e-6);
    EXPECT_NEAR(stem[1], 0.25f * 0.8f * c.right, 1e-6);
    // Looks at the last stereo frame. The clip is positive and no gain is negative, so the two
    // sides cannot cancel in the sum. A clip of half a loop played once has ended by then and
    // leaves zeros, while with loopClip it is still sounding.
    EXPECT_EQ(stem[static_cast<size_t>(2 * kLoop - 2)] + stem[static_cast<size_t>(2 * kLoop - 1)] != 0.0f,
              c.soundsAtTheEnd);
}
INSTANTIATE_TEST_SUITE_P(Stems, DryStems,
                         testing::Values(StemCase{0, false, kLoop, 1, 1, true},
                                         StemCase{1, false, kLoop, 0, std::sqrt(2.0f), true},
                                         StemCase{0, false, kLoop / 2, 1, 1, false},
                                         StemCase{0, true, kLoop / 2, 1, 1, true}));

TEST(NearTruePeak, AgreesWithTheFullMeasure) {
    // At a quarter of the sample rate the phase decides how much of the peak the samples catch. At
    // phase 0 they hit 0.8 itself; at pi/4 every sample is about 0.566 in size, 3 dB under the
    // real peak, so a measure that only looked at samples would fail.
    for (double phase : {0.0, kPi / 4, kPi / 7}) {
        const std::vector<float> x = Sine(kSampleRate / 4.0, 0.8, kLoop, phase);
        EXPECT_NEAR(ToDb(NearTruePeak(x, 1)), ToDb(TruePeak(x, 1)), 0.1) << phase;
    }
    // Two tones of 0.4 whose frequencies are not multiples of each other, so the peak comes from
    // how they happen to line up and cannot be read from one cycle.
    const std::vector<float> tones = [] {
        std::vector<float> a = Sine(997, 0.4, kLoop), b = Sine(11025, 0.4, kLoop, 1.0);
        for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
        return a;
    }();
    EXPECT_NEAR(ToDb(NearTruePeak(tones, 1)), ToDb(TruePeak(tones, 1)), 0.1);
}

// The stems are chosen one at a time, and the result keeps the order of choice. The strongest pair
// would be 0 and 2, which reach 0.75 together, yet {3, 0} is expected because the search starts
// from the loudest single stem.
TEST(HardestStage, AddsWhatRaisesThePeakMost) {
    // Stems 0 and 2 peak on the same frame, 1 and 3 elsewhere; 3 is the loudest alone.
    auto pulse = [](int64_t at, float v) {
        // 400 floats are 200 stereo frames, so at must stay below 200.
        std::vector<float> x(400, 0.0f);
        x[static_cast<size_t>(2 * at)] = x[static_cast<size_t>(2 * at + 1)] = v;
        return x;
    };
    const std::vector<std::vector<float>> stems = {pulse(50, 0.4f), pulse(120, 0.3f), pulse(50, 0.35f),
                                                   pulse(160, 0.5f)};
    // After stem 3 sets the peak at 0.5, no second stem raises it, since each lands on another
    // frame and is lower. The tie goes to 0, which is both the first index and the loudest of the
    // rest.
    EXPECT_EQ(HardestStage(stems, {}, 2), (std::vector<int>{3, 0}));
    // With 3 and 0 chosen, stem 2 lifts frame 50 to 0.4 + 0.35 = 0.75, while stem 1 would leave
    // the peak at 0.5. In the same way a base of 0.3 at frame 50 makes stem 0 the first choice
    // below: 0.7 against 0.5 for stem 3.
    EXPECT_EQ(HardestStage(stems, {}, 3), (std::vector<int>{3, 0, 2}));
    // A base already peaking at 50 (the theme) draws the search there.
    EXPECT_EQ(HardestStage(stems, pulse(50, 0.3f), 1), (std::vector<int>{0}));
}

TEST(PickDistinct, GivesDistinctIndicesFromTheSeed) {
    const std::vector<int> a = PickDistinct(16, 7, 42);
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(std::set<int>(a.begin(), a.end()).size(), 7u);
    // The same seed must give the same picks in the same order, or a random stage could not be
    // measured again.
    EXPECT_EQ(a, PickDistinct(16, 7, 42));
    EXPECT_NE(a, PickDistinct(16, 7, 43));
    // Asking for more than there are gives all 3 indices and no repeats, rather than failing or
    // looping for ever.
    EXPECT_EQ(PickDistinct(3, 7, 1).size(), 3u);
}

struct KeyCase {
    const char* what;
    std::vector<double> hz;
    double noise;  // amplitude of white noise added
    // The accepted range for the share of tonal energy on the scale, from 0 to 1.
    double lo, hi;
};
class PitchedKey : public testing::TestWithParam<KeyCase> {};
TEST_P(PitchedKey, CountsTheTonalEnergyOnTheScale) {
    const KeyCase c = GetParam();
    std::vector<float> x(static_cast<size_t>(kSampleRate));
    for (double hz : c.hz) {
        const std::vector<float> s = Sine(hz, 0.2, kSampleRate);
        for (size_t i = 0; i < x.size(); ++i) x[i] += s[i];
    }
    uint32_t seed = 1;
    for (float& v : x) {
        // A small generator with a fixed seed, so the noise is the same on every run. The unsigned
        // multiplication wraps by definition.
        seed = seed * 1664525u + 1013904223u;
        // The shift keeps 24 bits, so dividing by 8388608 (2 to the 23rd) gives 0 up to just under
        // 2, and taking off 1 centres the noise on zero.
        v += static_cast<float>(c.noise * ((seed >> 8) / 8388608.0 - 1.0));
    }
    const double k = PitchedKeyShare(x, 0, false);  // C major
    EXPECT_GE(k, c.lo) << c.what;
    EXPECT_LE(k, c.hi) << c.what;
}
// A lies in C major and F# does not; at equal amplitudes each holds half the energy, hence a share
// around 0.5. In the last row 69.3 Hz is as strong as the A and off the scale, yet must not lower
// the share.
INSTANTIATE_TEST_SUITE_P(Tones, PitchedKey,
                         testing::Values(KeyCase{"C major triad", {261.63, 329.63, 392.0}, 0, 0.99, 1.0},
                                         KeyCase{"F# and C#", {369.99, 554.37}, 0, 0.0, 0.01},
                                         KeyCase{"A and F#, half each", {440.0, 739.99}, 0, 0.4, 0.6},
                                         KeyCase{"triad in noise", {261.63, 329.63, 392.0}, 0.05, 0.95, 1.0},
                                         KeyCase{"below 100 Hz, off the key", {440.0, 69.3}, 0, 0.99, 1.0}));

TEST(StereoMeasures, SideMidAndDc) {
    // Equal sides leave no side signal, and the level of zero is minus infinity, not an error or a
    // large finite number.
    EXPECT_EQ(SideMidDb({0.5f, 0.5f, -0.2f, -0.2f}), -HUGE_VAL);
    // With sound on the left only, side and mid are equally strong, so their ratio is 0 dB.
    EXPECT_NEAR(SideMidDb({0.5f, 0.0f, -0.5f, 0.0f}), 0.0, 1e-9);
    // The mean is taken for each channel and the larger size is returned: left averages 0.1, right
    // -0.2, so the answer is 0.2 without its sign. Averaging both channels together would give
    // only -0.05.
    EXPECT_NEAR(DcOffset({0.1f, -0.3f, 0.1f, -0.1f}, 2), 0.2, 1e-6);
    EXPECT_NEAR(DcOffset({0.1f, 0.3f}, 1), 0.2, 1e-6);
}

// A small stage: four performers of two slots, in C major, panned apart by their own
// stereo clips so the mix is not mono.
MixSet CleanSet() {
    MixSet s;
    s.asset = "levels/test.json";
    s.title = "level test";
    s.slots = 2;
    s.loopFrames = kLoop;
    // All eight notes belong to C major. Variation 1 swaps the left and right notes of variation
    // 0, so both variations of a performer have the same notes and amplitudes and differ only in
    // their sides.
    const double notes[][2] = {{261.63, 329.63}, {392.0, 440.0}, {293.66, 349.23}, {493.88, 523.25}};
    for (int k = 0; k < 4; ++k) {
        StagePart p{.id = "p" + std::to_string(k)};
        for (int v = 0; v < 2; ++v) {
            const std::string path = "clips/test/p" + std::to_string(k) + "_" + std::to_string(v) + ".ogg";
            p.variations.push_back(StereoClip(path, notes[k][v], notes[k][1 - v], 0.1));
            // Clips are added performer by performer, so variation v of performer k sits at index
            // 2 * k + v. The refusal cases rely on this order when they replace an entry.
            s.clips.emplace_back(path, p.variations.back());
        }
        s.parts.push_back(std::move(p));
    }
    return s;
}

// Looks for one problem that matches both the rule and a part of its line; a match spread over two
// problems does not count.
bool Has(const std::vector<MixProblem>& ps, MixRule rule, const std::string& says) {
    for (const MixProblem& p : ps)
        if (p.rule == rule && p.line.find(says) != std::string::npos) return true;
    return false;
}

TEST(StageCheck, ACleanStageHasNoProblemOfTheSound) {
    const MixSet s = CleanSet();
    const MixMeasure m = MeasureMixSet(s);
    EXPECT_EQ(m.stages.size(), static_cast<size_t>(2 + kRandomStages));  // hardest in both variations, random
    EXPECT_EQ(m.clips.size(), 8u);
    // Role balance is let through here, because who leads depends on which performers the stages
    // draw; that rule has tests of its own below.
    for (const MixProblem& p : MixSetProblems(s, m)) EXPECT_EQ(p.rule, MixRule::RoleBalance) << p.line;
    for (const StageFigures& f : m.stages) {
        EXPECT_EQ(f.ids.size(), 2u) << f.name;
        // Two performers at 0.1 add up to at most 0.2 on each side, about -14 dB, so there is
        // ample margin for what the room adds.
        EXPECT_LT(f.truePeakDb, -6.0) << f.name;
        EXPECT_GT(f.keyPitched, 0.99) << f.name;
    }
}

struct RefusalCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything; all they
    // change is the set they are handed.
    void (*spoil)(MixSet&);
    MixRule rule;
    const char* says;
};
class StageRefusal : public testing::TestWithParam<RefusalCase> {};
TEST_P(StageRefusal, NamesTheAssetAndTheProblem) {
    const RefusalCase c = GetParam();
    MixSet s = CleanSet();
    // The set has to be spoilt before it is measured, since the problems are judged from the
    // measures taken on it.
    c.spoil(s);
    const std::vector<MixProblem> ps = MixSetProblems(s, MeasureMixSet(s));
    std::string all;
    for (const MixProblem& p : ps) all += "\n  " + p.line;
    EXPECT_TRUE(Has(ps, c.rule, c.says)) << c.what << all;
    for (const MixProblem& p : ps) {
        if (p.rule != c.rule) continue;
        // Each line of the expected rule must open with something a reader can look up: the
        // level's own asset or the path of one of its clips.
        bool named = p.line.starts_with(s.asset + ": ");
        for (const auto& [asset, clip] : s.clips) named |= p.line.starts_with(asset + ": ");
        EXPECT_TRUE(named) << p.line;
    }
}
INSTANTIATE_TEST_SUITE_P(
    Spoilt, StageRefusal,
    testing::Values(RefusalCase{"a clip with DC",
                                [](MixSet& s) {
                                    std::vector<float> x = Sine(261.63, 0.1, kLoop, 0, 0.01);
                                    s.parts[1].variations[0] = ClipFromMono("dc", x);
                                    // The clip list holds its own entry for each variation, so the
                                    // new clip goes in both places. Index 2 is 2 * 1 + 0, the
                                    // first variation of p1, whose path the expected line names.
                                    s.clips[2].second = s.parts[1].variations[0];
                                },
                                MixRule::DcOffset, "clips/test/p1_0.ogg: DC offset: 0.01"},
                    RefusalCase{"a streamed theme with DC",
                                [](MixSet& s) {
                                    // Encoded and streamed as the game plays long clips.
                                    const std::vector<uint8_t> ogg =
                                        EncodeOgg(Sine(130.81, 0.1, 2 * kLoop, 0, 0.02), 1, 0.0f, 7);
                                    // The clip lasts 0.2 s, twice the 0.1 s threshold, so it is
                                    // streamed.
                                    const audio::ClipLoad load =
                                        audio::AudioClip::FromBytes(ogg, "Sounds/Theme.ogg", {.streamLongerThan = 0.1});
                                    // A failed ASSERT leaves only this lambda, not the test, which
                                    // then goes on with the theme unset and fails on the missing
                                    // problem.
                                    ASSERT_TRUE(load.ok()) << load.error;
                                    s.theme = load.clip();
                                    ASSERT_TRUE(s.theme.streamed());
                                    // The theme has to be listed under its path for the problem to
                                    // carry that name. The expected text stops at "0.0" because
                                    // lossy encoding need not keep the offset at exactly 0.02.
                                    s.clips.emplace_back("Sounds/Theme.ogg", s.theme);
                                },
                                MixRule::DcOffset, "Sounds/Theme.ogg: DC offset: 0.0"},
                    RefusalCase{"mono clips",
                                [](MixSet& s) {
                                    // Only the performers change and the clip list keeps its
                                    // stereo clips, so the refusal has to come from the stages.
                                    for (StagePart& p : s.parts)
                                        p.variations = {ClipFromMono("m", Sine(261.63, 0.1, kLoop)),
                                                        ClipFromMono("m", Sine(392.0, 0.1, kLoop))};
                                },
                                MixRule::Mono, "side/mid: -inf dB without the room, under -20 dB (mono)"},
                    RefusalCase{"hard limiting",
                                [](MixSet& s) {
                                    // Two performers with the same note in step reach 0.9 + 0.9 =
                                    // 1.8 on each side, about 5 dB over full scale, which the
                                    // limiter has to take down.
                                    for (StagePart& p : s.parts)
                                        p.variations = {StereoClip("loud", 261.63, 261.63, 0.9)};
                                },
                                MixRule::GainReduction, "stage \"hardest Sound_1\" (p0,p1): gain reduction: "},
                    RefusalCase{"off the key",
                                [](MixSet& s) {
                                    // 369.99 and 554.37 Hz are F# and C#, both outside C major, so
                                    // every stage scores zero and so does the median.
                                    for (StagePart& p : s.parts)
                                        p.variations = {StereoClip("off", 369.99, 554.37, 0.1)};
                                },
                                MixRule::KeyMatch, "levels/test.json: stages: key match: median 0.0 %"}));

// What the mixer's own chain prevents (its limiter and DC blocker) is refused all the same when
// a recording shows it: the rules on the figures of one stage.
struct FigureCase {
    const char* what;
    double truePeakDb, dc, gainReductionDb;
    bool hardest;
    MixRule rule;
    const char* says;  // "" when nothing of the rule is refused
};
class StageFigureRule : public testing::TestWithParam<FigureCase> {};
TEST_P(StageFigureRule, RefusesOnTheRecordedFigures) {
    const FigureCase c = GetParam();
    MixSet s;
    s.asset = "levels/test.json";
    MixMeasure m;
    // The measure is filled in by hand with a single stage and nothing is recorded, so each figure
    // can be set to a value the mixer itself would not let through.
    m.stages.push_back({.name = c.hardest ? "hardest Sound_2" : "random 4",
                        .ids = {"a", "b"},
                        .hardest = c.hardest,
                        .truePeakDb = c.truePeakDb,
                        .gainReductionDb = c.gainReductionDb,
                        .dc = c.dc,
                        .shares = {0.5, 0.5}});
    const std::vector<MixProblem> ps = MixSetProblems(s, m);
    const bool refused = std::any_of(ps.begin(), ps.end(), [&](const MixProblem& p) { return p.rule == c.rule; });
    // An empty text means the rule must stay quiet; the search goes by rule alone, so a refusal
    // with any wording would fail such a row.
    EXPECT_EQ(refused, *c.says != 0) << c.what;
    if (*c.says) {
        EXPECT_TRUE(Has(ps, c.rule, c.says)) << c.what;
    }
}
// The rows fix which side of each limit is allowed: an offset of exactly 0.002 is refused, while
// exactly 3.0 dB of gain reduction passes. Gain reduction counts only on a hardest stage, so 4 dB
// on a random one is accepted.
INSTANTIATE_TEST_SUITE_P(
    Figures, StageFigureRule,
    testing::Values(
        FigureCase{"under the ceiling", -1.2, 0, 0, false, MixRule::TruePeak, ""},
        FigureCase{"over the ceiling", -0.4, 0, 0, false, MixRule::TruePeak,
                   "levels/test.json: stage \"random 4\" (a,b): true peak: -0.40 dBTP, over the -1.0 dBTP ceiling"},
        FigureCase{"DC under the limit", -3, 0.0019, 0, false, MixRule::DcOffset, ""},
        FigureCase{"DC at the limit", -3, 0.002, 0, false, MixRule::DcOffset,
                   "stage \"random 4\" (a,b): DC offset: 0.0020"},
        FigureCase{"3 dB on the hardest", -1.1, 0, 3.0, true, MixRule::GainReduction, ""},
        FigureCase{"4 dB on the hardest", -1.1, 0, 4.0, true, MixRule::GainReduction,
                   "gain reduction: 4.0 dB, more than the 3.0 dB allowed"},
        FigureCase{"4 dB on a random stage", -1.1, 0, 4.0, false, MixRule::GainReduction, ""}));

TEST(StageCheck, MixBeatsSpreadsItsCentredMonstersBySlot) {
    // Each monster its own note, centred in its clip: only the slots tell them apart.
    MixSet s = CleanSet();
    const double notes[] = {261.63, 329.63, 392.0, 493.88};
    for (size_t k = 0; k < s.parts.size(); ++k)
        s.parts[k].variations = {ClipFromMono("m", Sine(notes[k], 0.1, kLoop)),
                                 ClipFromMono("m", Sine(notes[k] / 2, 0.1, kLoop))};
    // Must be set before measuring, because it changes where the performers are placed when the
    // stages are recorded.
    s.spreadBySlot = true;
    const MixMeasure m = MeasureMixSet(s);
    for (const MixProblem& p : MixSetProblems(s, m)) EXPECT_NE(p.rule, MixRule::Mono) << p.line;
    // -20 dB is the limit of the mono rule, checked on the figure taken without the room, which
    // could otherwise widen the sound by itself.
    for (const StageFigures& f : m.stages) EXPECT_GT(f.drySideMidDb, -20.0) << f.name;
}

struct BalanceCase {
    const char* what;
    std::vector<std::vector<double>> shares;  // of p0, p1 in each stage
    bool loudest, quiet;                      // p0 refused for either
};
class RoleBalance : public testing::TestWithParam<BalanceCase> {};
TEST_P(RoleBalance, RefusesAPerformerThatAlwaysLeadsOrHides) {
    const BalanceCase c = GetParam();
    MixSet s;
    s.asset = "levels/test.json";
    // Ids are enough here: nothing is recorded, so the performers need no clips.
    s.parts = {StagePart{.id = "p0"}, StagePart{.id = "p1"}};
    MixMeasure m;
    // Only shares is filled in, not loudShares, so the expected leader of each stage follows from
    // shares alone.
    for (const auto& sh : c.shares) m.stages.push_back({.name = "random", .ids = {"p0", "p1"}, .shares = sh});
    const std::vector<MixProblem> ps = MixSetProblems(s, m);
    EXPECT_EQ(Has(ps, MixRule::RoleBalance, "item \"p0\": role balance: the loudest in"), c.loudest) << c.what;
    EXPECT_EQ(Has(ps, MixRule::RoleBalance, "item \"p0\": role balance: under 3 %"), c.quiet) << c.what;
}
// Leading in 3 of 4 stages (75 %) is refused and in 3 of 5 (60 %) is not; being under 3 % in 3 of
// 4 is refused and in half of them is not. The 0.029 sits just under the 3 % line, so it counts as
// buried.
INSTANTIATE_TEST_SUITE_P(
    Shares, RoleBalance,
    testing::Values(
        BalanceCase{"takes turns", {{0.6, 0.4}, {0.4, 0.6}, {0.55, 0.45}, {0.3, 0.7}}, false, false},
        BalanceCase{"leads 3 of 4", {{0.6, 0.4}, {0.7, 0.3}, {0.55, 0.45}, {0.3, 0.7}}, true, false},
        BalanceCase{"leads 3 of 5", {{0.6, 0.4}, {0.7, 0.3}, {0.55, 0.45}, {0.3, 0.7}, {0.4, 0.6}}, false, false},
        BalanceCase{"buried in 3 of 4", {{0.02, 0.98}, {0.01, 0.99}, {0.6, 0.4}, {0.029, 0.971}}, false, true},
        BalanceCase{"buried in half", {{0.02, 0.98}, {0.01, 0.99}, {0.6, 0.4}, {0.4, 0.6}}, false, false}));

TEST(StageCheck, SharesComeFromEachPerformersEnergy) {
    MixSet s = CleanSet();
    // p0 at twice the amplitude: four times the energy of a partner.
    s.parts[0].variations = {StereoClip("p0", 261.63, 329.63, 0.2), StereoClip("p0", 329.63, 261.63, 0.2)};
    const MixMeasure m = MeasureMixSet(s);
    int seen = 0;
    for (const StageFigures& f : m.stages) {
        if (f.ids.size() != 2 || (f.ids[0] != "p0" && f.ids[1] != "p0")) continue;
        // The shares follow the order of ids, and p0 may stand in either slot.
        const size_t k = f.ids[0] == "p0" ? 0 : 1;
        // Four parts of energy against a partner's one: 4 / (4 + 1) = 0.8.
        EXPECT_NEAR(f.shares[k], 0.8, 0.01) << f.name;
        ++seen;
    }
    // Fails if no stage held p0, since the loop would then have checked nothing.
    EXPECT_GT(seen, 0);
    EXPECT_EQ(m.stages[0].ids.front(), "p0");  // the hardest stage starts from the loudest
}

// Who leads is heard, not counted in raw energy: a sub-bass hum with more energy than a
// partner in the middle of the ear's range is not the loudest.
TEST(StageCheck, TheLoudestIsWeighedAsTheEarHearsIt) {
    MixSet s = CleanSet();
    // 30 Hz fits exactly three cycles into the loop, so no click at the seam adds higher sound
    // that the ear would weigh more heavily.
    s.parts[0].variations = {StereoClip("p0", 30, 30, 0.2), StereoClip("p0", 30, 30, 0.2)};
    const MixMeasure m = MeasureMixSet(s);
    int seen = 0;
    for (const StageFigures& f : m.stages) {
        if (f.ids.size() != 2 || (f.ids[0] != "p0" && f.ids[1] != "p0")) continue;
        const size_t k = f.ids[0] == "p0" ? 0 : 1;
        EXPECT_GT(f.shares[k], 0.75) << f.name;     // four times a partner's energy
        EXPECT_LT(f.loudShares[k], 0.5) << f.name;  // but quieter to the ear
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

struct TrackCase {
    double lufs;
    bool refused;
};
class TrackLoudness : public testing::TestWithParam<TrackCase> {};
TEST_P(TrackLoudness, HoldsMenuTracksNearTheTarget) {
    const TrackCase c = GetParam();
    // Noise, not a tone: the room the mixer adds would beat against a tone.
    std::vector<float> x(static_cast<size_t>(kSampleRate * 2));  // 1 s: past the 400 ms gate
    uint32_t seed = 7;
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>((seed >> 8) / 8388608.0 - 1.0);
    }
    // Scales the interleaved stereo samples in place to the wanted loudness, so the clip below
    // must be made afterwards.
    NormaliseLoudness(x, 2, c.lufs);
    const TrackFigures t = MeasureTrack("Sounds/T.ogg", audio::AudioClip::FromSamples("T", x));
    EXPECT_NEAR(t.lufs, c.lufs, 0.3);  // the room adds a little
    EXPECT_EQ(Has(TrackProblems(t), MixRule::TrackLoudness, "Sounds/T.ogg: loudness:"), c.refused) << c.lufs;
}
INSTANTIATE_TEST_SUITE_P(Loudness, TrackLoudness,
                         testing::Values(TrackCase{-16.0, false}, TrackCase{-15.2, false}, TrackCase{-16.9, false},
                                         TrackCase{-17.5, true}, TrackCase{-14.5, true}));

struct JudgeCase {
    bool rulesOn;
    MixRule rule;
    bool refused;
};
class Switch : public testing::TestWithParam<JudgeCase> {};
TEST_P(Switch, PendingRulesAndTheOffSwitchOnlyReport) {
    const JudgeCase c = GetParam();
    // A pending rule is still checked, but its problems are only reported.
    const std::array pending = {MixRule::Mono};
    const MixVerdict v = Judge({{c.rule, "x: y: z"}}, c.rulesOn, pending);
    // One problem goes in, so it must come out in exactly one of the two lists, never in both and
    // never lost.
    EXPECT_EQ(v.refused.size(), c.refused ? 1u : 0u);
    EXPECT_EQ(v.reported.size(), c.refused ? 0u : 1u);
}
// Switching the rules off outranks everything: even a rule that is not pending is then only
// reported.
INSTANTIATE_TEST_SUITE_P(Rules, Switch,
                         testing::Values(JudgeCase{true, MixRule::TruePeak, true},
                                         JudgeCase{true, MixRule::Mono, false},
                                         JudgeCase{false, MixRule::TruePeak, false},
                                         JudgeCase{false, MixRule::Mono, false}));

}  // namespace
}  // namespace grooble::contentgen
