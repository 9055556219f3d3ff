// Encodes one video with FFmpeg's libraries: H.264 pictures as they come (one worker thread,
// a bounded queue), then, at Finish, an end card, the take's audio as AAC and the MP4 file.
//
// Pictures are numbered video frames (30 per second by default). A frame that is never given
// shows the picture before it, so the video keeps its length and stays in step with the audio
// whatever arrives: when the worker falls behind and the queue is full, Push drops the picture
// (counted in droppedPictures) and those frames hold the previous one, unless `waitWhenFull`
// makes Push wait for room (headless runs, where time is simulated and waiting costs nothing).
//
// Audio: 48 kHz interleaved 16-bit stereo, padded with silence to the video's length. The
// encoder's priming is marked in the file (an edit list), so a player, and libavcodec decoding
// the file back, starts on the take's first sample.
//
// Owned by whoever records; Push and Finish from one thread (the main thread), the rest
// anywhere. Destroying it stops the worker and drops what was not written.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace grooble::video {

struct VideoEncoderOptions {
    int width = 1280, height = 720;  // pixels
    int fps = 30;
    size_t maxQueued = 8;  // pictures (3.7 MB each at 1280 x 720)
    bool waitWhenFull = false;
    int crf = 23;               // x264's quality scale: lower is better and larger
    int audioBitrate = 192000;  // bits per second
    int encoderThreads = 2;     // the encoder's own threads, beside the worker
};

struct VideoFinish {
    std::string path;            // the MP4 to write (the caller renames it into place)
    int64_t frames = 0;          // video frames of the take (the end card comes after)
    std::vector<uint32_t> card;  // the end card, width x height premultiplied RGBA
    int cardFrames = 0;
    const int16_t* stereo = nullptr;  // the take's audio; `audioFrames` frames
    int64_t audioFrames = 0;
    std::shared_ptr<const void> owner;  // keeps `stereo` alive until the file is written
};

class VideoEncoder {
public:
    explicit VideoEncoder(VideoEncoderOptions options = {});
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Opens the H.264 encoder and starts the worker; false with the reason.
    bool Start(std::string& error);
    // The picture of frame `index` and on (width x height premultiplied RGBA, copied). Indexes
    // only grow; one not above the last given is ignored. False when it was dropped.
    bool Push(const uint32_t* pixels, int64_t index);
    // Writes the file after the pictures queued so far; then finished() holds.
    void Finish(VideoFinish request);

    const VideoEncoderOptions& options() const { return options_; }
    bool finished() const { return finished_.load(); }
    std::string error() const;  // when finished: empty, or what went wrong
    double progress() const;    // 0..1 of the work Finish has to do
    int64_t droppedPictures() const { return dropped_.load(); }
    int64_t encodedFrames() const { return encoded_.load(); }  // video frames, the card's too

    struct Codec;  // the FFmpeg state, the worker's alone

private:
    struct Job {
        std::vector<uint32_t> pixels;
        int64_t index = 0;
        bool finish = false;
    };
    void Run();
    void Fail(const std::string& why);

    VideoEncoderOptions options_;
    std::unique_ptr<Codec> codec_;
    VideoFinish finish_;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, room_;
    std::deque<Job> queue_;
    bool stop_ = false;
    bool finishing_ = false;
    int64_t lastIndex_ = -1;
    std::string error_;
    std::atomic<bool> finished_{false};
    std::atomic<int64_t> dropped_{0}, encoded_{0};
    std::atomic<int64_t> workDone_{0}, workTotal_{1};
};

}  // namespace grooble::video
