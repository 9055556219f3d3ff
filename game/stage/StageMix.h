// The numbers of the stages' mix that the content generator records stages with: how many
// slots each stage has and the volumes its performers, the level theme and the menu tracks
// play at (0..1, channel volume). Header only, so tools can share it without the game library.
#pragma once

namespace stage_mix {

inline constexpr int kForm1Slots = 6;     // music stage, levels on the first layout
inline constexpr int kForm2Slots = 7;     // music stage, levels with isUsingForm2
inline constexpr int kMixBeatsSlots = 4;  // Mix Beats
inline constexpr float kPerformerVolume = 1.0f;  // a sounding performer, both stages
inline constexpr float kThemeVolume = 0.5f;      // the level theme under the stage
inline constexpr float kTrackVolume = 1.0f;      // a menu track

}  // namespace stage_mix
