// The threaded web output: the mixer renders on a worker thread of this WebAssembly module (the
// page is cross-origin isolated, so memory is shared) into a single-producer single-consumer
// ring of interleaved stereo floats in wasm memory; the page's AudioWorklet reads the ring
// directly and publishes how far it has read. A slow or stalled main thread therefore never
// starves the output: it only delays commands, which the clock's look-ahead covers.
//
// Threads. Start/Stop/Pump/SetPaused/position on the main thread; the mixer thread calls
// Mixer::Render and nothing else of the engine (the contract of SDL's audio thread). The main
// thread tells the mixer thread the page's state through one atomic mode; the mixer thread
// publishes its position as one consistent pair (PositionSeqlock) and counts what the main
// thread logs.
//
// The ring (the worklet's side is web/audio-worklet.js): `write` counts frames written,
// `read` frames played, both wrapping 32-bit counters; the worklet plays silence when
// read == write and counts it as underrun (it never skips ahead: the mixer's frames are played
// in order, late rather than lost, so sound and game clock stay together). When output
// (re)starts after wall-clock time, the mixer thread sets `drop` to its write counter and
// `baseFrame` to the mixer frame there, then bumps `generation`: the worklet skips to `drop`,
// so what it plays is always the mixer's next frames.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "engine/audio/PositionSeqlock.h"
#include "engine/platform/web/WebAudioDevice.h"

namespace grooble::web {

class WebThreadAudioDevice final : public WebAudioDevice {
public:
    WebThreadAudioDevice();
    ~WebThreadAudioDevice() override;

    bool Start(audio::Mixer& mixer) override;
    void Stop() override;
    audio::DevicePosition position() const override { return position_.Load(); }
    // Extrapolation bound for the clock: positions come every 128 frames, a late wake-up of the
    // mixer thread is covered up to this.
    int blockFrames() const override { return 512; }

    void Pump() override;
    void SetPaused(bool paused) override;
    bool threaded() const override { return true; }
    int aheadFrames() const override { return ahead_.load(std::memory_order_relaxed); }
    int64_t queuedFrames() const override { return queued_; }

    static constexpr int kRingFrames = 16384;  // 341 ms; a power of two
    static constexpr int kBlockFrames = 128;   // one worklet quantum; divides the ring
    // Kept ahead of the worklet's read position: from 32 ms, grown by the mixer thread's own
    // measured wake-up gaps, up to the stall bound.
    static constexpr audio::AheadSizing kSizing{.minFrames = 1536, .maxFrames = int(kMaxCatchUp)};

    // Shared with the worklet at fixed byte offsets: Int32Array [write, read, drop, generation],
    // then a Float64Array [baseFrame]. `generation` counts drops, published last.
    struct Ring {
        std::atomic<uint32_t> write{0};
        std::atomic<uint32_t> read{0};
        std::atomic<uint32_t> drop{0};
        std::atomic<uint32_t> generation{0};
        double baseFrame = 0;  // mixer frame at ring counter `drop`
    };

private:
    enum Mode : int32_t { kWall = 0, kStream = 1, kPaused = 2, kQuit = 3 };
    void Run();
    void RenderToRing(int frames);

    audio::Mixer* mixer_ = nullptr;
    std::thread thread_;
    std::unique_ptr<Ring> ring_;
    std::unique_ptr<float[]> data_;  // kRingFrames interleaved stereo frames
    std::atomic<int32_t> mode_{kWall};
    std::atomic<int> ahead_{kSizing.minFrames};
    std::atomic<int64_t> restarts_{0};
    std::atomic<int64_t> lastStallFrames_{0};
    audio::PositionSeqlock position_;
    // Main thread.
    bool paused_ = false;
    bool attached_ = false;  // the worklet has the ring
    int64_t loggedRestarts_ = 0;
    int loggedAhead_ = kSizing.minFrames;
    int64_t queued_ = 0;
};

}  // namespace grooble::web
