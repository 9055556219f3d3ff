/*
 * Keeps a queue of mixed audio ahead of the browser's output, rendering on the main thread
 * whenever Pump runs. A pump resizes the queue from the time since the last one, finds the mixer
 * frame the output has reached, and renders whole blocks until the queue is full again. That
 * position, consumed_, comes from the page's playhead while audio runs and from the wall clock
 * otherwise, and is carried over at each switch. Start must supply the mixer first, since Pump
 * does nothing without one. The small script functions are the bridge to the page's audio object.
 */
#include "engine/platform/web/WebAudioDevice.h"
#include "engine/platform/web/WebThreadAudioDevice.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace {

// The page's GroobleAudio object (web/audio.js) is handed to the module as Module.audio.
EM_JS(int, grooble_audio_state, (), { return Module.audio ? Module.audio.stateCode() : 4; });
EM_JS(double, grooble_audio_playhead, (), { return Module.audio ? Module.audio.playhead() : -1; });
EM_JS(void, grooble_audio_start, (double frame), { Module.audio.start(frame); });
// Shifting the byte address right by 2 gives an index into HEAPF32, and a stereo frame takes two
// floats: address 4096 with 512 frames covers floats 1024 to 2047. The page receives a view, not a
// copy, of a buffer the next pump overwrites.
EM_JS(void, grooble_audio_post, (double start, const float* data, int frames), {
    Module.audio.post(start, HEAPF32.subarray(data >> 2, (data >> 2) + frames * 2));
});
EM_JS(void, grooble_audio_pause, (int paused), {
    if (!Module.audio) return;
    if (paused) Module.audio.suspend(); else Module.audio.resume();
});
EM_JS(double, grooble_audio_underruns, (), { return Module.audio ? Module.audio.underruns : 0; });
EM_JS(double, grooble_audio_latency_seconds, (), { return Module.audio ? Module.audio.latencySeconds() : 0; });

// The steady clock does not jump when the system time is changed, so differences between two
// readings are real elapsed time.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void PumpFromTimer(void* device) { static_cast<grooble::web::WebPumpAudioDevice*>(device)->Pump(); }

constexpr double kTimerMs = 10;

std::string Ms(int64_t frames) { return std::to_string(frames * 1000 / grooble::audio::kSampleRate) + " ms"; }

}  // namespace

namespace grooble::web {

std::unique_ptr<WebAudioDevice> WebAudioDevice::Create() {
#ifdef __EMSCRIPTEN_PTHREADS__
    return std::make_unique<WebThreadAudioDevice>();
#else
    return std::make_unique<WebPumpAudioDevice>();
#endif
}

AudioState WebAudioDevice::state() const { return static_cast<AudioState>(grooble_audio_state()); }

int64_t WebAudioDevice::underrunFrames() const { return int64_t(grooble_audio_underruns()); }

int64_t WebAudioDevice::outputLatencyFrames() const {
    const double seconds = grooble_audio_latency_seconds();
    // Readings outside 0 to 10 seconds count as no latency, and so does NaN, which fails both
    // comparisons. A reading of 0.02 s becomes 960 frames.
    const int64_t browser = seconds > 0 && seconds < 10 ? std::llround(seconds * audio::kSampleRate) : 0;
    return std::max<int64_t>(queuedFrames(), 0) + browser;
}

WebPumpAudioDevice::WebPumpAudioDevice(int blockFrames) : block_(blockFrames) {}

WebPumpAudioDevice::~WebPumpAudioDevice() { Stop(); }

bool WebPumpAudioDevice::Start(audio::Mixer& mixer) {
    mixer_ = &mixer;
    streaming_ = false;
    // The queue is treated as already full, so the first pump renders only the time since Start.
    // From mixer frame 0 with 3360 ahead, consumed_ starts at -3360, and 10 ms later about 480
    // frames are due.
    consumed_ = mixer.frame() - ahead_;
    wallBaseFrame_ = consumed_;
    wallBase_ = SteadySeconds();
    lastPump_ = wallBase_;
    position_ = {mixer.frame(), wallBase_};
    timer_ = emscripten_set_interval(PumpFromTimer, kTimerMs, this);
    return true;
}

// The timer holds a raw pointer to this object, so it must be cleared before the object dies; the
// destructor calls this too. A second call does nothing more.
void WebPumpAudioDevice::Stop() {
    if (timer_) emscripten_clear_interval(timer_);
    timer_ = 0;
    mixer_ = nullptr;
    streaming_ = false;
}

void WebPumpAudioDevice::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    grooble_audio_pause(paused ? 1 : 0);
    if (!paused) {
        // Restarting the wall clock from consumed_ keeps the paused time out of the count.
        wallBaseFrame_ = consumed_;
        wallBase_ = SteadySeconds();
    }
}

