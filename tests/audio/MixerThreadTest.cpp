// The mixer used as the devices use it: Render on its own thread while the main thread sends
// commands. Run under ThreadSanitizer (the "tsan" preset) this is the race check of the
// command and ended-voice queues; in every build it checks that what comes out stays sound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"
#include "tests/audio/AudioTestUtil.h"

namespace grooble::audio {
namespace {

TEST(MixerThreads, RenderOnAnotherThreadWhileTheMainThreadSendsCommands) {
    MixerConfig config;
    config.maxVoices = 24;
    config.commandCapacity = 64;  // small, so the backlog path is taken too
    Mixer mixer(config);
    std::vector<AudioClip> clips;
    for (int i = 0; i < 4; ++i)
        clips.push_back(
            AudioClip::FromSamples("tone", testing::Sine(200 + 90 * i, kSampleRate, 2, 2000 + 1500 * i, 0.3f)));
#if !defined(__SANITIZE_THREAD__)
    // A streamed Vorbis voice too. Under ThreadSanitizer this test then grows past 15 GB within
    // a minute (not yet understood; the decoder's guarded calls use setjmp), so that build
    // leaves it out. The race it showed there, the decoder's CRC table, is fixed in StbVorbis.c.
    const auto ogg = testing::MakeOgg(testing::Sine(330, 44100, 2, 44100 / 4), 44100, 2);
    clips.push_back(AudioClip::FromBytes(ogg, "stream", {.streamLongerThan = 0.1}).clip());
    ASSERT_TRUE(clips.back().streamed());
#endif

    constexpr int kBlock = 256;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> rendered{0};
    std::atomic<bool> sound{true};
    std::atomic<float> peak{0};
    std::thread device([&] {
        std::vector<float> out(size_t(kBlock) * 2);
        while (!stop.load(std::memory_order_acquire)) {
            mixer.Render(out.data(), kBlock);
            rendered.fetch_add(kBlock, std::memory_order_relaxed);
            for (float x : out) {
                if (!std::isfinite(x)) sound = false;
                if (std::fabs(x) > peak.load(std::memory_order_relaxed)) peak = std::fabs(x);
            }
        }
    });

    std::mt19937 random(7);
    std::vector<ChannelId> channels;
    for (int i = 0; i < 8; ++i) channels.push_back(mixer.CreateChannel());
    int played = 0;
    // Frames of the main thread: ten commands and an Update each, then it waits for the device
    // to render a block, as a game frame waits for its next vsync; the backlog stays bounded
    // however slow the device thread runs (ThreadSanitizer slows it a lot).
    for (int i = 0; i < 20000; ++i) {
        if (i % 10 == 0) {
            const int64_t seen = rendered.load();
            while (rendered.load() == seen) std::this_thread::yield();
        }
        const ChannelId ch = channels[random() % channels.size()];
        const int64_t at = mixer.frame() + int64_t(random() % 2000) - 500;  // some late, some ahead
        switch (random() % 8) {
            case 0: played += mixer.Play(ch, clips[random() % clips.size()], at, {.loop = random() % 2 == 0}); break;
            case 1: played += mixer.Play(ch, clips[random() % 4], at, {.volume = 0.5f, .oneShot = true}); break;
            case 2: mixer.SetVolume(ch, float(random() % 5) / 4, at); break;
            case 3: mixer.SetLoop(ch, random() % 2 == 0, at); break;
            case 4: mixer.Stop(ch, at); break;
            case 6: mixer.SetPan(ch, float(random() % 9) / 4 - 1, at); break;
            case 7: mixer.SetRoomSend(ch, float(random() % 3) / 4, at); break;
            case 5:
                if (random() % 50 == 0) {
                    mixer.DestroyChannel(ch);
                    std::erase(channels, ch);
                    channels.push_back(mixer.CreateChannel());
                }
                break;
        }
        if (i % 10 == 9) mixer.Update();
    }
    // Past the latest start sent (at most 1500 frames ahead), so no voice starts after its stop.
    for (ChannelId ch : channels) mixer.Stop(ch, mixer.frame() + 2000);
    // Everything stopped: the device thread fades the voices out and reports them ended.
    for (int tries = 0; tries < 2000 && !mixer.Voices().empty(); ++tries) {
        mixer.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<VoiceInfo> left = mixer.Voices();
    stop.store(true, std::memory_order_release);
    device.join();

    EXPECT_GT(played, 100);
    EXPECT_TRUE(sound.load()) << "a non-finite sample came out";
    EXPECT_LE(peak.load(), std::pow(10.0f, config.limiter.ceilingDbtp / 20)) << "the limiter let a peak through";
    EXPECT_EQ(mixer.frame(), rendered.load()) << "the frame counter counts every rendered frame";
    EXPECT_TRUE(left.empty()) << left.size() << " voices still held after every channel stopped";
    EXPECT_EQ(mixer.freeVoices(), config.maxVoices);
}

}  // namespace
}  // namespace grooble::audio
