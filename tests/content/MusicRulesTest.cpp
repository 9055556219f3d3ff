// The rules on rendered music that refuse content: a stage mix over the true-peak limit (or
// needing more limiting than the budget) and a percussion tone off the key; plus the
// measures those rules stand on and the sequencer's feel staying deterministic.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/contentgen/Audio.h"
#include "tools/contentgen/Measure.h"
#include "tools/contentgen/Report.h"

namespace grooble::contentgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(double hz, double amplitude, double seconds, double phase = 0) {
    std::vector<float> x(static_cast<size_t>(seconds * kSampleRate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2 * kPi * hz * i / kSampleRate + phase));
    return x;
}

TEST(TruePeak, FindsThePeakBetweenSamples) {
    // A quarter-rate sine sampled at 45 degrees: every sample is at 0.707, the wave reaches 1.
    const std::vector<float> x = Sine(kSampleRate / 4.0, 1.0, 0.5, kPi / 4);
    EXPECT_LT(Peak(x), 0.72f);
    EXPECT_NEAR(TruePeak(x, 1), 1.0, 0.05);
}

// A loop with an offset: the DC block must take it out without a step where the loop joins,
// which a filter started from rest leaves (its settling is heard at every repeat).
struct DcCase {
    const char* name;
    bool wrap;
    bool seamless;
};
class DcBlock : public testing::TestWithParam<DcCase> {};
TEST_P(DcBlock, TakesOutTheOffset) {
    std::vector<float> x = Sine(100, 0.3, 2.0);  // whole cycles: the loop joins smoothly
    for (float& v : x) v += 0.08f;
    ASSERT_GT(DcOffset(x, 1), 0.07);
    RemoveDc(x, 1, GetParam().wrap);
    EXPECT_LT(DcOffset(x, 1), kMaxDcOffset);
    // A 100 Hz sine moves by at most 0.004 a sample: the join must not move more.
    const double joinStep = std::fabs(x.front() - x.back());
    EXPECT_EQ(joinStep < 0.01, GetParam().seamless) << joinStep;
}
INSTANTIATE_TEST_SUITE_P(Clips, DcBlock, testing::Values(DcCase{"Loop", true, true}, DcCase{"OneShot", false, false}),
                         [](const testing::TestParamInfo<DcCase>& i) { return std::string(i.param.name); });

TEST(DcBlock, RefusalNamesTheClip) {
    std::vector<float> stereo(9600, 0.f);
    for (size_t i = 1; i < stereo.size(); i += 2) stereo[i] = 0.01f;  // right channel only
    const std::string p = DcProblem("clips/sunny_park/sp_kick_Sound_1.ogg", stereo, 2);
    EXPECT_NE(p.find("clips/sunny_park/sp_kick_Sound_1.ogg: DC offset 0.0100"), std::string::npos) << p;
    EXPECT_EQ(DcProblem("clean", Sine(440, 0.5, 1.0), 1), "");
}

struct MixPeakCase {
    double rawDb, limitedDb;
    bool refused;
    const char* says;
};
class MixPeakRule : public testing::TestWithParam<MixPeakCase> {};
TEST_P(MixPeakRule, RefusesOverTheLimitOrTheBudget) {
    const MixPeakCase c = GetParam();
    const std::string p = MixPeakProblem("level \"x\": full stage", {c.rawDb, c.limitedDb});
    EXPECT_EQ(!p.empty(), c.refused) << p;
    if (c.refused) {
        EXPECT_NE(p.find("level \"x\": full stage"), std::string::npos) << p;
        EXPECT_NE(p.find(c.says), std::string::npos) << p;
    }
}
INSTANTIATE_TEST_SUITE_P(Mixes, MixPeakRule,
                         testing::Values(MixPeakCase{-3.0, -3.0, false, ""}, MixPeakCase{4.5, -1.06, false, ""},
                                         MixPeakCase{2.0, -0.5, true, "over the -1.0 dBTP limit"},
                                         MixPeakCase{0.3, 0.3, true, "over the -1.0 dBTP limit"},
                                         MixPeakCase{5.5, -1.06, true, "more than the 6.0 dB"}));

