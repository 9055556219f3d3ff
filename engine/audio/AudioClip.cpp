/*
 * Builds audio clips from encoded files, raw samples or ready PCM, and decodes them. FromBytes
 * probes the data and then picks one of three ways: stream it when played, keep it encoded until
 * Prepare, or decode it now and drop the encoded bytes. Full decodes go through ClipDecoder, where
 * Step fills a buffer in portions and Take checks the result and hands it over. Finish stores that
 * result, or the fact that it failed, in the ClipData that copies of a clip share.
 */
#include "engine/audio/AudioClip.h"
#include "engine/core/FileIO.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioFormat.h"
#include "engine/core/Log.h"

namespace grooble::audio {
namespace {

// The most frames asked of the stream in one read; chunk_ is sized to hold exactly this many in
// stereo.
constexpr int kDecodeChunkFrames = 4096;
// Decoded data may end this many frames short of the header's length before it counts as cut.
constexpr int64_t kShortTolerance = 4096;

// Clamping comes first because a louder sample would not fit in 16 bits. Full scale maps to 32767
// and -32767, the same factor Sample divides by.
inline int16_t ToInt16(float x) { return int16_t(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

float ClipPcm::Sample(int64_t frame, int channel) const {
    // Stereo samples are interleaved, so frame 10 of channel 1 is at index 21. Mono ignores the
    // channel and reads index 10 for either side. The frame must lie within the clip.
    const size_t i = size_t(frame) * size_t(channels) + size_t(channels == 2 ? channel : 0);
    return format == PcmFormat::Float32 ? f32[i] : float(s16[i]) * (1.0f / 32767.0f);
}

AudioClip ClipLoad::clip() const { return AudioClip(data); }

const std::string& AudioClip::name() const {
    // Static, so the returned reference stays valid for a clip without data.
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
    data->format = options.int16 ? PcmFormat::Int16 : PcmFormat::Float32;
    std::string error;
    if (!ProbeClip(std::move(bytes), data->encoded, error)) return {nullptr, "audio clip " + name + ": " + error};
    data->frames = data->encoded.frames;
    // The length is tested before the lazy option, so a long clip is streamed even when lazy
    // decoding was asked for.
    if (double(data->frames) > options.streamLongerThan * kSampleRate) {
        // Check the stream opens now, so a bad file fails at load and not when played.
        if (!ClipStream::Open(data->encoded, error)) return {nullptr, "audio clip " + name + ": " + error};
        data->streamed = true;
        return {std::move(data), {}};
    }
    // Only the probe has run on a lazy clip. Damage further in shows up at the first decode, which
    // logs it.
    if (options.lazy) {
        data->lazy = true;
        return {std::move(data), {}};
    }
    ClipDecoder decoder(data);
    // One call is enough: Step ends at the header's length or at the first short read, and both
    // set done_, which Take requires.
    decoder.Step(data->frames + kShortTolerance);
    data->pcm = decoder.Take(error);
    if (!data->pcm) return {nullptr, "audio clip " + name + ": " + error};
    // Take has closed the stream opened on these bytes, and the clip now plays from its PCM. clear
    // alone would keep the memory allocated, hence shrink_to_fit.
    data->encoded.bytes.clear();
    data->encoded.bytes.shrink_to_fit();
    return {std::move(data), {}};
}

AudioClip AudioClip::FromSamples(std::string name, std::vector<float> stereo) {
    auto data = std::make_shared<ClipData>();
    data->name = std::move(name);
    data->frames = int64_t(stereo.size() / kChannels);
    auto pcm = std::make_shared<ClipPcm>();
    pcm->f32 = std::move(stereo);
    data->pcm = std::move(pcm);
    return AudioClip(std::move(data));
}

AudioClip AudioClip::FromPcm(std::string name, std::shared_ptr<const ClipPcm> pcm) {
    auto data = std::make_shared<ClipData>();
    data->name = std::move(name);
    data->frames = pcm ? pcm->frames() : 0;
    data->format = pcm ? pcm->format : PcmFormat::Float32;
    data->pcm = std::move(pcm);
    return AudioClip(std::move(data));
}

bool AudioClip::Prepare() const {
    if (!data_) return false;
    // Streamed clips have no PCM to wait for. A lazy clip is decoded whole within this call, and
    // one that failed before is not tried again.
    if (data_->streamed || data_->pcm) return true;
    if (data_->decodeFailed || !data_->lazy) return false;
    return ClipDecoder(data_).Finish();
}

void AudioClip::ReleasePcm() const {
    // Only lazy clips keep their encoded bytes and can be decoded again; any other clip would lose
    // its sound for good.
    if (data_ && data_->lazy) data_->pcm.reset();
}

// ---------------------------------------------------------------- ClipDecoder

ClipDecoder::ClipDecoder(std::shared_ptr<const ClipData> clip) : clip_(std::move(clip)) {
    if (!clip_ || clip_->streamed || clip_->encoded.bytes.empty()) {
        error_ = "no encoded data to decode";
        // With done_ set, Step returns at once and Take reports error_ first, so neither touches
        // the null stream_.
        done_ = true;
        return;
    }
    stream_ = ClipStream::Open(clip_->encoded, error_);
    if (!stream_) {
        done_ = true;
        return;
    }
    pcm_ = std::make_shared<ClipPcm>();
    pcm_->channels = clip_->encoded.channels == 1 ? 1 : 2;
    pcm_->format = clip_->format;
    // The whole length is allocated as silence up front, so frames the data never delivers are
    // already zero.
    const size_t n = size_t(clip_->frames) * size_t(pcm_->channels);
    if (pcm_->format == PcmFormat::Float32) pcm_->f32.assign(n, 0.0f);
    else pcm_->s16.assign(n, 0);
    chunk_.resize(size_t(kDecodeChunkFrames) * kChannels);
}

// The frame count is a budget for this call, so a long decode can be spread over many calls; got_
// carries the position between them.
bool ClipDecoder::Step(int64_t frames) {
    if (done_) return true;
    const int64_t total = clip_->frames;
    const int c = pcm_->channels;
    for (int64_t left = frames; left > 0 && got_ < total;) {
        // Capped by the budget, by the room left in the PCM buffer and by the size of chunk_. A
        // clip of 10000 frames decoded in one go is read as 4096, 4096 and 1808.
        const int want = int(std::min<int64_t>({left, total - got_, kDecodeChunkFrames}));
        const int n = stream_->Read(chunk_.data(), want);
        // The stream gives stereo; a mono source has both sides equal, so the left one is kept.
        const size_t base = size_t(got_) * size_t(c);
        if (pcm_->format == PcmFormat::Float32) {
            float* dst = &pcm_->f32[base];
            // The step is 2 for mono, taking samples 0, 2, 4 and so on, and 1 for stereo, taking
            // them all.
            for (int i = 0; i < n * 2; i += 2 / c) *dst++ = chunk_[size_t(i)];
        } else {
            int16_t* dst = &pcm_->s16[base];
            for (int i = 0; i < n * 2; i += 2 / c) *dst++ = ToInt16(chunk_[size_t(i)]);
        }
        got_ += n;
        left -= n;
        if (n < want) {
            done_ = true;  // the data ended before the header's length
            break;
        }
    }
    if (got_ >= total || stream_->Failed()) done_ = true;
    return done_;
}

// Succeeds once per decoder, since success gives up both the stream and the buffer.
std::shared_ptr<const ClipPcm> ClipDecoder::Take(std::string& error) {
    if (!error_.empty() || !done_) {
        error = error_.empty() ? "decoding not finished" : error_;
        return nullptr;
    }
    // The rest of the length stays silence: the loop length comes from the header, never the data.
    if (stream_->Failed() || got_ + kShortTolerance < clip_->frames) {
        // With a header of 100000 frames, 95904 decoded frames are accepted and 95903 are not.
        error = "truncated or corrupt audio data";
        return nullptr;
    }
    stream_.reset();
    return std::move(pcm_);
}

bool ClipDecoder::Finish() {
    if (!clip_) return false;
    // Another decoder may have finished this shared clip in the meantime; its PCM is kept.
    if (clip_->pcm) return true;
    if (clip_->decodeFailed) return false;
    // Continues from wherever earlier Step calls stopped.
    Step(clip_->frames + kShortTolerance);
    std::string error;
    clip_->pcm = Take(error);
    if (clip_->pcm) return true;
    // Remembered in the shared data, so later calls fail quickly and the error is logged once.
    clip_->decodeFailed = true;
    Log::Error("audio clip " + clip_->name + ": " + error + "; it plays silence");
    return false;
}

}  // namespace grooble::audio
