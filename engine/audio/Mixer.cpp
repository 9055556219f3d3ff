/*
 * Mixes the playing voices into 48 kHz stereo blocks and starts, stops or ramps them on exact
 * mixer frames. Main-thread calls become commands in a lock-free queue; Render applies them in
 * order and cuts its output into segments at their frames. Voices are scaled by their own gain and
 * their channel's, summed, run through the limiter and, during a capture, copied into a ring. The
 * main thread keeps a voice's clip data alive until the render thread hands the slot back through
 * ended_, so Update has to run regularly to free slots and to flush commands that found the queue
 * full.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioFormat.h"
#include "engine/core/Log.h"

namespace grooble::audio {
namespace {

// Also the size of scratch_ and bus_, so a segment must not be longer. Commands still land on
// their exact frame, since Render cuts a segment short for them.
constexpr int kSegmentFrames = 512;  // longest stretch rendered between command checks

// Gain of the i-th frame of a segment: a ramp set on a frame already moves on that frame.
inline float RampAt(float gain, float step, float target, int i) {
    // With gain 0, step 0.25 and target 1, frames 0 to 3 get 0.25, 0.5, 0.75 and 1; the clamp
    // holds later frames at exactly the target.
    if (step == 0) return gain;
    const float g = gain + step * float(i + 1);
    return step > 0 ? std::min(g, target) : std::max(g, target);
}

// Moves the ramp past a rendered stretch, so that frame 0 of the next one continues it: after 2
// frames at step 0.25 from 0 the gain is 0.5, and the next frame gets 0.75. The equality test
// works because RampAt clamps to the target itself.
inline void Advance(float& gain, float& step, float target, int frames) {
    gain = RampAt(gain, step, target, frames - 1);
    if (gain == target) step = 0;
}

constexpr float kInt16Unit = 1.0f / 32767.0f;

// Gains of the voice and its channel at frame `at` of the segment.
struct RunGain {
    float gain, step, target;
    float chGain, chStep, chTarget;
    // A voice may fill a segment in several runs, for instance around a loop point. The gains stay
    // those of the segment's start, so this offset keeps the ramp continuous across runs.
    int at;
};

// Adds `run` frames of `src` (C channels, mono heard on both sides) scaled by `unit` and the gains.
template <int C, class T>
inline void MixRun(float* dst, const T* src, int run, float unit, const RunGain& g) {
    // Without a ramp one factor serves the whole run, which keeps the per-sample work to a
    // multiply and an add.
    if (g.step == 0 && g.chStep == 0) {
        const float k = g.gain * g.chGain * unit;
        if (k == 0) return;
        if constexpr (C == 2) {
            for (int j = 0; j < 2 * run; ++j) dst[j] += k * float(src[j]);
        } else {
            for (int j = 0; j < run; ++j) {
                const float s = k * float(src[j]);
                dst[2 * j] += s;
                dst[2 * j + 1] += s;
            }
        }
        return;
    }
    for (int j = 0; j < run; ++j) {
        const float k = RampAt(g.gain, g.step, g.target, g.at + j) * RampAt(g.chGain, g.chStep, g.chTarget, g.at + j) * unit;
        dst[2 * j] += k * float(src[C * j]);
        // C - 1 picks the right sample of a stereo frame (2j + 1) and the same single sample of a
        // mono frame (j).
        dst[2 * j + 1] += k * float(src[C * j + C - 1]);
    }
}

}  // namespace

struct Mixer::Command {
    enum class Type : uint8_t { InitChannel, DestroyChannel, Play, Stop, SetVolume, SetLoop, CaptureStart, CaptureStop, Focus };
    Type type = Type::Play;
    bool loop = false;
    bool oneShot = false;
    ChannelId channel = kNoChannel;
    // CaptureStart carries the capture id here instead of a voice slot.
    int voice = -1;
    float value = 0;
    // Left at 0, as for InitChannel and DestroyChannel, the command is due as soon as it reaches
    // the head of the queue.
    int64_t frame = 0;
    int64_t offset = 0;  // clip frames skipped at `frame`
    int64_t count = 0;  // CaptureStart: most frames
    const ClipData* clip = nullptr;
    const ClipPcm* pcm = nullptr;
    ClipStream* stream = nullptr;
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
    // Counts on past a stream's loop point until the next read comes back empty; PCM voices wrap
    // at once.
    int64_t pos = 0;  // clip frame of the next rendered frame
    float gain = 1, target = 1, step = 0;
};

struct Mixer::ChannelState {
    float gain = 1, target = 1, step = 0;
    // The voice that the next Play without oneShot replaces and that SetLoop acts on; -1 when
    // there is none. FadeOut and EndVoice clear it, so it does not outlive its voice.
    int mainVoice = -1;
};

Mixer::Mixer(MixerConfig config)
    : config_(config),
      voices_(std::make_unique<VoiceState[]>(size_t(config.maxVoices))),
      channels_(std::make_unique<ChannelState[]>(size_t(config.maxChannels))),
      scratch_(size_t(kSegmentFrames) * kChannels),
      bus_(size_t(kSegmentFrames) * kChannels),
      commands_(std::make_unique<SpscQueue<Command>>(size_t(config.commandCapacity))),
      ended_(size_t(config.maxVoices) + 1),
      capture_(size_t(std::max(1, config.captureFrames)) * kChannels),
      retained_(size_t(config.maxVoices)) {
    // Share of the remaining gap to unity gain recovered per frame. After limiterReleaseSeconds
    // about 37% (1/e) of the gap is left; 0.1 s gives roughly 1/4800 per frame.
    limiterRelease_ = float(1.0 - std::exp(-1.0 / (config.limiterReleaseSeconds * kSampleRate)));
    // Filled from the top down because slots are taken from the back: slot 0 goes out first.
    for (int v = config.maxVoices - 1; v >= 0; --v) freeVoices_.push_back(v);
    for (ChannelId c = config.maxChannels - 1; c >= 0; --c) freeChannels_.push_back(c);
}

// Defined here, where the nested types are complete, as destroying the arrays and the queue of
// them requires.
Mixer::~Mixer() = default;

// ---------------------------------------------------------------- main thread

void Mixer::Send(const Command& command) {
    // Once something waits in the backlog, later commands must queue behind it even if the ring
    // has room again, or a Stop could overtake its Play.
    if (!backlog_.empty() || !commands_->Push(command)) backlog_.push_back(command);
}

ChannelId Mixer::CreateChannel(float volume) {
    if (freeChannels_.empty()) {
        Log::Error("audio: no free mixer channel");
        return kNoChannel;
    }
    const ChannelId c = freeChannels_.back();
    freeChannels_.pop_back();
    Send({.type = Command::Type::InitChannel, .channel = c, .value = volume});
    return c;
}

void Mixer::DestroyChannel(ChannelId channel) {
    if (channel < 0 || channel >= config_.maxChannels) return;
    Send({.type = Command::Type::DestroyChannel, .channel = channel});
    // The slot can be handed out again at once: a new InitChannel follows this DestroyChannel in
    // the queue, so the old voices are detached first.
    freeChannels_.push_back(channel);
}

bool Mixer::Play(ChannelId channel, const AudioClip& clip, int64_t frame, PlayOptions options) {
    if (channel < 0 || channel >= config_.maxChannels || !clip) return false;
    if (freeVoices_.empty()) {
        Log::Error("audio: all " + std::to_string(config_.maxVoices) + " voices busy, dropped " + clip.name());
        return false;
    }
    // Only looked at here and popped further down, so a stream that fails to open leaves the slot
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
    // These references keep the raw pointers in the command valid while the render thread uses
    // them; Update drops them after the slot has come back.
    r.clip = clip.data();
    r.pcm = clip.streamed() ? nullptr : clip.data()->pcm;
    r.busy = true;
    const int64_t offset = std::max<int64_t>(0, options.offset);
    // The frame the clip's start would have sounded on, so state dumps keep the clip's phase.
    r.info = {.voice = v, .channel = channel, .clip = clip.name(), .startFrame = frame - offset,
              .loop = options.loop, .oneShot = options.oneShot};
    // For frame 96000 and offset 24000 the clip sounds from its frame 24000 on at mixer frame
    // 96000, and the start recorded above is 72000.
    Send({.type = Command::Type::Play, .loop = options.loop, .oneShot = options.oneShot, .channel = channel,
          .voice = v, .value = options.volume, .frame = frame, .offset = offset, .clip = r.clip.get(), .pcm = r.pcm.get(),
          .stream = r.stream.get()});
    return true;
}

void Mixer::Stop(ChannelId channel, int64_t frame) {
    if (channel < 0) return;
    Send({.type = Command::Type::Stop, .channel = channel, .frame = frame});
}

void Mixer::SetVolume(ChannelId channel, float volume, int64_t frame) {
    if (channel < 0) return;
    Send({.type = Command::Type::SetVolume, .channel = channel, .value = std::max(0.0f, volume), .frame = frame});
}

void Mixer::SetLoop(ChannelId channel, bool loop, int64_t frame) {
    if (channel < 0) return;
    Send({.type = Command::Type::SetLoop, .loop = loop, .channel = channel, .frame = frame});
}

void Mixer::Update() {
    int v;
    // The render thread pushes a slot after its last use of the voice, so the clip and the stream
    // can be released here, where freeing memory does not hold up audio.
    while (ended_.TryPop(v)) {
        Retained& r = retained_[size_t(v)];
        r.clip.reset();
        r.pcm.reset();
        r.stream.reset();
        r.busy = false;
        freeVoices_.push_back(v);
    }
    // Stops at the first command that does not fit, so the rest stay in order for the next Update.
    size_t sent = 0;
    while (sent < backlog_.size() && commands_->Push(backlog_[sent])) ++sent;
    backlog_.erase(backlog_.begin(), backlog_.begin() + long(sent));
}

void Mixer::StartCapture(int id, int64_t frame, int64_t maxFrames) {
    Send({.type = Command::Type::CaptureStart, .voice = id, .frame = frame, .count = std::max<int64_t>(0, maxFrames)});
}

void Mixer::StopCapture(int64_t frame) { Send({.type = Command::Type::CaptureStop, .frame = frame}); }

int64_t Mixer::DrainCapture(float* out, int64_t maxFrames) {
    // The ring counts samples, callers count frames, hence the factor both ways.
    return int64_t(capture_.PopMany(out, size_t(std::max<int64_t>(0, maxFrames)) * kChannels) / kChannels);
}

void Mixer::SetFocus(ChannelId channel, int64_t frame) {
    Send({.type = Command::Type::Focus, .channel = channel, .frame = frame});
}

int64_t Mixer::captureBegan(int id) const {
    // The acquire load pairs with the release store of the id in Apply: once the id matches, the
    // frame stored before it is visible too. -1 until the capture with this id has begun.
    return beganId_.load(std::memory_order_acquire) == id ? beganAt_.load(std::memory_order_relaxed) : -1;
}

int64_t Mixer::captureEnded(int id) const {
    // The same pairing as for the start. Samples are pushed before the id is published, so a
    // caller that sees the end and then drains finds the whole take in the ring, apart from
    // dropped frames.
    return endedId_.load(std::memory_order_acquire) == id ? endedAt_.load(std::memory_order_relaxed) : -1;
}

std::vector<VoiceInfo> Mixer::Voices() const {
    std::vector<VoiceInfo> out;
    // Reads the main thread's own records, so a voice is listed from Play until Update collects
    // it, which can be before it sounds and shortly after it ends.
    for (const Retained& r : retained_)
        if (r.busy) out.push_back(r.info);
    std::sort(out.begin(), out.end(), [](const VoiceInfo& a, const VoiceInfo& b) {
        return a.startFrame != b.startFrame ? a.startFrame < b.startFrame : a.voice < b.voice;
    });
    return out;
}

// -------------------------------------------------------------- render thread

void Mixer::Render(float* out, int frames) {
    int64_t now = frame_.load(std::memory_order_relaxed);
    int done = 0;
    while (done < frames) {
        const Command* c;
        // Only the head is examined: a command for a later frame holds back those queued behind
        // it, whatever their frames.
        while ((c = commands_->Peek()) && c->frame <= now) {
            // c points into the queue, so it must be used before Pop gives the slot back to the
            // main thread.
            Apply(*c, now);
            commands_->Pop();
        }
        int n = std::min(frames - done, kSegmentFrames);
        if ((c = commands_->Peek()) && c->frame < now + n) {
            // The main thread may have sent a late command since the loop above found the
            // queue empty: apply it first rather than render a segment of negative length.
            if (c->frame <= now) continue;
            // At least 1, since the frame lies after now. With now at 1000 and a command for 1100,
            // 100 frames are rendered and the command is applied before frame 1100.
            n = int(c->frame - now);
        }
        // Ends the segment on the capture's last frame. captureLeft_ is above 0 whenever
        // capturing_ is set, so the loop still advances.
        if (capturing_) n = int(std::min<int64_t>(n, captureLeft_));
        RenderSegment(out + size_t(done) * kChannels, n);
        if (capturing_) CaptureSegment(out + size_t(done) * kChannels, n, now + n);
        now += n;
        done += n;
    }
    frame_.store(now, std::memory_order_release);
}

void Mixer::CaptureSegment(const float* out, int frames, int64_t end) {
    const size_t samples = size_t(frames) * kChannels;
    const size_t pushed = capture_.PushMany(out, samples);  // the ring holds whole frames: both even
    if (pushed < samples)
        captureDropped_.store(captureDropped_.load(std::memory_order_relaxed) + int64_t(samples - pushed) / kChannels,
                              std::memory_order_relaxed);
    // Dropped frames count as well, so the end frame does not depend on how fast the ring is
    // drained.
    captureLeft_ -= frames;
    if (captureLeft_ > 0) return;
    capturing_ = false;
    endedAt_.store(end, std::memory_order_relaxed);
    endedId_.store(captureId_, std::memory_order_release);
}

void Mixer::Apply(const Command& c, int64_t now) {
    switch (c.type) {
        case Command::Type::CaptureStart:
            if (capturing_) return;  // one at a time
            capturing_ = true;
            captureId_ = c.voice;
            captureLeft_ = c.count;
            beganAt_.store(now, std::memory_order_relaxed);
            beganId_.store(captureId_, std::memory_order_release);
            // An empty capture ends on the frame it began. Left open, it would limit segments to 0
            // frames and Render would not finish.
            if (captureLeft_ == 0) CaptureSegment(nullptr, 0, now);
            return;
        case Command::Type::CaptureStop:
            if (!capturing_) return;
            capturing_ = false;
            endedAt_.store(now, std::memory_order_relaxed);
            endedId_.store(captureId_, std::memory_order_release);
            return;
        case Command::Type::Focus:
            focus_ = c.channel;
            othersTarget_ = focus_ == kNoChannel ? 1.0f : 0.0f;
            // Starts from the current gain, so a change of focus during a ramp turns it round
            // without a jump.
            othersStep_ = (othersTarget_ - othersGain_) / float(kRampFrames);
            return;
        // The commands handled above may carry kNoChannel, so they return before channels_ is
        // indexed.
        default: break;
    }
    ChannelState& ch = channels_[size_t(c.channel)];
    switch (c.type) {
        case Command::Type::InitChannel:
            ch = ChannelState{.gain = c.value, .target = c.value, .step = 0, .mainVoice = -1};
            break;
        case Command::Type::DestroyChannel:
            for (int v = 0; v < config_.maxVoices; ++v) {
                VoiceState& s = voices_[size_t(v)];
                if (!s.active || s.channel != c.channel) continue;
                // Detached: the channel slot may be reused while this fades out.
                s.gain *= ch.gain;
                // A detached voice renders with a channel gain of 1, so the channel's gain is
                // folded in first: 0.8 on a channel at 0.5 goes on at 0.4. FadeOut must follow, as
                // it takes its slope from the scaled gain.
                s.target *= ch.gain;
                s.channel = kNoChannel;
                FadeOut(v);
            }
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
            ch.step = (ch.target - ch.gain) / float(kRampFrames);
            break;
        case Command::Type::SetLoop:
            if (ch.mainVoice >= 0) voices_[size_t(ch.mainVoice)].loop = c.loop;
            break;
        default: break;
    }
}

void Mixer::StartVoice(const Command& c, int64_t now) {
    VoiceState& v = voices_[size_t(c.voice)];
    // Marked active even if it ends straight away below, because EndVoice ignores inactive voices
    // and the slot would not return to the main thread.
    v = VoiceState{.active = true, .loop = c.loop, .channel = c.channel, .clip = c.clip, .pcm = c.pcm, .stream = c.stream};
    const int64_t length = c.clip->frames;
    const int64_t late = now - c.frame;  // frames already rendered since its start
    if (late > 0) {
        lateStarts_.store(lateStarts_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        lastLate_.store(late, std::memory_order_relaxed);
    }
    // A late start skips what should have sounded already, which keeps the clip in time. At length
    // 48000, offset 47950 and 100 frames late this is 48050: a loop joins at frame 50, a one-time
    // clip is over.
    const int64_t into = std::max<int64_t>(0, late) + c.offset;
    if (length <= 0 || (!c.loop && into >= length)) {
        EndVoice(c.voice);
        return;
    }
    v.pos = c.loop ? into % length : into;
    if (!c.oneShot) {
        ChannelState& ch = channels_[size_t(c.channel)];
        const int old = ch.mainVoice;
        if (old >= 0 && voices_[size_t(old)].active) {
            const VoiceState& o = voices_[size_t(old)];
            // At its clip boundary the old voice ends cleanly; mid-clip it fades.
            const int64_t oldLength = o.clip->frames;
            // The modulo covers a loop wrapped to 0 and a voice standing exactly at its length.
            if (oldLength <= 0 || o.pos % oldLength == 0) EndVoice(old);
            else FadeOut(old);
        }
        ch.mainVoice = c.voice;
    }
    if (v.stream && v.pos > 0) v.stream->Seek(v.pos);
    else if (v.stream) v.stream->Seek(0);
    // From the clip's first frame the gain is full at once, so the attack is not softened.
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
    // A second Stop lets the first fade run on instead of stretching it.
    if (v.ending) return;
    v.ending = true;
    v.target = 0;
    v.step = -v.gain / float(kRampFrames);
    // Already silent, so there is nothing to ramp down.
    if (v.gain == 0) EndVoice(voice);
}

void Mixer::EndVoice(int voice) {
    VoiceState& v = voices_[size_t(voice)];
    // Lets a slot be handed back once per start; twice would put it on the free list twice.
    if (!v.active) return;
    if (v.channel >= 0 && channels_[size_t(v.channel)].mainVoice == voice) channels_[size_t(v.channel)].mainVoice = -1;
    v.active = false;
    // Last, because after the push the main thread may release the clip and the stream.
    ended_.Push(voice);  // cannot fail: it holds every voice slot
}

void Mixer::RenderSegment(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * kChannels * size_t(frames));
    // With no focus and no ramp left, the others' gain has returned to 1 and the bus would change
    // nothing.
    if (focus_ == kNoChannel && othersStep_ == 0) {
        for (int v = 0; v < config_.maxVoices; ++v)
            if (voices_[size_t(v)].active) RenderVoice(voices_[size_t(v)], out, frames);
    } else {
        // The focused channel straight to the output, the others through a bus at their ramp.
        float* bus = bus_.data();
        std::memset(bus, 0, sizeof(float) * kChannels * size_t(frames));
        for (int v = 0; v < config_.maxVoices; ++v) {
            VoiceState& s = voices_[size_t(v)];
            // The second test keeps detached voices, whose channel is also kNoChannel, on the bus
            // when no focus is set.
            if (s.active) RenderVoice(s, s.channel == focus_ && focus_ != kNoChannel ? out : bus, frames);
        }
        for (int i = 0; i < frames; ++i) {
            const float g = RampAt(othersGain_, othersStep_, othersTarget_, i);
            out[2 * i] += g * bus[2 * i];
            out[2 * i + 1] += g * bus[2 * i + 1];
        }
        Advance(othersGain_, othersStep_, othersTarget_, frames);
    }
    for (int v = 0; v < config_.maxVoices; ++v) {
        VoiceState& s = voices_[size_t(v)];
        if (!s.active) continue;
        Advance(s.gain, s.step, s.target, frames);
        if (s.done || (s.ending && s.gain == 0)) EndVoice(v);
    }
    // Channel gains move after the voices are rendered, since voices on one channel share the same
    // ramp.
    for (int c = 0; c < config_.maxChannels; ++c) {
        ChannelState& ch = channels_[size_t(c)];
        if (ch.step != 0) Advance(ch.gain, ch.step, ch.target, frames);
    }
    Limit(out, frames);
}

void Mixer::RenderVoice(VoiceState& v, float* out, int frames) {
    // Stands in for the channel of a detached voice, at a steady gain of 1.
    const ChannelState none{};
    const ChannelState& ch = v.channel >= 0 ? channels_[size_t(v.channel)] : none;
    const int64_t length = v.clip->frames;
    int i = 0;
    int emptyReads = 0;
    while (i < frames) {
        int run = 0;
        if (v.stream) run = v.stream->Read(scratch_.data(), frames - i);
        else if (v.pos < length) run = int(std::min<int64_t>(frames - i, length - v.pos));
        if (run == 0) {
            // The first empty read of a loop means its end and rewinds it. A second in a row means
            // it yields nothing even from the start, so the voice ends rather than spin here.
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
        const RunGain g{v.gain, v.step, v.target, ch.gain, ch.step, ch.target, i};
        if (v.stream) {
            MixRun<2>(dst, scratch_.data(), run, 1.0f, g);
        } else if (const ClipPcm* p = v.pcm) {
            const size_t at = size_t(v.pos) * size_t(p->channels);
            if (p->format == PcmFormat::Float32) {
                if (p->channels == 2) MixRun<2>(dst, &p->f32[at], run, 1.0f, g);
                else MixRun<1>(dst, &p->f32[at], run, 1.0f, g);
            } else {
                if (p->channels == 2) MixRun<2>(dst, &p->s16[at], run, kInt16Unit, g);
                else MixRun<1>(dst, &p->s16[at], run, kInt16Unit, g);
            }
        }  // no PCM (not decoded when played, or undecodable): silent, but keeps its place
        v.pos += run;
        i += run;
        // For length 1000 and pos 900, a 512-frame segment takes 100 frames, wraps, then takes
        // 412.
        if (!v.stream && v.pos >= length && v.loop) v.pos = 0;
    }
}

void Mixer::Limit(float* out, int frames) {
    // Instant attack, smooth release: the output never passes the ceiling.
    const float ceiling = config_.limiterCeiling;
    float g = limiterGain_;
    for (int i = 0; i < frames; ++i) {
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        // A NaN would pass the comparison and the clamp below unchanged, and an infinity would
        // force the gain to 0.
        if (!std::isfinite(l)) l = 0;
        if (!std::isfinite(r)) r = 0;
        g += (1.0f - g) * limiterRelease_;
        const float peak = std::max(std::abs(l), std::abs(r));
        // Both sides share one gain, which keeps the stereo balance. With a ceiling of 0.5, a peak
        // of 2 sets g to 0.25 on that very frame.
        if (peak * g > ceiling) g = ceiling / peak;
        l = std::clamp(l * g, -ceiling, ceiling);
        r = std::clamp(r * g, -ceiling, ceiling);
    }
    // Carried into the next segment, so the release does not depend on where segments are cut.
    limiterGain_ = g;
}

}  // namespace grooble::audio
