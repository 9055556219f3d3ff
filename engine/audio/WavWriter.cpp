/*
 * Streams interleaved float audio to a WAV file as 16-bit PCM or 32-bit float, and builds a
 * standalone 16-bit header. Opening writes a 44-byte header for zero frames, each write appends
 * samples and counts frames, and closing rewrites the header with the final count. Write errors
 * collect in one flag, which the close reports.
 */
#include "engine/audio/WavWriter.h"

#include "engine/core/FileIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/AudioFormat.h"

namespace grooble::audio {
namespace {

// Shifting stores the low byte first whatever the host's byte order, as RIFF requires: 0x1234
// becomes 34 12 00 00.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

// The result is dropped here, so a caller that needs to know about write errors must call Close
// itself.
WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, Format format, std::string& error) {
    Close();
    std::string why;
    file_ = OpenOutputFile(path, false, &why);
    if (!file_) {
        error = "cannot create WAV file " + why;
        return false;
    }
    format_ = format;
    frames_ = 0;
    failed_ = false;
    WriteHeader();
    return true;
}

void WavWriter::WriteHeader() {
    const int bytesPerSample = format_ == Format::Pcm16 ? 2 : 4;
    const uint32_t dataBytes = uint32_t(std::min<int64_t>(frames_ * kChannels * bytesPerSample, 0xFFFFFFF0));
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    // Format tag 1 is integer PCM, 3 is IEEE float.
    Put16(h + 20, format_ == Format::Pcm16 ? 1 : 3);
    Put16(h + 22, kChannels);
    Put32(h + 24, kSampleRate);
    Put32(h + 28, uint32_t(kSampleRate * kChannels * bytesPerSample));
    Put16(h + 32, uint16_t(kChannels * bytesPerSample));
    Put16(h + 34, uint16_t(bytesPerSample * 8));
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
    std::fseek(file_, 0, SEEK_SET);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
    // Back to the end, so that the next Write appends after the header.
    std::fseek(file_, 0, SEEK_END);
}

void WavWriter::Write(const float* stereo, int frames) {
    if (!file_ || frames <= 0) return;
    const size_t n = size_t(frames) * kChannels;
    if (format_ == Format::Float32) {
        if (std::fwrite(stereo, sizeof(float), n, file_) != n) failed_ = true;
    } else {
        std::vector<uint8_t> bytes(n * 2);
        for (size_t i = 0; i < n; ++i) Put16(&bytes[2 * i], uint16_t(ToPcm16(stereo[i])));
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    }
    frames_ += frames;
}

bool WavWriter::Close() {
    if (!file_) return !failed_;
    WriteHeader();
    // fclose flushes buffered data, so a full disk may show only here.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

std::vector<uint8_t> Wav16Header(int64_t frames) {
    const uint32_t dataBytes = uint32_t(frames * kChannels * 2);
    std::vector<uint8_t> out(44);
    uint8_t* h = out.data();
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, kChannels);
    Put32(h + 24, kSampleRate);
    Put32(h + 28, uint32_t(kSampleRate * kChannels * 2));
    Put16(h + 32, uint16_t(kChannels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
    return out;
}

bool WriteWav(const std::string& path, const float* stereo, int64_t frames, WavWriter::Format format,
              std::string& error) {
    WavWriter w;
    if (!w.Open(path, format, error)) return false;
    // Blocks keep the count within an int and bound Write's conversion buffer: 150000 frames go as
    // 65536, 65536 and 18928.
    for (int64_t done = 0; done < frames;) {
        const int n = int(std::min<int64_t>(frames - done, 65536));
        w.Write(stereo + done * kChannels, n);
        done += n;
    }
    if (!w.Close()) {
        error = "write failed for WAV file " + path;
        return false;
    }
    return true;
}

}  // namespace grooble::audio
