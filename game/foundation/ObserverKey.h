// Topic names of the event bus. The sound and haptics services keep their own topics.
#pragma once

struct ObserverKey {
    static constexpr const char* PREVIEW_MODE = "PreviewMode";
    static constexpr const char* PLAYALL_MODE = "PlayAllMode";
    static constexpr const char* SELECT_PART = "SelectPart";
    static constexpr const char* PART_COMPLETED = "PartCompleted";
    static constexpr const char* PLAY_MUSIC = "PlayMusic";
    // A level or Mix Beats has opened; the payload is its level id (std::string).
    static constexpr const char* STAGE_OPENED = "StageOpened";
    // The open stage's mix changed (a placement, a removal, a lock lifted, a mute or a
    // preview), told once its state is settled; no payload.
    static constexpr const char* STAGE_CHANGED = "StageChanged";
};