TEST(MasterLimiter, BringsAnInterSamplePeakUnderTheLimit) {
    // Full-scale samples whose true peak is about 3 dB higher: a sample-peak limiter alone
    // leaves the mix over -1 dBTP.
    std::vector<float> x = Sine(kSampleRate / 4.0, 1.41, 1.0, kPi / 4);
    const MixPeak p = MeasureMixPeak(x);
    EXPECT_GT(p.rawDb, 2.0);
    EXPECT_LE(p.limitedDb, kMixTruePeakDb);
    EXPECT_EQ(MixPeakProblem("mix", p), "");
}

TEST(MasterLimiter, MixNeedingMoreThanTheBudgetIsRefused) {
    const MixPeak p = MeasureMixPeak(Sine(220, 2.6, 1.0));  // +8.3 dBTP
    EXPECT_NE(MixPeakProblem("mix", p).find("of limiting"), std::string::npos);
}

struct ToneCase {
    double hz;
    int tonic;
    bool onKey;
};
class PercussionKey : public testing::TestWithParam<ToneCase> {};
TEST_P(PercussionKey, OnlyTonicOrFifthPass) {
    const ToneCase c = GetParam();
    EXPECT_EQ(OnTonicOrFifth(c.hz, c.tonic), c.onKey) << c.hz << " Hz, tonic " << c.tonic;
}
INSTANTIATE_TEST_SUITE_P(Tones, PercussionKey,
                         testing::Values(ToneCase{261.6, 0, true},    // C in C major
                                         ToneCase{98.0, 0, true},     // G, two octaves down
                                         ToneCase{415.3, 0, false},   // G# in C major (a snare's body)
                                         ToneCase{466.2, 0, false},   // A# (a cowbell)
                                         ToneCase{2217.5, 9, false},  // C# in A minor (claves)
                                         ToneCase{55.0, 9, true},     // A
                                         ToneCase{41.2, 4, true},     // E1 kick in E minor
                                         ToneCase{73.4, 4, false},    // D kick in E minor
                                         ToneCase{0.0, 0, false}));   // no tone found

TEST(PercussionKey, RefusalNamesTheHitAndTheKey) {
    LevelSrc l;
    l.modeId = "sunny_park";
    l.key = "C major";
    l.chords = {"C"};
    PercussionTone t{"sp_conga", "cowbell", 466.2, 10, false};
    const std::string p = PercussionProblem(l, t);
    for (const char* part :
         {"level \"sunny_park\"", "item \"sp_conga\"", "lane cowbell", "A#", "C major", "tonic C", "fifth G"})
        EXPECT_NE(p.find(part), std::string::npos) << part << " missing in: " << p;
    t.onKey = true;
    EXPECT_EQ(PercussionProblem(l, t), "");
}

TEST(Sequence, FeelFollowsTheMetreAndRepeatsPerSeed) {
    LevelSrc l;
    l.modeId = "test";
    l.key = "C major";
    l.chords = {"C", "F"};
    InstrumentSrc drums;
    drums.name = "kit";
    drums.kind = InstrumentKind::GmDrums;
    InstrumentSrc keys;
    keys.name = "keys";
    PatternSrc hats;
    hats.name = "hats";
    hats.lanes.push_back({"hat", {"x x x x x x x x x x x x x x x x"}});
    const std::vector<NoteEvent> a = Sequence(l, hats, drums, 4), b = Sequence(l, hats, drums, 4);
    ASSERT_EQ(a.size(), 64u);
    double down = 0, sixteenth = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].velocity, b[i].velocity);
        EXPECT_EQ(a[i].start, b[i].start);
        if (i % 16 == 0) down += a[i].velocity / 4.0;
        if (i % 2 == 1) sixteenth += a[i].velocity / 32.0;
    }
    EXPECT_GT(down, sixteenth + 0.08);
    // Off the drums, notes sit a few milliseconds around the grid, never before the loop.
    PatternSrc line;
    line.name = "line";
    line.lanes.push_back({"notes", {"c0 c1 c2 c0 c1 c2 c0 c1 c2 c0 c1 c2 c0 c1 c2 c0"}});
    const double step = 60.0 / 120 * 4 / 16;
    bool moved = false;
    for (const NoteEvent& e : Sequence(l, line, keys, 2)) {
        const double off = e.start - std::round(e.start / step) * step;
        EXPECT_GE(e.start, 0.0);
        EXPECT_LE(std::fabs(off), 0.0065);
        moved |= std::fabs(off) > 0.0005;
    }
    EXPECT_TRUE(moved);
}

