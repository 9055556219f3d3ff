// Save video on the real game and content, driven through the runner and read back with
// libavcodec: the file's audio is the take (the WAV of the same take) from its first sample and
// lasts, with the end card, exactly as long as the pictures; the frame count and length follow
// from the take; the first picture is the one the game drew at the downbeat. Then the
// command's refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "apps/headless/ScriptRunner.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/ffmpeg/FolderVideoExport.h"
#include "engine/services/Services.h"
#include "engine/ui/UiRenderer.h"
#include "game/stage_core/StageRecorder.h"
#include "tests/video/Mp4Reader.h"

namespace {

namespace fs = std::filesystem;
using namespace grooble;

std::vector<int16_t> WavSamples(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(b.size() > 44 ? (b.size() - 44) / 2 : 0);
    if (!s.empty()) std::memcpy(s.data(), b.data() + 44, s.size() * 2);
    return s;
}

class RecordVideo : public ::testing::Test {
protected:
    void SetUp() override {
        out = fs::temp_directory_path() / ("grooble_video_run_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(out);
        RunnerOptions o;
        o.outDir = out.string();
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.scriptPath = "inline";
        runner = std::make_unique<ScriptRunner>(o);
        ASSERT_TRUE(runner->Boot()) << runner->error();
    }
    void TearDown() override { fs::remove_all(out); }
    ::testing::AssertionResult Steps(const std::string& json) {
        const auto steps = nlohmann::json::parse(json);
        for (size_t i = 0; i < steps.size(); ++i)
            if (!runner->RunStep(i, steps[i])) return ::testing::AssertionFailure() << runner->error();
        return ::testing::AssertionSuccess();
    }
    // Moonlight Lo-Fi with its kick and snare, so the picture moves to the beat.
    ::testing::AssertionResult OpenStage() {
        return Steps(R"([{"wait": 2.5}, {"tap": "Canvas/Menu/ModeList/Content/Mode_moon_lofi"}, {"wait": 1.6},
                         {"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"},
                         {"tap": "Canvas/StageScreen/Palette/Content/Item_ml_snare"}, {"wait": 0.5}])");
    }
    Engine& engine() { return runner->host().engine(); }
    StageRecorder* recorder() { return engine().FindObjectOfType<StageRecorder>(); }
    // What the game shows now (headless, frames are drawn on request).
    std::vector<uint32_t> Drawn() {
        const Frame& f = UiRenderer::Of(engine()).RasterizeFrame(false);
        return {f.data(), f.data() + size_t(f.width()) * size_t(f.height())};
    }
    std::vector<fs::path> Saved(const std::string& extension) {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == extension) found.push_back(e.path());
        return found;
    }

    fs::path out;
    std::unique_ptr<ScriptRunner> runner;
};

// Of the pixels where two pictures differ clearly, the share where `decoded` is nearer `a`.
double NearerShare(const std::vector<uint32_t>& decoded, const std::vector<uint32_t>& a,
                   const std::vector<uint32_t>& b) {
    auto dist = [](uint32_t x, uint32_t y) {
        int d = 0;
        for (int s = 0; s < 24; s += 8) d += std::abs(int((x >> s) & 255) - int((y >> s) & 255));
        return d;
    };
    int64_t differ = 0, nearer = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (dist(a[i], b[i]) < 90) continue;
        ++differ;
        nearer += dist(decoded[i], a[i]) < dist(decoded[i], b[i]);
    }
    return differ > 2000 ? double(nearer) / double(differ) : -1;
}

