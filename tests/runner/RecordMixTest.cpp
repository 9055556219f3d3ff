// The record button on the real game and content, driven through the runner: the take begins
// on a loop-clock tick, the saved WAV is the live mix sample for sample, listening back hushes
// the stage without moving its loops, saving and throwing away, a failing save that keeps the
// take, the cap, Mix Beats through taps, and the step's refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "apps/headless/ScriptRunner.h"
#include "engine/audio/AudioEngine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Services.h"
#include "game/stage_core/StageRecorder.h"

namespace {

namespace fs = std::filesystem;
using namespace grooble;

// When reading fails the samples stay empty and frames() is 0, the same as for a valid WAV that
// holds a header alone. Check error before trusting the count.
struct Wav {
    std::string error;  // empty when the file is a 16-bit stereo 48 kHz WAV whose sizes agree
    std::vector<int16_t> samples;
    // Left and right samples alternate, so two of them make one frame: 96000 samples are 48000
    // frames, one second.
    int64_t frames() const { return int64_t(samples.size() / 2); }
};

// Reads little-endian, lowest byte first: 80 BB 00 00 gives 0xBB80 = 48000. The casts through
// uint8_t matter where char is signed: there the byte 0x80 would widen to 0xFFFFFF80 and set the
// higher bits too.
uint32_t U32(const char* p) {
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}
uint16_t U16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }

// Accepts just the plain layout with a 44-byte header: "data" must stand at byte 36, so a file
// with another chunk before its samples is refused. The checks run from length to tags to format
// to sizes, and the length check must come first because the later ones read at fixed offsets.
Wav ReadWav(const fs::path& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string and ends here too, so the path goes
    // into the message.
    if (b.size() < 44) return {.error = "shorter than a header: " + path.string(), .samples = {}};
    const char* h = b.data();
    if (std::memcmp(h, "RIFF", 4) || std::memcmp(h + 8, "WAVEfmt ", 8) || std::memcmp(h + 36, "data", 4))
        return {.error = "not a plain WAV", .samples = {}};
    if (U16(h + 20) != 1 || U16(h + 22) != 2 || U32(h + 24) != 48000 || U16(h + 34) != 16)
        return {.error = "not 16-bit stereo at 48 kHz", .samples = {}};
    // The data size counts what follows the 44 header bytes, the RIFF size what follows the first
    // 8. One second is 192000 data bytes, so the file has 192044 bytes and its RIFF size is
    // 192036.
    if (U32(h + 40) != b.size() - 44 || U32(h + 4) != b.size() - 8)
        return {.error = "header sizes disagree with the file", .samples = {}};
    // The copy takes the bytes as they lie in the file, which gives the right values on a
    // little-endian machine.
    w.samples.resize((b.size() - 44) / 2);
    std::memcpy(w.samples.data(), h + 44, w.samples.size() * 2);
    return w;
}

