/*
 * Turns main-thread calls into a stereo stream: Play and the setters check the channel id and
 * queue a command, and Render applies commands on their frames, cuts the output into segments
 * there and mixes the voices through the master chain. Slots are handed out on the main thread,
 * while their playing state belongs to the render thread. A voice slot goes round: Play takes it
 * and keeps the clip data alive, EndVoice reports it, Update frees both, so Update must keep
 * running. Commands leave the queue in the order sent, so one waiting for a later frame holds back
 * those behind it.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/audio/AudioFormat.h"
#include "engine/core/Log.h"

namespace grooble::audio {
namespace {

// The constructor sizes the per-segment buffers by this, so RenderSegment must not be asked for
// more frames.
constexpr int kSegmentFrames = 512;  // longest stretch rendered between command checks

// Gain of the i-th frame of a segment: a ramp set on a frame already moves on that frame.
inline float RampAt(float gain, float step, float target, int i) {
    // With gain 0, step 0.25 and target 1, frame 0 gives 0.25 and frame 3 gives 1; the clamp holds
    // later frames at 1, so a ramp may end in the middle of a segment.
    if (step == 0) return gain;
    const float g = gain + step * float(i + 1);
    return step > 0 ? std::min(g, target) : std::max(g, target);
}

// Commits a ramp at the end of a segment. From gain 0 with step 0.25, two frames leave 0.5, and
// frame 0 of the next segment gives 0.75, so the ramp runs on without a repeated or skipped step.
inline void Advance(float& gain, float& step, float target, int frames) {
    gain = RampAt(gain, step, target, frames - 1);
    // The exact comparison works because the clamp in RampAt returns the target itself; a zero
    // step lets MixRun take its constant path again.
    if (gain == target) step = 0;
}

// 32767 maps to 1, and -32768 lands a hair below -1.
constexpr float kInt16Unit = 1.0f / 32767.0f;

// Gains and place of the voice and its channel at frame `at` of the segment.
struct RunGain {
    // Gains, pans and sends here are the values at the start of the segment, not of the run;
    // MixRun adds `at` to find its place on each ramp.
    float gain, step, target;
    float chGain, chStep, chTarget;
    float pan;  // the voice's own
    float chPan, chPanStep, chPanTarget;
    float send, sendStep, sendTarget;
    // A loop wrap splits a segment into runs. If the first run had 100 frames, the second has `at`
    // = 100, so its first frame reads ramp index 100 instead of starting the ramp over.
    int at;
};

// Adds `run` frames of `src` (C channels, mono placed by the pan) scaled by `unit` and the gains
// to `dst` (stereo), and the same scaled by the send to `send` (the room's mono input).
template <int C, class T>
inline void MixRun(float* dst, float* send, const T* src, int run, float unit, const RunGain& g) {
    // With nothing ramping, the gains and the pan's sine and cosine are worked out once for the
    // run instead of once per frame.
    if (g.step == 0 && g.chStep == 0 && g.chPanStep == 0 && g.sendStep == 0) {
        const float k = g.gain * g.chGain * unit;
        if (k == 0) return;
        const PanGainPair p = PanGains(g.pan + g.chPan);
        // The half makes the send the average of left and right, taken after volume and pan: a
        // centred mono voice sends exactly `send` times its scaled signal.
        const float kl = k * p.left, kr = k * p.right, ks = 0.5f * g.send;
        if (ks == 0) {
            for (int j = 0; j < run; ++j) {
                dst[2 * j] += kl * float(src[C * j]);
                // For mono, C - 1 is 0, so both sides read the same sample; for stereo it picks
                // the right one.
                dst[2 * j + 1] += kr * float(src[C * j + C - 1]);
            }
            return;
        }
        for (int j = 0; j < run; ++j) {
            const float l = kl * float(src[C * j]), r = kr * float(src[C * j + C - 1]);
            dst[2 * j] += l;
            dst[2 * j + 1] += r;
            send[j] += ks * (l + r);
        }
        return;
    }
    for (int j = 0; j < run; ++j) {
        const float k =
            RampAt(g.gain, g.step, g.target, g.at + j) * RampAt(g.chGain, g.chStep, g.chTarget, g.at + j) * unit;
        const PanGainPair p = PanGains(g.pan + RampAt(g.chPan, g.chPanStep, g.chPanTarget, g.at + j));
        const float l = k * p.left * float(src[C * j]), r = k * p.right * float(src[C * j + C - 1]);
        dst[2 * j] += l;
        dst[2 * j + 1] += r;
        send[j] += 0.5f * RampAt(g.send, g.sendStep, g.sendTarget, g.at + j) * (l + r);
    }
}

}  // namespace

PanGainPair PanGains(float pan) {
    if (!(pan > -1.0f)) return {.left = std::numbers::sqrt2_v<float>, .right = 0};  // NaN: left too
    if (pan >= 1.0f) return {.left = 0, .right = std::numbers::sqrt2_v<float>};
    // Returned as a case of its own because the rounded sine and cosine below need not give
    // exactly 1.
    if (pan == 0.0f) return {};  // exactly the mono signal
    // Maps -1..1 onto 0..pi/2. A pan of 0.5 gives 3*pi/8, so left is about 0.541 and right about
    // 1.307, whose squares add up to 2.
    const double theta = (double(pan) + 1.0) * std::numbers::pi / 4.0;
    return {.left = float(std::numbers::sqrt2 * std::cos(theta)),
            .right = float(std::numbers::sqrt2 * std::sin(theta))};
}

// One flat record serves all command types, and some fields change meaning with the type. It holds
// plain pointers only: the Retained entry of the voice owns what they point to until the voice is
// reported ended.
struct Mixer::Command {
    enum class Type : uint8_t {
        InitChannel,
        DestroyChannel,
        Play,
        Stop,
        SetVolume,
        SetLoop,
        SetPan,
        SetRoomSend,
        CaptureStart,
        CaptureStop,
        Focus
    };
    Type type = Type::Play;
    bool loop = false;
    bool oneShot = false;
    bool mastered = false;           // InitChannel
    ChannelId channel = kNoChannel;  // the slot, not the id: the render thread knows no generations
    // Play: the voice slot; CaptureStart: the capture id.
    int voice = -1;
    // A volume for InitChannel, Play and SetVolume, a pan for SetPan, a send for SetRoomSend.
    float value = 0;
    float pan = 0;  // Play: the voice's own; InitChannel: the channel's
    // Creating and destroying a channel leave this at 0, so they apply as soon as they reach the
    // head of the queue.
    int64_t frame = 0;
    int64_t offset = 0;  // clip frames skipped at `frame`
    int64_t count = 0;   // CaptureStart: most frames
    const ClipData* clip = nullptr;
    const ClipPcm* pcm = nullptr;
    ClipStream* stream = nullptr;
    float send = 0;  // InitChannel: the room send
};

struct Mixer::VoiceState {
    bool active = false;
    bool loop = false;
    bool ending = false;  // fading out; ends when the gain reaches 0
    bool done = false;    // reached the end of a one-time clip
    ChannelId channel = kNoChannel;
    const ClipData* clip = nullptr;
    const ClipPcm* pcm = nullptr;
    ClipStream* stream = nullptr;
    int64_t pos = 0;  // clip frame of the next rendered frame
    float gain = 1, target = 1, step = 0;
    float pan = 0;          // its own, on top of the channel's
    float send = 0;         // once detached from its channel: the channel's last send
    bool mastered = false;  // once detached: the channel's route
};

struct Mixer::ChannelState {
    float gain = 1, target = 1, step = 0;
    float pan = 0, panTarget = 0, panStep = 0;
    float send = 0, sendTarget = 0, sendStep = 0;
    bool mastered = false;
    // The voice that the next Play without oneShot replaces and that SetLoop changes; -1 once it
    // fades or ends.
    int mainVoice = -1;
};

namespace {
// A slot has to fit the low 16 bits of a ChannelId.
constexpr int kMaxChannelSlots = 1 << 16;
constexpr uint16_t kGenerationMask = 0x7FFF;  // keeps ids positive
MixerConfig Checked(MixerConfig c) {
    c.maxChannels = std::clamp(c.maxChannels, 0, kMaxChannelSlots);
    return c;
}
}  // namespace

// Allocates the mixer's buffers up front so that Render need not. The channel arrays are sized
// from config_, the clamped copy, which must therefore stay declared before them.
Mixer::Mixer(MixerConfig config)
    : config_(Checked(config)),
      voices_(std::make_unique<VoiceState[]>(size_t(config.maxVoices))),
      channels_(std::make_unique<ChannelState[]>(size_t(config_.maxChannels))),
      scratch_(size_t(kSegmentFrames) * kChannels),
      send_(size_t(kSegmentFrames)),
      bus_(size_t(kSegmentFrames) * kChannels),
      busSend_(size_t(kSegmentFrames)),
      direct_(size_t(kSegmentFrames) * kChannels),
      directDelay_(size_t(kLatencyFrames) * kChannels),
      noSend_(size_t(kSegmentFrames)),
      room_(config.roomDecaySeconds, kSampleRate),
      limiter_(config.limiter),
      commands_(std::make_unique<SpscQueue<Command>>(size_t(config.commandCapacity))),
      ended_(size_t(config.maxVoices) + 1),
      capture_(size_t(std::max(1, config.captureFrames)) * kChannels),
      retained_(size_t(config.maxVoices)),
      channelGeneration_(size_t(config_.maxChannels), 0),
      channelLive_(size_t(config_.maxChannels), 0) {
    // One-pole high-pass: y = x - x1 + pole * y1, corner at dcBlockerHz.
    if (config.dcBlockerHz > 0) dcPole_ = float(std::exp(-2.0 * std::numbers::pi * config.dcBlockerHz / kSampleRate));
    // Pushed in descending order because slots are taken from the back: slot 0 goes out first.
    for (int v = config.maxVoices - 1; v >= 0; --v) freeVoices_.push_back(v);
    for (int c = config_.maxChannels - 1; c >= 0; --c) freeChannels_.push_back(c);
}

// Defined here, where Command, VoiceState and ChannelState are complete, as the unique_ptr members
// need to delete them.
Mixer::~Mixer() = default;

// ---------------------------------------------------------------- main thread

void Mixer::Send(const Command& command) {
    // Once anything waits in the backlog, new commands queue up behind it even if the ring has
    // room again; otherwise they would overtake older ones.
    if (!backlog_.empty() || !commands_->Push(command)) backlog_.push_back(command);
}

int Mixer::SlotOf(ChannelId channel) const {
    const int slot = ChannelSlot(channel);
    if (slot < 0 || slot >= config_.maxChannels || !channelLive_[size_t(slot)]) return -1;
    // The id 0x00010003 names slot 3, generation 1. After that channel is destroyed the slot is at
    // generation 2, so the old id no longer matches even when the slot is live again.
    return (channel >> 16) == channelGeneration_[size_t(slot)] ? slot : -1;
}

ChannelId Mixer::CreateChannel(ChannelOptions o) {
    if (freeChannels_.empty()) {
        Log::Error("audio: no free mixer channel");
        return kNoChannel;
    }
    const int c = freeChannels_.back();
    freeChannels_.pop_back();
    channelLive_[size_t(c)] = 1;
    // Generation 2 and slot 5 give 2 * 65536 + 5 = 131077.
    const ChannelId id = ChannelId(channelGeneration_[size_t(c)]) << 16 | c;
    const float send = !(o.roomSend >= 0) ? config_.roomSend : std::min(o.roomSend, 1.0f);  // NaN: the default
    Send({.type = Command::Type::InitChannel,
          .mastered = o.mastered,
          .channel = c,
          .value = o.volume,
          .pan = std::isnan(o.pan) ? 0.0f : std::clamp(o.pan, -1.0f, 1.0f),
          .send = send});
    return id;
}

void Mixer::DestroyChannel(ChannelId channel) {
    const int slot = SlotOf(channel);
    if (slot < 0) return;
    channelLive_[size_t(slot)] = 0;
    // Bumped on destruction, so ids already handed out stop matching before the slot is reused.
    channelGeneration_[size_t(slot)] = uint16_t((channelGeneration_[size_t(slot)] + 1) & kGenerationMask);
    Send({.type = Command::Type::DestroyChannel, .channel = slot});
    // The slot can be reused at once, though its voices may still be fading: the queue keeps
    // order, so the render thread detaches them before it sees the next InitChannel.
    freeChannels_.push_back(slot);
}

bool Mixer::Play(ChannelId channel, const AudioClip& clip, int64_t frame, PlayOptions options) {
    const int slot = SlotOf(channel);
    if (slot < 0 || !clip) return false;
    if (freeVoices_.empty()) {
        Log::Error("audio: all " + std::to_string(config_.maxVoices) + " voices busy, dropped " + clip.name());
        return false;
    }
    // Only looked at here and popped after the stream has opened, so a failed open leaves the slot
    // free.
    const int v = freeVoices_.back();
    Retained& r = retained_[size_t(v)];
    if (clip.streamed()) {
        std::string error;
        r.stream = ClipStream::Open(clip.data()->encoded, error);
        if (!r.stream) {
            Log::Error("audio clip " + clip.name() + ": " + error);
            return false;
        }
    }
    freeVoices_.pop_back();
    // These references keep the clip data alive while the render thread uses the plain pointers in
    // the command; Update drops them.
    r.clip = clip.data();
    r.pcm = clip.streamed() ? nullptr : clip.data()->pcm;
    r.busy = true;
    const int64_t offset = std::max<int64_t>(0, options.offset);
    // The frame the clip's start would have sounded on, so state dumps keep the clip's phase.
    r.info = {.voice = v,
              .channel = channel,
              .clip = clip.name(),
              .startFrame = frame - offset,
              .loop = options.loop,
              .oneShot = options.oneShot};
    // Sent last, when the Retained entry is filled: from here on the render thread may read the
    // clip.
    Send({.type = Command::Type::Play,
          .loop = options.loop,
          .oneShot = options.oneShot,
          .channel = slot,
          .voice = v,
          .value = options.volume,
          .pan = std::isnan(options.pan) ? 0.0f : std::clamp(options.pan, -1.0f, 1.0f),
          .frame = frame,
          .offset = offset,
          .clip = r.clip.get(),
          .pcm = r.pcm.get(),
          .stream = r.stream.get()});
    return true;
}

void Mixer::Stop(ChannelId channel, int64_t frame) {
    const int slot = SlotOf(channel);
    if (slot < 0) return;
    Send({.type = Command::Type::Stop, .channel = slot, .frame = frame});
}

void Mixer::SetVolume(ChannelId channel, float volume, int64_t frame) {
    const int slot = SlotOf(channel);
    if (slot < 0) return;
    // With 0.0f as the first argument, std::max also turns NaN into 0, because the comparison with
    // NaN is false. There is no upper limit.
    Send({.type = Command::Type::SetVolume, .channel = slot, .value = std::max(0.0f, volume), .frame = frame});
}

void Mixer::SetPan(ChannelId channel, float pan, int64_t frame) {
    const int slot = SlotOf(channel);
    if (slot < 0) return;
    // NaN is tested first because std::clamp would pass it through.
    Send({.type = Command::Type::SetPan,
          .channel = slot,
          .value = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f),
          .frame = frame});
}

void Mixer::SetRoomSend(ChannelId channel, float send, int64_t frame) {
    const int slot = SlotOf(channel);
    if (slot < 0) return;
    Send({.type = Command::Type::SetRoomSend,
          .channel = slot,
          .value = std::isnan(send) ? 0.0f : std::clamp(send, 0.0f, 1.0f),
          .frame = frame});
}

void Mixer::SetLoop(ChannelId channel, bool loop, int64_t frame) {
    const int slot = SlotOf(channel);
    if (slot < 0) return;
    Send({.type = Command::Type::SetLoop, .loop = loop, .channel = slot, .frame = frame});
}

void Mixer::Update() {
    int v;
    // A slot comes back only here, after the render thread has given it up, so clip data is
    // released on this thread and the slot cannot be handed out while its voice still plays.
    while (ended_.TryPop(v)) {
        Retained& r = retained_[size_t(v)];
        r.clip.reset();
        r.pcm.reset();
        r.stream.reset();
        r.busy = false;
        freeVoices_.push_back(v);
    }
    size_t sent = 0;
    while (sent < backlog_.size() && commands_->Push(backlog_[sent])) ++sent;
    // Sending stops at the first command the queue refuses, so what remains is still in order.
    backlog_.erase(backlog_.begin(), backlog_.begin() + long(sent));
}

void Mixer::StartCapture(int id, int64_t frame, int64_t maxFrames) {
    // The capture id travels in the voice field. A negative length becomes 0, which Apply treats
    // as a take that ends as it begins.
    Send({.type = Command::Type::CaptureStart, .voice = id, .frame = frame, .count = std::max<int64_t>(0, maxFrames)});
}

void Mixer::StopCapture(int64_t frame) { Send({.type = Command::Type::CaptureStop, .frame = frame}); }

int64_t Mixer::DrainCapture(float* out, int64_t maxFrames) {
    // The ring counts samples: asking for 100 frames pops up to 200 floats, so `out` needs room
    // for maxFrames * kChannels.
    return int64_t(capture_.PopMany(out, size_t(std::max<int64_t>(0, maxFrames)) * kChannels) / kChannels);
}

void Mixer::SetFocus(ChannelId channel, int64_t frame) {
    const int slot = SlotOf(channel);
    if (channel != kNoChannel && slot < 0) return;  // a dead channel would silence everything else
    // For kNoChannel the slot is -1 as well, which Apply reads as lifting the focus.
    Send({.type = Command::Type::Focus, .channel = slot, .frame = frame});
}

int64_t Mixer::captureBegan(int id) const {
    // Acquire pairs with the release store of the id, so a matching id means its frame is visible
    // too. Once a capture with another id has begun, the older id gives -1.
    return beganId_.load(std::memory_order_acquire) == id ? beganAt_.load(std::memory_order_relaxed) : -1;
}

int64_t Mixer::captureEnded(int id) const {
    return endedId_.load(std::memory_order_acquire) == id ? endedAt_.load(std::memory_order_relaxed) : -1;
}

std::vector<VoiceInfo> Mixer::Voices() const {
    std::vector<VoiceInfo> out;
    for (const Retained& r : retained_)
        if (r.busy) out.push_back(r.info);
    // The voice slot breaks ties, so voices starting on the same frame are listed in a fixed
    // order.
    std::sort(out.begin(), out.end(), [](const VoiceInfo& a, const VoiceInfo& b) {
        return a.startFrame != b.startFrame ? a.startFrame < b.startFrame : a.voice < b.voice;
    });
    return out;
}

// -------------------------------------------------------------- render thread

void Mixer::Render(float* out, int frames) {
    // Relaxed is enough, since Render is the only writer of frame_.
    int64_t now = frame_.load(std::memory_order_relaxed);
    int done = 0;
    while (done < frames) {
        const Command* c;
        while ((c = commands_->Peek()) && c->frame <= now) {
            Apply(*c, now);
            commands_->Pop();
        }
        // A segment ends where the next command is due. At now = 1000 with a command for frame
        // 1200, n drops from 512 to 200, and the next round applies the command exactly on 1200.
        int n = std::min(frames - done, kSegmentFrames);
        if ((c = commands_->Peek()) && c->frame < now + n) {
            // The main thread may have sent a late command since the loop above found the
            // queue empty: apply it first rather than render a segment of negative length.
            if (c->frame <= now) continue;
            n = int(c->frame - now);
        }
        RenderSegment(out + size_t(done) * kChannels, n);
        // What comes out now was mixed kLatencyFrames ago.
        if (capturing_) CaptureSegment(out + size_t(done) * kChannels, n, now - kLatencyFrames);
        now += n;
        done += n;
    }
    // Published once per call, so other threads see the counter jump by the whole block.
    frame_.store(now, std::memory_order_release);
}

void Mixer::CaptureSegment(const float* out, int frames, int64_t mixFrame) {
    // Keeps the overlap of this segment with the take. For mix frames 1000 to 1512 and a take from
    // 1200 to 1300, 100 frames are copied, starting 200 frames into `out`.
    const int64_t from = std::max(mixFrame, captureFrom_), to = std::min(mixFrame + frames, captureTo_);
    if (to > from) {
        const size_t samples = size_t(to - from) * kChannels;
        const size_t pushed = capture_.PushMany(out + size_t(from - mixFrame) * kChannels, samples);  // whole frames
        // What does not fit is dropped from the end of this stretch and counted in frames; Render
        // does not wait for the main thread.
        if (pushed < samples)
            captureDropped_.store(
                captureDropped_.load(std::memory_order_relaxed) + int64_t(samples - pushed) / kChannels,
                std::memory_order_relaxed);
    }
    // Tested even when nothing was copied, so a full ring cannot keep the capture from ending.
    if (mixFrame + frames >= captureTo_) EndCapture(captureTo_);
}

void Mixer::EndCapture(int64_t at) {
    capturing_ = false;
    endedAt_.store(at, std::memory_order_relaxed);
    // The id goes last, with release, so a reader that finds it also finds the frame stored before
    // it.
    endedId_.store(captureId_, std::memory_order_release);
}

void Mixer::Apply(const Command& c, int64_t now) {
    switch (c.type) {
        case Command::Type::CaptureStart:
            if (capturing_) return;  // one at a time
            capturing_ = true;
            captureId_ = c.voice;
            // Uses the frame reached, not the one asked for: a late start begins here, and
            // beganAt_ reports the real first frame.
            captureFrom_ = now;
            captureTo_ = now + c.count;
            beganAt_.store(now, std::memory_order_relaxed);
            beganId_.store(captureId_, std::memory_order_release);
            if (c.count == 0) EndCapture(now);
            return;
        case Command::Type::CaptureStop:
            // The frames before `now` are still in the limiter's delay: the capture ends once
            // they have come out.
            if (!capturing_) return;
            // The clamp lets a stop only shorten the take, never extend it past the cap.
            captureTo_ = std::clamp(now, captureFrom_, captureTo_);
            if (captureTo_ == captureFrom_) EndCapture(captureTo_);
            return;
        case Command::Type::Focus:
            focus_ = c.channel;
            // Left unchanged when the focus is lifted, so after a mastered focus the master path
            // still follows the ramp back up instead of jumping to full level.
            if (focus_ != kNoChannel)
                focusMastered_ = focus_ < config_.maxChannels && channels_[size_t(focus_)].mastered;
            othersTarget_ = focus_ == kNoChannel ? 1.0f : 0.0f;
            othersStep_ = (othersTarget_ - othersGain_) / float(kRampFrames);
            return;
        default: break;
    }
    // Reached only by commands that carry a channel slot. Captures and Focus returned above, as
    // their channel may be -1 and must not index the array.
    ChannelState& ch = channels_[size_t(c.channel)];
    switch (c.type) {
        case Command::Type::InitChannel:
            ch = ChannelState{.gain = c.value,
                              .target = c.value,
                              .step = 0,
                              .pan = c.pan,
                              .panTarget = c.pan,
                              .send = c.mastered ? 0 : c.send,
                              .sendTarget = c.mastered ? 0 : c.send,
                              .mastered = c.mastered};
            break;
        case Command::Type::DestroyChannel:
            for (int v = 0; v < config_.maxVoices; ++v) {
                VoiceState& s = voices_[size_t(v)];
                if (!s.active || s.channel != c.channel) continue;
                // Detached: the channel slot may be reused while this fades out.
                s.gain *= ch.gain;
                s.target *= ch.gain;
                s.pan = std::clamp(s.pan + ch.pan, -1.0f, 1.0f);
                s.send = ch.send;
                s.mastered = ch.mastered;
                s.channel = kNoChannel;
                FadeOut(v);
            }
            // FadeOut could not clear this, because the voices no longer point at the channel.
            ch.mainVoice = -1;
            break;
        case Command::Type::Play: StartVoice(c, now); break;
        case Command::Type::Stop:
            for (int v = 0; v < config_.maxVoices; ++v)
                if (voices_[size_t(v)].active && voices_[size_t(v)].channel == c.channel) FadeOut(v);
            ch.mainVoice = -1;
            break;
        case Command::Type::SetVolume:
            ch.target = c.value;
            // Ramps start from the current gain and take kRampFrames whatever the distance, so a
            // change during a ramp bends it without a jump.
            ch.step = (ch.target - ch.gain) / float(kRampFrames);
            break;
        case Command::Type::SetPan:
            ch.panTarget = c.value;
            ch.panStep = (ch.panTarget - ch.pan) / float(kRampFrames);
            break;
        case Command::Type::SetRoomSend:
            if (ch.mastered) break;
            ch.sendTarget = c.value;
            ch.sendStep = (ch.sendTarget - ch.send) / float(kRampFrames);
            break;
        case Command::Type::SetLoop:
            if (ch.mainVoice >= 0) voices_[size_t(ch.mainVoice)].loop = c.loop;
            break;
        default: break;
    }
}

// Sets up a voice slot and works out where in the clip it joins. A voice that is not a one-shot
// also pushes out the channel's main voice.
void Mixer::StartVoice(const Command& c, int64_t now) {
    VoiceState& v = voices_[size_t(c.voice)];
    v = VoiceState{.active = true,
                   .loop = c.loop,
                   .channel = c.channel,
                   .clip = c.clip,
                   .pcm = c.pcm,
                   .stream = c.stream,
                   .pan = c.pan};
    const int64_t length = c.clip->frames;
    const int64_t late = now - c.frame;  // frames already rendered since its start
    if (late > 0) {
        lateStarts_.store(lateStarts_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        lastLate_.store(late, std::memory_order_relaxed);
    }
    // With now = 1100, a start due at 1000 and an offset of 50, the voice joins 150 frames into
    // the clip.
    const int64_t into = std::max<int64_t>(0, late) + c.offset;
    // A one-time clip that would already be over is reported ended at once, so its slot returns,
    // and the channel's current main voice plays on.
    if (length <= 0 || (!c.loop && into >= length)) {
        EndVoice(c.voice);
        return;
    }
    // A loop keeps its phase: 1000 frames into a 400-frame clip is position 200.
    v.pos = c.loop ? into % length : into;
    if (!c.oneShot) {
        ChannelState& ch = channels_[size_t(c.channel)];
        const int old = ch.mainVoice;
        if (old >= 0 && voices_[size_t(old)].active) {
            const VoiceState& o = voices_[size_t(old)];
            // At its clip boundary the old voice ends cleanly; mid-clip it fades.
            const int64_t oldLength = o.clip->frames;
            if (oldLength <= 0 || o.pos % oldLength == 0) EndVoice(old);
            else FadeOut(old);
        }
        ch.mainVoice = c.voice;
    }
    if (v.stream && v.pos > 0) v.stream->Seek(v.pos);
    else if (v.stream) v.stream->Seek(0);
    // A start from the clip's first frame gets its full gain at once, so the attack is not
    // softened.
    if (v.pos == 0) {
        v.gain = v.target = c.value;
    } else {
        // Joining mid-clip: fade in so the cut does not click; the phase is kept.
        v.gain = 0;
        v.target = c.value;
        v.step = c.value / float(kRampFrames);
    }
}

void Mixer::FadeOut(int voice) {
    VoiceState& v = voices_[size_t(voice)];
    if (v.channel >= 0 && channels_[size_t(v.channel)].mainVoice == voice) channels_[size_t(v.channel)].mainVoice = -1;
    // A second stop must not restart the fade, which would draw it out.
    if (v.ending) return;
    v.ending = true;
    v.target = 0;
    v.step = -v.gain / float(kRampFrames);
    if (v.gain == 0) EndVoice(voice);
}

void Mixer::EndVoice(int voice) {
    VoiceState& v = voices_[size_t(voice)];
    // Makes a repeated call harmless: reporting a slot twice would put it on the free list twice.
    if (!v.active) return;
    if (v.channel >= 0 && channels_[size_t(v.channel)].mainVoice == voice) channels_[size_t(v.channel)].mainVoice = -1;
    v.active = false;
    // After this push the main thread may free the clip data, so nothing may read it through this
    // voice any more.
    ended_.Push(voice);  // cannot fail: it holds every voice slot
}

void Mixer::RenderSegment(float* out, int frames) {
    // Copied before othersGain_ is advanced below, so that Master applies the same stretch of the
    // ramp as the bus.
    const Ramp hush = focusMastered_ ? Ramp{othersGain_, othersStep_, othersTarget_} : Ramp{1, 0, 1};
    std::memset(out, 0, sizeof(float) * kChannels * size_t(frames));
    float* send = send_.data();
    std::memset(send, 0, sizeof(float) * size_t(frames));
    float* direct = direct_.data();
    std::memset(direct, 0, sizeof(float) * kChannels * size_t(frames));
    auto mastered = [this](const VoiceState& s) {
        return s.channel >= 0 ? channels_[size_t(s.channel)].mastered : s.mastered;
    };
    if (focus_ == kNoChannel && othersStep_ == 0) {
        for (int v = 0; v < config_.maxVoices; ++v) {
            VoiceState& s = voices_[size_t(v)];
            if (!s.active) continue;
            if (mastered(s)) RenderVoice(s, direct, noSend_.data(), frames);
            else RenderVoice(s, out, send, frames);
        }
    } else {
        // The focused channel straight to the output, the others through a bus at their ramp.
        float* bus = bus_.data();
        float* busSend = busSend_.data();
        std::memset(bus, 0, sizeof(float) * kChannels * size_t(frames));
        std::memset(busSend, 0, sizeof(float) * size_t(frames));
        for (int v = 0; v < config_.maxVoices; ++v) {
            VoiceState& s = voices_[size_t(v)];
            if (!s.active) continue;
            // The second test matters for detached voices: their channel is kNoChannel too, and
            // without it they would count as focused whenever the focus is lifted.
            const bool focused = s.channel == focus_ && focus_ != kNoChannel;
            if (focused && mastered(s)) RenderVoice(s, direct, noSend_.data(), frames);
            else RenderVoice(s, focused ? out : bus, focused ? send : busSend, frames);
        }
        for (int i = 0; i < frames; ++i) {
            const float g = RampAt(othersGain_, othersStep_, othersTarget_, i);
            out[2 * i] += g * bus[2 * i];
            out[2 * i + 1] += g * bus[2 * i + 1];
            send[i] += g * busSend[i];
        }
        Advance(othersGain_, othersStep_, othersTarget_, frames);
    }
    // Gains move only after all voices are mixed, because RenderVoice computes its ramps from the
    // values at the start of the segment.
    for (int v = 0; v < config_.maxVoices; ++v) {
        VoiceState& s = voices_[size_t(v)];
        if (!s.active) continue;
        Advance(s.gain, s.step, s.target, frames);
        if (s.done || (s.ending && s.gain == 0)) EndVoice(v);
    }
    // Channel ramps advance once per segment, however many voices share them, and also run on a
    // channel that is playing nothing.
    for (int c = 0; c < config_.maxChannels; ++c) {
        ChannelState& ch = channels_[size_t(c)];
        if (ch.step != 0) Advance(ch.gain, ch.step, ch.target, frames);
        if (ch.panStep != 0) Advance(ch.pan, ch.panStep, ch.panTarget, frames);
        if (ch.sendStep != 0) Advance(ch.send, ch.sendStep, ch.sendTarget, frames);
    }
    Master(out, frames, hush);
}

void Mixer::Master(float* out, int frames, Ramp hush) {
    // One NaN reaching the DC blocker would stay in dcOut_ and spoil every later sample, so such
    // samples are zeroed first.
    for (int i = 0; i < 2 * frames; ++i)
        if (!std::isfinite(out[i])) out[i] = 0;
    for (int i = 0; i < frames; ++i)
        if (!std::isfinite(send_[size_t(i)])) send_[size_t(i)] = 0;
    room_.Process(send_.data(), out, frames);
    if (dcPole_ > 0) {
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c) {
                const float x = out[2 * i + c];
                // For a constant input of 1 the output is 1, then the pole, then its square, and
                // so on: the offset dies away.
                float y = x - dcIn_[c] + dcPole_ * dcOut_[c];
                if (std::abs(y) < 1e-20f) y = 0;  // no denormals in the tail of silence
                dcIn_[c] = x;
                dcOut_[c] = y;
                out[2 * i + c] = y;
            }
    }
    if (hush.gain != 1 || hush.step != 0)
        for (int i = 0; i < frames; ++i) {
            const float g = RampAt(hush.gain, hush.step, hush.target, i);
            out[2 * i] *= g;
            out[2 * i + 1] *= g;
        }
    limiter_.Process(out, frames);
    // The mastered channels join here, as late as the limiter makes the rest.
    for (int i = 0; i < 2 * frames; ++i) {
        // A ring of samples: the slot gives up what was stored kLatencyFrames ago, then takes the
        // new sample. It runs even when no mastered voice plays, so the last ones still come out.
        float& d = directDelay_[size_t(directAt_)];
        out[i] += d;
        d = std::isfinite(direct_[size_t(i)]) ? direct_[size_t(i)] : 0.0f;
        if (++directAt_ == 2 * kLatencyFrames) directAt_ = 0;
    }
}

void Mixer::RenderVoice(VoiceState& v, float* out, float* send, int frames) {
    // A detached voice already has the channel's gain and pan folded in, so the neutral defaults
    // apply here and only the send is passed on.
    const ChannelState detached{.send = v.send, .sendTarget = v.send};
    const ChannelState& ch = v.channel >= 0 ? channels_[size_t(v.channel)] : detached;
    const int64_t length = v.clip->frames;
    int i = 0;
    int emptyReads = 0;
    while (i < frames) {
        int run = 0;
        // A stream may return fewer frames than asked for; the loop then asks for the rest.
        if (v.stream) run = v.stream->Read(scratch_.data(), frames - i);
        else if (v.pos < length) run = int(std::min<int64_t>(frames - i, length - v.pos));
        if (run == 0) {
            // The first empty read of a loop means the end, so it rewinds. A second in a row means
            // there is nothing to read, and going on would never finish.
            if (!v.loop || ++emptyReads > 1) {
                v.done = true;
                return;
            }
            v.pos = 0;
            if (v.stream) v.stream->Seek(0);
            continue;
        }
        emptyReads = 0;
        float* dst = out + size_t(i) * kChannels;
        float* sendDst = send + i;
        const RunGain g{v.gain, v.step,     v.target,     ch.gain, ch.step,     ch.target,     v.pan,
                        ch.pan, ch.panStep, ch.panTarget, ch.send, ch.sendStep, ch.sendTarget, i};
        if (v.stream) {
            MixRun<2>(dst, sendDst, scratch_.data(), run, 1.0f, g);
        } else if (const ClipPcm* p = v.pcm) {
            // Position counts frames, the array samples: frame 100 of a stereo clip starts at
            // index 200.
            const size_t at = size_t(v.pos) * size_t(p->channels);
            if (p->format == PcmFormat::Float32) {
                if (p->channels == 2) MixRun<2>(dst, sendDst, &p->f32[at], run, 1.0f, g);
                else MixRun<1>(dst, sendDst, &p->f32[at], run, 1.0f, g);
            } else {
                if (p->channels == 2) MixRun<2>(dst, sendDst, &p->s16[at], run, kInt16Unit, g);
                else MixRun<1>(dst, sendDst, &p->s16[at], run, kInt16Unit, g);
            }
        }  // no PCM (not decoded when played, or undecodable): silent, but keeps its place
        v.pos += run;
        i += run;
        // Wraps right at the boundary, so a loop that ends together with the segment stands at 0.
        // Streams rewind on their next empty read instead.
        if (!v.stream && v.pos >= length && v.loop) v.pos = 0;
    }
}

}  // namespace grooble::audio
