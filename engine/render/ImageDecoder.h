// Decodes PNGs to premultiplied RGBA8 (DecodePng, the same bits TextureStore::LoadPng stores)
// away from the frame: the main thread submits owned bytes and a name, a worker thread decodes,
// and Poll, once a frame at the start of the Input phase, hands each finished image to its
// callback on the main thread, where the caller makes its texture. Jobs finish in submission
// order. Without threads (the single-thread web build) and in Synchronous mode (headless, so
// runs stay deterministic) Poll decodes one job itself. Owned by the engine as a subsystem;
// Submit, Poll and the callbacks run on the main thread only; destroying it drops the jobs not
// delivered (their callbacks never run) after the worker finishes the image it is on.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/LoadResult.h"
#include "engine/render/PngCodec.h"

namespace grooble {

class Engine;

class ImageDecoder {
public:
    enum class Mode { Synchronous, Thread };
    using Done = std::function<void(uint64_t id, LoadResult<DecodedImage> image)>;

    // Thread falls back to Synchronous where the build has no threads.
    explicit ImageDecoder(Mode mode);
    ~ImageDecoder();
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Adds the engine's decoder and polls it in the input phase of each frame (engine setup
    // only; a second call returns the first).
    static ImageDecoder& Install(Engine& engine, Mode mode);
    static ImageDecoder& Of(Engine& engine);
    static bool ThreadsAvailable();

    // `name` is what messages call the image. With `log`, a failure is logged at delivery with
    // DecodePng's message (a caller that adds context passes false and logs its own).
    uint64_t Submit(std::string name, std::vector<uint8_t> png, Done done, bool log = true);
    // Delivers the finished jobs, oldest first; returns how many.
    size_t Poll();
    // Jobs submitted and not delivered yet.
    size_t InFlight() const { return inFlight_; }
    Mode mode() const { return mode_; }

private:
    struct Job {
        uint64_t id = 0;
        std::string name;
        std::vector<uint8_t> png;
        Done done;
        bool log = true;
        LoadResult<DecodedImage> image;
    };
    static void Decode(Job& job);
    void Run();
    void Deliver(Job& job);

    Mode mode_;
    uint64_t nextId_ = 1;
    size_t inFlight_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_, finished_;  // guarded by mutex_ in Thread mode
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace grooble
