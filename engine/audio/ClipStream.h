// Decoding of encoded clip data (WAV PCM/float, Ogg Vorbis) into the mixer's
// format: 48 kHz interleaved stereo float. EncodedClip is immutable once
// probed and may be read from any thread. A ClipStream is one playback cursor:
// created on the main thread (it allocates), then read and sought by a single
// thread (the render thread for streamed clips) without allocating.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace grooble::audio {

enum class Codec { Wav, Vorbis };

struct EncodedClip {
    std::vector<uint8_t> bytes;
    Codec codec = Codec::Wav;
    int sampleRate = 0;        // Hz of the file
    int channels = 0;          // 1 or 2
    int64_t sourceFrames = 0;  // frames at the file's rate
    int64_t frames = 0;        // frames at 48 kHz
    // WAV only.
    size_t dataOffset = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

// Reads the header; on failure returns false and sets `error` (no path in it).
bool ProbeClip(std::vector<uint8_t> bytes, EncodedClip& out, std::string& error);

class ClipStream {
public:
    virtual ~ClipStream() = default;
    // Opens a cursor at frame 0; nullptr and `error` set when the data is unreadable.
    static std::unique_ptr<ClipStream> Open(const EncodedClip& clip, std::string& error);

    // Up to `frames` 48 kHz stereo frames into `out`; fewer only at the end.
    virtual int Read(float* out, int frames) = 0;
    // Positions the cursor at a 48 kHz frame (sample-exact).
    virtual bool Seek(int64_t frame) = 0;
    // True when the last Read met a decode error (corrupt or truncated data).
    virtual bool Failed() const = 0;
};

}  // namespace grooble::audio
