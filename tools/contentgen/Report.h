// The generator's measured report of a level's music (what `check` prints) and the rules on
// stage mixes that refuse content: a full stage of 16 and the hardest stage of 7 must stay
// under the true-peak limit after the master limiter, and the limiter may not have to work
// harder than its budget. Owned by tools/contentgen; single-threaded.
#pragma once

#include <string>
#include <vector>

#include "tools/contentgen/Generator.h"

namespace grooble::contentgen {

inline constexpr double kMixTruePeakDb = -1.0;   // ceiling of every stage mix, dBTP
inline constexpr double kLimiterBudgetDb = 6.0;  // most gain reduction a stage mix may need
inline constexpr int kStageSize = 7;             // performers on the stage at once

// Mono sum of the loops of `ids` (variation index `variation`, cycled), as the stage plays them.
std::vector<float> StageSum(const LoopSet& set, const std::vector<std::string>& ids, int variation);

// The `count` characters whose loops together peak highest (greedy: each step adds the one
// that raises the sum's peak most), for variation `variation`.
std::vector<std::string> LoudestStage(const LevelSrc& l, const LoopSet& set, int count, int variation);

struct MixPeak {
    double rawDb = 0;      // true peak of the plain sum, dBTP
    double limitedDb = 0;  // after the master limiter, dBTP
};
MixPeak MeasureMixPeak(std::vector<float> mono);

// The refusal of one stage mix, or "" when it is within the limits. `what` names the mix.
std::string MixPeakProblem(const std::string& what, const MixPeak& p);

// Refusals of a level's stage mixes (16 and the hardest 7, both variations).
std::vector<std::string> CheckStageMixes(const LevelSrc& l, const LoopSet& set);

// The body tone of one pitched percussion lane of a character, as rendered.
struct PercussionTone {
    std::string character, lane;
    double hz = 0;  // 0: no tone found
    int pitchClass = -1;
    bool onKey = false;  // on the level's tonic or fifth
};
std::vector<PercussionTone> PercussionTones(Renderer& r, const ContentSources& c, const LevelSrc& l);
// Whether a frequency lands on the tonic or the fifth of the key (nearest semitone).
bool OnTonicOrFifth(double hz, int tonic);
// The refusal of an off-key tone, or "" when it is on the key.
std::string PercussionProblem(const LevelSrc& l, const PercussionTone& t);

// The measured report of one level, one line each.
std::vector<std::string> LevelReport(const ContentSources& c, const LevelSrc& l, const LoopSet& set,
                                     const std::vector<PercussionTone>& tones);

// One line on a finished theme: energy above 2.5 kHz, and how far its level sags and jumps
// (400 ms RMS windows, the loop wrapped round).
std::string ThemeReport(const std::vector<float>& theme);
// Lines on the UI sounds: their loudness against a single loop's, and the looping ones' join.
std::vector<std::string> SfxReport(const ContentSources& c);

}  // namespace grooble::contentgen