class RecordMix : public ::testing::Test {
protected:
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folder. The folder is removed here but not created, so a test that writes into it before the
    // runner does must create it.
    void SetUp() override {
        out = fs::temp_directory_path() / ("grooble_record_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(out);
    }
    // Call this before any other helper: until then runner is null, and engine(), mixer() and
    // recorder() go through it. The test body calls it rather than SetUp because one test passes a
    // prefs file.
    void Boot(const std::string& prefs = "") {
        RunnerOptions o;
        o.outDir = out.string();
        o.assetsDir = GROOBLE_ASSETS_DIR;
        o.prefsFile = prefs;
        o.scriptPath = "inline";
        runner = std::make_unique<ScriptRunner>(o);
        ASSERT_TRUE(runner->Boot()) << runner->error();
    }
    // Runs the steps; false with the runner's error on the first that fails.
    ::testing::AssertionResult Steps(const std::string& json) {
        const auto steps = nlohmann::json::parse(json);
        // The index starts again at 0 with each call, so an error counts steps within that call:
        // the first is "step 1". Steps that ran before a failing one keep their effect on the
        // game.
        for (size_t i = 0; i < steps.size(); ++i)
            if (!runner->RunStep(i, steps[i])) return ::testing::AssertionFailure() << runner->error();
        return ::testing::AssertionSuccess();
    }
    // The second wait lets the stage open before the caller touches its palette or its recorder.
    void OpenMoonLofi() {
        ASSERT_TRUE(Steps(R"([{"wait": 2.5}, {"tap": "Canvas/Menu/ModeList/Content/Mode_moon_lofi"}, {"wait": 1.6}])"));
    }
    Engine& engine() { return runner->host().engine(); }
    audio::Mixer& mixer() { return runner->host().audio().mixer(); }
    // Looks the object up at each call, so no pointer is kept here while the game moves from one
    // screen to another.
    StageRecorder* recorder() { return engine().FindObjectOfType<StageRecorder>(); }
    // Start frame of the main voice whose clip names `id`; -1 when none plays.
    int64_t VoiceStart(const std::string& id) {
        // One-shots are skipped, since they can carry a matching clip name without being the loop.
        // The name is matched as a substring and the first match wins.
        for (const audio::VoiceInfo& v : mixer().Voices())
            if (!v.oneShot && v.clip.find(id) != std::string::npos) return v.startFrame;
        return -1;
    }
    // Finds takes directly in the output folder by their name's start, so a live.wav beside them
    // is not counted and neither is a take in a subfolder. The folder is tested first because
    // directory_iterator throws when it is missing.
    std::vector<fs::path> Takes() {
        std::vector<fs::path> found;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().filename().string().rfind("Grooble-", 0) == 0) found.push_back(e.path());
        return found;
    }

    fs::path out;
    std::unique_ptr<ScriptRunner> runner;
};

// 10 s at 48000 frames a second are 480000 frames.
constexpr int64_t kMoonLofiLoop = 10 * 48000;  // frames of one loop-clock round

TEST_F(RecordMix, BeginsOnATickAndTheSavedFileIsTheLiveMixSampleForSample) {
    Boot();
    OpenMoonLofi();
    ASSERT_TRUE(Steps(R"([{"record": "start"}])"));
    // Read before another step moves the mixer on; the offset into live.wav further down is
    // counted from this frame.
    const int64_t liveFrom = mixer().frame();  // the live recording's first frame
    ASSERT_TRUE(Steps(R"([{"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"}, {"wait": 1.2},
                          {"tap": "Canvas/StageScreen/Palette/Content/Item_ml_snare"}])"));
    // The kick is the first sound on the stage, so the start of its voice is the loop clock's
    // first tick and the origin for the grid check.
    const int64_t firstTick = VoiceStart("ml_kick");
    ASSERT_GT(firstTick, 0);
    // The button is pressed about 1.7 s after the first tick. The 2 s wait ends near 3.7 s, still
    // before the tick at 10 s, and the 8 s wait then ends near 11.7 s, past it.
    ASSERT_TRUE(Steps(R"([{"wait": 0.5}, {"record_mix": "start"}, {"wait": 2}])"));
    EXPECT_EQ(recorder()->phase(), StageRecorder::Phase::Armed);  // waits for the tick
    ASSERT_TRUE(Steps(R"([{"wait": 8}])"));
    ASSERT_EQ(recorder()->phase(), StageRecorder::Phase::Recording);
    const int64_t began = recorder()->takeStartFrame();
    EXPECT_EQ(began, firstTick + kMoonLofiLoop);  // the next tick, on the grid
    // Both voices carry the take's start frame, so a voice gets a new start with the new round,
    // and the snare placed in mid-loop joins on the same tick.
    EXPECT_EQ(VoiceStart("ml_kick"), began);
    EXPECT_EQ(VoiceStart("ml_snare"), began);
    ASSERT_TRUE(Steps(R"([{"wait": 4.3}])"));
    // Must be read before the stop step runs, with no wait between, or it would no longer be the
    // frame at which the take ends.
    const int64_t stoppedAt = runner->host().audio().StampFrame();  // the press's stamp
    // The wait between save and the end of the live recording lets live.wav run on past the take's
    // last frame, which is heard kLatencyFrames after it was stamped.
    ASSERT_TRUE(Steps(R"([{"record_mix": "stop"}, {"record_mix": "save"}, {"wait": 1},
                          {"record": "stop", "file": "live.wav"}])"));
    EXPECT_EQ(recorder()->phase(), StageRecorder::Phase::Review);  // saved, still there to listen to

    const auto takes = Takes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].filename().string().rfind("Grooble-MoonlightLoFi-2026-", 0), 0u) << takes[0];
    EXPECT_EQ(takes[0].extension(), ".wav");
    EXPECT_EQ(recorder()->lastSaved(), takes[0].string());
    const Wav take = ReadWav(takes[0]), live = ReadWav(out / "live.wav");
    ASSERT_EQ(take.error, "");
    ASSERT_EQ(live.error, "");
    EXPECT_EQ(take.frames(), stoppedAt - began);
    // Turns a mixer frame into a place in live.wav. If the take began 500000 frames after
    // liveFrom, its first frame stands at 500000 + kLatencyFrames there.
    const int64_t offset = began + audio::Mixer::kLatencyFrames - liveFrom;  // heard that much later
    ASSERT_GE(live.frames(), offset + take.frames());
    int64_t loud = 0;
    // Runs over both channels, hence twice the frames. The ASSERT ends the test at the first
    // difference instead of reporting thousands of them.
    for (int64_t i = 0; i < take.frames() * 2; ++i) {
        ASSERT_EQ(take.samples[size_t(i)], live.samples[size_t(offset * 2 + i)]) << "sample " << i;
        loud += std::abs(take.samples[size_t(i)]) > 300;
    }
    // Two silent files would match as well, so some of the take must be audible. A take of 4 s has
    // 192000 frames and needs more than 19200 samples above 300.
    EXPECT_GT(loud, take.frames() / 10);  // the kick and the snare, not silence
}

