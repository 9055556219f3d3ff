/*
 * Plays performers into a mixer built for that one recording and returns interleaved stereo
 * floats, and picks which performers make a stage worth recording. RecordStage and RecordClip
 * queue their plays on a fresh mixer and then share RenderHeard, which pulls the blocks and trims
 * the latency. DryStem works out one performer without a mixer, so that HardestStage can add such
 * stems up and compare peaks without rendering each combination. Nothing is kept between calls.
 */
#include "tools/contentgen/StageRecording.h"

#include <algorithm>
#include <memory>

#include "engine/audio/Mixer.h"
#include "tools/contentgen/Measure.h"
#include "tools/contentgen/Rng.h"

namespace grooble::contentgen {
namespace {

// The largest block asked of Render in one call. RecorderConfig passes the same figure as
// captureFrames, so the two change together.
constexpr int kBlockFrames = 4096;

// Sizes grow with `voices` above a floor: 14 voices still get 16 and 256 commands, 70 get 70 and
// 280. RecordStage issues all its plays before the first Render, and these sizes do not grow with
// its loop count.
audio::MixerConfig RecorderConfig(int voices, bool limited, bool room = true) {
    audio::MixerConfig c;
    c.maxVoices = std::max(16, voices);
    c.maxChannels = std::max(16, voices);
    c.commandCapacity = std::max(256, 4 * voices);
    c.captureFrames = kBlockFrames;
    // A ceiling out of reach: the limiter passes its input through, delayed the same.
    if (!limited) c.limiter.ceilingDbtp = 100.0f;
    if (!room) c.roomSend = 0;  // from the start (SetRoomSend would ramp)
    return c;
}

// Renders `frames` frames as heard: the limiter's look-ahead rendered past and dropped.
std::vector<float> RenderHeard(audio::Mixer& mixer, int64_t frames) {
    // The extra frames push the end of the recording out of the look-ahead; without them the trim
    // below would leave the result short.
    const int64_t total = frames + audio::Mixer::kLatencyFrames;
    std::vector<float> out(static_cast<size_t>(total * 2));
    for (int64_t at = 0; at < total; at += kBlockFrames) {
        const int n = static_cast<int>(std::min<int64_t>(kBlockFrames, total - at));
        mixer.Render(out.data() + at * 2, n);
        mixer.Update();
    }
    out.erase(out.begin(), out.begin() + audio::Mixer::kLatencyFrames * 2);
    return out;
}

}  // namespace

// `channels` gets an entry for every part, even one skipped later for having no clip, so
// channels[i] stays the channel of parts[i].
std::vector<float> RecordStage(const std::vector<PlacedPart>& parts, const StageSetup& s) {
    const int voices = static_cast<int>(parts.size()) * 2 + 2;
    audio::Mixer mixer(RecorderConfig(voices, s.limited, s.room));
    if (s.theme) {
        const audio::ChannelId ch = mixer.CreateChannel(s.themeVolume);
        s.theme.Prepare();
        mixer.Play(ch, s.theme, 0, {.loop = true});
    }
    std::vector<audio::ChannelId> channels;
    for (const PlacedPart& p : parts) channels.push_back(mixer.CreateChannel({.volume = s.volume, .pan = p.pan}));
    // The mixer takes commands in the order of their frames, as the game's ticks send them.
    for (int k = 0; k < s.loops; ++k)
        for (size_t i = 0; i < parts.size(); ++i) {
            const StagePart* p = parts[i].part;
            if (!p || p->variations.empty()) continue;
            const size_t n = p->variations.size();
            // With two variations and firstVariation 1, the ticks play 1, 0, 1, 0. firstVariation
            // must not be negative, as it is cast to an unsigned type.
            const audio::AudioClip& clip = p->variations[(static_cast<size_t>(parts[i].firstVariation) + k) % n];
            clip.Prepare();  // as the game's sources do before they play
            mixer.Play(channels[i], clip, k * s.loopFrames, {.loop = p->loopClip});
        }
    return RenderHeard(mixer, s.loopFrames * s.loops);
}

std::vector<float> DryStem(const StagePart& part, int variation, int64_t loopFrames, float volume, float pan) {
    std::vector<float> out(static_cast<size_t>(loopFrames * 2), 0.0f);
    // A silent stem still has its full length, so stems of one loop line up when summed.
    if (part.variations.empty()) return out;
    const audio::AudioClip& clip = part.variations[static_cast<size_t>(variation) % part.variations.size()];
    clip.Prepare();
    const auto& pcm = clip.data() ? clip.data()->pcm : nullptr;
    // Besides giving silence, the frame count check keeps `i % n` below from dividing by zero.
    if (!pcm || pcm->frames() <= 0) return out;
    const audio::PanGainPair g = audio::PanGains(pan);
    const int64_t n = pcm->frames();
    for (int64_t i = 0; i < loopFrames; ++i) {
        // For a clip of 4 frames in a loop of 10, a looping part reads 0 1 2 3 0 1 2 3 0 1; any
        // other stops after 3 and leaves zeros.
        if (i >= n && !part.loopClip) break;
        const int64_t at = i % n;
        out[static_cast<size_t>(2 * i)] = pcm->Sample(at, 0) * g.left * volume;
        out[static_cast<size_t>(2 * i + 1)] = pcm->Sample(at, 1) * g.right * volume;
    }
    return out;
}

std::vector<float> RecordClip(const audio::AudioClip& clip, float volume) {
    audio::Mixer mixer(RecorderConfig(4, true));
    const audio::ChannelId ch = mixer.CreateChannel(volume);
    mixer.Play(ch, clip, 0);
    return RenderHeard(mixer, clip.frames());
}

audio::AudioClip ClipFromMono(std::string name, std::vector<float> mono) {
    auto pcm = std::make_shared<audio::ClipPcm>();
    pcm->channels = 1;
    pcm->f32 = std::move(mono);
    return audio::AudioClip::FromPcm(std::move(name), std::move(pcm));
}

// Greedy, so not proven to be the worst set. Say stem 0 peaks at 0.5, stem 1 at 0.4 elsewhere, and
// stem 2 at 0.3 on the same sample and sign as stem 0: after 0 it takes 2 (about 0.8), not 1
// (still about 0.5). On a tie the lower index wins.
std::vector<int> HardestStage(const std::vector<std::vector<float>>& stems, const std::vector<float>& base, int slots) {
    size_t len = base.size();
    for (const auto& s : stems) len = std::max(len, s.size());
    std::vector<float> sum(len, 0.0f), trial(len);
    std::copy(base.begin(), base.end(), sum.begin());
    std::vector<int> chosen;
    std::vector<bool> used(stems.size(), false);
    while (static_cast<int>(chosen.size()) < slots && chosen.size() < stems.size()) {
        int best = -1;
        // `best` is used as an index after the loop, which relies on every peak being above -1; a
        // silent stem can then still be picked.
        double bestPeak = -1;
        for (size_t k = 0; k < stems.size(); ++k) {
            if (used[k]) continue;
            std::copy(sum.begin(), sum.end(), trial.begin());
            for (size_t i = 0; i < stems[k].size(); ++i) trial[i] += stems[k][i];
            const double p = NearTruePeak(trial, 2);
            if (p > bestPeak) {
                bestPeak = p;
                best = static_cast<int>(k);
            }
        }
        used[static_cast<size_t>(best)] = true;
        chosen.push_back(best);
        for (size_t i = 0; i < stems[static_cast<size_t>(best)].size(); ++i)
            sum[i] += stems[static_cast<size_t>(best)][i];
    }
    return chosen;
}

// Shuffles the whole range whatever `count` is, so with one seed and n, a pick of 3 is the start
// of a pick of 5.
std::vector<int> PickDistinct(int n, int count, uint64_t seed) {
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
    Rng rng(seed);
    for (int i = n - 1; i > 0; --i) std::swap(all[static_cast<size_t>(i)], all[static_cast<size_t>(rng.Pick(i + 1))]);
    all.resize(static_cast<size_t>(std::min(n, count)));
    return all;
}

}  // namespace grooble::contentgen
