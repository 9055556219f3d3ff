/*
 * Decodes a whole video file into one DecodedVideo in a single pass. ReadVideo opens the
 * container, sets up one Decoder for video and one for audio, then hands each packet to the
 * decoder of its stream and collects whatever frames come out. After the last packet both decoders
 * are drained, and the audio is cut to the length its stream declares. Failures are reported
 * through the result's error text.
 */
#include "tests/video/Mp4Reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

struct Decoder {
    AVCodecContext* ctx = nullptr;
    int stream = -1;
    // Also runs when Open failed or was never reached: avcodec_free_context accepts a null
    // context.
    ~Decoder() { avcodec_free_context(&ctx); }
    bool Open(AVFormatContext* fc, AVMediaType type, std::string& name) {
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(fc, type, -1, -1, &codec, 0);
        if (stream < 0 || !codec) return false;
        ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fc->streams[stream]->codecpar);
        // Gives the decoder the unit of the packets' timestamps, which it can't learn from the
        // codec parameters.
        ctx->pkt_timebase = fc->streams[stream]->time_base;
        name = codec->name;
        return avcodec_open2(ctx, codec, nullptr) >= 0;
    }
};

}  // namespace

DecodedVideo ReadVideo(const std::string& path, const std::set<int64_t>& keep) {
    DecodedVideo out;
    AVFormatContext* fc = nullptr;
    // On failure libavformat leaves `fc` null, so there is nothing to close on this return.
    if (avformat_open_input(&fc, path.c_str(), nullptr, nullptr) < 0) {
        out.error = "cannot open " + path;
        return out;
    }
    Decoder video, audio;
    if (avformat_find_stream_info(fc, nullptr) < 0 || !video.Open(fc, AVMEDIA_TYPE_VIDEO, out.videoCodec) ||
        !audio.Open(fc, AVMEDIA_TYPE_AUDIO, out.audioCodec)) {
        out.error = "no video and audio stream to decode";
        avformat_close_input(&fc);
        return out;
    }
    out.container = fc->iformat->name;
    out.seconds = double(fc->duration) / AV_TIME_BASE;
    out.width = video.ctx->width;
    out.height = video.ctx->height;
    out.frameRate = av_q2d(fc->streams[video.stream]->avg_frame_rate);
    out.sampleRate = audio.ctx->sample_rate;
    out.channels = audio.ctx->ch_layout.nb_channels;
    const AVRational vtb = fc->streams[video.stream]->time_base;
    SwsContext* sws = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto take = [&](Decoder& d) {
        while (avcodec_receive_frame(d.ctx, frame) >= 0) {
            if (&d == &video) {
                // Converts stream ticks to 1/30 s frames: with a time base of 1/15360, timestamp
                // 512 becomes 1.
                if (out.firstPts < 0) out.firstPts = av_rescale_q(frame->best_effort_timestamp, vtb, {1, 30});
                // `out.frames` is still the 0-based index of this picture, as it is counted only
                // below, kept or not.
                if (keep.count(out.frames)) {
                    sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                               frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                               nullptr, nullptr);
                    std::vector<uint32_t> rgba(size_t(frame->width) * size_t(frame->height));
                    uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(rgba.data())};
                    // Rows are packed without padding, 4 bytes a pixel: a 320-pixel row takes 1280
                    // bytes.
                    const int stride[1] = {frame->width * 4};
                    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                    out.pictures.push_back(std::move(rgba));
                }
                ++out.frames;
            } else if (frame->format == AV_SAMPLE_FMT_FLTP && frame->ch_layout.nb_channels == 2) {
                // Planar audio has one plane per channel; the loop weaves them into left, right
                // pairs.
                const auto* l = reinterpret_cast<const float*>(frame->data[0]);
                const auto* r = reinterpret_cast<const float*>(frame->data[1]);
                for (int i = 0; i < frame->nb_samples; ++i) {
                    out.audio.push_back(l[i]);
                    out.audio.push_back(r[i]);
                }
            } else {
                out.error = "audio is not planar float stereo";
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(fc, packet) >= 0) {
        Decoder* d = packet->stream_index == video.stream   ? &video
                     : packet->stream_index == audio.stream ? &audio
                                                            : nullptr;
        // Taking every ready frame after each packet leaves the decoder free to accept the next
        // one.
        if (d && avcodec_send_packet(d->ctx, packet) >= 0) take(*d);
        av_packet_unref(packet);
    }
    for (Decoder* d : {&video, &audio}) {
        // A null packet starts draining: the decoder gives out the frames it held back, without
        // which the last pictures or samples would be lost.
        avcodec_send_packet(d->ctx, nullptr);
        take(*d);
    }
    // The last packet's padding is the player's to drop: the stream's length (its edit list) ends it.
    const AVStream* as = fc->streams[audio.stream];
    if (as->duration > 0) {
        const int64_t length = av_rescale_q(as->duration, as->time_base, {1, out.sampleRate});
        // Two floats per sample frame, and it only ever shortens: with a length of 67200, 67584
        // decoded frames (135168 floats) are cut to 134400.
        if (length * 2 < int64_t(out.audio.size())) out.audio.resize(size_t(length) * 2);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(sws);
    avformat_close_input(&fc);
    return out;
}
