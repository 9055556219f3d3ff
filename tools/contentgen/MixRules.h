// Limits on what the player hears: the recorded stages, the menu tracks and the clips, as the
// stage check refuses them. One place for every threshold, and the list of rules that only
// report for now. Owned by tools/contentgen.
#pragma once

#include <array>
#include <string_view>

namespace grooble::contentgen {

inline constexpr double kOutputTruePeakDb = -1.0;       // ceiling of every stage, track and take, dBTP
inline constexpr double kHardestGainReductionDb = 3.0;  // most the limiter may take off the hardest stage, dB
inline constexpr double kDcLimit = 0.002;               // DC offset (channel mean, linear) a clip or stage stays under
inline constexpr double kMonoSideMidDb = -20.0;   // a stage whose side/mid (without the room) is under this is mono, dB
inline constexpr double kKeyMedianMin = 0.92;     // median pitched-energy key match of a level's stages
inline constexpr double kKeyLowestMin = 0.85;     // lowest of them
inline constexpr double kLoudestShareMax = 0.60;  // share of its stages a character may be the loudest in
inline constexpr double kQuietEnergyShare = 0.03;   // under this share of a stage's energy a character is buried
inline constexpr double kQuietStagesMax = 0.50;     // share of its stages a character may be buried in
inline constexpr double kTrackLufs = -16.0;         // menu tracks, integrated loudness
inline constexpr double kTrackLufsTolerance = 1.0;  // LU either side

inline constexpr int kRandomStages = 16;      // seeded random stages recorded per level
inline constexpr int kRandomBeatStages = 12;  // and per Mix Beats
inline constexpr unsigned long long kStageSeed = 0x57a6e5eedull;

enum class MixRule { TruePeak, GainReduction, DcOffset, Mono, KeyMatch, RoleBalance, TrackLoudness };

std::string_view RuleName(MixRule rule);

// Rules that report their problems without refusing content yet. Role balance: each character
// sits in only 4-11 of the recorded stages, so who is heard loudest (K-weighted) turns on a few
// tenths of a dB, and trimming one leader hands the lead to the next; it wants more stages per
// character (or a rule on level differences) before it refuses content.
inline constexpr std::array kPendingRules = {MixRule::RoleBalance};

}  // namespace grooble::contentgen
