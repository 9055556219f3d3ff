/*
 * Recognises WAV and Ogg Vorbis data by its first bytes, checks its headers and then plays it back
 * as 48 kHz stereo float. ProbeClip must succeed first, because the decoders rely on the fields it
 * fills in and do not check them again. Open then stacks two layers: a source that decodes at the
 * file's own rate, and a stream that resamples its output or passes it straight through when the
 * rates match. Both layers keep a reference to the EncodedClip, so the clip must outlive the
 * stream. A decode error looks like an early end to the reader and is told apart by Failed.
 */
#include "engine/audio/ClipStream.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/AudioFormat.h"
#include "engine/audio/OggCheck.h"
#include "engine/audio/Resampler.h"

#include "engine/audio/StbVorbisGuarded.h"

namespace grooble::audio {
namespace {

constexpr int kChunkFrames = 1024;  // source frames decoded per refill

// Little-endian whatever the host. The top byte is widened to unsigned before the shift, since 128
// or more shifted by 24 does not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Walks the chunks from byte 12, just past the RIFF size and the WAVE tag, and skips those it does
// not know. It returns at the first data chunk, which must follow a fmt chunk because the sample
// layout is needed to count frames.
bool ProbeWav(EncodedClip& c, std::string& error) {
    const auto& b = c.bytes;
    size_t pos = 12;
    bool haveFmt = false;
    int format = 0;
    while (pos + 8 <= b.size()) {
        const uint32_t size = U32(&b[pos + 4]);
        const size_t body = pos + 8;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap. The
            // fields read below end 16 bytes into the chunk.
            if (size < 16 || b.size() - body < 16) {
                error = "truncated fmt chunk";
                return false;
            }
            format = U16(&b[body]);
            c.channels = U16(&b[body + 2]);
            c.sampleRate = int(U32(&b[body + 4]));
            c.bitsPerSample = U16(&b[body + 14]);
            // An extensible WAV header keeps the real encoding in the first two bytes of its
            // sub-format, 24 bytes into the chunk; with it, the checks below see plain PCM or
            // float.
            if (format == 0xFFFE && size >= 40 && body + 26 <= b.size()) format = U16(&b[body + 24]);
            haveFmt = true;
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            if (!haveFmt) {
                error = "data chunk before fmt chunk";
                return false;
            }
            const bool pcm = format == 1 && (c.bitsPerSample == 8 || c.bitsPerSample == 16 || c.bitsPerSample == 24 ||
                                             c.bitsPerSample == 32);
            const bool flt = format == 3 && c.bitsPerSample == 32;
            if (!pcm && !flt) {
                error = "unsupported WAV encoding (format " + std::to_string(format) + ", " +
                        std::to_string(c.bitsPerSample) + " bits)";
                return false;
            }
            if (c.channels < 1 || c.channels > 2) {
                error = "unsupported channel count " + std::to_string(c.channels);
                return false;
            }
            if (c.sampleRate < 8000 || c.sampleRate > 192000) {
                error = "unsupported sample rate " + std::to_string(c.sampleRate);
                return false;
            }
            // The declared size must fit in the file, because WavSource reads sample bytes without
            // any further bounds check.
            if (size > b.size() - body) {
                error = "truncated data chunk";
                return false;
            }
            c.isFloat = flt;
            c.dataOffset = body;
            // Whole frames only: 1002 bytes of 16-bit stereo at 4 bytes a frame give 250 frames,
            // and the last 2 bytes are ignored.
            c.sourceFrames = int64_t(size) / (c.channels * c.bitsPerSample / 8);
            return true;
        }
        // Compared, not added, so a huge chunk size cannot wrap a 32-bit size_t (WebAssembly).
        if (uint64_t(size) + (size & 1) >= b.size() - body) break;
        // Chunks are padded to an even length: a body at 44 with size 5 puts the next chunk at 50.
        pos = body + size + (size & 1);
    }
    error = haveFmt ? "no data chunk (file truncated?)" : "no fmt chunk (file truncated?)";
    return false;
}

// stb_vorbis opens every stream inside an arena of at most this many bytes, so no header it
// accepts can make it allocate more (ours need 0.19 MB at most) or free what it never allocated.
constexpr size_t kMaxDecoderBytes = 1 << 20;

// Opens `c` inside `arena` (made `bytes` long and zeroed, as the vector it replaces was); null
// with `err` set when stb_vorbis refuses it.
stb_vorbis* OpenInArena(const EncodedClip& c, std::unique_ptr<char[]>& arena, size_t bytes, int& err) {
    arena = std::make_unique<char[]>(bytes);
    stb_vorbis_alloc alloc{arena.get(), int(bytes)};
    // The returned decoder lives inside the arena, so the pointer dies as soon as the arena is
    // freed or replaced.
    return grooble_vorbis_open(c.bytes.data(), int(c.bytes.size()), &err, &alloc);
}

bool ProbeVorbis(EncodedClip& c, std::string& error) {
    OggVorbisInfo header;
    // The decoder takes the length as an int, so a larger size would be mangled by the cast in
    // OpenInArena.
    if (c.bytes.size() > size_t(INT32_MAX)) {
        error = "Ogg Vorbis file larger than 2 GiB";
        return false;
    }
    // The stream's structure is checked before stb_vorbis gets to parse any of it.
    if (!CheckOggVorbis(c.bytes.data(), c.bytes.size(), header, error)) {
        error = "unreadable or truncated Ogg Vorbis stream (" + error + ")";
        return false;
    }
    int err = 0;
    std::unique_ptr<char[]> arena;
    stb_vorbis* v = OpenInArena(c, arena, kMaxDecoderBytes, err);
    if (!v) {
        error = "unreadable or truncated Ogg Vorbis stream (error " + std::to_string(err) + ")";
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    c.sampleRate = int(info.sample_rate);
    c.channels = info.channels;
    c.sourceFrames = grooble_vorbis_length(v);  // nothing to close: the arena holds it all
    if (c.channels < 1 || c.channels > 2) {
        error = "unsupported channel count " + std::to_string(c.channels);
        return false;
    }
    if (c.sampleRate < 8000 || c.sampleRate > 192000) {
        error = "unsupported sample rate " + std::to_string(c.sampleRate);
        return false;
    }
    if (c.sourceFrames <= 0) {
        error = "empty or truncated Ogg Vorbis stream";
        return false;
    }
    if (c.sourceFrames > kMaxClipSeconds * c.sampleRate) {
        error = "Ogg Vorbis stream longer than " + std::to_string(kMaxClipSeconds / 60) + " minutes (damaged length?)";
        return false;
    }
    return true;
}

// Source-rate decoder into interleaved stereo.
class Source {
public:
    virtual ~Source() = default;
    virtual int Read(float* stereo, int frames) = 0;  // 0 = end
    virtual bool Seek(int64_t frame) = 0;
    // Tells an error from a normal end, since Read comes up short in both cases. ResampledStream
    // reports it through Failed.
    bool failed = false;
};

class WavSource final : public Source {
public:
    explicit WavSource(const EncodedClip& c) : c_(c) {}
    int Read(float* out, int frames) override {
        // Capped by the frames left, so it falls to 0 at the end, which callers take as end of
        // data.
        const int n = int(std::min<int64_t>(frames, c_.sourceFrames - pos_));
        const int bytesPer = c_.bitsPerSample / 8;
        const uint8_t* p = &c_.bytes[c_.dataOffset + size_t(pos_) * c_.channels * bytesPer];
        for (int i = 0; i < n; ++i) {
            float s[2] = {0, 0};
            for (int ch = 0; ch < c_.channels; ++ch, p += bytesPer) s[ch] = Sample(p);
            out[2 * i] = s[0];
            // Mono is copied to both sides, so later stages deal with stereo alone.
            out[2 * i + 1] = c_.channels == 2 ? s[1] : s[0];
        }
        pos_ += n;
        return n;
    }
    bool Seek(int64_t frame) override {
        pos_ = std::clamp<int64_t>(frame, 0, c_.sourceFrames);
        return true;
    }

private:
    float Sample(const uint8_t* p) const {
        switch (c_.bitsPerSample) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1.0 and 255 about
            // 0.992.
            case 8: return (int(p[0]) - 128) / 128.0f;
            case 16: return int16_t(U16(p)) / 32768.0f;
            // The three bytes go into the top of a 32-bit word, so shifting back down by 8 extends
            // the sign: FF FF FF becomes -1, not 16777215.
            case 24: return float(int32_t(uint32_t(p[0] << 8 | p[1] << 16 | uint32_t(p[2]) << 24)) >> 8) / 8388608.0f;
            default:
                if (c_.isFloat) {
                    float f;
                    std::memcpy(&f, p, 4);
                    return f;
                }
                return float(int32_t(U32(p))) / 2147483648.0f;
        }
    }
    const EncodedClip& c_;
    int64_t pos_ = 0;
};

// Decodes through stb_vorbis within one arena that belongs to this object. The constructor can
// fail, so ok() must be checked before Read or Seek, which use the decoder without a null test.
class VorbisSource final : public Source {
public:
    VorbisSource(const EncodedClip& c, std::string& error) : c_(c) {
        int err = 0;
        // Sized once from a probe open, so decoding and seeking never touch the heap. The
        // headers were checked when the clip was probed.
        std::unique_ptr<char[]> probeArena;
        stb_vorbis* probe = OpenInArena(c, probeArena, kMaxDecoderBytes, err);
        if (!probe) {
            error = "unreadable Ogg Vorbis stream";
            return;
        }
        const stb_vorbis_info info = stb_vorbis_get_info(probe);
        // The sizes were copied into `info`, so the probe can go before the real arena is
        // allocated and the two never exist together. `probe` dangles from here on.
        probeArena.reset();
        v_ = OpenInArena(c, arena_,
                         size_t(info.setup_memory_required) + info.setup_temp_memory_required +
                             info.temp_memory_required + 64 * 1024,
                         err);
        if (!v_) error = "unreadable Ogg Vorbis stream (error " + std::to_string(err) + ")";
    }
    // stb_vorbis_close would only walk the arena, which goes with the source.
    bool ok() const { return v_ != nullptr; }
    int Read(float* out, int frames) override {
        int done = 0;
        while (done < frames) {
            // The plane buffers hold kChunkFrames each, so a larger request is served in several
            // rounds.
            const int want = std::min(frames - done, kChunkFrames);
            float* planes[2] = {left_.data(), right_.data()};
            // Once an error has been seen the decoder is not called again; each later Read returns
            // 0.
            const int n = failed ? -1 : grooble_vorbis_samples(v_, c_.channels, planes, want);
            if (n < 0) {
                failed = true;  // a check inside the decoder failed: the data is corrupt
                break;
            }
            // With 100000 frames expected, stopping at 98000 counts as a failure because 98000 +
            // 1024 is still short, while stopping at 99000 passes as a normal end.
            if (n == 0) {
                // Ending well short of the length in the last page: cut or corrupt data.
                failed = pos_ + kChunkFrames < c_.sourceFrames;
                break;
            }
            // For mono the right side reads the left plane, as only one channel was decoded.
            const float* r = c_.channels == 2 ? right_.data() : left_.data();
            for (int i = 0; i < n; ++i) {
                out[2 * (done + i)] = left_[size_t(i)];
                out[2 * (done + i) + 1] = r[i];
            }
            done += n;
            pos_ += n;
        }
        return done;
    }
    bool Seek(int64_t frame) override {
        pos_ = frame;
        if (failed) return false;
        const int r = frame == 0 ? grooble_vorbis_seek_start(v_) : grooble_vorbis_seek(v_, unsigned(frame));
        // A negative result is a decode error and sticks; zero means the seek did not succeed, but
        // the source stays usable.
        failed = r < 0;
        return r > 0;
    }

private:
    const EncodedClip& c_;
    std::unique_ptr<char[]> arena_;
    stb_vorbis* v_ = nullptr;
    std::vector<float> left_ = std::vector<float>(kChunkFrames), right_ = std::vector<float>(kChunkFrames);
    int64_t pos_ = 0;
};

// Pulls 48 kHz frames out of the resampler and feeds it source chunks whenever it runs dry. The
// buffers are sized here, so reading and seeking reuse them.
class ResampledStream final : public ClipStream {
public:
    ResampledStream(const EncodedClip& c, std::unique_ptr<Source> src)
        : c_(c),
          src_(std::move(src)),
          rs_(c.sampleRate, kSampleRate, kChunkFrames),
          chunk_(size_t(kChunkFrames) * 2),
          skip_(size_t(kChunkFrames) * 2) {}