// A "_" at a bar's start ties the last note of the bar before over the bar line (one event,
// no new attack); scale degrees and approach notes sound their pitch.
TEST(Sequence, TiesAcrossTheBarLineAndPlaysScaleDegrees) {
    LevelSrc l;
    l.modeId = "test";
    l.key = "A minor";
    l.chords = {"Am", "F"};
    InstrumentSrc keys;
    keys.name = "keys";
    PatternSrc p;
    p.name = "tie";
    p.lanes.push_back({"notes", {". . . . . . . . . . . . s4 _ _ _", "_ _ _ _ s-1+ . . . . . . . . . . ."}});
    const std::vector<NoteEvent> ev = Sequence(l, p, keys, 2);
    ASSERT_EQ(ev.size(), 2u);
    const double step = 60.0 / 120 * 4 / 16;
    EXPECT_EQ(ev[0].pitch, 76);  // E5, the fifth degree of A minor
    EXPECT_NEAR(ev[0].length, 8 * step, 1e-9);
    EXPECT_EQ(ev[1].pitch, 68);  // G#4, leading back to A
    EXPECT_NEAR(ev[1].start, 20 * step, 0.0065);
}

TEST(Sequence, ChordsMoveByVoiceLeading) {
    LevelSrc l;
    l.modeId = "test";
    l.key = "C major";
    l.chords = {"C", "F", "G", "C"};
    InstrumentSrc keys;
    keys.name = "keys";
    PatternSrc p;
    p.name = "stabs";
    p.lanes.push_back({"notes", {"C . . . . . . . . . . . . . . ."}});
    const std::vector<NoteEvent> ev = Sequence(l, p, keys, 4);
    ASSERT_EQ(ev.size(), 12u);
    for (int bar = 1; bar < 4; ++bar) {
        int moved = 0;
        for (int k = 0; k < 3; ++k) moved += std::abs(ev[bar * 3 + k].pitch - ev[(bar - 1) * 3 + k].pitch);
        // Root-position triads a fourth or fifth apart move 15 semitones; led voices far less.
        EXPECT_LE(moved, 8) << "bar " << bar;
    }
}

// A hit's pitch is where its energy sits over the whole sound: a drum that glides is tuned on
// its centre, a short bright attack does not pull it.
struct HitCase {
    const char* name;
    double startHz, endHz;  // the body glides from one to the other over 0.3 s, exponentially
    double attackHz;        // a loud 15 ms attack on top (0: none)
    double expectHz;
};
class HitPitch : public testing::TestWithParam<HitCase> {};
TEST_P(HitPitch, SitsWhereTheEnergyIs) {
    const HitCase c = GetParam();
    std::vector<float> hit(kSampleRate / 2);
    double ph = 0, ph2 = 0;
    for (size_t i = 0; i < hit.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        ph += c.startHz * std::pow(c.endHz / c.startHz, std::min(1.0, t / 0.3)) / kSampleRate;
        ph2 += c.attackHz / kSampleRate;
        const double body = std::sin(2 * kPi * ph) * (t < 0.3 ? 0.5 : 0.5 * std::exp(-(t - 0.3) / 0.02));
        const double attack = c.attackHz > 0 ? 1.5 * std::sin(2 * kPi * ph2) * std::exp(-t / 0.005) : 0;
        hit[i] = static_cast<float>(body + attack);
    }
    const double semitones = 12 * std::log2(HitPitchHz(hit, 40, 400) / c.expectHz);
    EXPECT_NEAR(semitones, 0, 0.3) << HitPitchHz(hit, 40, 400) << " Hz";
}
INSTANTIATE_TEST_SUITE_P(Hits, HitPitch,
                         testing::Values(HitCase{"Steady", 98, 98, 0, 98},
                                         HitCase{"GlideTwoSemitonesDown", 110, 98, 0,
                                                 103.8},  // the centre, not the start
                                         HitCase{"BrightAttackOverABody", 196, 196, 370, 196}),
                         [](const testing::TestParamInfo<HitCase>& i) { return std::string(i.param.name); });

