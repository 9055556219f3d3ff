#include "engine/audio/MixRecorder.h"

#include "engine/audio/WavWriter.h"

namespace grooble::audio {

namespace {
constexpr int64_t kDrainFrames = 4096;             // per pass of the drain loop
constexpr int64_t kGrowFrames = 30 * kSampleRate;  // the take grows by 30 s (5.8 MB) at a time
}

bool MixRecorder::Start(int64_t frame) {
    if (state_ != State::Idle) return false;
    ++id_;
    began_ = -1;
    lost_ = 0;
    capped_ = false;
    droppedAtStart_ = mixer_.captureDropped();
    pcm_ = std::make_shared<ClipPcm>();
    pcm_->channels = kChannels;
    pcm_->format = PcmFormat::Int16;
    pcm_->s16.reserve(size_t(std::min<int64_t>(maxFrames, kGrowFrames)) * kChannels);
    scratch_.resize(size_t(kDrainFrames) * kChannels);
    mixer_.StartCapture(id_, frame, maxFrames);
    state_ = State::Recording;
    return true;
}

void MixRecorder::Stop(int64_t frame) {
    if (state_ != State::Recording) return;
    mixer_.StopCapture(frame);
    state_ = State::Finishing;
}

void MixRecorder::Poll() {
    if (state_ != State::Recording && state_ != State::Finishing) return;
    if (began_ < 0) began_ = mixer_.captureBegan(id_);
    // Read the end before draining: everything captured before it is in the ring by then.
    const int64_t ended = mixer_.captureEnded(id_);
    for (;;) {
        const int64_t n = mixer_.DrainCapture(scratch_.data(), kDrainFrames);
        // Grown in steps rather than doubled, so a long take holds at most 30 s of spare room.
        std::vector<int16_t>& s16 = pcm_->s16;
        if (s16.size() + size_t(n * kChannels) > s16.capacity())
            s16.reserve(s16.size() + size_t(std::min<int64_t>(kGrowFrames, maxFrames) + n) * kChannels);
        for (int64_t i = 0; i < n * kChannels; ++i) pcm_->s16.push_back(ToPcm16(scratch_[size_t(i)]));
        if (n < kDrainFrames) break;
    }
    lost_ = mixer_.captureDropped() - droppedAtStart_;
    if (ended < 0) return;
    capped_ = ended - began_ >= maxFrames;  // the audio thread ended it by itself
    state_ = State::Done;
}

void MixRecorder::Clear() {
    if (state_ != State::Done) return;
    pcm_.reset();
    began_ = -1;
    state_ = State::Idle;
}

}  // namespace grooble::audio
