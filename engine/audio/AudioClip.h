// An audio clip: immutable sound data at the mixer's format (48 kHz stereo
// float), shared by every source that plays it. Short clips are decoded whole
// at load; long ones (menu tracks) keep their encoded bytes and stream.
// Loaded on the main thread; the data is read-only afterwards, so the render
// thread reads it without locks. Copying an AudioClip copies a handle.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/ClipStream.h"

namespace grooble::audio {

struct ClipData {
    std::string name;
    int64_t frames = 0;            // at 48 kHz
    std::vector<float> samples;    // interleaved stereo, empty when streamed
    EncodedClip encoded;           // bytes kept only when streamed
    bool streamed = false;
};

struct ClipLoadOptions {
    double streamLongerThan = 20.0;  // seconds; longer clips stream from encoded data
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
    static ClipLoad Load(const std::string& path, ClipLoadOptions options = {});
    static ClipLoad FromBytes(std::vector<uint8_t> bytes, const std::string& name, ClipLoadOptions options = {});
    // Already at 48 kHz, interleaved stereo (synthesised sounds, tests).
    static AudioClip FromSamples(std::string name, std::vector<float> stereo);

    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const AudioClip& o) const { return data_ == o.data_; }
    const std::string& name() const;
    int64_t frames() const { return data_ ? data_->frames : 0; }
    double length() const { return double(frames()) / 48000.0; }  // seconds
    bool streamed() const { return data_ && data_->streamed; }
    const std::shared_ptr<const ClipData>& data() const { return data_; }

private:
    std::shared_ptr<const ClipData> data_;
};

}  // namespace grooble::audio
