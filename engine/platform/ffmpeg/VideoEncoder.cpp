/*
 * Turns pushed pictures into H.264 packets on a worker thread and writes the MP4 in one go at the
 * end. Start builds the encoder state and then the worker; Push and Finish put jobs in one queue
 * under the mutex, and Run takes them out in order, so the finish job is reached after the
 * pictures ahead of it. Video packets stay in memory until then, because the file is written only
 * once the audio is encoded too. A failure on the worker travels as a string up to Run, which
 * stores it before it sets finished_.
 */
#include "engine/platform/ffmpeg/VideoEncoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace grooble::video {

namespace {

constexpr int kSampleRate = 48000;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns its packets and frees them when it goes out of scope, so the early returns on errors need
// no cleanup for packets already collected.
struct PacketList {
    std::vector<AVPacket*> packets;
    ~PacketList() {
        for (AVPacket*& p : packets) av_packet_free(&p);
    }
};

// Moves every packet the encoder has ready into `out`; false on an encoder error.
bool Drain(AVCodecContext* ctx, PacketList& out, std::string& error) {
    for (;;) {
        AVPacket* p = av_packet_alloc();
        const int r = avcodec_receive_packet(ctx, p);
        // EAGAIN means the encoder wants more input, EOF that a flush is complete. Both end the
        // loop as success, and the packet allocated for this try is still empty.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
            av_packet_free(&p);
            return true;
        }
        if (r < 0) {
            av_packet_free(&p);
            error = "the encoder failed: " + AvError(r);
            return false;
        }
        out.packets.push_back(p);
    }
}

}  // namespace

struct VideoEncoder::Codec {
    AVCodecContext* video = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* yuv = nullptr;
    PacketList videoPackets;
    bool hasPicture = false;  // yuv holds a converted picture
    int64_t nextFrame = 0;    // pts of the next video frame to encode

    // The FFmpeg free functions accept null, so a Codec that Start gave up on halfway can be
    // destroyed as well.
    ~Codec() {
        av_frame_free(&yuv);
        sws_freeContext(sws);
        avcodec_free_context(&video);
    }

    bool Convert(const uint32_t* pixels, int width, std::string& error) {
        // The encoder may still hold references to the buffers of frames sent earlier. This call
        // gives yuv buffers of its own in that case; writing into shared ones would change
        // pictures not yet encoded.
        const int r = av_frame_make_writable(yuv);
        if (r < 0) {
            error = "out of memory for a picture: " + AvError(r);
            return false;
        }
        const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(pixels)};
        // Rows are packed without padding at 4 bytes a pixel: 1280 pixels make a stride of 5120
        // bytes.
        const int stride[1] = {width * 4};
        sws_scale(sws, src, stride, 0, yuv->height, yuv->data, yuv->linesize);
        hasPicture = true;
        return true;
    }

    // Encodes whatever picture yuv holds as the next frame. Calling it again without Convert
    // repeats the picture under a new pts, which is how gaps are filled.
    bool EncodeHeld(std::string& error) {
        yuv->pts = nextFrame++;
        const int r = avcodec_send_frame(video, yuv);
        if (r < 0) {
            error = "the video encoder refused a picture: " + AvError(r);
            return false;
        }
        return Drain(video, videoPackets, error);
    }
};

VideoEncoder::VideoEncoder(VideoEncoderOptions options) : options_(options) {}

