/*
 * Makes audio test data in memory: tones as float samples, the same samples packed as WAV or Ogg
 * Vorbis files, and a way to put such bytes on disk. Samples are interleaved throughout, so
 * channel c of frame i is at i * channels + c. The usual path is Sine into an encoder, then its
 * bytes into a decoder or WriteFile.
 */
#include "tests/audio/AudioTestUtil.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace grooble::audio::testing {
namespace {

// Writes the lowest byte first, as WAV needs: 0x0102 in 2 bytes gives 02 01. Negative samples
// arrive as two's complement, so -1 in 3 bytes gives FF FF FF.
void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Copies exactly four characters, hence the space in "fmt ".
void Tag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

}  // namespace

// Each channel runs 0.5 radians ahead of the one before, so swapped or merged channels can be told
// apart.
std::vector<float> Sine(double hz, int rate, int channels, int64_t frames, float amp) {
    std::vector<float> out(size_t(frames) * channels);
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[size_t(i) * channels + c] = amp * float(std::sin(2 * M_PI * hz * double(i) / rate + c * 0.5));
    return out;
}

std::vector<uint8_t> MakeWav(const std::vector<float>& x, int rate, int channels, WavKind kind) {
    const int bytes = kind == WavKind::Pcm16 ? 2 : kind == WavKind::Pcm24 ? 3 : 4;
    std::vector<uint8_t> b;
    const uint32_t data = uint32_t(x.size() * bytes);
    Tag(b, "RIFF");
    // The size after this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the data
    // header, then the samples.
    Put(b, 36 + data, 4);
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    Put(b, 16, 4);
    // Format code 3 is float and 1 is integer PCM.
    Put(b, kind == WavKind::Float32 ? 3 : 1, 2);
    Put(b, uint32_t(channels), 2);
    Put(b, uint32_t(rate), 4);
    // Bytes per second, then bytes per frame: 48000 Hz stereo in 16 bits gives 192000 and 4.
    Put(b, uint32_t(rate * channels * bytes), 4);
    Put(b, uint32_t(channels * bytes), 2);
    Put(b, uint32_t(bytes * 8), 2);
    Tag(b, "data");
    Put(b, data, 4);
    for (float s : x) {
        if (kind == WavKind::Float32) {
            // Float samples keep their exact bits and are not clamped.
            uint32_t u;
            std::memcpy(&u, &s, 4);
            Put(b, u, 4);
        } else {
            const double scale = kind == WavKind::Pcm16 ? 32767.0 : 8388607.0;
            // Clamped first, so 1.5 becomes 32767 in 16 bits instead of wrapping round to a
            // negative value.
            Put(b, uint32_t(int32_t(std::lround(std::clamp(s, -1.0f, 1.0f) * scale))), bytes);
        }
    }
    return b;
}

// Encodes with variable bitrate at the given quality and throws if the encoder does not accept the
// settings.
std::vector<uint8_t> MakeOgg(const std::vector<float>& x, int rate, int channels, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    std::vector<uint8_t> out;
    // The page points into the stream's own buffers, which the next call may reuse, so its bytes
    // are copied out at once.
    auto emit = [&](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    // Flushing after the three header packets makes the audio start on a new page, as Ogg Vorbis
    // requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) emit(og);
    const int64_t frames = int64_t(x.size()) / channels;
    const int64_t chunk = 4096;
    // Feeds chunks until none are left, then goes round once more: 10000 frames go in as 4096,
    // 4096, 1808 and 0.
    for (int64_t pos = 0;;) {
        const int64_t n = std::min(chunk, frames - pos);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (int64_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = x[size_t(pos + i) * channels + c];
        }
        // Writing 0 frames tells the encoder that the stream ends, so the loop may break only
        // after this call and after the blocks it releases are drained.
        vorbis_analysis_wrote(&vd, int(std::max<int64_t>(n, 0)));
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) emit(og);
            }
        }
        if (n <= 0) break;
        pos += n;
    }
    while (ogg_stream_flush(&os, &og)) emit(og);
    // The block and the encoder state refer to the info, so it is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string TempPath(const std::string& name) {
    // The process id keeps test programs running side by side apart; a folder that already exists
    // is simply used again.
    const auto dir = std::filesystem::temp_directory_path() / ("grooble_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace grooble::audio::testing
