// Mixer cost per 128-frame block as a fraction of the block's real time, and
// Ogg Vorbis decode speed in seconds of audio per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Room.h"
#include "engine/audio/TruePeakLimiter.h"
#include "tests/audio/AudioTestUtil.h"

namespace {

using namespace grooble::audio;

// Loops as the catalogue stores them: decoded from mono Ogg to 16-bit mono.
AudioClip CompactLoop(int i) {
    const auto bytes = testing::MakeOgg(
        testing::Sine(110.0 * (i + 1), kSampleRate, 1, kSampleRate * 4 + 1000 * i, 0.05f), kSampleRate, 1);
    AudioClip clip = AudioClip::FromBytes(bytes, "loop.ogg", {.lazy = true, .int16 = true}).clip();
    clip.Prepare();
    return clip;
}

// range(1): 0 = float stereo, 1 = 16-bit mono.
void MixerBlock(benchmark::State& state) {
    const int voices = int(state.range(0));
    const bool compact = state.range(1) != 0;
    Mixer mixer;
    std::vector<AudioClip> clips;
    for (int i = 0; i < voices; ++i) {
        // Loops of a few seconds at different lengths, like a stage's performers.
        clips.push_back(compact ? CompactLoop(i)
                                : AudioClip::FromSamples("loop", testing::Sine(110.0 * (i + 1), kSampleRate, 2,
                                                                               kSampleRate * 4 + 1000 * i, 0.05f)));
        const ChannelId ch = mixer.CreateChannel();
        mixer.Play(ch, clips.back(), 0, {.loop = true});
        if (i % 2) mixer.SetVolume(ch, 0.0f, 1000);  // muted performers still mix, silently
    }
    std::vector<float> out(128 * 2);
    for (int i = 0; i < 100; ++i) mixer.Render(out.data(), 128);
    for (auto _ : state) {
        mixer.Render(out.data(), 128);
        benchmark::DoNotOptimize(out.data());
    }
    const double blockSeconds = 128.0 / kSampleRate;
    state.counters["realtime_fraction"] = benchmark::Counter(double(state.iterations()) * blockSeconds,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["percent_of_core"] = benchmark::Counter(double(state.iterations()) * blockSeconds / 100.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixerBlock)->ArgsProduct({{1, 8, 16, 32}, {0, 1}});

// The same 16-voice stage while a take of the mix is captured (the audio thread's copy into the
// ring, and the drain the main thread does once a frame, here every 8 blocks); range(0) 1: the
// mixer's focus on one channel too (listening back), which routes the others through a bus.
void MixerBlockTaking(benchmark::State& state) {
    const bool focus = state.range(0) != 0;
    Mixer mixer;
    std::vector<AudioClip> clips;
    ChannelId first = kNoChannel;
    for (int i = 0; i < 16; ++i) {
        clips.push_back(AudioClip::FromSamples(
            "loop", testing::Sine(110.0 * (i + 1), kSampleRate, 2, kSampleRate * 4 + 1000 * i, 0.05f)));
        const ChannelId ch = mixer.CreateChannel();
        if (first == kNoChannel) first = ch;
        mixer.Play(ch, clips.back(), 0, {.loop = true});
    }
    mixer.StartCapture(1, 0, int64_t(1) << 40);
    if (focus) mixer.SetFocus(first, 0);
    std::vector<float> out(128 * 2), drained(128 * 8 * 2);
    for (int i = 0; i < 100; ++i) mixer.Render(out.data(), 128);
    int blocks = 0;
    for (auto _ : state) {
        mixer.Render(out.data(), 128);
        if (++blocks % 8 == 0) mixer.DrainCapture(drained.data(), 128 * 8);
        benchmark::DoNotOptimize(out.data());
    }
    const double blockSeconds = 128.0 / kSampleRate;
    state.counters["percent_of_core"] = benchmark::Counter(double(state.iterations()) * blockSeconds / 100.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixerBlockTaking)->Arg(0)->Arg(1);

// The master chain's stages alone on 128-frame blocks, as a share of the block's real time:
// the limiter (range 0: under its ceiling; 1: limiting full-scale content all the time) and the
// room.
void MasterLimiterBlock(benchmark::State& state) {
    const float amp = state.range(0) != 0 ? 2.0f : 0.3f;
    const auto tone = testing::Sine(997, kSampleRate, 2, kSampleRate, amp);
    TruePeakLimiter limiter;
    std::vector<float> block(128 * 2);
    size_t at = 0;
    for (auto _ : state) {
        std::copy_n(tone.begin() + long(at), block.size(), block.begin());
        at = (at + block.size()) % (tone.size() - block.size());
        limiter.Process(block.data(), 128);
        benchmark::DoNotOptimize(block.data());
    }
    const double blockSeconds = 128.0 / kSampleRate;
    state.counters["percent_of_core"] = benchmark::Counter(double(state.iterations()) * blockSeconds / 100.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MasterLimiterBlock)->Arg(0)->Arg(1);

void MasterRoomBlock(benchmark::State& state) {
    const auto tone = testing::Sine(220, kSampleRate, 1, kSampleRate, 0.3f);
    Room room;
    std::vector<float> out(128 * 2);
    size_t at = 0;
    for (auto _ : state) {
        room.Process(tone.data() + at, out.data(), 128);
        at = (at + 128) % (tone.size() - 128);
        benchmark::DoNotOptimize(out.data());
    }
    const double blockSeconds = 128.0 / kSampleRate;
    state.counters["percent_of_core"] = benchmark::Counter(double(state.iterations()) * blockSeconds / 100.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MasterRoomBlock);

void OggDecode(benchmark::State& state) {
    const int rate = int(state.range(0));
    const auto bytes = testing::MakeOgg(testing::Sine(440, rate, 2, rate * 10), rate, 2);
    double seconds = 0;
    for (auto _ : state) {
        const ClipLoad load = AudioClip::FromBytes(bytes, "bench.ogg");
        if (!load.ok()) state.SkipWithError(load.error.c_str());
        seconds += load.clip().length();
    }
    state.counters["audio_seconds_per_second"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(OggDecode)->Arg(48000)->Arg(44100)->Unit(benchmark::kMillisecond);

void StreamedOggRead(benchmark::State& state) {
    const auto bytes = testing::MakeOgg(testing::Sine(440, 48000, 2, 48000 * 30), 48000, 2);
    const ClipLoad load = AudioClip::FromBytes(bytes, "stream.ogg");
    std::string error;
    auto stream = ClipStream::Open(load.clip().data()->encoded, error);
    std::vector<float> out(512 * 2);
    double frames = 0;
    for (auto _ : state) {
        int n = stream->Read(out.data(), 512);
        if (n < 512) stream->Seek(0);
        frames += n;
    }
    state.counters["audio_seconds_per_second"] = benchmark::Counter(frames / kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(StreamedOggRead);

}  // namespace
