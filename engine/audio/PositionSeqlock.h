// One DevicePosition handed from an audio thread to the main thread as a consistent pair: a
// sequence lock, so the reader never sees the frame count of one block with the time of
// another (two separate atomics can tear). The writer never waits; the reader retries while a
// write is under way. One writer thread, any number of reader threads.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/audio/AudioDevice.h"

namespace grooble::audio {

class PositionSeqlock {
public:
    // Writer thread only.
    void Store(DevicePosition p) {
        const uint32_t s = seq_.load(std::memory_order_relaxed);
        seq_.store(s + 1, std::memory_order_relaxed);  // odd: a write is under way
        std::atomic_thread_fence(std::memory_order_release);
        frames_.store(p.frames, std::memory_order_relaxed);
        wall_.store(p.wallSeconds, std::memory_order_relaxed);
        seq_.store(s + 2, std::memory_order_release);
    }

    DevicePosition Load() const {
        for (;;) {
            const uint32_t before = seq_.load(std::memory_order_acquire);
            if (before & 1u) continue;
            DevicePosition p{frames_.load(std::memory_order_relaxed), wall_.load(std::memory_order_relaxed)};
            std::atomic_thread_fence(std::memory_order_acquire);
            if (seq_.load(std::memory_order_relaxed) == before) return p;
        }
    }

private:
    std::atomic<uint32_t> seq_{0};
    std::atomic<int64_t> frames_{0};
    std::atomic<double> wall_{0};
};

}  // namespace grooble::audio