VideoEncoder::~VideoEncoder() {
    {
        // stop_ changes under the mutex so that a thread between testing its wait condition and
        // falling asleep cannot miss the wake-up. Run tests stop_ only while waiting for a job;
        // once it has taken the finish job, the join below lasts until Run returns.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    room_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool VideoEncoder::Start(std::string& error) {
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are no news for the game's log
    // Kept local until everything has opened: on an early return it is freed and codec_ stays
    // null, which makes Push refuse pictures and Finish report an error.
    auto c = std::make_unique<Codec>();
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264) {
        error = "this FFmpeg has no H.264 encoder";
        return false;
    }
    c->video = avcodec_alloc_context3(h264);
    AVCodecContext* v = c->video;
    v->width = options_.width;
    v->height = options_.height;
    // One tick is one frame, so a pts is simply the frame number: at 30 fps, pts 90 is second 3.
    v->time_base = {1, options_.fps};
    v->framerate = {options_.fps, 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->gop_size = options_.fps * 2;  // a key frame every 2 s: players seek and start quickly
    v->thread_count = options_.encoderThreads;
    v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // MP4 keeps the parameter sets in its header
    // Flat cartoon pictures: x264's animation tuning; the fast preset keeps up on one core.
    av_opt_set(v->priv_data, "preset", "veryfast", 0);
    av_opt_set(v->priv_data, "tune", "animation", 0);
    av_opt_set_int(v->priv_data, "crf", options_.crf, 0);
    if (const int r = avcodec_open2(v, h264, nullptr); r < 0) {
        error = "the H.264 encoder did not open: " + AvError(r);
        return false;
    }
    // Same size in and out, so only the pixel format changes. RGB0 ignores the fourth byte: alpha
    // is dropped, and premultiplied colours come out as if laid over black.
    c->sws = sws_getContext(options_.width, options_.height, AV_PIX_FMT_RGB0, options_.width, options_.height,
                            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    c->yuv = av_frame_alloc();
    c->yuv->format = AV_PIX_FMT_YUV420P;
    c->yuv->width = options_.width;
    c->yuv->height = options_.height;
    if (!c->sws || av_frame_get_buffer(c->yuv, 0) < 0) {
        error = "out of memory for the video's pictures";
        return false;
    }
    // codec_ must be set before the thread starts, as Run dereferences it at once.
    codec_ = std::move(c);
    worker_ = std::thread([this] { Run(); });
    return true;
}

bool VideoEncoder::Push(const uint32_t* pixels, int64_t index) {
    std::unique_lock lock(mutex_);
    // lastIndex_ starts at -1, so frame 0 is accepted. It moves only when a picture is queued, so
    // an index that was dropped may be given again.
    if (!codec_ || finishing_ || index <= lastIndex_) return false;
    if (queue_.size() >= options_.maxQueued) {
        if (!options_.waitWhenFull) {
            ++dropped_;
            return false;
        }
        // The wait releases the mutex, which lets the worker take a job and make room. stop_ ends
        // the wait too, and the picture is then refused.
        room_.wait(lock, [this] { return stop_ || queue_.size() < options_.maxQueued; });
        if (stop_) return false;
    }
    Job job;
    job.pixels.assign(pixels, pixels + size_t(options_.width) * size_t(options_.height));
    job.index = index;
    lastIndex_ = index;
    queue_.push_back(std::move(job));
    lock.unlock();
    wake_.notify_one();
    return true;
}

void VideoEncoder::Finish(VideoFinish request) {
    {
        std::lock_guard lock(mutex_);
        // Only the first call counts; a later one leaves the request the worker may be reading
        // untouched.
        if (finishing_) return;
        finishing_ = true;
        if (!codec_) {
            error_ = "the video was never started";
            finished_ = true;
            return;
        }
        finish_ = std::move(request);
        Job job;
        job.finish = true;
        // The finish job ignores maxQueued, so Finish does not wait for room. finish_ is filled in
        // before the job can be seen, which lets Run read it later without the lock.
        queue_.push_back(std::move(job));
        // The pictures still queued, the frames to fill, the card, then audio and muxing.
        workTotal_ = int64_t(queue_.size()) + std::max<int64_t>(0, finish_.frames - lastIndex_) + finish_.cardFrames +
                     (finish_.frames + finish_.cardFrames) / 4 + 1;
    }
    wake_.notify_one();
}

std::string VideoEncoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

double VideoEncoder::progress() const {
    // 1 is reserved for finished_; the quotient below stops at 0.99.
    if (finished_) return 1;
    const int64_t total = workTotal_.load();
    return total > 0 ? std::clamp(double(workDone_.load()) / double(total), 0.0, 0.99) : 0;
}

void VideoEncoder::Fail(const std::string& why) {
    std::lock_guard lock(mutex_);
    // The first reason is kept, since later errors tend to follow from it.
    if (error_.empty()) error_ = why;
}

namespace {

// The take's audio, then silence to `totalSamples`, as AAC packets.
bool EncodeAudio(const VideoFinish& f, int64_t totalSamples, int bitrate, AVCodecContext*& ctx, PacketList& out,
                 std::string& error) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) {
        error = "this FFmpeg has no AAC encoder";
        return false;
    }
    // ctx belongs to the caller even when this function fails: Run frees it, after Mux has read
    // the stream parameters from it.
    ctx = avcodec_alloc_context3(aac);
    ctx->sample_rate = kSampleRate;
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&ctx->ch_layout, 2);
    ctx->bit_rate = bitrate;
    ctx->time_base = {1, kSampleRate};
    ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(ctx, aac, nullptr); r < 0) {
        error = "the AAC encoder did not open: " + AvError(r);
        return false;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = ctx->sample_fmt;
    // frame_size is set by avcodec_open2, so the frame can be laid out only after the encoder is
    // open.
    frame->nb_samples = ctx->frame_size;
    frame->sample_rate = kSampleRate;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    if (!ok) error = "out of memory for the audio";
    for (int64_t at = 0; ok && at < totalSamples; at += ctx->frame_size) {
        ok = av_frame_make_writable(frame) >= 0;
        if (!ok) break;
        // The last frame may be short: with a frame_size of 1024, 48000 samples make 46 full
        // frames and one of 896.
        frame->nb_samples = int(std::min<int64_t>(ctx->frame_size, totalSamples - at));
        auto* left = reinterpret_cast<float*>(frame->data[0]);
        auto* right = reinterpret_cast<float*>(frame->data[1]);
        for (int i = 0; i < frame->nb_samples; ++i) {
            const int64_t s = at + i;
            // Splits the interleaved samples into one plane per channel and scales them to floats:
            // 16384 becomes 0.5, -32768 becomes -1. Past audioFrames the source is not read, so a
            // take without audio may leave stereo null.
            const bool take = s < f.audioFrames;
            left[i] = take ? float(f.stereo[2 * s]) / 32768.f : 0.f;
            right[i] = take ? float(f.stereo[2 * s + 1]) / 32768.f : 0.f;
        }
        frame->pts = at;
        if (const int r = avcodec_send_frame(ctx, frame); r < 0) {
            error = "the AAC encoder refused the audio: " + AvError(r);
            ok = false;
        }
        ok = ok && Drain(ctx, out, error);
    }
    av_frame_free(&frame);
    if (!ok) return false;
    // A null frame starts the flush; without it the packets the encoder still holds back would be
    // missing from the end of the sound.
    avcodec_send_frame(ctx, nullptr);
    return Drain(ctx, out, error);
}

