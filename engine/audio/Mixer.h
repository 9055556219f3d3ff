// The mixer: voices of clips summed into float32 stereo at 48 kHz, with a
// 64-bit frame counter, sample-exact starts, per-channel volume and pan ramps,
// and a master chain: the sends into a small shared room, a DC blocker and a
// true-peak look-ahead limiter at -1 dBTP. The limiter delays everything by
// kLatencyFrames: a voice started at mixer frame F is heard from output frame
// F + kLatencyFrames, so starts keep their places relative to each other and to
// the loop clock, and captures are taken kLatencyFrames late to match.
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
#include "engine/audio/Room.h"
#include "engine/audio/SpscQueue.h"
#include "engine/audio/TruePeakLimiter.h"

namespace grooble::audio {

struct MixerConfig {
    int maxVoices = 128;
    int maxChannels = 256;  // at most 65536
    int commandCapacity = 4096;
    int captureFrames = 2 * 48000;   // ring between Render and the main thread's take, frames
    TruePeakLimiterConfig limiter;   // the master's ceiling (-1 dBTP) and release
    float roomSend = 0.25f;          // a new channel's send into the room (linear): wet about -12 dB
    double roomDecaySeconds = 0.45;  // to -60 dB
    double dcBlockerHz = 5.0;        // the master's high-pass corner; 0 turns it off
};

// A channel's slot (low 16 bits) and the slot's generation (the 15 above), so an id kept past
// DestroyChannel names nothing instead of the slot's next channel. -1 = none.
using ChannelId = int32_t;
inline constexpr ChannelId kNoChannel = -1;
// The mixer slot an id names (what state dumps show); -1 for kNoChannel.
inline int ChannelSlot(ChannelId id) { return id < 0 ? -1 : int(id & 0xFFFF); }

// The pan law: constant power, normalised to unity at the centre, so a centred mono voice is
// exactly the mono signal on both sides and a hard-panned one is sqrt(2) louder on its side
// and silent on the other (left^2 + right^2 = 2 everywhere). `pan` is clamped to [-1, 1].
struct PanGainPair {
    float left = 1, right = 1;
};
PanGainPair PanGains(float pan);

struct PlayOptions {
    float volume = 1.0f;  // voice scale, multiplied with the channel volume
    float pan = 0.0f;     // the voice's own place, -1 hard left .. 1 hard right, added to the channel's
    bool loop = false;
    bool oneShot = false;  // false: replaces the channel's main voice
    int64_t offset = 0;    // frames into the clip at `frame` (a resumed track); a late start adds to it
};

// A new channel's settings; every one starts as given (later changes ramp).
struct ChannelOptions {
    float volume = 1.0f;
    float pan = 0.0f;        // -1 hard left .. 1 hard right
    float roomSend = -1.0f;  // 0..1; below 0: MixerConfig::roomSend
    // What it plays is a finished mix (a take played back): it skips the room, the DC blocker and
    // the limiter, and is heard as it is, with the same delay as everything else.
    bool mastered = false;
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
    // Output frames between a mixer frame and the moment it is heard (the limiter's look-ahead).
    static constexpr int kLatencyFrames = TruePeakLimiter::kLatencyFrames;

    explicit Mixer(MixerConfig config = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- main thread ----
    ChannelId CreateChannel(float volume = 1.0f) { return CreateChannel(ChannelOptions{.volume = volume}); }
    ChannelId CreateChannel(ChannelOptions options);
    // Fades out what it plays. The id is dead from now on: every call with it (DestroyChannel
    // again included) does nothing, and Play returns false.
    void DestroyChannel(ChannelId channel);
    // Starts `clip` on `channel` at mixer frame `frame`. False when no voice slot is free.
    bool Play(ChannelId channel, const AudioClip& clip, int64_t frame, PlayOptions options = {});
    void Stop(ChannelId channel, int64_t frame);                     // all its voices, with a short fade
    void SetVolume(ChannelId channel, float volume, int64_t frame);  // ramped over kRampFrames
    void SetLoop(ChannelId channel, bool loop, int64_t frame);       // the main voice's loop flag
    // Places the channel in the stereo field, -1 hard left .. 1 hard right (0 = centre, the
    // default), ramped over kRampFrames. Mono clips are panned with PanGains; stereo clips keep
    // their image and are balanced by the same gains.
    void SetPan(ChannelId channel, float pan, int64_t frame);
    // How much of the channel goes to the shared room (0 = none; new channels get
    // MixerConfig::roomSend), ramped over kRampFrames.
    void SetRoomSend(ChannelId channel, float send, int64_t frame);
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
    // Frames rendered: commands at earlier frames have applied. What has been heard of them so
    // far ends kLatencyFrames before this.
    int64_t frame() const { return frame_.load(std::memory_order_acquire); }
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
    void RenderVoice(VoiceState& v, float* out, float* send, int frames);
    // `hush`: the gain of the whole master path over the segment, below 1 while the focus is on a
    // mastered channel, so the room's and the DC blocker's tails fall silent with the stage.
    struct Ramp {
        float gain, step, target;
    };
    void Master(float* out, int frames, Ramp hush);
    void CaptureSegment(const float* out, int frames, int64_t mixFrame);
    void EndCapture(int64_t at);
    // The slot a live id names, or -1 (kNoChannel, out of range, destroyed).
    int SlotOf(ChannelId channel) const;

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
    std::vector<float> scratch_;      // one segment of a streamed voice
    std::vector<float> send_;         // one segment of the room's input (mono)
    std::vector<float> bus_;          // one segment of the channels a focus silences
    std::vector<float> busSend_;      // and their sends
    std::vector<float> direct_;       // one segment of the mastered channels
    std::vector<float> directDelay_;  // kLatencyFrames of them, interleaved stereo
    std::vector<float> noSend_;       // where mastered channels' (zero) sends go
    int directAt_ = 0;
    Room room_;
    TruePeakLimiter limiter_;
    float dcPole_ = 0;  // 0: no DC blocker
    float dcIn_[2] = {0, 0}, dcOut_[2] = {0, 0};
    ChannelId focus_ = kNoChannel;
    float othersGain_ = 1, othersStep_ = 0, othersTarget_ = 1;
    bool focusMastered_ = false;  // the focus is on a mastered channel: the room falls silent too
    bool capturing_ = false;
    int captureId_ = 0;
    int64_t captureFrom_ = 0, captureTo_ = 0;  // mixer frames the running capture takes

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
    std::vector<int> freeChannels_;            // slots
    std::vector<uint16_t> channelGeneration_;  // per slot: the generation of its next or live id
    std::vector<uint8_t> channelLive_;         // per slot
    std::vector<Command> backlog_;             // commands the full queue could not take yet
};

}  // namespace grooble::audio
