// Reads a video file back with libavformat and libavcodec, as a player would: the container,
// each stream's codec, every decoded picture (kept as RGB for the ones asked for) and all of the
// decoded audio (the encoder's priming skipped and its last padding cut, as the file's edit list
// says). For the video tests.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct DecodedVideo {
    std::string error;      // empty when the file was read to its end
    std::string container;  // "mov,mp4,m4a,3gp,3g2,mj2"
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
    double frameRate = 0;                         // frames per second the stream declares
    double seconds = 0;                           // the container's duration
    int64_t frames = 0;                           // pictures decoded
    int64_t firstPts = -1;                        // of the first picture, in frames
    std::vector<std::vector<uint32_t>> pictures;  // RGBA (alpha 255) of the frames asked for, in order
    int sampleRate = 0, channels = 0;
    std::vector<float> audio;  // interleaved stereo
    int64_t audioFrames() const { return int64_t(audio.size()) / 2; }
};

// `keep`: the video frames (0-based, decode order = display order here) to keep as pictures.
DecodedVideo ReadVideo(const std::string& path, const std::set<int64_t>& keep = {});