TEST_F(RecordMix, AnArmedButtonOnAnEmptyStageBeginsWithTheFirstPlacement) {
    Boot();
    OpenMoonLofi();
    // With nothing placed the loop clock has no tick to offer, so the button stays armed however
    // long the wait is.
    ASSERT_TRUE(Steps(R"([{"record_mix": "start"}, {"wait": 3}])"));
    EXPECT_EQ(recorder()->phase(), StageRecorder::Phase::Armed);
    ASSERT_TRUE(Steps(R"([{"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"}, {"wait": 0.2}])"));
    EXPECT_EQ(recorder()->phase(), StageRecorder::Phase::Recording);
    // The first placement starts the clock, and the take begins on that very frame, so the opening
    // of the first loop is not cut off.
    EXPECT_EQ(recorder()->takeStartFrame(), VoiceStart("ml_kick"));
}

// The timer counts the take as heard: behind the latency setting, and never more than is kept.
TEST_F(RecordMix, TheTimerRunsBehindTheLatency) {
    Boot();
    PlayerPrefs::Of(engine()).SetInt("AudioLatencyMs", 300);
    OpenMoonLofi();
    ASSERT_TRUE(Steps(R"([{"record_mix": "start"}, {"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"},
                          {"wait": 0.2}])"));
    ASSERT_EQ(recorder()->phase(), StageRecorder::Phase::Recording);
    EXPECT_GT(recorder()->elapsedSeconds(), 0);
    // About 0.2 s into the take, less than the 0.3 s latency: the difference would be negative,
    // and the timer shows 0 instead.
    EXPECT_EQ(recorder()->shownSeconds(), 0);  // nothing of the take heard yet
    ASSERT_TRUE(Steps(R"([{"wait": 1.0}])"));
    const double sinceStart = double(runner->host().audio().StampFrame() - recorder()->takeStartFrame()) / 48000;
    // After another second this is about 1.2 - 0.3 = 0.9 s. The tolerance is smaller than one
    // frame, which lasts about 0.00002 s, so being a single frame off fails.
    EXPECT_NEAR(recorder()->shownSeconds(), sinceStart - 0.3, 1e-6);
    EXPECT_LT(recorder()->shownSeconds(), recorder()->elapsedSeconds());
}

