// The encoder's rules, on small synthetic videos read back with libavcodec: a frame that gets
// no picture holds the one before, the card closes the video, a full queue drops pictures but
// never frames, the audio starts on the take's first sample and lasts as long as the video,
// and a file that cannot be written is an error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/platform/ffmpeg/VideoEncoder.h"
#include "tests/video/Mp4Reader.h"

namespace {

namespace fs = std::filesystem;
using grooble::video::VideoEncoder;
using grooble::video::VideoEncoderOptions;
using grooble::video::VideoFinish;

constexpr int kW = 320, kH = 180;
constexpr uint32_t kRed = 0xff2020e0u, kBlue = 0xffe02020u, kGreen = 0xff20c020u;  // ABGR in memory order RGBA

std::vector<uint32_t> Solid(uint32_t c) { return std::vector<uint32_t>(size_t(kW) * kH, c); }

// Mean distance per channel between a decoded picture's centre and a colour.
double Distance(const std::vector<uint32_t>& picture, uint32_t c) {
    double sum = 0;
    int n = 0;
    for (int y = kH / 4; y < kH * 3 / 4; ++y)
        for (int x = kW / 4; x < kW * 3 / 4; ++x, ++n) {
            const uint32_t p = picture[size_t(y) * kW + x];
            for (int s = 0; s < 24; s += 8) sum += std::abs(int((p >> s) & 255) - int((c >> s) & 255));
        }
    return sum / (3.0 * n);
}

class VideoEncoderFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("grooble_video_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    static VideoEncoderOptions Small() { return {.width = kW, .height = kH, .waitWhenFull = true}; }
    // Finishes and waits for the file; the encoder's error.
    static std::string Finish(VideoEncoder& e, VideoFinish f) {
        e.Finish(std::move(f));
        for (int i = 0; i < 6000 && !e.finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return e.finished() ? e.error() : "never finished";
    }
    fs::path dir;
};

TEST_F(VideoEncoderFile, AFrameWithoutItsPictureHoldsTheOneBeforeAndTheCardCloses) {
    VideoEncoder e(Small());
    std::string error;
    ASSERT_TRUE(e.Start(error)) << error;
    const auto red = Solid(kRed), blue = Solid(kBlue);
    ASSERT_TRUE(e.Push(red.data(), 0));
    ASSERT_TRUE(e.Push(blue.data(), 10));
    EXPECT_FALSE(e.Push(red.data(), 10));  // indexes only grow
    const std::vector<int16_t> quiet(20 * 1600 * 2, 0);
    ASSERT_EQ(Finish(e, {.path = (dir / "a.mp4").string(),
                         .frames = 20,
                         .card = Solid(kGreen),
                         .cardFrames = 5,
                         .stereo = quiet.data(),
                         .audioFrames = 20 * 1600,
                         .owner = {}}),
              "");
    const DecodedVideo v = ReadVideo((dir / "a.mp4").string(), {0, 9, 10, 19, 20, 24});
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.videoCodec, "h264");
    EXPECT_EQ(v.audioCodec, "aac");
    EXPECT_EQ(v.width, kW);
    EXPECT_EQ(v.frames, 25);
    EXPECT_EQ(v.firstPts, 0);
    EXPECT_DOUBLE_EQ(v.frameRate, 30);
    ASSERT_EQ(v.pictures.size(), 6u);
    const uint32_t expected[] = {kRed, kRed, kBlue, kBlue, kGreen, kGreen};
    for (size_t i = 0; i < 6; ++i) EXPECT_LT(Distance(v.pictures[i], expected[i]), 12) << "kept picture " << i;
}

TEST_F(VideoEncoderFile, AudioStartsOnTheFirstSampleAndLastsAsLongAsTheVideo) {
    // A second of noise, then silence: the decoded copy must line up at lag 0 (noise is no test of
    // the coder's fidelity, music is: see RecordVideo) and end with the video.
    constexpr int64_t kTake = 62400, kFrames = 39, kCard = 3;  // 1.3 s = 39 frames of 1600 samples
    std::vector<int16_t> take(size_t(kTake) * 2, 0);
    uint32_t seed = 7;
    for (int64_t i = 0; i < 48000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        take[size_t(2 * i)] = take[size_t(2 * i + 1)] = int16_t(int32_t(seed >> 16) - 32768) / 4;
    }
    VideoEncoder e(Small());
    std::string error;
    ASSERT_TRUE(e.Start(error)) << error;
    const auto red = Solid(kRed);
    ASSERT_TRUE(e.Push(red.data(), 0));
    ASSERT_EQ(Finish(e, {.path = (dir / "a.mp4").string(),
                         .frames = kFrames,
                         .card = Solid(kGreen),
                         .cardFrames = kCard,
                         .stereo = take.data(),
                         .audioFrames = kTake,
                         .owner = {}}),
              "");
    const DecodedVideo v = ReadVideo((dir / "a.mp4").string());
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.frames, kFrames + kCard);
    EXPECT_EQ(v.sampleRate, 48000);
    EXPECT_EQ(v.channels, 2);
    EXPECT_EQ(v.audioFrames(), (kFrames + kCard) * 1600);
    EXPECT_NEAR(v.seconds, double(kFrames + kCard) / 30, 0.002);
    ASSERT_GE(v.audioFrames(), kTake);
    auto correlation = [&](int lag) {
        double sum = 0;
        for (int64_t i = 2000; i < 46000; ++i)
            sum += double(take[size_t(2 * i)]) / 32768 * v.audio[size_t(2 * (i + lag))];
        return sum;
    };
    const double atZero = correlation(0);
    for (int lag : {-3, -2, -1, 1, 2, 3, 1024, -1024}) EXPECT_LT(correlation(lag), atZero * 0.8) << "lag " << lag;
    float tail = 0;
    for (int64_t i = 48000 + 2048; i < v.audioFrames(); ++i) tail = std::max(tail, std::abs(v.audio[size_t(2 * i)]));
    EXPECT_LT(tail, 0.01f);  // the silence after the noise, and the card's
}

