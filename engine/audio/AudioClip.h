// An audio clip: sound data at the mixer's rate (48 kHz), shared by every
// source that plays it. Short clips are decoded to PCM (whole at load, or, when
// loaded lazily, on the main thread the first time they are played or
// prefetched); long ones (menu tracks) keep their encoded bytes and stream.
// Name, length and encoded bytes are immutable after load; the PCM is made and
// released on the main thread only, and reaches the render thread as a
// separate immutable block that each voice holds a reference to (published
// through the mixer's command queue). Copying an AudioClip copies a handle.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/ClipStream.h"

namespace grooble::audio {

enum class PcmFormat : uint8_t { Float32, Int16 };

// Decoded sound at 48 kHz, mono or interleaved stereo (mono is heard on both
// sides). Immutable once made, so any thread may read it.
struct ClipPcm {
    int channels = 2;
    PcmFormat format = PcmFormat::Float32;
    std::vector<float> f32;    // when Float32
    std::vector<int16_t> s16;  // when Int16, full scale 32767
    int64_t frames() const { return int64_t(format == PcmFormat::Float32 ? f32.size() : s16.size()) / channels; }
    float Sample(int64_t frame, int channel) const;  // channel 0 left, 1 right
    size_t bytes() const { return f32.size() * sizeof(float) + s16.size() * sizeof(int16_t); }
};

struct ClipData {
    std::string name;
    int64_t frames = 0;   // at 48 kHz; fixed at load, decoding never changes it
    EncodedClip encoded;  // kept when streamed or lazily decoded
    bool streamed = false;
    bool lazy = false;                      // PCM made on demand from `encoded`, and may be released
    PcmFormat format = PcmFormat::Float32;  // of the PCM a lazy decode makes
    // Main thread only.
    mutable std::shared_ptr<const ClipPcm> pcm;
    mutable bool decodeFailed = false;  // logged once; the clip plays silence
};

struct ClipLoadOptions {
    double streamLongerThan = 20.0;  // seconds; longer clips stream from encoded data
    // Keep the encoded bytes and decode on first use (the header is still checked now).
    bool lazy = false;
    // Decoded PCM as 16-bit (a quarter of float stereo for mono clips); for lossy sources.
    bool int16 = false;
};

class AudioClip;
struct ClipLoad {
    std::shared_ptr<const ClipData> data;
    std::string error;  // names the path and the cause when data is empty
    bool ok() const { return data != nullptr; }
    AudioClip clip() const;
};

class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::shared_ptr<const ClipData> data) : data_(std::move(data)) {}

    // Never throws: a missing, cut or non-audio file gives an error naming `path`.
    // With `lazy`, a file whose header is good but whose data is cut is found on decode.
    static ClipLoad Load(const std::string& path, ClipLoadOptions options = {});
    static ClipLoad FromBytes(std::vector<uint8_t> bytes, const std::string& name, ClipLoadOptions options = {});
    // Already at 48 kHz, interleaved stereo (synthesised sounds, tests).
    static AudioClip FromSamples(std::string name, std::vector<float> stereo);
    // Wraps PCM that is already made (a recorded take), without copying it.
    static AudioClip FromPcm(std::string name, std::shared_ptr<const ClipPcm> pcm);

    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const AudioClip& o) const { return data_ == o.data_; }
    const std::string& name() const;
    int64_t frames() const { return data_ ? data_->frames : 0; }
    double length() const { return double(frames()) / 48000.0; }  // seconds
    bool streamed() const { return data_ && data_->streamed; }
    const std::shared_ptr<const ClipData>& data() const { return data_; }

    // ---- main thread ----
    // Makes the PCM now if it is not there. True when the clip can sound (decoded or
    // streamed). A decode error is logged once, naming the file; the clip then plays silence.
    bool Prepare() const;
    bool ready() const { return data_ && (data_->streamed || data_->pcm); }
    // Drops the PCM of a lazy clip (voices still sounding keep theirs); the next Prepare decodes again.
    void ReleasePcm() const;

private:
    std::shared_ptr<const ClipData> data_;
};

// Incremental decode of one clip to PCM, so decoding can be spread over frames.
// Main thread; the result is published by handing it to the clip.
class ClipDecoder {
public:
    explicit ClipDecoder(std::shared_ptr<const ClipData> clip);
    // Decodes up to `frames` more 48 kHz frames; true when finished (ok or failed).
    bool Step(int64_t frames);
    bool done() const { return done_; }
    int64_t decodedFrames() const { return got_; }
    // After done(): the PCM, padded or cut to the clip's length; null and `error` set on failure.
    std::shared_ptr<const ClipPcm> Take(std::string& error);
    // Decodes what is left and gives the PCM to the clip, unless it has some already. A failure
    // is logged once per clip, naming the file, and the clip plays silence. True when it has PCM.
    bool Finish();
    const std::shared_ptr<const ClipData>& clip() const { return clip_; }

private:
    std::shared_ptr<const ClipData> clip_;
    std::unique_ptr<ClipStream> stream_;
    std::shared_ptr<ClipPcm> pcm_;
    std::vector<float> chunk_;
    int64_t got_ = 0;
    bool done_ = false;
    std::string error_;
};

}  // namespace grooble::audio
