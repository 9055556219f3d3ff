// Videos of a take: the stage's pictures from the take's downbeat, the take's own audio and a
// short end card. A backend captures pictures while the take records (Begin .. End) and makes
// the file when the player asks for it (Save, which may run for a while: Poll reports progress
// and the result). The desktop and headless hosts encode with FFmpeg's libraries into a folder;
// the web records the canvas and the mixer's output with MediaRecorder. Without one installed
// (Services::videoExport() is null) the game offers no video. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace grooble {

struct VideoTakeStart {
    double musicTime = 0;    // game seconds of the downbeat (the tick's fixed step)
    int64_t stampFrame = 0;  // the mixer frame of the take's first sample
    std::string title;       // the end card's first line, for a backend that records it live
};

struct VideoSaveRequest {
    std::string baseName;  // "Grooble-SunnyPark-2026-12-25-0312": no folder, no extension
    std::string title;     // the end card's first line: the level's title
    // The take's samples as the WAV holds them (interleaved 16-bit stereo at 48 kHz), kept alive
    // by `owner` for as long as the save runs.
    const int16_t* stereo = nullptr;
    int64_t frames = 0;
    std::shared_ptr<const void> owner;
};

struct VideoSaveStatus {
    enum class State { Idle, Working, Done, Failed };
    State state = State::Idle;
    double progress = 0;  // 0..1 while working
    std::string where;    // done: the file's path, or what the browser did with it
    std::string error;    // failed: for the player
};

class IVideoExport {
public:
    virtual ~IVideoExport() = default;
    // The take began at its downbeat: pictures are captured from there on.
    virtual void Begin(const VideoTakeStart& start) = 0;
    // The take ends at mixer frame `stampFrame` (pictures up to it are still captured).
    virtual void End(int64_t stampFrame) = 0;
    // Drops what was captured (and a save in progress is let finish on its own).
    virtual void Discard() = 0;
    // True once Begin has captured a take that Save can still make into a video.
    virtual bool HasTake() const = 0;
    // Why the last take has no video though it began with pictures (for the player); empty
    // otherwise.
    virtual std::string Unavailable() const { return {}; }
    // Starts making the file; false with the error when it cannot start.
    virtual bool Save(const VideoSaveRequest& request, std::string& error) = 0;
    // Every frame: the save's progress; Done or Failed once, then Idle again.
    virtual VideoSaveStatus Poll() = 0;
};

}  // namespace grooble