// The voices sing: their strongest harmonic from 2 to 4 kHz stands within 25 dB of the fundamental.
class VoicePresence : public testing::TestWithParam<const char*> {};
TEST_P(VoicePresence, UpperBandWithin25DbOfTheFundamental) {
    Renderer r(SoundSources().front().file);
    InstrumentSrc v;
    v.name = std::string("voice_") + GetParam();
    v.kind = InstrumentKind::Voice;
    v.style = GetParam();
    v.octave = 3;
    v.highpass = 140;
    const double db = VoicePresenceDb(r, v);
    EXPECT_GT(db, -25.0) << GetParam();
    EXPECT_LT(db, 0.0) << GetParam();  // brighter than the fundamental would be a whistle, not a voice
}
INSTANTIATE_TEST_SUITE_P(Styles, VoicePresence, testing::Values("scat", "soft", "hum", "diva", "robo"));

// What the check says sounds each instrument, as the SoundFont itself names it.
struct SourceCase {
    const char* name;
    InstrumentSrc instrument;
    const char* says;
};
InstrumentSrc Sampled(InstrumentKind kind, const char* source, int program, std::vector<LayerSrc> layers = {}) {
    InstrumentSrc i;
    i.name = "x";
    i.kind = kind;
    i.source = source;
    i.program = program;
    i.layers = std::move(layers);
    return i;
}
class InstrumentSource : public testing::TestWithParam<SourceCase> {};
TEST_P(InstrumentSource, IsReportedWithItsPreset) {
    Renderer r(SoundSources().front().file);
    EXPECT_EQ(r.Describe(GetParam().instrument), GetParam().says);
}
INSTANTIATE_TEST_SUITE_P(
    Sources, InstrumentSource,
    testing::Values(SourceCase{"Program", Sampled(InstrumentKind::Gm, "fluidr3", 53), "fluidr3 0:53 \"Ohh Voices\""},
                    SourceCase{"GmKitInBank128", Sampled(InstrumentKind::GmDrums, "fluidr3", 25),
                               "fluidr3 128:25 \"TR-808\""},
                    SourceCase{"SingleKitSoundFont", Sampled(InstrumentKind::GmDrums, "avl_black_pearl", 0),
                               "avl_black_pearl 0:0 \"Black_Pearl_4pc\""},
                    SourceCase{"Layered", Sampled(InstrumentKind::Gm, "fluidr3", 53, {{"fluidr3", 0, 52, -6}}),
                               "fluidr3 0:53 \"Ohh Voices\" + fluidr3 0:52 \"Ahh Choir\" at -6 dB"},
                    SourceCase{"MissingPreset", Sampled(InstrumentKind::Gm, "fluidr3", 53, {{"fluidr3", 7, 99, 0}}),
                               "fluidr3 0:53 \"Ohh Voices\" + fluidr3 7:99 \"missing\" at 0 dB"}),
    [](const testing::TestParamInfo<SourceCase>& i) { return std::string(i.param.name); });

TEST(InstrumentSource, RenderingAMissingPresetNamesTheInstrument) {
    Renderer r(SoundSources().front().file);
    InstrumentSrc i = Sampled(InstrumentKind::Gm, "fluidr3", 0, {{"fluidr3", 7, 99, 0}});
    i.name = "keys_lost";
    NoteEvent e;
    try {
        r.Render(i, {e}, 4800);
        ADD_FAILURE() << "rendered a preset the SoundFont lacks";
    } catch (const ContentError& err) {
        EXPECT_NE(std::string(err.what()).find("instrument \"keys_lost\": fluidr3 has no program 7:99"),
                  std::string::npos)
            << err.what();
    }
}

}  // namespace
}  // namespace grooble::contentgen
