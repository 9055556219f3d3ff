// The mixer: voices of clips summed into float32 stereo at 48 kHz, with a
// 64-bit frame counter, sample-exact starts, per-channel volume ramps and a
// master limiter.
//
// Threads. The main thread owns the channel and voice slots and calls every
// method in the "main thread" section; it sends commands through a lock-free
// queue. The device's thread calls Render (and frame()). Render never
// allocates and never locks; ended voices are reported back through a second
// lock-free queue, and the main thread frees their clip data in Update().
// A voice reads the PCM its clip had when Play was called (published to the
// render thread by the queue's release/acquire); a clip that was not decoded
// yet gives a voice that keeps its place in time but is silent.
//
// Commands carry the absolute mixer frame at which they apply. A command whose
// frame has already been rendered applies at once, and a start then skips into
// the clip by the frames it missed, so its phase is as if it had been on time.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SpscQueue.h"

namespace grooble::audio {

struct MixerConfig {
    int maxVoices = 128;
    int maxChannels = 256;
    int commandCapacity = 4096;
    int captureFrames = 2 * 48000;    // ring between Render and the main thread's take, frames
    float limiterCeiling = 0.98f;     // linear, below 0 dBFS
    double limiterReleaseSeconds = 0.08;
};

using ChannelId = int32_t;   // -1 = none
inline constexpr ChannelId kNoChannel = -1;

struct PlayOptions {
    float volume = 1.0f;   // voice scale, multiplied with the channel volume
    bool loop = false;
    bool oneShot = false;  // false: replaces the channel's main voice
    int64_t offset = 0;    // frames into the clip at `frame` (a resumed track); a late start adds to it
};

// What the main thread knows of a voice (start frames for state dumps and tests).
struct VoiceInfo {
    int voice = -1;
    ChannelId channel = kNoChannel;
    std::string clip;
    int64_t startFrame = 0;
    bool loop = false;
    bool oneShot = false;
};

class Mixer {
public:
    explicit Mixer(MixerConfig config = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- main thread ----
    ChannelId CreateChannel(float volume = 1.0f);
    void DestroyChannel(ChannelId channel);  // fades out what it plays
    // Starts `clip` on `channel` at mixer frame `frame`. False when no voice slot is free.
    bool Play(ChannelId channel, const AudioClip& clip, int64_t frame, PlayOptions options = {});
    void Stop(ChannelId channel, int64_t frame);                 // all its voices, with a short fade
    void SetVolume(ChannelId channel, float volume, int64_t frame);  // ramped over kRampFrames
    void SetLoop(ChannelId channel, bool loop, int64_t frame);   // the main voice's loop flag
    // Frees data of voices that ended and resends commands a full queue held back. Every frame.
    void Update();
    std::vector<VoiceInfo> Voices() const;  // voices not yet reported ended

    // Capture of the limited output, sample for sample, from mixer frame `frame` until
    // StopCapture's frame or `maxFrames` frames, whichever comes first. `id` names the take in
    // captureBegan()/captureEnded(). One capture at a time: start the next after the last ended.
    void StartCapture(int id, int64_t frame, int64_t maxFrames);
    void StopCapture(int64_t frame);
    // Takes up to `maxFrames` captured frames (interleaved stereo) from the ring; returns how many.
    int64_t DrainCapture(float* out, int64_t maxFrames);
    // Sounds only `channel` (ramped), the others go on silently and keep their place in time;
    // kNoChannel lets everything sound again.
    void SetFocus(ChannelId channel, int64_t frame);
    int freeVoices() const { return int(freeVoices_.size()); }

    // ---- render thread ----
    // Writes `frames` interleaved stereo frames to `out` (any count).
    void Render(float* out, int frames);

    // ---- any thread ----
    int64_t frame() const { return frame_.load(std::memory_order_acquire); }  // frames rendered
    // Starts applied after their frame had been rendered (they joined in phase, with a fade-in):
    // how many, and the latest one's lateness in frames. A steady count means the clock's
    // look-ahead covers the main thread's gaps.
    int64_t lateStarts() const { return lateStarts_.load(std::memory_order_relaxed); }
    int64_t lastLateFrames() const { return lastLate_.load(std::memory_order_relaxed); }
    // The mixer frame at which capture `id` began / ended; -1 until it has.
    int64_t captureBegan(int id) const;
    int64_t captureEnded(int id) const;
    // Captured frames the main thread had not drained in time (the ring was full): lost.
    int64_t captureDropped() const { return captureDropped_.load(std::memory_order_relaxed); }

    struct Command;
    struct VoiceState;
    struct ChannelState;

private:
    void Send(const Command& command);
    void Apply(const Command& command, int64_t now);
    void StartVoice(const Command& command, int64_t now);
    void FadeOut(int voice);
    void EndVoice(int voice);
    void RenderSegment(float* out, int frames);
    void RenderVoice(VoiceState& v, float* out, int frames);
    void Limit(float* out, int frames);
    void CaptureSegment(const float* out, int frames, int64_t end);

    MixerConfig config_;
    std::atomic<int64_t> frame_{0};
    std::atomic<int64_t> lateStarts_{0};
    std::atomic<int64_t> lastLate_{0};
    // Written by Render: the frame first, then the id with release.
    std::atomic<int64_t> beganAt_{-1}, endedAt_{-1};
    std::atomic<int> beganId_{0}, endedId_{0};
    std::atomic<int64_t> captureDropped_{0};

    // Render-thread state.
    std::unique_ptr<VoiceState[]> voices_;
    std::unique_ptr<ChannelState[]> channels_;
    std::vector<float> scratch_;  // one segment of a streamed voice
    float limiterGain_ = 1.0f;
    float limiterRelease_ = 0.0f;
    std::vector<float> bus_;  // one segment of the channels a focus silences
    ChannelId focus_ = kNoChannel;
    float othersGain_ = 1, othersStep_ = 0, othersTarget_ = 1;
    bool capturing_ = false;
    int captureId_ = 0;
    int64_t captureLeft_ = 0;  // frames the running capture may still take

    // Queues between the threads.
    std::unique_ptr<SpscQueue<Command>> commands_;
    SpscQueue<int> ended_;
    SpscQueue<float> capture_;  // captured output, interleaved stereo

    // Main-thread state.
    struct Retained {
        std::shared_ptr<const ClipData> clip;
        std::shared_ptr<const ClipPcm> pcm;  // what the voice reads; null: it plays silence
        std::unique_ptr<ClipStream> stream;
        VoiceInfo info;
        bool busy = false;
    };
    std::vector<Retained> retained_;
    std::vector<int> freeVoices_;
    std::vector<ChannelId> freeChannels_;
    std::vector<Command> backlog_;  // commands the full queue could not take yet
};

}  // namespace grooble::audio
