// The stage check: records the stages a player can build (the hardest, found by a greedy search
// on the true peak, in both variations, and seeded random ones) and the menu tracks through the
// game's mixer, measures what comes out and refuses content over the limits of MixRules.h.
// Owned by tools/contentgen; a MixSet is measured on one thread, several sets in parallel.
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "tools/contentgen/MixRules.h"
#include "tools/contentgen/StageRecording.h"

namespace grooble::contentgen {

struct ContentSources;

// What one stage (a level's music stage, or Mix Beats) gives the recorder.
struct MixSet {
    std::string asset;  // names the set in refusals ("levels/1_sunny_park.json")
    std::string title;  // in the report
    int tonic = 0;      // pitch class of the key
    bool minor = false;
    int slots = 6;              // performers at once
    int fewest = 0;             // random stages take fewest..slots performers; 0: exactly slots
    bool spreadBySlot = false;  // performers sound at their slot's spread pan, not their own (Mix Beats)
    int64_t loopFrames = 0;
    std::vector<StagePart> parts;
    audio::AudioClip theme;  // under the stage; empty: none
    // Every clip of the set by asset path, for the DC rule.
    std::vector<std::pair<std::string, audio::AudioClip>> clips;
};

struct StageFigures {
    std::string name{};              // "hardest Sound_1", "random 3"
    std::vector<std::string> ids{};  // performers, in the order placed
    bool hardest = false;
    double truePeakDb = 0;       // of the output, dBTP
    double gainReductionDb = 0;  // the limiter's deepest gain reduction, dB
    double dc = 0;               // larger channel mean, linear
    double sideMidDb = 0;        // of the output
    double drySideMidDb = 0;     // without the room: how far the performers themselves spread
    double lufs = 0;
    double keyPitched = 1;             // PitchedKeyShare of the mid
    double keyPeaks = 1;               // KeyMatch of the mid (65 Hz - 2.1 kHz peaks)
    std::vector<double> shares{};      // per ids: share of the performers' energy, 0..1
    std::vector<double> loudShares{};  // per ids: share of their K-weighted energy (who is heard loudest)
};

struct ClipDc {
    std::string asset;
    double dc = 0;
};

struct MixMeasure {
    std::vector<StageFigures> stages;
    std::vector<ClipDc> clips;
};

MixMeasure MeasureMixSet(const MixSet& set);

struct TrackFigures {
    std::string asset;
    double truePeakDb = 0, dc = 0, sideMidDb = 0, lufs = 0;
};
// A menu track as the player bar plays it.
TrackFigures MeasureTrack(const std::string& asset, const audio::AudioClip& clip);

struct MixProblem {
    MixRule rule;
    std::string line;  // "<asset>: <field>: <problem>"
};
std::vector<MixProblem> MixSetProblems(const MixSet& set, const MixMeasure& m);
std::vector<MixProblem> TrackProblems(const TrackFigures& t);

std::vector<std::string> MixSetReport(const MixSet& set, const MixMeasure& m);
std::string TrackReport(const TrackFigures& t);

// The problems split by the switch: with the rules on, those of a rule not in `pending` refuse;
// the rest (every one when off) are reported only.
struct MixVerdict {
    std::vector<std::string> refused, reported;
};
MixVerdict Judge(const std::vector<MixProblem>& problems, bool rulesOn,
                 std::span<const MixRule> pending = kPendingRules);

// The clip of an asset path ("clips/park/drums_Sound_1.ogg"), as the game decodes it.
using ClipLookup = std::function<audio::AudioClip(const std::string& path)>;
// Every level's stage, Mix Beats and the menu tracks of the content, measured on `jobs`
// threads; their report lines go to `report`. Returns their problems.
std::vector<MixProblem> CheckStages(const ContentSources& c, const ClipLookup& clipAt, int jobs, std::ostream& report);

}  // namespace grooble::contentgen
