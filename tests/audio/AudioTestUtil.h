// Test and benchmark helpers: synthesised signals and encoders that make WAV
// and Ogg Vorbis bytes in memory (libvorbisenc), so no sample files are needed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace grooble::audio::testing {

// A decoded clip as interleaved stereo float, whatever its stored format (mono is on both sides).
inline std::vector<float> Stereo(const AudioClip& clip) {
    std::vector<float> out;
    if (!clip || !clip.data()->pcm) return out;
    const ClipPcm& p = *clip.data()->pcm;
    out.resize(size_t(p.frames()) * 2);
    for (int64_t i = 0; i < p.frames(); ++i)
        for (int c = 0; c < 2; ++c) out[size_t(i) * 2 + size_t(c)] = p.Sample(i, c);
    return out;
}

enum class WavKind { Pcm16, Pcm24, Float32 };

// Interleaved `channels` samples of a sine at `hz`, amplitude `amp`.
std::vector<float> Sine(double hz, int rate, int channels, int64_t frames, float amp = 0.5f);
std::vector<uint8_t> MakeWav(const std::vector<float>& interleaved, int rate, int channels, WavKind kind);
std::vector<uint8_t> MakeOgg(const std::vector<float>& interleaved, int rate, int channels, float quality = 0.4f);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string TempPath(const std::string& name);

}  // namespace grooble::audio::testing