// Both streams into one MP4, in time order, the index at the front (players start at once).
bool Mux(const std::string& path, AVCodecContext* video, PacketList& vp, AVCodecContext* audio, PacketList& ap,
         std::atomic<int64_t>& done, std::string& error) {
    AVFormatContext* oc = nullptr;
    if (const int r = avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()); r < 0 || !oc) {
        error = "no MP4 writer: " + AvError(r);
        return false;
    }
    AVStream* vs = avformat_new_stream(oc, nullptr);
    AVStream* as = avformat_new_stream(oc, nullptr);
    bool ok = vs && as && avcodec_parameters_from_context(vs->codecpar, video) >= 0 &&
              avcodec_parameters_from_context(as->codecpar, audio) >= 0;
    if (ok) {
        // These time bases are only a wish: avformat_write_header may choose others, so the
        // packets are rescaled after it, to the base the stream then has.
        vs->time_base = video->time_base;
        vs->avg_frame_rate = video->framerate;
        as->time_base = audio->time_base;
    }
    if (ok) {
        if (const int r = avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE); r < 0) {
            error = AvError(r);
            ok = false;
        }
    } else {
        error = "the streams could not be described";
    }
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "movflags", "+faststart", 0);
    // The edit lists that cut the audio's priming and padding count in the movie's time scale:
    // at the default 1/1000 s the length would round to the millisecond, not the sample.
    av_dict_set(&opts, "movie_timescale", "48000", 0);
    if (ok) {
        if (const int r = avformat_write_header(oc, &opts); r < 0) {
            error = "the MP4 header could not be written: " + AvError(r);
            ok = false;
        }
    }
    av_dict_free(&opts);
    size_t i = 0, j = 0;
    while (ok && (i < vp.packets.size() || j < ap.packets.size())) {
        // Picks the stream whose next packet has the earlier dts; a tie goes to the video, and
        // when one list is used up the other supplies the rest. Video dts 30 at 1/30 s is 1 s,
        // audio dts 47104 at 1/48000 s about 0.98 s, so the audio goes first.
        const bool videoNext = j == ap.packets.size() ||
                               (i < vp.packets.size() && av_compare_ts(vp.packets[i]->dts, video->time_base,
                                                                       ap.packets[j]->dts, audio->time_base) <= 0);
        AVPacket* p = videoNext ? vp.packets[i++] : ap.packets[j++];
        AVStream* s = videoNext ? vs : as;
        av_packet_rescale_ts(p, videoNext ? video->time_base : audio->time_base, s->time_base);
        p->stream_index = s->index;
        // The muxer takes over the packet's data and leaves the packet blank; the AVPacket itself
        // stays in its list, which frees it later.
        if (const int r = av_interleaved_write_frame(oc, p); r < 0) {
            error = "writing the video failed: " + AvError(r);
            ok = false;
        }
        if ((i + j) % 4 == 0) ++done;
    }
    if (ok) {
        if (const int r = av_write_trailer(oc); r < 0) {
            error = "finishing the video failed: " + AvError(r);
            ok = false;
        }
    }
    // pb is null when the file could not be opened. avformat_free_context does not close it, so
    // that happens first.
    if (oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

}  // namespace