    int Read(float* out, int frames) override {
        // Same rate: the source is already what the mixer wants, no filter and no copy.
        if (rs_.IsPassthrough()) return src_->Read(out, frames);
        int done = 0;
        while (done < frames) {
            const int n = rs_.Pull(out + 2 * done, frames - done);
            done += n;
            // Stops when the request is filled or the resampler has given out its tail. A pull of
            // 0 before that means it needs input, which Refill supplies, or else it marks the end.
            if (done == frames || rs_.Done()) break;
            if (n == 0) Refill();
        }
        return done;
    }

    bool Seek(int64_t frame) override {
        frame = std::clamp<int64_t>(frame, 0, c_.frames);
        if (rs_.IsPassthrough()) return src_->Seek(frame);
        // Feed from 2 filter lengths early so the history is real by `frame`.
        const int64_t in = std::max<int64_t>(0, frame * rs_.down() / rs_.up() - 4 * rs_.halfTaps());
        // Rounded up to the first output frame at or after `in`: 43972 gives 47861, which leaves
        // 139 frames to throw away before 48000.
        const int64_t outStart = (in * rs_.up() + rs_.down() - 1) / rs_.down();
        rs_.Restart(in, outStart);
        if (!src_->Seek(in)) return false;
        // The unwanted frames go through the normal Read, so the filter is left exactly as if
        // playback had come from there.
        for (int64_t left = frame - outStart; left > 0;) {
            const int got = Read(skip_.data(), int(std::min<int64_t>(left, kChunkFrames)));
            if (got == 0) break;
            left -= got;
        }
        return true;
    }

