// The web backend's audio output, in two kinds behind one interface (Create picks the one the
// build has):
// - threaded build (the page is cross-origin isolated, so wasm memory is shared): the mixer
//   renders on a worker thread of the module into a ring buffer in that memory, which the
//   page's worklet (web/audio-worklet.js) reads directly (WebThreadAudioDevice.h);
// - single-thread build: the mixer renders on the main thread into chunks posted to the
//   worklet (or a ScriptProcessorNode where worklets are missing), pumped from animation frames
//   and a 10 ms timer, the queue sized from the measured gaps between pumps
//   (WebPumpAudioDevice below).
// Until the first gesture unlocks audio (or when audio is unavailable) both keep time with the
// wall clock and discard what they render, so the game runs the same with or without sound.
// Owned by the web platform; every method on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AheadSizing.h"
#include "engine/audio/AudioDevice.h"

namespace grooble::web {

enum class AudioState { Locked = 0, Starting = 1, Running = 2, Suspended = 3, Unavailable = 4 };
// The page's names for them (web/audio.js `status`), by value; emitted into the page's
// constants at build time (apps/web/PageConstants.cpp).
constexpr const char* kAudioStateNames[] = {"locked", "starting", "running", "suspended", "unavailable"};

class WebAudioDevice : public audio::IAudioDevice {
public:
    // The mixer thread in a threaded build, the main-thread pump otherwise.
    static std::unique_ptr<WebAudioDevice> Create();

    bool realtime() const override { return true; }
    // Main-thread work: the pump renders what the output needs by now; the thread kind passes
    // the page's audio state to its thread and logs what the thread reported. Any number of calls.
    virtual void Pump() = 0;
    // The page is hidden: the clock stops and the output is suspended until shown again.
    virtual void SetPaused(bool paused) = 0;
    // Whether the mixer renders on its own thread.
    virtual bool threaded() const = 0;
    // Frames kept rendered ahead of the output now (48 kHz frames).
    virtual int aheadFrames() const = 0;
    // Mixer frames the output is behind the render (what is queued), as of the last pump.
    virtual int64_t queuedFrames() const = 0;

    // What is queued ahead of the output plus what the browser reports after it.
    int64_t outputLatencyFrames() const override;

    AudioState state() const;
    // Output frames played as silence for lack of data since the output started.
    int64_t underrunFrames() const;

protected:
    // A longer gap than this (a stalled tab) restarts the output instead of rendering the
    // backlog, so game time pauses through the stall rather than leaping (0.25 s).
    static constexpr int64_t kMaxCatchUp = 12000;
};

class WebPumpAudioDevice final : public WebAudioDevice {
public:
    explicit WebPumpAudioDevice(int blockFrames = 512);
    ~WebPumpAudioDevice() override;

    bool Start(audio::Mixer& mixer) override;
    void Stop() override;
    audio::DevicePosition position() const override { return position_; }
    int blockFrames() const override { return block_; }

    void Pump() override;
    void SetPaused(bool paused) override;
    bool threaded() const override { return false; }
    int aheadFrames() const override { return ahead_; }
    int64_t queuedFrames() const override { return queued_; }

    // 70 ms at least, as before the sizing; up to the stall bound.
    static constexpr audio::AheadSizing kSizing{
        .minFrames = 3360, .maxFrames = int(kMaxCatchUp), .margin = 1.5, .shrinkFramesPerSecond = 480};

private:
    int64_t ConsumedNow(double now);
    void Resize(double now);

    audio::Mixer* mixer_ = nullptr;
    int ahead_ = kSizing.minFrames;
    int loggedAhead_ = kSizing.minFrames;
    int block_;
    bool streaming_ = false;  // chunks go to the page's output
    bool paused_ = false;
    int64_t consumed_ = 0;  // mixer frame the output has reached (heard, or wall-clock time)
    int64_t wallBaseFrame_ = 0;
    double wallBase_ = 0;  // steady seconds at wallBaseFrame_
    double lastPump_ = 0;  // steady seconds
    int64_t queued_ = 0;
    int timer_ = 0;
    audio::DevicePosition position_;
    std::vector<float> buffer_;
};

}  // namespace grooble::web
