// Limits on what the player hears: the recorded stages, the menu tracks and the clips, as the
// stage check refuses them. One place for every threshold, and the list of rules that only
// report for now. Owned by tools/contentgen.
#pragma once

#include <array>
#include <string_view>

namespace grooble::contentgen {

inline constexpr double kOutputTruePeakDb = -1.0;   // ceiling of every stage, track and take, dBTP
inline constexpr double kHardestGainReductionDb = 3.0;  // most the limiter may take off the hardest stage, dB
inline constexpr double kDcLimit = 0.002;           // DC offset (channel mean, linear) a clip or stage stays under
inline constexpr double kMonoSideMidDb = -20.0;     // a stage whose side/mid (without the room) is under this is mono, dB
inline constexpr double kKeyMedianMin = 0.92;       // median pitched-energy key match of a level's stages
inline constexpr double kKeyLowestMin = 0.85;       // lowest of them
inline constexpr double kLoudestShareMax = 0.60;    // share of its stages a character may be the loudest in
inline constexpr double kQuietEnergyShare = 0.03;   // under this share of a stage's energy a character is buried
inline constexpr double kQuietStagesMax = 0.50;     // share of its stages a character may be buried in
inline constexpr double kTrackLufs = -16.0;         // menu tracks, integrated loudness
inline constexpr double kTrackLufsTolerance = 1.0;  // LU either side

inline constexpr int kRandomStages = 7;             // seeded random stages recorded per level
inline constexpr int kRandomBeatStages = 7;         // and per Mix Beats
inline constexpr unsigned long long kStageSeed = 0x57a6e5eedull;

enum class MixRule { TruePeak, GainReduction, DcOffset, Mono, KeyMatch, RoleBalance, TrackLoudness };

std::string_view RuleName(MixRule rule);

// Rules that report their problems without refusing content yet, because today's content
// breaks them: the hardest stages need 5-6 dB of limiting, the themes (and one beat) carry DC,
// a stage of centre-heavy characters is still under -20 dB side/mid, the kicks lead every stage
// they are in, and the menu tracks sit near -17 LUFS. The sound and songs work under way fixes
// them; take each rule off this list when its content lands.
inline constexpr std::array kPendingRules = {MixRule::GainReduction, MixRule::DcOffset, MixRule::Mono,
                                             MixRule::RoleBalance, MixRule::TrackLoudness};

}  // namespace grooble::contentgen
