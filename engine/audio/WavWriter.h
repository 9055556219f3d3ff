// Writes interleaved stereo float frames at 48 kHz to a 16-bit PCM or 32-bit
// float WAV file, appending as it goes (a long session never sits in memory).
// One thread: whoever renders the offline mix.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace grooble::audio {

// The 16-bit sample every 16-bit writer of the mix uses, so files of the same frames match.
inline int16_t ToPcm16(float s) { return int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)); }

class WavWriter {
public:
    enum class Format { Pcm16, Float32 };
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False with `error` naming the path when the file cannot be created.
    bool Open(const std::string& path, Format format, std::string& error);
    void Write(const float* stereo, int frames);
    // Patches the header sizes and closes; false when a write failed.
    bool Close();
    bool isOpen() const { return file_ != nullptr; }
    int64_t frames() const { return frames_; }

private:
    void WriteHeader();
    std::FILE* file_ = nullptr;
    Format format_ = Format::Pcm16;
    int64_t frames_ = 0;
    bool failed_ = false;
};

// The 44-byte header of a 16-bit stereo 48 kHz WAV file of `frames` frames.
std::vector<uint8_t> Wav16Header(int64_t frames);

// Whole-buffer convenience (tests, tools).
bool WriteWav(const std::string& path, const float* stereo, int64_t frames, WavWriter::Format format,
              std::string& error);

}  // namespace grooble::audio