TEST_F(RecordVideo, TheVideoIsTheTakeFromItsDownbeatWithTheEndCard) {
    ASSERT_TRUE(OpenStage());
    ASSERT_TRUE(Steps(R"([{"record_video": "start"}])"));
    // Frame by frame to the downbeat: headless, pictures are drawn at the music's time, so the
    // picture of the frame that begins the take is the downbeat's.
    for (int i = 0; i < 60 * 12 && recorder()->phase() != StageRecorder::Phase::Recording; ++i) runner->Wait(1.0 / 60);
    ASSERT_EQ(recorder()->phase(), StageRecorder::Phase::Recording);
    const double drawnAt = engine().time().MusicPictureTime();
    const std::vector<uint32_t> atDownbeat = Drawn();
    // The take's first frame is known once the offline mix has rendered up to it.
    AudioEngine& audio = runner->host().audio();
    for (int i = 0; i < 60 && recorder()->takeStartFrame() < 0; ++i) runner->Wait(1.0 / 60);
    const int64_t began = recorder()->takeStartFrame();
    ASSERT_GE(began, 0);
    const double downbeat = engine().time().fixedTime - double(audio.StampFrame() - began) / 48000;
    EXPECT_GE(drawnAt - downbeat, 0);
    EXPECT_LT(drawnAt - downbeat, 1.0 / 60 + 1e-9);
    ASSERT_TRUE(Steps(R"([{"wait": 0.4}])"));
    const std::vector<uint32_t> later = Drawn();

    // What a save killed midway left behind goes with this save; this save leaves no part.
    const fs::path killed = out / ".Grooble-Killed-2026-01-01-0000.mp4.part";
    std::ofstream(killed) << "x";
    fs::last_write_time(killed, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    ASSERT_TRUE(
        Steps(R"([{"wait": 3.9}, {"record_video": "stop"}, {"record_mix": "save"}, {"record_video": "save"}])"));
    EXPECT_EQ(recorder()->lastError(), "");
    for (const auto& e : fs::directory_iterator(out))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();

    const auto videos = Saved(".mp4"), wavs = Saved(".wav");
    ASSERT_EQ(videos.size(), 1u);
    ASSERT_EQ(wavs.size(), 1u);
    EXPECT_EQ(videos[0].stem(), wavs[0].stem());  // "Grooble-MoonlightLoFi-..." both
    EXPECT_EQ(recorder()->lastVideo(), videos[0].string());
    const std::vector<int16_t> take = WavSamples(wavs[0]);
    const int64_t takeFrames = int64_t(take.size() / 2);
    ASSERT_GT(takeFrames, 4 * 48000);
    const int64_t pictures = (takeFrames + 1599) / 1600;
    const int64_t frames = pictures + FolderVideoExport::kCardFrames;

    const DecodedVideo v = ReadVideo(videos[0].string(), {0, pictures - 1, pictures, frames - 1});
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.container.find("mp4") != std::string::npos, true) << v.container;
    EXPECT_EQ(v.videoCodec, "h264");
    EXPECT_EQ(v.audioCodec, "aac");
    EXPECT_EQ(v.width, 1280);
    EXPECT_EQ(v.height, 720);
    EXPECT_DOUBLE_EQ(v.frameRate, 30);
    EXPECT_EQ(v.frames, frames);
    EXPECT_EQ(v.firstPts, 0);
    EXPECT_NEAR(v.seconds, double(frames) / 30, 0.002);
    ASSERT_EQ(v.audioFrames(), frames * 1600);  // the take, then silence under the card

    // The take's samples through AAC: on the grid at lag 0 and close in value.
    auto correlation = [&](int lag) {
        double sum = 0;
        for (int64_t i = 4096; i < takeFrames - 4096; ++i)
            sum += double(take[size_t(2 * i)]) / 32768 * v.audio[size_t(2 * (i + lag))];
        return sum;
    };
    const double atZero = correlation(0);
    for (int lag : {-2, -1, 1, 2, 375, -1024, 1024}) EXPECT_LT(correlation(lag), atZero) << "lag " << lag;
    double err = 0, power = 0;
    for (int64_t i = 0; i < takeFrames * 2; ++i) {
        const double s = double(take[size_t(i)]) / 32768;
        err += (s - v.audio[size_t(i)]) * (s - v.audio[size_t(i)]);
        power += s * s;
    }
    ASSERT_GT(power, 0);
    EXPECT_GT(10 * std::log10(power / err), 15) << "dB of the take over the coding error";
    float tail = 0;
    for (int64_t i = (takeFrames + 4096) * 2; i < v.audioFrames() * 2; ++i)
        tail = std::max(tail, std::abs(v.audio[size_t(i)]));
    EXPECT_LT(tail, 0.01f);

    ASSERT_EQ(v.pictures.size(), 4u);
    const double share = NearerShare(v.pictures[0], atDownbeat, later);
    ASSERT_GE(share, 0) << "the dance should move within 0.4 s";
    EXPECT_GT(share, 0.9) << "the first frame is the downbeat's picture";
    // The card's first and last frames are one picture, unlike the stage's last.
    EXPECT_GT(NearerShare(v.pictures[2], v.pictures[3], v.pictures[1]), 0.99) << "the card holds still";
}

struct RefusalCase {
    const char* steps;  // after the stage is open
    const char* error;  // part of the last step's error
};
class RecordVideoRefusal : public RecordVideo, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RecordVideoRefusal, SaysWhy) {
    ASSERT_TRUE(OpenStage());
    const auto steps = nlohmann::json::parse(GetParam().steps);
    for (size_t i = 0; i + 1 < steps.size(); ++i) ASSERT_TRUE(runner->RunStep(i, steps[i])) << runner->error();
    EXPECT_FALSE(runner->RunStep(steps.size() - 1, steps.back()));
    EXPECT_NE(runner->error().find(GetParam().error), std::string::npos) << runner->error();
    EXPECT_TRUE(Saved(".mp4").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RecordVideoRefusal,
    ::testing::Values(
        RefusalCase{R"([{"record_video": "save"}])", "there is no take to save"},
        RefusalCase{R"([{"record_video": "stop"}])", "not recording"},
        RefusalCase{R"([{"record_video": "start"}, {"record_video": "stop"}])", "no loop-clock tick yet"},
        RefusalCase{R"([{"record_video": "start"}, {"record_video": "start"}])", "not idle"},
        RefusalCase{R"([{"record_video": "rewind"}])", "expected \"start\", \"stop\", \"save\" or \"state\""},
        RefusalCase{R"([{"record_mix": "start"}, {"wait": 10}, {"record_mix": "stop"}, {"record_video": "save"}])",
                    "recorded without its pictures"}));

}  // namespace
