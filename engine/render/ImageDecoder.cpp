#include "engine/render/ImageDecoder.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace grooble {

bool ImageDecoder::ThreadsAvailable() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return false;
#else
    return true;
#endif
}

ImageDecoder::ImageDecoder(Mode mode) : mode_(ThreadsAvailable() ? mode : Mode::Synchronous) {
    // Emscripten takes the thread from the pre-started pool (PTHREAD_POOL_SIZE), so creating it
    // never waits on the page.
    if (mode_ == Mode::Thread) worker_ = std::thread([this] { Run(); });
}

ImageDecoder::~ImageDecoder() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

ImageDecoder& ImageDecoder::Install(Engine& engine, Mode mode) {
    if (auto* d = engine.GetSubsystem<ImageDecoder>()) return *d;
    ImageDecoder& d = engine.AddSubsystem(std::make_unique<ImageDecoder>(mode));
    // Before the frame's game code, like the other outside answers, so a texture made here is
    // drawn in this frame. Hooks are dropped before subsystems when the engine goes.
    engine.AddPhaseHook(FramePhase::Input, "ImageDecoder", [&d] { d.Poll(); });
    return d;
}

ImageDecoder& ImageDecoder::Of(Engine& engine) { return engine.RequireSubsystem<ImageDecoder>("ImageDecoder"); }

void ImageDecoder::Decode(Job& job) {
    job.image = DecodePng(job.png.data(), job.png.size(), job.name, false);  // logged at delivery, on the main thread
    job.png = {};
}

uint64_t ImageDecoder::Submit(std::string name, std::vector<uint8_t> png, Done done, bool log) {
    Job job{nextId_++, std::move(name), std::move(png), std::move(done), log, {}};
    const uint64_t id = job.id;
    ++inFlight_;
    if (mode_ == Mode::Synchronous) {
        queue_.push_back(std::move(job));
        return id;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return id;
}

void ImageDecoder::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        Decode(job);
        lock.lock();
        if (stop_) return;  // the job goes with the decoder, undelivered
        finished_.push_back(std::move(job));
    }
}

void ImageDecoder::Deliver(Job& job) {
    --inFlight_;
    if (!job.image && job.log) Log::Error(job.image.error);
    if (job.done) job.done(job.id, std::move(job.image));
}

size_t ImageDecoder::Poll() {
    if (mode_ == Mode::Synchronous) {
        // One a frame: today's cost of one atlas in a frame, never more.
        if (queue_.empty()) return 0;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        Decode(job);
        Deliver(job);
        return 1;
    }
    std::deque<Job> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    // A callback may submit again: it only touches queue_ under the lock, never `done`.
    for (Job& job : done) Deliver(job);
    return done.size();
}

}  // namespace grooble
