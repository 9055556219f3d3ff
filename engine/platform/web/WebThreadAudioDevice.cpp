#include "engine/platform/web/WebThreadAudioDevice.h"

#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace {

// Hands the ring to the page's output (web/audio.js). 1 when the worklet reads it now.
EM_JS(int, grooble_audio_attach_ring, (const void* ring, const float* data, int frames), {
    if (!Module.audio || !Module.audio.attachRing) return 0;
    return Module.audio.attachRing(wasmMemory.buffer, ring, data, frames) ? 1 : 0;
});

EM_JS(void, grooble_audio_pause_ring, (int paused), {
    if (!Module.audio) return;
    if (paused) Module.audio.suspend(); else Module.audio.resume();
});

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Ms(int64_t frames) { return std::to_string(frames * 1000 / grooble::audio::kSampleRate) + " ms"; }

}  // namespace

namespace grooble::web {

WebThreadAudioDevice::WebThreadAudioDevice()
    : ring_(std::make_unique<Ring>()), data_(std::make_unique<float[]>(size_t(kRingFrames) * 2)) {}

WebThreadAudioDevice::~WebThreadAudioDevice() { Stop(); }

bool WebThreadAudioDevice::Start(audio::Mixer& mixer) {
    Stop();
    mixer_ = &mixer;
    position_.Store({mixer.frame(), SteadySeconds()});
    mode_.store(kWall, std::memory_order_release);
    thread_ = std::thread([this] { Run(); });
    Log::Info("web audio: the mixer renders on its own thread");
    Pump();
    return true;
}

void WebThreadAudioDevice::Stop() {
    if (!thread_.joinable()) return;
    mode_.store(kQuit, std::memory_order_release);
    emscripten_futex_wake(&ring_->read, 1);
    thread_.join();
    mixer_ = nullptr;
}

void WebThreadAudioDevice::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    grooble_audio_pause_ring(paused ? 1 : 0);
    Pump();
}

void WebThreadAudioDevice::Pump() {
    if (!mixer_) return;
    const bool running = state() == AudioState::Running;
    if (running && !attached_) attached_ = grooble_audio_attach_ring(ring_.get(), data_.get(), kRingFrames) != 0;
    const int32_t mode = paused_ ? kPaused : running && attached_ ? kStream : kWall;
    mode_.store(mode, std::memory_order_release);
    queued_ = int64_t(int32_t(ring_->write.load(std::memory_order_acquire) - ring_->read.load(std::memory_order_acquire)));
    // What the mixer thread did, told from here: it does not log.
    if (const int64_t r = restarts_.load(std::memory_order_acquire); r != loggedRestarts_) {
        loggedRestarts_ = r;
        Log::Info("web audio: output restarted after a " + Ms(lastStallFrames_.load()) + " stall");
    }
    const int ahead = ahead_.load(std::memory_order_relaxed);
    if (ahead >= loggedAhead_ + 480 || (ahead == kSizing.minFrames && ahead != loggedAhead_)) {
        Log::Info("web audio: mixer thread keeps " + Ms(ahead) + " ahead");
        loggedAhead_ = ahead;
    }
}

void WebThreadAudioDevice::RenderToRing(int frames) {
    Ring& r = *ring_;
    uint32_t w = r.write.load(std::memory_order_relaxed);
    for (int done = 0; done < frames; done += kBlockFrames) {
        mixer_->Render(data_.get() + size_t(w & (kRingFrames - 1)) * 2, kBlockFrames);
        w += kBlockFrames;
        r.write.store(w, std::memory_order_release);
        position_.Store({mixer_->frame(), SteadySeconds()});
    }
}

// The mixer thread: keeps the ring `ahead_` frames in front of the worklet (or, with no output,
// renders at wall-clock pace and discards), then sleeps until the worklet has read a quantum.
void WebThreadAudioDevice::Run() {
    Ring& r = *ring_;
    std::vector<float> scratch(size_t(kBlockFrames) * 2);
    bool streaming = false;
    double last = SteadySeconds();
    int64_t consumed = mixer_->frame() - ahead_.load();  // mixer frame the wall clock has reached
    int64_t wallBaseFrame = consumed;
    double wallBase = last;
    for (;;) {
        const int32_t mode = mode_.load(std::memory_order_acquire);
        if (mode == kQuit) return;
        const double now = SteadySeconds();
        const auto gap = int64_t((now - last) * audio::kSampleRate);
        int ahead = ahead_.load(std::memory_order_relaxed);
        if (mode != kPaused) ahead = audio::NextAheadFrames(kSizing, ahead, gap, now - last, kMaxCatchUp);
        ahead_.store(ahead, std::memory_order_relaxed);
        last = now;

        uint32_t read = r.read.load(std::memory_order_acquire);
        if (mode == kStream) {
            if (!streaming) {
                // Output (re)starts: the worklet skips what the ring still holds and plays the
                // mixer's next frame onwards.
                streaming = true;
                r.baseFrame = double(mixer_->frame());
                r.drop.store(r.write.load(std::memory_order_relaxed), std::memory_order_release);
                r.generation.fetch_add(1, std::memory_order_release);
            }
            const uint32_t write = r.write.load(std::memory_order_relaxed);
            const uint32_t drop = r.drop.load(std::memory_order_relaxed);
            const uint32_t from = int32_t(drop - read) > 0 ? drop : read;  // the worklet may not have skipped yet
            const int fill = int32_t(write - from);
            const int room = kRingFrames - int(int32_t(write - read));
            const int want = std::min((ahead - fill) / kBlockFrames, room / kBlockFrames) * kBlockFrames;
            if (want > 0) RenderToRing(want);
            // Woken by the worklet after each quantum it reads; 5 ms at most.
            emscripten_futex_wait(&r.read, read, 5);
            continue;
        }
        if (mode == kPaused) {
            // Hidden page: the worklet stops reading, so nothing renders and the clock holds;
            // a ring still streaming goes on where it stopped.
            wallBaseFrame = consumed;
            wallBase = now;
        } else {
            if (streaming) {
                // The output stopped (suspended or gone): the wall clock takes over.
                streaming = false;
                consumed = mixer_->frame() - ahead;
                wallBaseFrame = consumed;
                wallBase = now;
            }
            consumed = std::max(consumed, wallBaseFrame + int64_t((now - wallBase) * audio::kSampleRate));
            int64_t need = consumed + ahead - mixer_->frame();
            if (need > kMaxCatchUp + kBlockFrames) {
                lastStallFrames_.store(need, std::memory_order_relaxed);
                restarts_.fetch_add(1, std::memory_order_release);
                consumed = mixer_->frame() - ahead;
                wallBaseFrame = consumed;
                wallBase = now;
                need = 0;
            }
            for (; need > 0; need -= kBlockFrames) {
                mixer_->Render(scratch.data(), kBlockFrames);
                position_.Store({mixer_->frame(), SteadySeconds()});
            }
        }
        // Hidden: nothing to do until shown again, so wake seldom.
        emscripten_futex_wait(&r.read, read, mode == kPaused ? 50 : 4);
    }
}

}  // namespace grooble::web

#endif  // __EMSCRIPTEN_PTHREADS__
