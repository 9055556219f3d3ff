// Checks an Ogg Vorbis file's headers before stb_vorbis sees them. stb_vorbis trusts the
// lengths and counts in the header packets: a crafted comment header makes it free
// uninitialised pointers, write before a buffer or allocate gigabytes, and a crafted setup
// header overflows its size sums. This walks the pages that carry the three header packets
// (structure and CRC) and the packets themselves bit by bit, with the limits of the Vorbis I
// format and sizes no encoder comes near, so what reaches the decoder has header fields it can
// trust. Audio pages are left to the decoder, which reads them within the packet bounds (a cut
// file is found when it is decoded). Pure function of the bytes; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace grooble::audio {

struct OggVorbisInfo {
    int channels = 0;
    int sampleRate = 0;  // Hz
};

// Longest clip accepted, so a crafted granule position cannot ask for a huge PCM buffer.
inline constexpr int64_t kMaxClipSeconds = 30 * 60;

// True when the headers make one well-formed Vorbis stream of 1 or 2 channels at 8-192 kHz;
// else false and `error` says what is wrong (no path in it).
bool CheckOggVorbis(const uint8_t* data, size_t size, OggVorbisInfo& info, std::string& error);

// Ogg's page checksum (CRC-32, polynomial 0x04c11db7, not reflected) over `size` bytes, as
// stored in a page whose checksum field reads zero.
uint32_t OggCrc(const uint8_t* data, size_t size);

}  // namespace grooble::audio