TEST_F(RecordMix, ListeningBackHushesTheStageAndItsLoopsKeepTheGrid) {
    Boot();
    OpenMoonLofi();
    // The take begins at the tick 10 s after the kick's first one and is stopped about 3.2 s
    // later. The live recording starts after the stop, so that live.wav covers the whole of the
    // listening.
    ASSERT_TRUE(Steps(R"([{"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"}, {"record_mix": "start"},
                          {"wait": 10.2}, {"wait": 3}, {"record_mix": "stop"}, {"record": "start"}])"));
    const int64_t liveFrom = mixer().frame();
    // This tick is the reference for the grid check at the end, after the stage has been hushed
    // and brought back.
    const int64_t tick = recorder()->takeStartFrame();
    // The press's stamp, heard kLatencyFrames later.
    const int64_t listenAt = runner->host().audio().StampFrame() + audio::Mixer::kLatencyFrames - liveFrom;
    ASSERT_TRUE(Steps(R"([{"record_mix": "listen"}])"));
    EXPECT_TRUE(recorder()->listening());
    // 2 s lie inside the take of about 3.2 s, so it must still be playing; the further 6 s go well
    // past its end.
    ASSERT_TRUE(Steps(R"([{"wait": 2}])"));
    EXPECT_TRUE(recorder()->listening());
    ASSERT_TRUE(Steps(R"([{"wait": 6}, {"record": "stop", "file": "live.wav"}])"));
    EXPECT_FALSE(recorder()->listening());  // played through, and the stage is back

    // While it played, the output was the take alone; the stage's loop restarted on its grid.
    const auto take = runner->host().audio().recorder().take();
    ASSERT_TRUE(take);
    const Wav live = ReadWav(out / "live.wav");
    ASSERT_EQ(live.error, "");
    // One ramp is left out at each end, as the output is compared just where it should be the take
    // alone. The comparison uses the left channel and allows a difference of one 16-bit step.
    for (int64_t i = audio::kRampFrames; i < take->frames() - audio::kRampFrames; ++i)
        ASSERT_NEAR(live.samples[size_t(listenAt + i) * 2], take->s16[size_t(i) * 2], 1) << "frame " << i;
    // A mixer frame two ramps past the take's end, so that neither the take nor its fade can pass
    // for the returning stage. The loop below subtracts liveFrom again to index the file.
    const int64_t after = liveFrom + listenAt + take->frames() + 2 * audio::kRampFrames;
    int64_t loudAfter = 0;
    for (int64_t f = after - liveFrom; f < live.frames(); ++f) loudAfter += std::abs(live.samples[size_t(f) * 2]) > 300;
    EXPECT_GT(loudAfter, 0) << "the stage did not come back";
    const int64_t kick = VoiceStart("ml_kick");
    EXPECT_GT(kick, tick);
    // A start at tick + 480000 leaves 0 and passes; a loop restarted at the moment listening ended
    // would leave a remainder.
    EXPECT_EQ((kick - tick) % kMoonLofiLoop, 0);
}

TEST_F(RecordMix, DiscardLeavesNoFileAndFreesTheButton) {
    Boot();
    OpenMoonLofi();
    ASSERT_TRUE(Steps(R"([{"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"}, {"record_mix": "start"},
                          {"wait": 10.2}, {"record_mix": "stop"}, {"record_mix": "discard"}])"));
    EXPECT_EQ(recorder()->phase(), StageRecorder::Phase::Idle);
    EXPECT_TRUE(Takes().empty());
    // The stage's recorder and the mixer's recorder keep separate states, and both must be back at
    // Idle. The start below proves it again, since it is refused while the button is not idle.
    EXPECT_EQ(runner->host().audio().recorder().state(), audio::MixRecorder::State::Idle);
    EXPECT_TRUE(Steps(R"([{"record_mix": "start"}])"));  // ready for the next take
}

