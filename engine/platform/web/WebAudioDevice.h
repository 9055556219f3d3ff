// The web backend's audio device: renders the mixer on the main thread into chunks that the
// page's ring-buffer worklet (web/audio-worklet.js, or a ScriptProcessorNode where worklets are
// missing) plays. It keeps the output 50-100 ms ahead of what is heard, pumped from animation
// frames and from a 10 ms timer so a slow frame does not starve it. Until the first gesture
// unlocks audio (or when audio is unavailable) it keeps time with the wall clock and discards
// what it renders, so the game runs the same with or without sound. Owned by the web platform;
// main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace grooble::web {

enum class AudioState { Locked = 0, Starting = 1, Running = 2, Suspended = 3, Unavailable = 4 };

class WebAudioDevice final : public audio::IAudioDevice {
public:
    // aheadFrames: frames kept queued in front of the output (48 kHz frames).
    explicit WebAudioDevice(int aheadFrames = 3360, int blockFrames = 512);
    ~WebAudioDevice() override;

    bool Start(audio::Mixer& mixer) override;
    void Stop() override;
    audio::DevicePosition position() const override { return position_; }
    int blockFrames() const override { return block_; }
    bool realtime() const override { return true; }

    // Renders what the output needs by now. Safe to call any number of times.
    void Pump();
    // The page is hidden: the clock stops and the output is suspended until shown again.
    void SetPaused(bool paused);
    AudioState state() const;
    // Frames the output played as silence for lack of data since it started.
    int64_t underrunFrames() const;
    int aheadFrames() const { return ahead_; }
    // Mixer frames the output is behind the render (what is queued), as of the last pump.
    int64_t queuedFrames() const { return queued_; }

private:
    int64_t ConsumedNow(double now);

    audio::Mixer* mixer_ = nullptr;
    int ahead_;
    int block_;
    bool streaming_ = false;   // chunks go to the page's output
    bool paused_ = false;
    int64_t consumed_ = 0;     // mixer frame the output has reached (heard, or wall-clock time)
    int64_t wallBaseFrame_ = 0;
    double wallBase_ = 0;      // steady seconds at wallBaseFrame_
    int64_t queued_ = 0;
    int timer_ = 0;
    audio::DevicePosition position_;
    std::vector<float> buffer_;
};

}  // namespace grooble::web