void VideoEncoder::Run() {
    Codec& c = *codec_;
    std::string why;
    auto encode = [&] {
        ++encoded_;
        return c.EncodeHeld(why);
    };
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        room_.notify_one();
        if (job.finish) break;
        ++workDone_;
        // Jobs are still taken after a failure, so a Push waiting for room goes on and the finish
        // job is reached.
        if (!why.empty()) continue;  // failed: the rest is let go
        // Frames never given hold the picture before them; before the first picture, the first.
        bool ok = true;
        // With frame 2 encoded last and a job for 5, frames 3 and 4 repeat the held picture, then
        // 5 gets the new one. If the first job is for 4, this loop is skipped and frames 0 to 4
        // all show that picture.
        if (c.hasPicture)
            while (ok && c.nextFrame < job.index) ok = encode();
        ok = ok && c.Convert(job.pixels.data(), options_.width, why);
        while (ok && c.nextFrame <= job.index) ok = encode();
    }

    // Read without the lock: Finish wrote it before queueing the job that led here and does not
    // change it afterwards.
    const VideoFinish& f = finish_;
    bool ok = why.empty();
    if (ok && !c.hasPicture) {
        // Not one picture came: black frames keep the length.
        std::vector<uint32_t> black(size_t(options_.width) * size_t(options_.height), 0xff000000u);
        ok = c.Convert(black.data(), options_.width, why);
    }
    // Holds the last picture up to the take's length: with 300 frames and 297 encoded last, 298
    // and 299 are added.
    for (; ok && c.nextFrame < f.frames; ++workDone_) ok = encode();
    c.nextFrame = std::max(c.nextFrame, f.frames);
    // A card of the wrong size is not converted; the card's frames then show the last picture.
    if (ok && f.cardFrames > 0 && f.card.size() == size_t(options_.width) * size_t(options_.height))
        ok = c.Convert(f.card.data(), options_.width, why);
    for (int k = 0; ok && k < f.cardFrames; ++k, ++workDone_) ok = encode();
    if (ok) {
        // Flushes the frames the encoder holds back for reordering and lookahead before the
        // packets go to Mux.
        avcodec_send_frame(c.video, nullptr);
        ok = Drain(c.video, c.videoPackets, why);
    }
    AVCodecContext* audio = nullptr;
    PacketList audioPackets;
    // 1600 samples at 30 fps, so 300 frames and a 60-frame card need 576000 samples, 12 s. The
    // division is exact when fps divides 48000.
    const int64_t samplesPerFrame = kSampleRate / options_.fps;
    ok = ok &&
         EncodeAudio(f, (f.frames + f.cardFrames) * samplesPerFrame, options_.audioBitrate, audio, audioPackets, why);
    ok = ok && Mux(f.path, c.video, c.videoPackets, audio, audioPackets, workDone_, why);
    avcodec_free_context(&audio);
    // The order matters: the error is stored and the audio's owner released before finished_ is
    // set, so whoever sees finished() can rely on error().
    if (!ok) Fail(why);
    finish_.owner.reset();
    finished_ = true;
}

}  // namespace grooble::video
