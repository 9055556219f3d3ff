// The background decoder gives what the synchronous path gives, bit for bit, delivers its
// errors and its jobs in order through Poll, and goes away cleanly with jobs in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/PngCodec.h"
#include "engine/render/TextureStore.h"

namespace grooble {
namespace {

namespace fs = std::filesystem;
using Mode = ImageDecoder::Mode;

struct Delivered {
    uint64_t id = 0;
    LoadResult<DecodedImage> image;
};

// Polls (a frame at a time) until `count` jobs are delivered; 20 s of wall clock at most.
std::vector<Delivered> PollUntil(ImageDecoder& d, std::vector<Delivered>& got, size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Running out of time is not reported here, so callers have to check how many results arrived
    // before they index into them.
    while (got.size() < count && std::chrono::steady_clock::now() < until) {
        d.Poll();
        // Gives a worker thread time to decode, and is skipped once the last job has arrived.
        if (got.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

// The callback keeps a reference to the vector, so the vector must still exist at any Poll that
// can deliver the job.
ImageDecoder::Done Collect(std::vector<Delivered>& got) {
    return [&got](uint64_t id, LoadResult<DecodedImage> image) { got.push_back({id, std::move(image)}); };
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> out;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(ReadFileBytes(path, out)) << path;
    return out;
}

// A 5x3 straight-alpha picture with every kind of alpha (0, partial, 255), as PNG bytes.
std::vector<uint8_t> SmallFixture() {
    // Alpha goes 0, 255, partial and round again; the partial values are 32, 80, 128, 176 and 224,
    // for i = 2, 5, 8, 11 and 14.
    std::vector<uint8_t> straight;
    for (int i = 0; i < 15; ++i)
        for (uint8_t v : {uint8_t(i * 17), uint8_t(255 - i * 13), uint8_t(i * 7 + 3),
                          uint8_t(i % 3 == 0   ? 0
                                  : i % 3 == 1 ? 255
                                               : i * 16)})
            straight.push_back(v);
    TextureStore store;
    const TextureId src = store.CreateFromStraight("src", 5, 3, straight.data());
    // One file per test: ctest runs the cases side by side.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterised tests contain a slash before the parameter, which the path would take
    // for a directory.
    for (char& c : test)
        if (c == '/') c = '_';
    const std::string path = (fs::temp_directory_path() / ("grooble_decoder_" + test + ".png")).string();
    EXPECT_EQ(WritePngFile(path, 5, 3, store.Get(src)->pixels.data()), "");
    std::vector<uint8_t> bytes = Bytes(path);
    fs::remove(path);
    return bytes;
}

// Each test of this class runs once for each mode, so the worker thread and the synchronous
// decoder are held to the same results.
class Decoder : public ::testing::TestWithParam<Mode> {};

TEST_P(Decoder, TexturesMatchTheSynchronousPathBitForBit) {
    const std::vector<std::vector<uint8_t>> inputs = {
        SmallFixture(), Bytes(std::string(GROOBLE_ASSETS_DIR) + "/atlases/sunny_park_characters.png")};
    ImageDecoder d(GetParam());
    std::vector<Delivered> got;
    // The inputs are passed as const, so they stay intact for the synchronous decode they are
    // compared with below.
    for (const auto& png : inputs) d.Submit("image", png, Collect(got));
    PollUntil(d, got, inputs.size());
    ASSERT_EQ(got.size(), inputs.size());
    EXPECT_EQ(d.InFlight(), 0u);
    for (size_t i = 0; i < inputs.size(); ++i) {
        TextureStore sync, async;
        auto expected = sync.LoadPng(inputs[i].data(), inputs[i].size(), "image");
        ASSERT_TRUE(expected) << expected.error;
        ASSERT_TRUE(got[i].image) << got[i].image.error;
        const Texture* want = sync.Get(*expected);
        // Moves the picture out of the result, so got[i].image must not be read for its pixels
        // after this.
        const Texture* have = async.Get(async.CreateDecoded("image", std::move(*got[i].image)));
        EXPECT_EQ(have->width, want->width);
        EXPECT_EQ(have->height, want->height);
        EXPECT_EQ(have->opaque, want->opaque);
        EXPECT_TRUE(have->pixels == want->pixels) << "input " << i;
    }
}

TEST_P(Decoder, ABrokenPngReportsTheSynchronousMessageThroughThePoll) {
    std::vector<uint8_t> broken = SmallFixture();
    // Cutting the file in half keeps its start valid, so the decoder fails partway and not at the
    // signature.
    broken.resize(broken.size() / 2);
    LogCapture log;
    TextureStore sync;
    const std::string expected = sync.LoadPng(broken.data(), broken.size(), "levels/broken.png").error;
    ASSERT_FALSE(expected.empty());
    // The synchronous load may have logged its own error; clearing it leaves the later count to
    // the decoder alone.
    log.Clear();
    ImageDecoder d(GetParam());
    std::vector<Delivered> got;
    d.Submit("levels/broken.png", broken, Collect(got));
    d.Submit("quiet.png", broken, Collect(got), false);  // a caller that logs its own message
    EXPECT_TRUE(log.Errors().empty());                   // nothing before the poll, never from the worker
    PollUntil(d, got, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].image);
    EXPECT_EQ(got[0].image.error, expected);
    // Both jobs were delivered but one message was logged: the second submit passed false and its
    // error reaches just the callback.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], expected);
}

TEST_P(Decoder, JobsFinishInSubmissionOrderWithTheirIds) {
    const std::vector<uint8_t> big = Bytes(std::string(GROOBLE_ASSETS_DIR) + "/atlases/sunny_park_characters.png");
    const std::vector<uint8_t> small = SmallFixture();
    ImageDecoder d(GetParam());
    std::vector<Delivered> got;
    std::vector<uint64_t> ids;
    // The big one first: a decoder that finished whatever was quickest would deliver it last.
    for (const auto* png : {&big, &small, &small, &big, &small}) ids.push_back(d.Submit("x", *png, Collect(got)));
    // A job counts as in flight until a Poll delivers it, so this is 5 even if the worker has
    // already decoded some of them.
    EXPECT_EQ(d.InFlight(), ids.size());
    PollUntil(d, got, ids.size());
    ASSERT_EQ(got.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(got[i].id, ids[i]);
        EXPECT_TRUE(got[i].image);
    }
    // Index 0 and 3 are the big picture and index 1 is the 5 pixel wide one, so a picture
    // delivered under another job's id would show here.
    EXPECT_EQ(got[0].image->width, got[3].image->width);
    EXPECT_EQ(got[1].image->width, 5);
}

INSTANTIATE_TEST_SUITE_P(Modes, Decoder, ::testing::Values(Mode::Synchronous, Mode::Thread),
                         [](const auto& info) { return info.param == Mode::Thread ? "Thread" : "Synchronous"; });

TEST(DecoderSynchronous, DecodesOneJobAFrameAtThePoll) {
    ImageDecoder d(Mode::Synchronous);
    std::vector<Delivered> got;
    for (int i = 0; i < 3; ++i) d.Submit("x", SmallFixture(), Collect(got));
    // Submitting must not call back, even in the mode without a thread; results come from Poll.
    EXPECT_TRUE(got.empty());
    for (size_t frame = 1; frame <= 3; ++frame) {
        // Poll returns the number of jobs it delivered. Three queued jobs take three polls, and a
        // fourth finds nothing.
        EXPECT_EQ(d.Poll(), 1u);
        EXPECT_EQ(got.size(), frame);
    }
    EXPECT_EQ(d.Poll(), 0u);
}

TEST(DecoderEngine, PollsAtTheStartOfEachFrame) {
    Engine e;
    ImageDecoder& d = ImageDecoder::Install(e, Mode::Synchronous);
    EXPECT_EQ(&ImageDecoder::Of(e), &d);
    std::vector<Delivered> got;
    d.Submit("x", SmallFixture(), Collect(got));
    // No Poll is called by hand: the one frame has to do it, and in synchronous mode that one poll
    // both decodes and delivers.
    e.Frame(1.0 / 64);
    EXPECT_EQ(got.size(), 1u);
}

// Under ASan: nothing leaks, no callback runs on a gone owner, the worker is joined.
TEST(DecoderEngine, GoesAwayCleanlyWithJobsInFlight) {
    const std::vector<uint8_t> big = Bytes(std::string(GROOBLE_ASSETS_DIR) + "/atlases/sunny_park_characters.png");
    // Each callback holds a share of the counter, so it outlives the engine and a late call would
    // still be counted instead of touching freed memory.
    auto delivered = std::make_shared<int>(0);
    for (Mode mode : {Mode::Thread, Mode::Synchronous}) {
        auto e = std::make_unique<Engine>();
        ImageDecoder& d = ImageDecoder::Install(*e, mode);
        for (int i = 0; i < 4; ++i)
            d.Submit("x", big, [delivered](uint64_t, LoadResult<DecodedImage>) { ++*delivered; });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the worker is inside a decode
        // Destroys the engine with the jobs undelivered. No frame or poll has run, so a callback
        // could come just from the teardown itself; the decoder reference must not be used after
        // this.
        e.reset();
    }
    // The counter is shared by both modes, so 0 means neither delivered any of its 4 jobs.
    EXPECT_EQ(*delivered, 0);
}

}  // namespace
}  // namespace grooble