TEST_F(RecordMix, AFailedSaveSaysWhyKeepsTheTakeAndTheRetryWorks) {
    Boot();
    OpenMoonLofi();
    fs::create_directories(out);
    // A plain file stands where a parent folder is needed, so creating "Music" beneath it fails
    // whatever rights the user has. The temporary stream closes at the end of the statement, which
    // puts the file on disk before the export is used.
    std::ofstream(out / "not_a_folder") << "x";
    Services::Of(engine()).SetMixExport(std::make_unique<FolderMixExport>((out / "not_a_folder" / "Music").string()));
    ASSERT_TRUE(Steps(R"([{"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"}, {"record_mix": "start"},
                          {"wait": 10.5}, {"record_mix": "stop"}])"));
    EXPECT_FALSE(Steps(R"([{"record_mix": "save"}])"));
    EXPECT_NE(runner->error().find("Couldn't save: can't use the folder"), std::string::npos) << runner->error();
    EXPECT_NE(runner->error().find("Your take is kept"), std::string::npos);
    EXPECT_EQ(recorder()->phase(), StageRecorder::Phase::Review);
    // The pointer is kept across the retry, so the popup's text object must live on while the
    // message changes from the failure to the saved path.
    Text* message = engine().FindByPath("Canvas/StageScreen/RecordPopup/Frame/Message")->GetComponent<Text>();
    EXPECT_NE(message->text.find("Couldn't save"), std::string::npos);

    Services::Of(engine()).SetMixExport(std::make_unique<FolderMixExport>((out / "Music").string()));
    // The retry goes through the popup's own button, while the failing attempt went through the
    // script step, so both ways of saving are covered.
    ASSERT_TRUE(Steps(R"([{"tap": "Canvas/StageScreen/RecordPopup/Frame/BtnSave"}])"));
    EXPECT_EQ(recorder()->lastError(), "");
    ASSERT_EQ(fs::path(recorder()->lastSaved()).parent_path(), out / "Music");
    // The retry must write the whole take: the file's length is compared with what the mixer's
    // recorder still holds.
    EXPECT_EQ(ReadWav(recorder()->lastSaved()).frames(), runner->host().audio().recorder().frames());
    EXPECT_NE(message->text.find("Saved: " + recorder()->lastSaved()), std::string::npos);
}

TEST_F(RecordMix, ATakeStopsItselfAtTheCap) {
    Boot();
    OpenMoonLofi();
    // Set before the take is armed. Recording begins at the 10 s tick and the waits end about 3.2
    // s after it, past the 2 s cap, with no stop step in the script.
    runner->host().audio().recorder().maxFrames = 2 * 48000;  // the same path as the 5 minutes, sooner
    ASSERT_TRUE(Steps(R"([{"tap": "Canvas/StageScreen/Palette/Content/Item_ml_kick"}, {"record_mix": "start"},
                          {"wait": 10.2}, {"wait": 3}])"));
    EXPECT_EQ(recorder()->phase(), StageRecorder::Phase::Review);
    EXPECT_TRUE(runner->host().audio().recorder().reachedCap());
    // The cut falls on the exact frame, 96000, and is not rounded up to the end of an audio block.
    EXPECT_EQ(runner->host().audio().recorder().frames(), 2 * 48000);
}

TEST_F(RecordMix, MixBeatsRecordsThroughItsButtons) {
    // The file lies beside the output folder, not in it, so SetUp does not clear it. That is why
    // the copy may overwrite one that was left behind and why the test removes it at its end.
    const fs::path prefs = out.string() + "_prefs.json";
    fs::copy_file(fs::path(GROOBLE_SOURCE_DIR) / "docs/examples/mix_beats_prefs.json", prefs,
                  fs::copy_options::overwrite_existing);
    Boot(prefs.string());
    // The first press arms the button, the monster's placement starts the take, and the second
    // press 2 s later stops it.
    ASSERT_TRUE(Steps(R"([{"wait": 3.2}, {"tap": "Canvas/Menu/BtnMixBeats"}, {"wait": 1.2},
                          {"tap": "Canvas/MixBeatsView/TopBar/BtnRecord"},
                          {"tap": "Canvas/MixBeatsView/Palette/Viewport/Content/Monster_0/Icon"}, {"wait": 2},
                          {"tap": "Canvas/MixBeatsView/TopBar/BtnRecord"}, {"wait": 0.5},
                          {"tap": "Canvas/MixBeatsView/RecordPopup/Frame/BtnSave"}])"));
    const auto takes = Takes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].filename().string().rfind("Grooble-MixBeats-", 0), 0u) << takes[0];
    const Wav take = ReadWav(takes[0]);
    EXPECT_EQ(take.error, "");
    // The allowed 0.1 s is 4800 frames, room for the take to be a little longer or shorter than
    // the wait itself.
    EXPECT_NEAR(double(take.frames()) / 48000, 2.0, 0.1);
    fs::remove(prefs);
}

