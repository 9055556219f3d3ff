// The numbers of the stages' mix that the content generator records stages with: how many
// slots each stage has, the volumes its performers, the level theme and the menu tracks play at
// (0..1, channel volume) and where a performer without a pan of its own sounds. Header only, so
// tools can share it without the game library.
#pragma once

namespace stage_mix {

inline constexpr int kForm1Slots = 6;            // music stage, levels on the first layout
inline constexpr int kForm2Slots = 7;            // music stage, levels with isUsingForm2
inline constexpr int kMixBeatsSlots = 4;         // Mix Beats
inline constexpr float kPerformerVolume = 1.0f;  // a sounding performer, both stages
inline constexpr float kThemeVolume = 0.5f;      // the level theme under the stage
inline constexpr float kTrackVolume = 1.0f;      // a menu track

// Performers whose content has no place of its own are spread by slot across this much of each
// side (pan units).
inline constexpr float kSpreadPan = 0.35f;
// The pan of slot `index` of `count`, left to right; the single slot is centred.
constexpr float SpreadPan(int index, int count) {
    if (count <= 1 || index < 0 || index >= count) return 0;
    return -kSpreadPan + 2 * kSpreadPan * float(index) / float(count - 1);
}

}  // namespace stage_mix
