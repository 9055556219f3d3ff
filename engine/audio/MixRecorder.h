// One take of the game's own mix: the mixer's limited output from a chosen frame (a loop-clock
// tick), sample for sample, until stopped or at most `maxFrames`. The audio thread copies each
// rendered block into the mixer's preallocated capture ring (no lock, no allocation there);
// Poll, on the main thread, drains the ring into the take as 16-bit stereo, the samples a
// 16-bit WAV of the same mix holds. Owned by AudioEngine, which polls it every frame.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"

namespace grooble::audio {

class MixRecorder {
public:
    static constexpr int64_t kDefaultMaxFrames = int64_t(5) * 60 * kSampleRate;  // 5 minutes

    enum class State { Idle, Recording, Finishing, Done };

    explicit MixRecorder(Mixer& mixer) : mixer_(mixer) {}

    int64_t maxFrames = kDefaultMaxFrames;

    // Captures from mixer frame `frame` on (it must not have been rendered yet for the take to
    // begin exactly there). False unless Idle.
    bool Start(int64_t frame);
    // Ends the take at mixer frame `frame` (the frames before it are kept); Finishing until the
    // audio thread has rendered that far, then Done.
    void Stop(int64_t frame);
    // Drains what the audio thread captured. Every frame.
    void Poll();
    // Drops the take (Done) and goes back to Idle.
    void Clear();

    State state() const { return state_; }
    int64_t beganFrame() const { return began_; }                 // mixer frame of the take's first sample; -1
    int64_t frames() const { return pcm_ ? pcm_->frames() : 0; }  // drained so far
    int64_t lostFrames() const { return lost_; }                  // dropped for a full ring: the take has a gap
    bool reachedCap() const { return capped_; }                   // ended by maxFrames, not by Stop
    // Done: the take, interleaved 16-bit stereo at 48 kHz.
    const std::shared_ptr<const ClipPcm> take() const { return state_ == State::Done ? pcm_ : nullptr; }

private:
    Mixer& mixer_;
    State state_ = State::Idle;
    int id_ = 0;
    int64_t began_ = -1;
    int64_t lost_ = 0;
    int64_t droppedAtStart_ = 0;
    bool capped_ = false;
    std::shared_ptr<ClipPcm> pcm_;
    std::vector<float> scratch_;
};

}  // namespace grooble::audio