int64_t WebPumpAudioDevice::ConsumedNow(double now) {
    const bool running = state() == AudioState::Running;
    if (running && !streaming_) {
        // The output starts at the frame the wall clock had reached: time goes on seamlessly.
        streaming_ = true;
        grooble_audio_start(double(consumed_));
    } else if (!running && streaming_) {
        streaming_ = false;
        // The wall clock takes over from the last known output position, so the count neither
        // jumps nor restarts when the page stops playing.
        wallBaseFrame_ = consumed_;
        wallBase_ = now;
    }
    int64_t c = consumed_;
    if (paused_) return c;
    if (streaming_) {
        const double head = grooble_audio_playhead();
        // A negative playhead means no position is available, and c then stays at consumed_.
        if (head >= 0) c = int64_t(head);
    } else {
        c = wallBaseFrame_ + int64_t((now - wallBase_) * audio::kSampleRate);
    }
    // The position must not run backwards, even if the playhead reports an earlier frame than the
    // last pump saw.
    return std::max(c, consumed_);
}

// The queue must outlast the longest wait between two pumps: a main-thread frame (10 fps at
// 4x throttling is 100 ms) plus the timer's slack. Grown at once, shrunk slowly.
void WebPumpAudioDevice::Resize(double now) {
    const auto gap = int64_t((now - lastPump_) * audio::kSampleRate);
    ahead_ = audio::NextAheadFrames(kSizing, ahead_, gap, now - lastPump_, kMaxCatchUp);
    lastPump_ = now;
    // Growth is logged in steps of at least 480 frames (10 ms), and a return to the minimum once,
    // so small changes do not fill the log.
    if (ahead_ >= loggedAhead_ + 480 || (ahead_ == kSizing.minFrames && loggedAhead_ != ahead_)) {
        Log::Info("web audio: output queue " + Ms(ahead_) + " (main-thread gap " + Ms(gap) + ")");
        loggedAhead_ = ahead_;
    }
}

void WebPumpAudioDevice::Pump() {
    if (!mixer_) return;
    const double now = SteadySeconds();
    const int aheadBefore = ahead_;
    if (!paused_) Resize(now);
    consumed_ = ConsumedNow(now);
    const int64_t rendered = mixer_->frame();
    int64_t need = consumed_ + ahead_ - rendered;
    // Growth of the queue in this pump is taken off first, or a larger target could pass for a
    // stall. If ahead_ rises from 3360 to 12000 and need is 13000, only 4360 counts and the output
    // carries on.
    if (need - (ahead_ - aheadBefore) > kMaxCatchUp) {
        Log::Info("web audio: output restarted after a " + Ms(need) + " stall");
        // The backlog is dropped by moving the output position to suit the mixer, whose frame
        // count does not skip. A need of 60000 falls to one queue length.
        consumed_ = rendered - ahead_;
        wallBaseFrame_ = consumed_;
        wallBase_ = now;
        if (streaming_) grooble_audio_start(double(rendered));
        need = ahead_;
    }
    if (need > 0) {
        // Rounded up to whole blocks: with a block of 512, a need of 1360 gives 3 blocks, or 1536
        // frames.
        const int blocks = int((need + block_ - 1) / block_);
        const int frames = blocks * block_;
        buffer_.resize(size_t(frames) * 2);
        for (int b = 0; b < blocks; ++b) mixer_->Render(buffer_.data() + size_t(b) * block_ * 2, block_);
        if (streaming_) grooble_audio_post(double(rendered), buffer_.data(), frames);
        // The position pairs the mixer's new frame with this pump's time, and keeps its old pair
        // when nothing was rendered.
        position_ = {mixer_->frame(), now};
    }
    queued_ = mixer_->frame() - consumed_;
}

}  // namespace grooble::web
