#include "engine/audio/AudioClip.h"
#include "engine/core/FileIO.h"

#include <iterator>

#include "engine/audio/AudioFormat.h"

namespace grooble::audio {

AudioClip ClipLoad::clip() const { return AudioClip(data); }

const std::string& AudioClip::name() const {
    static const std::string kNone;
    return data_ ? data_->name : kNone;
}

ClipLoad AudioClip::Load(const std::string& path, ClipLoadOptions options) {
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) return {nullptr, "audio clip " + path + ": cannot open or read the file"};
    return FromBytes(std::move(*bytes), path, options);
}

ClipLoad AudioClip::FromBytes(std::vector<uint8_t> bytes, const std::string& name, ClipLoadOptions options) {
    auto data = std::make_shared<ClipData>();
    data->name = name;
    std::string error;
    if (!ProbeClip(std::move(bytes), data->encoded, error)) return {nullptr, "audio clip " + name + ": " + error};
    data->frames = data->encoded.frames;
    if (double(data->frames) > options.streamLongerThan * kSampleRate) {
        // Check the stream opens now, so a bad file fails at load and not when played.
        if (!ClipStream::Open(data->encoded, error)) return {nullptr, "audio clip " + name + ": " + error};
        data->streamed = true;
        return {std::move(data), {}};
    }
    auto stream = ClipStream::Open(data->encoded, error);
    if (!stream) return {nullptr, "audio clip " + name + ": " + error};
    data->samples.resize(size_t(data->frames) * kChannels);
    int64_t got = 0;
    while (got < data->frames) {
        const int n = stream->Read(&data->samples[size_t(got) * kChannels], int(std::min<int64_t>(data->frames - got, 4096)));
        if (n == 0) break;
        got += n;
    }
    if (stream->Failed() || got + 4096 < data->frames)
        return {nullptr, "audio clip " + name + ": truncated or corrupt audio data"};
    data->frames = got;
    data->samples.resize(size_t(got) * kChannels);
    stream.reset();
    data->encoded.bytes.clear();
    data->encoded.bytes.shrink_to_fit();
    return {std::move(data), {}};
}

AudioClip AudioClip::FromSamples(std::string name, std::vector<float> stereo) {
    auto data = std::make_shared<ClipData>();
    data->name = std::move(name);
    data->frames = int64_t(stereo.size() / kChannels);
    data->samples = std::move(stereo);
    return AudioClip(std::move(data));
}

}  // namespace grooble::audio