    bool Failed() const override { return src_->failed; }

private:
    void Refill() {
        const int got = src_->Read(chunk_.data(), kChunkFrames);
        // A source that failed also returns 0, so the resampler finishes with what it already has.
        if (got == 0) {
            rs_.Finish();
            return;
        }
        rs_.Push(chunk_.data(), got);
    }
    const EncodedClip& c_;
    std::unique_ptr<Source> src_;
    Resampler rs_;
    std::vector<float> chunk_, skip_;
};

}  // namespace

// Takes over the bytes and resets `out` even when probing fails, so `out` may be partly filled and
// is usable only after a true result.
bool ProbeClip(std::vector<uint8_t> bytes, EncodedClip& out, std::string& error) {
    out = EncodedClip{};
    out.bytes = std::move(bytes);
    const auto& b = out.bytes;
    bool ok = false;
    // The size is tested before each comparison, so short or empty data is never read past its
    // end.
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(&b[8], "WAVE", 4) == 0) {
        out.codec = Codec::Wav;
        ok = ProbeWav(out, error);
    } else if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) {
        out.codec = Codec::Vorbis;
        ok = ProbeVorbis(out, error);
    } else {
        error = b.empty() ? "empty file" : "not a WAV or Ogg Vorbis file";
    }
    if (ok) out.frames = Resampler::OutputFrames(out.sourceFrames, out.sampleRate, kSampleRate);
    return ok;
}

// Expects a clip that ProbeClip accepted. WAV needs no opening step and cannot fail here, while
// Vorbis can still be refused when its decoder is set up.
std::unique_ptr<ClipStream> ClipStream::Open(const EncodedClip& clip, std::string& error) {
    std::unique_ptr<Source> src;
    if (clip.codec == Codec::Wav) {
        src = std::make_unique<WavSource>(clip);
    } else {
        auto v = std::make_unique<VorbisSource>(clip, error);
        if (!v->ok()) return nullptr;
        src = std::move(v);
    }
    return std::make_unique<ResampledStream>(clip, std::move(src));
}

}  // namespace grooble::audio