TEST_F(VideoEncoderFile, AFullQueueDropsPicturesButNeverFrames) {
    VideoEncoderOptions o = Small();
    o.waitWhenFull = false;
    o.maxQueued = 1;
    VideoEncoder e(o);
    std::string error;
    ASSERT_TRUE(e.Start(error)) << error;
    const auto red = Solid(kRed), blue = Solid(kBlue);
    int taken = 0;
    for (int i = 0; i < 300; ++i) taken += e.Push(i % 2 ? blue.data() : red.data(), i);
    EXPECT_GT(e.droppedPictures(), 0);
    EXPECT_EQ(taken + e.droppedPictures(), 300);
    const std::vector<int16_t> quiet(300 * 1600 * 2, 0);
    ASSERT_EQ(Finish(e, {.path = (dir / "a.mp4").string(),
                         .frames = 300,
                         .card = Solid(kGreen),
                         .cardFrames = 2,
                         .stereo = quiet.data(),
                         .audioFrames = 300 * 1600,
                         .owner = {}}),
              "");
    EXPECT_EQ(ReadVideo((dir / "a.mp4").string()).frames, 302);
}

TEST_F(VideoEncoderFile, AFileThatCannotBeWrittenIsAnError) {
    VideoEncoder e(Small());
    std::string error;
    ASSERT_TRUE(e.Start(error)) << error;
    const auto red = Solid(kRed);
    e.Push(red.data(), 0);
    const std::vector<int16_t> quiet(1600 * 2, 0);
    const std::string why = Finish(e, {.path = (dir / "missing" / "a.mp4").string(),
                                       .frames = 1,
                                       .card = {},
                                       .cardFrames = 0,
                                       .stereo = quiet.data(),
                                       .audioFrames = 1600,
                                       .owner = {}});
    EXPECT_NE(why, "");
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
