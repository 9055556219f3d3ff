// Interleaved float samples into OGG Vorbis and 16-bit WAV bytes.
#include "tools/contentgen/Audio.h"
#include "tools/contentgen/AudioSynth.h"

#include <algorithm>
#include <cmath>

#include <vorbis/vorbisenc.h>

namespace grooble::contentgen {

using namespace synth;  // kSr

// Turns interleaved float samples into complete files in memory, through libvorbis and libogg for
// OGG and by hand for WAV. EncodeOgg writes the header pages first, then feeds blocks of at most
// 1024 frames and drains what is ready after each: analysis blocks become packets, packets fill
// pages, and pages are appended to the result. EncodeWav16 writes a fixed header and then the
// samples, low byte first whatever the host's byte order.
std::vector<uint8_t> EncodeOgg(const std::vector<float>& x, int channels, float quality, uint32_t serial) {
    std::vector<uint8_t> bytes;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // libvorbis ties its low-pass to the quality; the clips keep theirs above 17 kHz.
    double lowpassKhz = kClipLowpassKhz;
    // The low-pass can only be changed between the setup call and setup_init, which freezes the
    // encoder's settings.
    if (vorbis_encode_setup_vbr(&vi, channels, kSampleRate, quality) != 0 ||
        vorbis_encode_ctl(&vi, OV_ECTL_LOWPASS_SET, &lowpassKhz) != 0 || vorbis_encode_setup_init(&vi) != 0)
        throw ContentError("vorbis: cannot set up the encoder");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    ogg_page og;
    // A page is its header followed by its body. The flush after the three header packets closes
    // their page, because Vorbis audio must begin on a fresh one.
    auto put = [&](const ogg_page& p) {
        bytes.insert(bytes.end(), p.header, p.header + p.header_len);
        bytes.insert(bytes.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) put(og);
    const int64_t frames = x.size() / channels;
    int64_t pos = 0;
    bool eos = false;
    while (!eos) {
        const int n = static_cast<int>(std::min<int64_t>(1024, frames - pos));
        if (n > 0) {
            // libvorbis wants one array per channel, so the interleaved samples are split here.
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = x[(pos + i) * channels + c];
            vorbis_analysis_wrote(&vd, n);
            pos += n;
        } else {
            // Writing zero frames declares the end of input; the encoder then releases its last
            // blocks and marks the final packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Once input has run out, a partly filled last page is forced out. Setting eos afterwards
        // ends the loop even if no page carried the mark.
        if (n <= 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) {
                put(og);
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return bytes;
}

std::vector<uint8_t> EncodeWav16(const std::vector<float>& x, int channels) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(v & 0xff);
        b.push_back(v >> 8);
    };
    const uint32_t data = static_cast<uint32_t>(x.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of the 44-byte header plus the
    // samples.
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(kSampleRate);
    u32(kSampleRate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (float v : x) {
        // Clamping before scaling keeps loud samples from wrapping round: 1.3 becomes 32767, -1.0
        // becomes -32767 and 0.5 becomes 16384.
        const int s = static_cast<int>(std::lrint(std::clamp(v, -1.f, 1.f) * 32767));
        u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return b;
}

}  // namespace grooble::contentgen