struct NameCase {
    const char* title;
    double unixSeconds;
    const char* expected;
};
class TakeName : public ::testing::TestWithParam<NameCase> {};

// The name carries local time, so the zone is set to UTC first, and tzset makes the C library take
// it up. Otherwise the expected hour would depend on the machine.
TEST_P(TakeName, IsTheLevelsLettersAndTheMinuteItBegan) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(StageRecorder::FileBaseName(GetParam().title, GetParam().unixSeconds), GetParam().expected);
}

// Seconds are dropped, not rounded: 1767225659 is 00:00:59 and gives 0000, and 1767229199 is
// 00:59:59 and gives 0059. Spaces, punctuation and non-ASCII bytes fall out of the title, and an
// empty one becomes "Stage". The last title is split into two literals because the 2 would
// otherwise be read as part of the hex escape before it.
INSTANTIATE_TEST_SUITE_P(
    Titles, TakeName,
    ::testing::Values(NameCase{"Sunny Park", 1798168359, "Grooble-SunnyPark-2026-12-25-0312"},
                      NameCase{"Moonlight Lo-Fi", 1767225600, "Grooble-MoonlightLoFi-2026-01-01-0000"},
                      NameCase{"../../etc", 1767225659, "Grooble-etc-2026-01-01-0000"},  // never a folder in the name
                      NameCase{"", 1767229199, "Grooble-Stage-2026-01-01-0059"},
                      NameCase{"Caf\xc3\xa9 N\xc2\xb0"
                               "2",
                               1767229200, "Grooble-CafN2-2026-01-01-0100"}));

// One game for the whole table: each case runs on what the earlier ones left (they are in the
// order a player could meet them), and every refusal leaves the button as it was.
struct RefusedCase {
    const char* steps;
    const char* message;  // part of the runner's error
};

TEST_F(RecordMix, RefusedStepsNameTheStepAndWhy) {
    Boot();
    ASSERT_TRUE(Steps(R"([{"wait": 2.5}])"));
    // The refused step must be the last one in the case's script: Steps stops at the first
    // failure, and the steps before it have to succeed.
    auto refuse = [&](const RefusedCase& c) {
        SCOPED_TRACE(c.steps);
        EXPECT_FALSE(Steps(c.steps));
        EXPECT_NE(runner->error().find(c.message), std::string::npos) << runner->error();
    };
    // Runs on the menu, before a stage is opened, as this refusal cannot be met once OpenMoonLofi
    // has run.
    refuse({R"([{"record_mix": "start"}])", "step 1 (record_mix): no stage with a record button is open"});
    OpenMoonLofi();
    // The order matters. The sixth case arms the button and its stop is refused, which leaves it
    // armed; that is what makes the seventh case's start "not idle". Moved to the front, the
    // seventh would succeed.
    for (const RefusedCase& c : {
             RefusedCase{R"([{"record_mix": "stop"}])", "not recording"},
             RefusedCase{R"([{"record_mix": "save"}])", "there is no take to save"},
             RefusedCase{R"([{"record_mix": "listen"}])", "there is no take to listen"},
             RefusedCase{R"([{"record_mix": "pause"}])", "expected \"start\""},
             RefusedCase{R"([{"record_mix": 1}])", "expected \"start\""},
             RefusedCase{R"([{"record_mix": "start"}, {"record_mix": "stop"}])", "no loop-clock tick yet"},
             RefusedCase{R"([{"record_mix": "start"}])", "not idle"},
         })
        refuse(c);
    EXPECT_EQ(recorder()->phase(), StageRecorder::Phase::Armed);  // still waiting for its tick
}

}  // namespace
