// Streaming polyphase windowed-sinc (Kaiser) sample-rate converter for
// interleaved stereo float. Used at clip load and by streamed clips on the
// render thread: all memory is allocated in the constructor; Push, Pull,
// Finish and Restart never allocate. One instance per stream, one thread.
#pragma once
#include <cstdint>
#include <vector>

namespace grooble::audio {

class Resampler {
public:
    Resampler(int inRate, int outRate, int maxPushFrames = 4096);

    bool IsPassthrough() const { return up_ == down_; }
    // Output frames that inFrames input frames turn into (ceil of the rate ratio).
    static int64_t OutputFrames(int64_t inFrames, int inRate, int outRate);

    // Appends up to `frames` input frames; returns how many were taken.
    int Push(const float* in, int frames);
    // No more input: the filter tail is flushed, output stops at OutputFrames(total input).
    void Finish();
    // Writes up to maxFrames output frames; returns how many (0 = needs input or done).
    int Pull(float* out, int maxFrames);
    bool Done() const;
    // Starts over as if input frame `inputIndex` were the first after silence,
    // with output counted from `outputIndex` (used to seek a stream).
    void Restart(int64_t inputIndex, int64_t outputIndex);
    // Input index the next output frame depends on first; where a seek must feed from.
    int64_t up() const { return up_; }
    int64_t down() const { return down_; }
    int halfTaps() const { return half_; }

private:
    void Compact();

    int64_t up_ = 1, down_ = 1;  // output/input = up_/down_, reduced
    int half_ = 0;               // taps each side of the centre, in input frames
    std::vector<float> table_;   // [phase][2*half_] coefficients
    std::vector<float> buf_;     // interleaved stereo input history
    int64_t bufStart_ = 0;       // absolute input index of buf_[0]
    int bufCount_ = 0;           // frames held
    int bufCapacity_ = 0;        // frames
    int64_t nextOut_ = 0;        // absolute output index of the next Pull frame
    int64_t inTotal_ = 0;        // absolute index one past the last real input frame
    int64_t outEnd_ = -1;        // set by Finish
    bool finished_ = false;
};

}  // namespace grooble::audio
