/*
 * Joins the game's fixed steps to the mixer's frame timeline. Commands take their mixer frame from
 * StampFrame, while Pump, hooked into the input phase, updates the mixer, decodes queued clips
 * within a frame budget, renders offline audio when no device is attached and drains the recorder.
 * The offline device is started at construction and takes over again when the attached device is
 * removed or refuses to start. Swapping devices or retying attaches the clock at the mixer's
 * current frame, so game time continues from the last step.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Engine.h"

namespace grooble {

AudioEngine::AudioEngine(Engine& engine, audio::MixerConfig config, int lookAheadFrames)
    : engine_(engine), mixer_(config), clock_(lookAheadFrames) {
    offline_.Start(mixer_);
    clock_.Attach(mixer_.frame(), engine.time().fixedTime);
}

AudioEngine::~AudioEngine() {
    // The device is borrowed, so it is stopped but not deleted. This has to happen while mixer_
    // still exists, since a device may be rendering from it on its own thread.
    if (device_) device_->Stop();
    offline_.Stop();
}

AudioEngine& AudioEngine::Install(Engine& engine, audio::MixerConfig config) {
    // A repeated call returns the existing subsystem and ignores `config`, which also keeps Pump
    // from being hooked in twice.
    if (auto* a = engine.GetSubsystem<AudioEngine>()) return *a;
    AudioEngine& a = engine.AddSubsystem(std::make_unique<AudioEngine>(engine, config));
    engine.AddPhaseHook(FramePhase::Input, "AudioEngine", [&a] { a.Pump(); });
    RegisterClipLoader(AssetCatalogue::Of(engine));
    return a;
}

AudioEngine& AudioEngine::Of(Engine& engine) { return engine.RequireSubsystem<AudioEngine>("AudioEngine"); }

void AudioEngine::RegisterClipLoader(AssetCatalogue& catalogue) {
    catalogue.RegisterLoader<audio::AudioClip>(
        [](AssetCatalogue& c, const std::string& path, std::string& error) -> std::unique_ptr<audio::AudioClip> {
            const auto file = c.FindFile(path, {".ogg", ".wav", ""});
            if (!file) {
                error = "audio clip " + path + ": no such file";
                return nullptr;
            }
            std::string why;
            auto bytes = c.ReadBytes(*file, &why);
            if (!bytes) {
                error = "audio clip " + why;
                return nullptr;
            }
            // Decoded on first use or prefetch: content holds far more loops than one stage plays.
            audio::ClipLoad load =
                audio::AudioClip::FromBytes(std::move(*bytes), c.FullPath(*file), {.lazy = true, .int16 = true});
            if (!load.ok()) {
                error = load.error;
                return nullptr;
            }
            return std::make_unique<audio::AudioClip>(load.clip());
        });
}

void AudioEngine::SetDevice(audio::IAudioDevice* device) {
    // Game time in seconds, read before the clock is attached again: a stamp 96000 frames past the
    // origin gives 2.0.
    const double now = double(StampFrame() - clock_.originFrame()) / audio::kSampleRate;
    if (device_) device_->Stop();
    device_ = device;
    if (device_ && !device_->Start(mixer_)) device_ = nullptr;
    clock_.Attach(mixer_.frame(), now);
}

void AudioEngine::Retie() {
    clock_.Attach(mixer_.frame(), double(StampFrame() - clock_.originFrame()) / audio::kSampleRate);
}

int64_t AudioEngine::StampFrame() const { return clock_.FrameOfStep(engine_.time().fixedStepIndex); }

void AudioEngine::PrefetchClips(std::vector<audio::AudioClip> clips) {
    auto named = [&clips](const audio::AudioClip& c) {
        return std::find(clips.begin(), clips.end(), c) != clips.end();
    };
    for (const audio::AudioClip& old : prefetchSet_)
        if (!named(old)) old.ReleasePcm();
    // A clip that is still wanted keeps its half-finished decoder; otherwise the partial work is
    // thrown away.
    if (decoder_ && !named(audio::AudioClip(decoder_->clip()))) decoder_.reset();
    prefetchQueue_.clear();
    for (const audio::AudioClip& c : clips)
        if (c && !c.ready() && (!decoder_ || decoder_->clip() != c.data())) prefetchQueue_.push_back(c);
    prefetchSet_ = std::move(clips);
}

void AudioEngine::StepPrefetch() {
    int64_t budget = prefetchFramesPerPump;
    while (budget > 0) {
        if (!decoder_) {
            while (!prefetchQueue_.empty() && (prefetchQueue_.front().ready() || !prefetchQueue_.front().data()->lazy ||
                                               prefetchQueue_.front().data()->decodeFailed))
                prefetchQueue_.pop_front();
            if (prefetchQueue_.empty()) return;
            decoder_ = std::make_unique<audio::ClipDecoder>(prefetchQueue_.front().data());
            prefetchQueue_.pop_front();
        }
        const int64_t before = decoder_->decodedFrames();
        decoder_->Step(budget);
        // Charges at least one frame, so the loop ends even if a step decodes nothing. A clip that
        // uses 72000 of a 192000 budget leaves 120000 for the next.
        budget -= std::max<int64_t>(1, decoder_->decodedFrames() - before);
        if (decoder_->done()) {
            decoder_->Finish();  // a clip played meanwhile decoded itself: this copy is dropped
            decoder_.reset();
        }
    }
}

void AudioEngine::Pump() {
    mixer_.Update();
    StepPrefetch();
    // Stays the look-ahead short of the current stamp, so commands issued in this step still lie
    // ahead of what has been rendered.
    if (!device_ && followGameTime_) offline_.RenderUntil(StampFrame() - clock_.lookAheadFrames());
    recorder_.Poll();
}

}  // namespace grooble
