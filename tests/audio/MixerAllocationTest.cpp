// Mixer::Render allocates nothing once its voices run: every heap allocation made on this
// test's thread while Render runs is counted through a replaced global operator new (this
// binary only), for the kinds of voice the game plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/audio/MixerFixture.h"

namespace {
// Both variables are thread_local, so an allocation on another thread neither sees the flag nor
// changes the count.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;
}  // namespace

// The count goes up before malloc is tried, and a zero size is raised to 1 because malloc(0) may
// return null, which a throwing operator new must not do.
void* operator new(std::size_t size) {
    if (tCounting) ++tAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwarding to the scalar form applies the same counting and null handling, and an array
// allocation is counted once.
void* operator new[](std::size_t size) { return ::operator new(size); }
// Memory now comes from malloc, so the matching deletes must hand it to free; the sized forms
// ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace grooble::audio {
namespace {

constexpr int kBlock = 512;

// Allocations made by `mixer.Render` over `blocks` blocks; `between` runs on the same thread
// before each block, not counted (the main thread's side: commands and Update).
long CountRenderAllocations(Mixer& mixer, int blocks, const std::function<void(int)>& between) {
    // The output buffer is allocated before counting starts and is reused for each block: 512
    // stereo frames are 1024 floats.
    std::vector<float> out(size_t(kBlock) * 2);
    long total = 0;
    for (int b = 0; b < blocks; ++b) {
        between(b);
        // The count restarts at each block and is added to the total with the flag already off, so
        // the flag encloses Render alone.
        tAllocations = 0;
        tCounting = true;
        mixer.Render(out.data(), kBlock);
        tCounting = false;
        total += tAllocations;
    }
    return total;
}

// This guards the other tests against passing for nothing: if the replaced operators were not in
// use, the count would stay at zero however much Render allocated.
TEST(MixerAllocations, TheCounterSeesAnAllocationOnThisThread) {
    tAllocations = 0;
    tCounting = true;
    auto* p = new std::vector<int>(100);
    // Counting stops before the delete and the expectation, so whatever gtest allocates itself
    // stays out of the number.
    tCounting = false;
    delete p;
    EXPECT_GE(tAllocations, 2);  // the vector and its storage
}

struct AllocationCase {
    const char* what;
    // Starts voices on a fresh mixer; then called before every block with the block's number.
    std::function<void(Mixer&, std::vector<AudioClip>&, int)> drive;
    // gtest prints a failing parameter through this operator, so the report shows the description
    // instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const AllocationCase& c) { return os << c.what; }
};
class MixerRenderAllocations : public ::testing::TestWithParam<AllocationCase> {};

// Drives one kind of voice for 8 uncounted blocks and then for 400 counted ones on the same mixer.
// The clips live in the test, so later blocks can start them again without making new ones.
TEST_P(MixerRenderAllocations, NoneAfterWarmUp) {
    Mixer mixer;
    std::vector<AudioClip> clips;
    const auto& drive = GetParam().drive;
    // Warm-up: the first blocks may not allocate either, but only steady rendering is promised.
    CountRenderAllocations(mixer, 8, [&](int b) {
        drive(mixer, clips, b);
        mixer.Update();
    });
    const long n = CountRenderAllocations(mixer, 400, [&](int b) {
        // Numbering continues at 8, so the set-up that each case does at block 0 is not repeated
        // inside the measured stretch.
        drive(mixer, clips, 8 + b);
        mixer.Update();
    });
    EXPECT_EQ(n, 0) << GetParam().what << ": " << n << " allocations in 400 blocks";
}

AudioClip Tone(double hz, int64_t frames) {
    std::vector<float> s = testing::Sine(hz, kSampleRate, 2, frames, 0.1f);
    return AudioClip::FromSamples("tone", std::move(s));
}

INSTANTIATE_TEST_SUITE_P(
    Voices, MixerRenderAllocations,
    ::testing::Values(
        AllocationCase{"sixteen looping voices with volume ramps",
                       [](Mixer& m, std::vector<AudioClip>& clips, int block) {
                           if (block == 0)
                               for (int i = 0; i < 16; ++i) {
                                   clips.push_back(Tone(110 + 20 * i, kSampleRate));
                                   m.Play(m.CreateChannel(), clips.back(), 0, {.loop = true});
                               }
                           // The block number serves directly as a ChannelId, which relies on a
                           // fresh mixer handing out 0 to 15 for its first sixteen channels.
                           const ChannelId ch = block % 16;
                           // The volume cycles through 0, 0.5 and 1. Channel 3 gets 0 at block 3,
                           // 0.5 at block 19 and 1 at block 35, so ramps keep starting throughout
                           // the run.
                           m.SetVolume(ch, (block % 3) / 2.0f, m.frame());
                       }},
        AllocationCase{"one-shots that start and end, and loops turned off and on",
                       [](Mixer& m, std::vector<AudioClip>& clips, int block) {
                           if (block == 0) {
                               // At 700 frames this clip outlasts a 512-frame block, so a one-shot
                               // begun 100 frames into one block ends in the next and overlaps its
                               // successor.
                               clips.push_back(Tone(440, 700));
                               clips.push_back(Tone(220, 3000));
                               // Channel 0 carries the one-shots and stops, and the second
                               // channel, used below as 1, carries the loop.
                               m.CreateChannel();
                               m.Play(m.CreateChannel(), clips[1], 0, {.loop = true});
                           }
                           m.Play(0, clips[0], m.frame() + 100, {.oneShot = true});
                           // On each fifth block the loop is turned off and then replaced by a new
                           // looping start on the same frame; the order of these two calls
                           // matters.
                           m.SetLoop(1, block % 5 != 0, m.frame());
                           if (block % 5 == 0) m.Play(1, clips[1], m.frame(), {.loop = true});
                           // The stop falls 100 frames after this block's one-shot starts, so it
                           // catches a voice that is sounding.
                           if (block % 7 == 0) m.Stop(0, m.frame() + 200);
                       }},
        AllocationCase{"a streamed Vorbis loop that joins late and wraps",
                       [](Mixer& m, std::vector<AudioClip>& clips, int block) {
                           if (block == 0) {
                               // Half a second at 44.1 kHz is well over the 0.1 s streaming limit,
                               // and lasts about 47 blocks at 48 kHz, so the counted blocks wrap
                               // it several times.
                               const auto ogg = testing::MakeOgg(testing::Sine(330, 44100, 2, 44100 / 2), 44100, 2);
                               clips.push_back(AudioClip::FromBytes(ogg, "stream", {.streamLongerThan = 0.1}).clip());
                               // Without this check a clip decoded whole would pass the case and
                               // leave streaming untested.
                               if (!clips[0].streamed()) ADD_FAILURE() << "the clip does not stream";
                               m.Play(m.CreateChannel(), clips[0], 0, {.loop = true});
                           }
                           if (block == 40) m.Play(0, clips[0], m.frame() - 3000, {.loop = true});  // late: seeks in
                       }},
        AllocationCase{"pans and sends moving, the limiter working, a mastered take in and out of focus",
                       [](Mixer& m, std::vector<AudioClip>& clips, int block) {
                           if (block == 0) {
                               for (int i = 0; i < 8; ++i) {
                                   clips.push_back(AudioClip::FromSamples(
                                       "loud", testing::Sine(90 + 35 * i, kSampleRate, 2, kSampleRate, 0.9f)));
                                   // Eight voices of amplitude 0.9 can add up to far more than
                                   // full scale, which keeps the limiter busy; their pans start
                                   // spread from -1 to 0.75.
                                   m.Play(m.CreateChannel({.pan = float(i) / 4 - 1}), clips.back(), 0, {.loop = true});
                               }
                               clips.push_back(Tone(330, kSampleRate));
                               // This is the ninth channel, which the focus calls below name as 8.
                               m.Play(m.CreateChannel({.mastered = true}), clips.back(), 0, {.loop = true});
                           }
                           const ChannelId ch = block % 8;
                           m.SetPan(ch, float(block % 9) / 4 - 1, m.frame());
                           m.SetRoomSend(ch, float(block % 4) / 4, m.frame());
                           // Focus is taken at blocks 10, 60, 110 and so on, and given back 20
                           // blocks later. The first change already falls after the 8 warm-up
                           // blocks, so both directions are counted.
                           if (block % 50 == 10) m.SetFocus(8, m.frame());
                           if (block % 50 == 30) m.SetFocus(kNoChannel, m.frame());
                       }}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace grooble::audio
